# Writes the site into SITE: the two pages under their own names, and every
# other file named by its content (lumetra.0123456789.js), so that a cached
# file never meets one of another build; the pages and the manifest name
# them. Then the service worker with the list and a version of its own, and
# away with the files of earlier builds.
#
#   cmake -DSITE=site -DSCRIPT=lumetra.js -DWASM=lumetra.wasm -DPAGES=web/page -DICONS=icons -P site.cmake
cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)
file(MAKE_DIRECTORY ${SITE})

# Copies from into SITE as stem.<hash>.extension; sets out to the new name.
function(contentNamed from stem extension out)
    file(SHA256 ${from} hash)
    string(SUBSTRING ${hash} 0 10 hash)
    set(name ${stem}.${hash}.${extension})
    configure_file(${from} ${SITE}/${name} COPYONLY)
    set(${out} ${name} PARENT_SCOPE)
endfunction()

set(work ${SITE}/../site-work)
file(MAKE_DIRECTORY ${work})

contentNamed(${WASM} lumetra wasm wasmName)

file(READ ${SCRIPT} script)
string(REPLACE "const wasmFileName = 'lumetra.wasm';" "const wasmFileName = '${wasmName}';" named "${script}")
if(named STREQUAL script)
    message(FATAL_ERROR "site.cmake: the script does not name its module as expected")
endif()
file(WRITE ${work}/lumetra.js "${named}")
contentNamed(${work}/lumetra.js lumetra js scriptName)

contentNamed(${PAGES}/styles.css styles css stylesName)
contentNamed(${ICONS}/icon-192.png icon-192 png icon192)
contentNamed(${ICONS}/icon-512.png icon-512 png icon512)

file(READ ${PAGES}/manifest.webmanifest manifest)
string(REPLACE "@ICON_192@" ${icon192} manifest "${manifest}")
string(REPLACE "@ICON_512@" ${icon512} manifest "${manifest}")
file(WRITE ${work}/manifest.webmanifest "${manifest}")
contentNamed(${work}/manifest.webmanifest manifest webmanifest manifestName)

set(files index.html gallery.html ${scriptName} ${wasmName} ${stylesName} ${manifestName} ${icon192} ${icon512})
set(versionText "")
foreach(page index.html gallery.html)
    file(READ ${PAGES}/${page} html)
    foreach(pair "lumetra.js|${scriptName}" "styles.css|${stylesName}" "manifest.webmanifest|${manifestName}"
                 "icon-192.png|${icon192}")
        string(REPLACE "|" ";" pair "${pair}")
        list(GET pair 0 plain)
        list(GET pair 1 hashed)
        string(REPLACE "\"${plain}\"" "\"${hashed}\"" html "${html}")
    endforeach()
    file(WRITE ${work}/${page} "${html}")
    configure_file(${work}/${page} ${SITE}/${page} COPYONLY)
    string(APPEND versionText "${html}")
endforeach()

string(APPEND versionText "${files}")
string(SHA256 version "${versionText}")
string(SUBSTRING ${version} 0 10 version)
list(TRANSFORM files PREPEND "'")
list(TRANSFORM files APPEND "'")
list(JOIN files ", " fileList)
file(READ ${PAGES}/service_worker.js worker)
string(REPLACE "@VERSION@" ${version} worker "${worker}")
string(REPLACE "@FILES@" "[${fileList}]" worker "${worker}")
file(WRITE ${work}/service-worker.js "${worker}")
configure_file(${work}/service-worker.js ${SITE}/service-worker.js COPYONLY)

# Whatever else is in the folder is an earlier build's.
list(TRANSFORM files REPLACE "'" "")
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
    if(NOT name IN_LIST files AND NOT name STREQUAL service-worker.js)
        file(REMOVE_RECURSE ${SITE}/${name})
    endif()
endforeach()
