// Draws Lumetra's icons: a small figure of its own, circles along the path of
// the first two curves, as the saver would draw them.
//   - The saver's icon (group 100 of Lumetra.scr): one 32 x 32 image in the 16
//     colours of a classic icon. The icon in this folder is this program's
//     output; a test builds and runs it again and compares.
//   - The installer's and uninstaller's icon (--full): the same figure on the
//     saver's black, on a plate with rounded corners, at 16, 24, 32, 48 and
//     256 pixels, 32 bits with alpha, the plate's edge and the circles
//     smoothed. The release builds it (it is not kept in the tree).
//
//   make_icon lumetra.ico
//   make_icon --full installer.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/angle_tables.h"
#include "engine/curve_family.h"

namespace lumetra {
namespace {

constexpr int iconSize = 32;
constexpr int circleRadius = 3;
constexpr int stepsBetweenCircles = 20;

// The 16 colours of the standard palette, as red, green, blue.
constexpr std::uint8_t palette[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};
// The bright colours that the circles go through, like the saver's bouncing colour.
constexpr int circleColours[] = {9, 11, 10, 14, 12, 13};

using Picture = std::uint8_t[iconSize][iconSize];

void plot(Picture& picture, int x, int y, int colour)
{
    if (x >= 0 && x < iconSize && y >= 0 && y < iconSize) picture[y][x] = static_cast<std::uint8_t>(colour);
}

// A midpoint circle outline.
void circle(Picture& picture, int cx, int cy, int r, int colour)
{
    int x = r, y = 0, error = 1 - r;
    while (x >= y) {
        const int points[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& p : points) plot(picture, cx + p[0], cy + p[1], colour);
        ++y;
        if (error < 0) {
            error += 2 * y + 1;
        } else {
            --x;
            error += 2 * (y - x) + 1;
        }
    }
}

// The path of the figure: the first two curves, and their extremes.
struct FigurePath {
    double xs[361], ys[361];
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
};

FigurePath figurePath()
{
    FigurePath path;
    for (int a = 0; a <= 360; ++a) {
        path.xs[a] = curveValue(a, 0);
        path.ys[a] = curveValue(a, 1);
        path.minX = path.xs[a] < path.minX ? path.xs[a] : path.minX;
        path.maxX = path.xs[a] > path.maxX ? path.xs[a] : path.maxX;
        path.minY = path.ys[a] < path.minY ? path.ys[a] : path.minY;
        path.maxY = path.ys[a] > path.maxY ? path.ys[a] : path.maxY;
    }
    return path;
}

void drawFigure(Picture& picture)
{
    const FigurePath path = figurePath();
    const double* xs = path.xs;
    const double* ys = path.ys;
    const double minX = path.minX, maxX = path.maxX, minY = path.minY, maxY = path.maxY;
    // The path fitted inside the icon with a margin of one circle, as the saver
    // fits it inside the window.
    const double span = iconSize - 1 - 2 * circleRadius;
    const double scaleX = maxX > minX ? span / (maxX - minX) : 0;
    const double scaleY = maxY > minY ? span / (maxY - minY) : 0;
    int colour = 0;
    for (int a = 0; a < 360; a += stepsBetweenCircles) {
        const int x = static_cast<int>((xs[a] - minX) * scaleX + circleRadius + 0.5);
        const int y = static_cast<int>((ys[a] - minY) * scaleY + circleRadius + 0.5);
        circle(picture, x, y, circleRadius, circleColours[colour]);
        colour = (colour + 1) % static_cast<int>(sizeof circleColours / sizeof circleColours[0]);
    }
}

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFFu);
    put16(out, value >> 16);
}

// An icon file with one 32 x 32 image of 4 bits per pixel, every pixel opaque.
std::vector<std::uint8_t> iconFile(const Picture& picture)
{
    constexpr std::uint32_t headerSize = 40, paletteSize = 16 * 4;
    constexpr std::uint32_t colourBytes = iconSize * iconSize / 2, maskBytes = iconSize * 4;
    constexpr std::uint32_t imageSize = headerSize + paletteSize + colourBytes + maskBytes;
    std::vector<std::uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // an icon
    put16(out, 1);  // one image
    out.push_back(iconSize);
    out.push_back(iconSize);
    out.push_back(16); // colours
    out.push_back(0);
    put16(out, 1);  // planes
    put16(out, 4);  // bits per pixel
    put32(out, imageSize);
    put32(out, 6 + 16); // the image follows the directory
    put32(out, headerSize);
    put32(out, iconSize);
    put32(out, iconSize * 2); // the colour rows and the mask rows
    put16(out, 1);
    put16(out, 4);
    put32(out, 0); // uncompressed
    put32(out, colourBytes + maskBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    for (const auto& rgb : palette) {
        out.push_back(rgb[2]);
        out.push_back(rgb[1]);
        out.push_back(rgb[0]);
        out.push_back(0);
    }
    for (int row = iconSize - 1; row >= 0; --row) // bottom row first
        for (int x = 0; x < iconSize; x += 2)
            out.push_back(static_cast<std::uint8_t>((picture[row][x] << 4) | picture[row][x + 1]));
    for (std::uint32_t i = 0; i < maskBytes; ++i) out.push_back(0);
    return out;
}

// ---- the full icon ---------------------------------------------------------------

constexpr int fullSizes[] = {16, 24, 32, 48, 256};
// Each pixel is worked out from this many samples across and down.
constexpr int samplesPerSide = 4;

// One image: rows top-down, bytes B, G, R, A (premultiplied nowhere).
struct FullImage {
    int size = 0;
    std::vector<std::uint8_t> bgra;
};

// The circles' colours: the bright ones of the palette, in the same order.
struct Circle {
    double x, y;
    int colour;
};

FullImage drawFullImage(int size)
{
    const FigurePath path = figurePath();
    // In pixels of this image: the plate's corner radius, the circles' radius
    // and their line's width, the figure's margin inside the plate.
    const double corner = size * 0.2;
    const double radius = size * 3.5 / 32.0;
    const double line = size <= 24 ? 1.0 : size / 28.0;
    const double margin = radius + line + size / 16.0;
    const int step = size <= 24 ? 40 : stepsBetweenCircles;
    const double span = size - 2 * margin;
    const double scaleX = path.maxX > path.minX ? span / (path.maxX - path.minX) : 0;
    const double scaleY = path.maxY > path.minY ? span / (path.maxY - path.minY) : 0;
    std::vector<Circle> circles;
    int colour = 0;
    for (int a = 0; a < 360; a += step) {
        circles.push_back({(path.xs[a] - path.minX) * scaleX + margin, (path.ys[a] - path.minY) * scaleY + margin,
                           circleColours[colour]});
        colour = (colour + 1) % static_cast<int>(sizeof circleColours / sizeof circleColours[0]);
    }
    FullImage image;
    image.size = size;
    image.bgra.assign(static_cast<std::size_t>(size) * size * 4, 0);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            int plateSamples = 0;
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samplesPerSide; ++sy) {
                for (int sx = 0; sx < samplesPerSide; ++sx) {
                    const double x = px + (sx + 0.5) / samplesPerSide;
                    const double y = py + (sy + 0.5) / samplesPerSide;
                    // Inside the plate: a square with rounded corners.
                    const double cx = x < corner ? corner - x : (x > size - corner ? x - (size - corner) : 0);
                    const double cy = y < corner ? corner - y : (y > size - corner ? y - (size - corner) : 0);
                    if (cx * cx + cy * cy > corner * corner) continue;
                    ++plateSamples;
                    // The last circle drawn over this sample gives its colour; black else.
                    int drawn = -1;
                    for (const Circle& circle : circles) {
                        const double distance = std::sqrt((x - circle.x) * (x - circle.x) + (y - circle.y) * (y - circle.y));
                        if (std::fabs(distance - radius) <= line / 2) drawn = circle.colour;
                    }
                    if (drawn >= 0)
                        for (int c = 0; c < 3; ++c) sum[c] += palette[drawn][c];
                }
            }
            std::uint8_t* pixel = &image.bgra[(static_cast<std::size_t>(py) * size + px) * 4];
            if (plateSamples == 0) continue;
            // Colours over the plate's samples only; the alpha is its coverage.
            const int total = samplesPerSide * samplesPerSide;
            pixel[0] = static_cast<std::uint8_t>((sum[2] + plateSamples / 2) / plateSamples);
            pixel[1] = static_cast<std::uint8_t>((sum[1] + plateSamples / 2) / plateSamples);
            pixel[2] = static_cast<std::uint8_t>((sum[0] + plateSamples / 2) / plateSamples);
            pixel[3] = static_cast<std::uint8_t>((plateSamples * 255 + total / 2) / total);
        }
    }
    return image;
}

// The image as an icon's entry: a BITMAPINFOHEADER of twice the height, the
// 32-bit rows bottom-up, then the AND mask (set where the image is wholly
// transparent, for Windows that draws the mask).
std::vector<std::uint8_t> fullEntry(const FullImage& image)
{
    const int size = image.size;
    const std::uint32_t maskRowBytes = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(size) * size * 4 + maskRowBytes * size);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int row = size - 1; row >= 0; --row) {
        const std::uint8_t* pixels = &image.bgra[static_cast<std::size_t>(row) * size * 4];
        out.insert(out.end(), pixels, pixels + size * 4);
    }
    for (int row = size - 1; row >= 0; --row) {
        std::vector<std::uint8_t> mask(maskRowBytes, 0);
        for (int x = 0; x < size; ++x)
            if (image.bgra[(static_cast<std::size_t>(row) * size + x) * 4 + 3] == 0)
                mask[x / 8] = static_cast<std::uint8_t>(mask[x / 8] | (0x80 >> (x % 8)));
        out.insert(out.end(), mask.begin(), mask.end());
    }
    return out;
}

std::vector<std::uint8_t> fullIconFile()
{
    std::vector<std::vector<std::uint8_t>> entries;
    for (int size : fullSizes) entries.push_back(fullEntry(drawFullImage(size)));
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    std::vector<std::uint8_t> out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon
    put16(out, count);
    std::uint32_t offset = 6 + 16 * count;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int size = fullSizes[i];
        out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size)); // 0 is 256
        out.push_back(static_cast<std::uint8_t>(size == 256 ? 0 : size));
        out.push_back(0); // no palette
        out.push_back(0);
        put16(out, 1);  // planes
        put16(out, 32); // bits per pixel
        put32(out, static_cast<std::uint32_t>(entries[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(entries[i].size());
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    const bool full = argc == 3 && std::strcmp(argv[1], "--full") == 0;
    if (argc != 2 && !full) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.ico | make_icon --full OUTPUT.ico\n");
        return 2;
    }
    std::vector<std::uint8_t> icon;
    if (full) {
        icon = fullIconFile();
    } else {
        Picture picture = {};
        drawFigure(picture);
        icon = iconFile(picture);
    }
    const char* output = argv[argc - 1];
    std::FILE* file = std::fopen(output, "wb");
    if (!file) {
        std::perror(output);
        return 1;
    }
    const bool written = std::fwrite(icon.data(), 1, icon.size(), file) == icon.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
