// Draws the saver's icon: a small figure of its own, circles along the path of
// the first two curves, in the 16 colours of a classic icon. The icon in this
// folder is this program's output; a test builds and runs it again and compares.
//
//   make_icon lumetra.ico
#include <cstdint>
#include <cstdio>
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

void drawFigure(Picture& picture)
{
    double xs[361], ys[361];
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int a = 0; a <= 360; ++a) {
        xs[a] = curveValue(a, 0);
        ys[a] = curveValue(a, 1);
        minX = xs[a] < minX ? xs[a] : minX;
        maxX = xs[a] > maxX ? xs[a] : maxX;
        minY = ys[a] < minY ? ys[a] : minY;
        maxY = ys[a] > maxY ? ys[a] : maxY;
    }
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

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
        return 2;
    }
    Picture picture = {};
    drawFigure(picture);
    const std::vector<std::uint8_t> icon = iconFile(picture);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(icon.data(), 1, icon.size(), file) == icon.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
