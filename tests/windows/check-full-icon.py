#!/usr/bin/env python3
"""The installer's full icon as Windows reads it: an icon directory of five
images, 16, 24, 32, 48 and 256 pixels (256 written as 0), each a 32-bit
BITMAPINFOHEADER image of twice its height with its AND mask; the alpha
channel clear in the corners and opaque in the middle, the mask set exactly
where the alpha is 0, and a figure in colour on the black plate.

    check-full-icon.py lumetra-full.ico
"""
import struct
import sys

SIZES = [16, 24, 32, 48, 256]


def check(data):
    faults = []
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if (reserved, kind, count) != (0, 1, len(SIZES)):
        return [f"the directory says reserved {reserved}, type {kind}, {count} images"]
    for index, size in enumerate(SIZES):
        width, height, colours, _, planes, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * index)
        name = f"image {index} ({size} px)"
        if (width or 256, height or 256) != (size, size) or colours != 0 or planes != 1 or bits != 32:
            faults.append(f"{name}: entry {width}x{height}, {colours} colours, {planes} planes, {bits} bits")
            continue
        if offset + length > len(data):
            faults.append(f"{name}: runs past the file's end")
            continue
        header = struct.unpack_from("<IiiHHI", data, offset)
        if header != (40, size, 2 * size, 1, 32, 0):
            faults.append(f"{name}: header {header}")
            continue
        mask_row = (size + 31) // 32 * 4
        if length != 40 + size * size * 4 + mask_row * size:
            faults.append(f"{name}: {length} bytes")
            continue
        pixels = data[offset + 40:offset + 40 + size * size * 4]
        mask = data[offset + 40 + size * size * 4:offset + length]

        def pixel(x, y):  # y from the top; the rows are stored bottom-up
            at = ((size - 1 - y) * size + x) * 4
            return pixels[at:at + 4]

        def masked(x, y):
            return bool(mask[(size - 1 - y) * mask_row + x // 8] & (0x80 >> (x % 8)))

        if pixel(0, 0)[3] != 0 or pixel(size - 1, size - 1)[3] != 0:
            faults.append(f"{name}: a corner is not transparent")
        if pixel(size // 2, size // 2)[3] != 255:
            faults.append(f"{name}: the middle is not opaque")
        partial = coloured = 0
        for y in range(size):
            for x in range(size):
                blue, green, red, alpha = pixel(x, y)
                if masked(x, y) != (alpha == 0):
                    faults.append(f"{name}: the mask disagrees with the alpha at {x},{y}")
                    break
                partial += 0 < alpha < 255
                coloured += alpha == 255 and max(red, green, blue) >= 128
        if partial == 0:
            faults.append(f"{name}: the plate's edge is not smoothed")
        if coloured < size * size // 20:
            faults.append(f"{name}: only {coloured} pixels of the figure")
        print(f"{name}: {partial} pixels of smoothed edge, {coloured} of the figure")
    return faults


def main():
    with open(sys.argv[1], "rb") as file:
        faults = check(file.read())
    for fault in faults:
        print(f"FAILED: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
