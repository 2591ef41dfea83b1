// Writes the site's icons as PNG files: a finished Lumetra figure at each
// size, drawn by the icon module (icon_figure.cpp).
//   node make_icons.js lumetra_icon.js out/folder 192 512
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const seed = 20261222;

function crc32(bytes) {
    let crc = ~0;
    for (const byte of bytes) {
        crc ^= byte;
        for (let bit = 0; bit < 8; ++bit)
            crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
    }
    return ~crc >>> 0;
}

function chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
}

// An 8-bit RGB PNG of RGBA bytes (the figure's alpha is always opaque).
function png(width, height, rgba) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 2, 0, 0, 0], 8);
    const rows = Buffer.alloc(height * (1 + width * 3));
    for (let y = 0; y < height; ++y) {
        const row = y * (1 + width * 3);
        for (let x = 0; x < width; ++x)
            rows.set(rgba.subarray((y * width + x) * 4, (y * width + x) * 4 + 3), row + 1 + x * 3);
    }
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                          chunk('IDAT', zlib.deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

async function main() {
    const [modulePath, folder, ...sizes] = process.argv.slice(2);
    // The module's bytes are handed over: node's fetch takes no file path.
    const wasmBinary = fs.readFileSync(path.resolve(modulePath).replace(/\.js$/, '.wasm'));
    const icons = await require(path.resolve(modulePath))({ wasmBinary });
    fs.mkdirSync(folder, { recursive: true });
    for (const size of sizes.map(Number)) {
        const figure = icons._lumetraIconCreate(size, seed);
        if (!figure)
            throw new Error(`the icon's settings were refused`);
        const pixels = icons._lumetraIconPixels(figure);
        const file = path.join(folder, `icon-${size}.png`);
        fs.writeFileSync(file, png(size, size, icons.HEAPU8.subarray(pixels, pixels + size * size * 4)));
        icons._lumetraIconDestroy(figure);
    }
}

main().catch((error) => {
    console.error(`make_icons: ${error.message}`);
    process.exit(1);
});
