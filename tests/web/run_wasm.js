// Runs a WebAssembly program of the web build under node and writes what it
// prints into a file:  node run_wasm.js PROGRAM.js OUTPUT
// Emscripten 3.1.6's loader fetches its .wasm by a path that node's fetch does
// not take, so the bytes are handed to it.
'use strict';
const fs = require('fs');
const path = require('path');

const [program, output] = process.argv.slice(2);
const wasm = program.replace(/\.js$/, '.wasm');
const lines = [];
require(path.resolve(program))({
    wasmBinary: fs.readFileSync(wasm),
    print: (line) => lines.push(line),
    printErr: (line) => process.stderr.write(`${line}\n`),
}).then(() => {
    fs.writeFileSync(output, lines.map((line) => `${line}\n`).join(''));
}, (error) => {
    process.stderr.write(`${error}\n`);
    process.exit(1);
});
