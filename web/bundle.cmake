# Writes the site's one script: the loader that Emscripten wrote for the
# module, then the page's modules in the order given, as one ES module.
#
# The page's modules are plain ES modules that import one another by relative
# path, one import a line (import { Figure } from './figure.js';), and export
# with "export function", "export async function", "export class" or
# "export const". Here those imports go and those exports become plain
# declarations, all in one module scope. Nothing else is touched, so the
# script reads as its sources do.
#
#   cmake -DLOADER=lumetra.js -DOUTPUT=site/lumetra.js -DMODULES=a.js|b.js -P bundle.cmake
file(READ ${LOADER} script)
string(REPLACE "|" ";" modules "${MODULES}")
foreach(module IN LISTS modules)
    file(READ ${module} text)
    set(text "\n${text}")
    string(REGEX REPLACE "\nimport [^\n]* from '\\./[a-z_]+\\.js';" "\n" text "${text}")
    string(REGEX REPLACE "\nexport (async function|function|class|const) " "\n\\1 " text "${text}")
    get_filename_component(name ${module} NAME)
    string(APPEND script "\n// ---- ${name} ----${text}")
endforeach()
file(WRITE ${OUTPUT}.part "${script}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
