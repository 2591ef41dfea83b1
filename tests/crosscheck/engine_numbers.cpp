#include "engine_numbers.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/angle_tables.h"
#include "engine/curve_family.h"
#include "engine/cycle_path.h"
#include "engine/random.h"

namespace lumetra {
namespace {

// Tiny areas, where the margin takes the whole side or more, and the drawing
// areas (client side minus 2) of the preview, of common screens and of the
// odd windows in the case table. A one-off sweep of every side up to 4000
// found no coordinate that differs; this list keeps the check quick.
std::vector<int> sides()
{
    std::vector<int> out;
    for (int side = 1; side <= 24; ++side)
        out.push_back(side);
    for (const int client : {112, 152, 240, 320, 333, 480, 600, 652, 768, 775, 777, 799, 801, 1024, 1050, 1080,
                             1200, 1280, 1440, 1600, 1920, 2160, 2560, 3840})
        out.push_back(client - 2);
    return out;
}
constexpr unsigned percents[] = {0, 8, 20, 50, 500};

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void addValue(std::string& out, const std::string& name, double value)
{
    char line[96];
    std::snprintf(line, sizeof line, "value %s %016" PRIx64 "\n", name.c_str(), bitsOf(value));
    out += line;
}

// The generator's seed whose first two draws give the path builder these mirrorings.
std::uint32_t seedMirroring(bool mirrorX, bool mirrorY)
{
    for (std::uint32_t seed = 1;; ++seed) {
        RandomGenerator random;
        random.seed(seed);
        const bool x = (random.next() & 1) != 0;
        const bool y = (random.next() & 1) != 0;
        if (x == mirrorX && y == mirrorY)
            return seed;
    }
}

struct Hash {
    std::uint64_t value = 1469598103934665603ull;
    void add(std::int32_t n) { value = (value ^ static_cast<std::uint32_t>(n)) * 1099511628211ull; }
};

} // namespace

std::string engineNumbers()
{
    std::string out;
    const AngleTables& tables = angleTables();
    for (int i = 0; i <= 360; ++i) {
        addValue(out, "SIN." + std::to_string(i), tables.SIN[i]);
        addValue(out, "COS." + std::to_string(i), tables.COS[i]);
    }
    for (int k = 0; k < curveCount; ++k)
        for (int a = 0; a <= 360; ++a)
            addValue(out, "curve." + std::to_string(k) + "." + std::to_string(a), curveValue(a, k));

    // x and y are fitted alike, each by its own curve and side: a square area
    // with the same curve on both axes covers a curve on either axis, and the
    // two seeds cover both mirrorings of each.
    const std::uint32_t seeds[] = {seedMirroring(false, false), seedMirroring(true, true)};
    for (const int side : sides()) {
        for (const unsigned percent : percents) {
            const std::int32_t fullRadius = static_cast<std::int32_t>(side * (percent / 100.0));
            for (int k = 0; k < curveCount; ++k) {
                Hash hash;
                for (const std::uint32_t seed : seeds) {
                    CyclePath path;
                    path.curveX = k;
                    path.curveY = k;
                    RandomGenerator random;
                    random.seed(seed);
                    buildPath(path, random, side, side, fullRadius);
                    hash.add(path.startX);
                    hash.add(path.startY);
                    for (const std::int32_t radius : {fullRadius, fullRadius / 2, 0}) {
                        for (int i = 0; i <= lastStep; ++i) {
                            hash.add(screenX(path, i, radius));
                            hash.add(screenY(path, i, radius));
                        }
                    }
                }
                char line[96];
                std::snprintf(line, sizeof line, "point %d %u %d %016" PRIx64 "\n", side, percent, k, hash.value);
                out += line;
            }
        }
    }
    return out;
}

NumbersComparison compareEngineNumbers(const std::string& gdiSide, const std::string& ourSide)
{
    NumbersComparison result;
    std::istringstream gdi(gdiSide), ours(ourSide);
    std::string g, o;
    for (;;) {
        const bool moreGdi = static_cast<bool>(std::getline(gdi, g));
        const bool moreOurs = static_cast<bool>(std::getline(ours, o));
        if (!moreGdi || !moreOurs) {
            result.readable = moreGdi == moreOurs;
            break;
        }
        if (!g.empty() && g.back() == '\r')
            g.pop_back();
        const std::size_t gKey = g.rfind(' '), oKey = o.rfind(' ');
        if (gKey == std::string::npos || g.compare(0, gKey, o, 0, oKey) != 0) {
            result.readable = false;
            break;
        }
        const bool same = g == o;
        if (g.rfind("value ", 0) == 0) {
            ++result.values;
            result.differingValues += same ? 0 : 1;
        } else {
            ++result.points;
            if (!same) {
                ++result.differingPoints;
                if (result.differingPoints <= 8)
                    std::printf("numbers: coordinates differ at %s (side, percent, curve)\n", g.substr(6, gKey - 6).c_str());
            }
        }
    }
    return result;
}

} // namespace lumetra
