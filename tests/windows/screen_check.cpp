// Looks at a screenshot (binary PPM) of the end-to-end tests.
//
//   screen_check IMAGE.ppm LEFT TOP WIDTH HEIGHT FLOOR [options]
//
// Inside the rectangle every pixel must be black (the saver's background) or a
// figure colour, and there must be figure pixels. The colour's channels bounce
// between the colour floor FLOOR and 250, overshooting by at most one step of 3:
// a figure colour has every channel from FLOOR - 3 to 252. Options:
//   --min N / --max N   the number of figure pixels inside must be at least / at most N
//   --outside R,G,B     every pixel outside the rectangle must be this colour
//   --within L,T,W,H    ... except those in this larger rectangle, which must be
//                       the --around colour
//   --around R,G,B
//   --ignore-inside 1   the rectangle itself is not looked at
// Prints what it found; exits 0 when every check holds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumetra {
namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

bool readNumber(std::FILE* file, int& value)
{
    int c = std::fgetc(file);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(file);
        c = std::fgetc(file);
    }
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        c = std::fgetc(file);
    }
    return true; // the one blank after the number is gone with c
}

bool readPpm(const char* path, Image& image)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    int maxValue = 0;
    bool ok = std::fgetc(file) == 'P' && std::fgetc(file) == '6' && readNumber(file, image.width) &&
              readNumber(file, image.height) && readNumber(file, maxValue) && maxValue == 255;
    if (ok) {
        image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        ok = std::fread(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    }
    std::fclose(file);
    return ok;
}

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool contains(int x, int y) const { return x >= left && x < left + width && y >= top && y < top + height; }
};

bool parseList(const char* text, int* values, int count)
{
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        values[i] = static_cast<int>(std::strtol(text, &end, 10));
        if (end == text || (i + 1 < count && *end != ',') || (i + 1 == count && *end != '\0')) return false;
        text = end + 1;
    }
    return true;
}

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc < 7) {
        std::fprintf(stderr, "usage: screen_check IMAGE.ppm LEFT TOP WIDTH HEIGHT FLOOR [options]\n");
        return 2;
    }
    Image image;
    if (!readPpm(argv[1], image)) {
        std::fprintf(stderr, "screen_check: cannot read %s as a binary PPM\n", argv[1]);
        return 2;
    }
    Rect inside = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const int lowest = std::atoi(argv[6]) - 3, highest = 252;
    long minFigure = 1, maxFigure = -1;
    bool checkOutside = false, checkAround = false, checkInside = true;
    int outside[3] = {0, 0, 0}, around[3] = {0, 0, 0};
    Rect within;
    for (int i = 7; i + 1 < argc; i += 2) {
        int values[4];
        if (!std::strcmp(argv[i], "--min")) {
            minFigure = std::atol(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--ignore-inside")) {
            checkInside = std::atoi(argv[i + 1]) == 0;
        } else if (!std::strcmp(argv[i], "--max")) {
            maxFigure = std::atol(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--outside") && parseList(argv[i + 1], outside, 3)) {
            checkOutside = true;
        } else if (!std::strcmp(argv[i], "--around") && parseList(argv[i + 1], around, 3)) {
            checkAround = true;
        } else if (!std::strcmp(argv[i], "--within") && parseList(argv[i + 1], values, 4)) {
            within = {values[0], values[1], values[2], values[3]};
        } else {
            std::fprintf(stderr, "screen_check: bad option %s %s\n", argv[i], argv[i + 1]);
            return 2;
        }
    }

    long black = 0, figure = 0, foreign = 0, wrongOutside = 0, wrongAround = 0;
    int firstForeign[5] = {-1, 0, 0, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            if (inside.contains(x, y)) {
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                    ++black;
                } else if (p[0] >= lowest && p[0] <= highest && p[1] >= lowest && p[1] <= highest &&
                           p[2] >= lowest && p[2] <= highest) {
                    ++figure;
                } else {
                    if (foreign++ == 0) {
                        firstForeign[0] = x, firstForeign[1] = y;
                        firstForeign[2] = p[0], firstForeign[3] = p[1], firstForeign[4] = p[2];
                    }
                }
            } else if (checkAround && within.contains(x, y)) {
                if (p[0] != around[0] || p[1] != around[1] || p[2] != around[2]) ++wrongAround;
            } else if (checkOutside) {
                if (p[0] != outside[0] || p[1] != outside[1] || p[2] != outside[2]) ++wrongOutside;
            }
        }
    }
    std::printf("inside: %ld black, %ld figure, %ld other", black, figure, foreign);
    if (foreign)
        std::printf(" (first at %d,%d: %d,%d,%d)", firstForeign[0], firstForeign[1], firstForeign[2],
                    firstForeign[3], firstForeign[4]);
    std::printf("; around: %ld wrong; outside: %ld wrong\n", wrongAround, wrongOutside);
    const bool insideOk =
        !checkInside || (foreign == 0 && figure >= minFigure && (maxFigure < 0 || figure <= maxFigure) && black > 0);
    const bool ok = insideOk && wrongAround == 0 && wrongOutside == 0;
    return ok ? 0 : 1;
}
