// The WebAssembly module: the engine, the settings logic and the software
// surface, with the page's calls into them (web/bindings/page_calls.cpp). A
// page loads it once and makes from it as many figures as it shows, each an
// engine of its own.
//
// createLumetraModule is the factory that Emscripten's loader defines; the
// site's script has the loader first (web/bundle.cmake).

export function webAssemblyAvailable() {
    return typeof WebAssembly === 'object' && typeof WebAssembly.instantiate === 'function';
}

// The module's file, which the site's build names by its content (web/site.cmake).
const wasmFileName = 'lumetra.wasm';

// Resolves to the module. Its .wasm is found beside the script, so the site
// runs from any folder.
export async function loadLumetra() {
    const lumetra = await createLumetraModule({
        locateFile: (file) => new URL(file === 'lumetra.wasm' ? wasmFileName : file, import.meta.url).href,
    });
    // The settings forms that the dialog logic reaches by handle
    // (web/settings/form_controls.cpp).
    lumetra.settingsForms = [];
    return lumetra;
}
