// The portable side of the cross-check and the comparison itself: every case
// of the table drawn through the software surface (whole runs on the virtual
// clock host), frame by frame against the pixels that the GDI side wrote,
// byte for byte. A case that differs prints its first differing pixels and
// leaves pictures in DIFFDIR: NAME.diff.png (red where the two differ, the
// GDI picture dimmed elsewhere), NAME.gdi.png and NAME.portable.png.
//   lumetra_crosscheck CASES GDIDIR DIFFDIR [NAME-PREFIX]
//   lumetra_crosscheck --numbers GDIDIR
// Only the cases whose names start with NAME-PREFIX followed by '.' are
// compared when it is given. A case marked known=N passes only with exactly
// N differing pixels over all its frames. With --numbers it compares the
// engine's numbers instead: every coordinate must agree, and the values that
// differ in their last bits are counted.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "surface/framebuffer.h"
#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "case_runner.h"
#include "case_table.h"
#include "engine_numbers.h"

namespace lumetra {
namespace {

constexpr int PrintedPixels = 8;

struct SoftwareWindow final : CaseWindow {
    SoftwareWindow(int width, int height) : surface(width, height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                surface.setPixel(x, y, colourOfPixel(UntouchedPixel));
    }
    Surface& openSurface() override { return surface; }
    void closeSurface() override {}
    void keepFrame() override
    {
        const std::size_t count = static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height());
        frames.insert(frames.end(), surface.pixels(), surface.pixels() + count);
    }

    SoftwareSurface surface;
    std::vector<std::uint32_t> frames;
};

bool readText(const std::string& path, std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

int compareNumbers(const std::string& gdiDir)
{
    std::string gdi;
    const std::string path = gdiDir + "/engine-numbers.txt";
    if (!readText(path, gdi)) {
        std::printf("numbers: nothing from the GDI side in %s\n", path.c_str());
        return 1;
    }
    const NumbersComparison c = compareEngineNumbers(gdi, engineNumbers());
    if (!c.readable) {
        std::printf("numbers: the two builds' lists do not line up\n");
        return 1;
    }
    std::printf("numbers: %d of %d table and curve values differ in their last bits; "
                "%d of %d coordinate lists differ\n",
                c.differingValues, c.values, c.differingPoints, c.points);
    return c.differingPoints == 0 ? 0 : 1;
}

bool readFrames(const std::string& path, std::vector<std::uint32_t>& frames)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || bytes.size() % 4 != 0)
        return false;
    frames.resize(bytes.size() / 4);
    // The DIB's bytes B, G, R, 0 make the word 0x00RRGGBB on every host.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                    std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
    return true;
}

bool savePicture(const CrossCase& c, const std::uint32_t* words, const std::string& path)
{
    SoftwareSurface picture(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            picture.setPixel(x, y, colourOfPixel(words[static_cast<std::size_t>(y) * c.width + x] & 0xFFFFFFu));
    std::string error;
    if (!writePng(picture, path, error)) {
        std::fprintf(stderr, "  %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Red where the frames differ; elsewhere the GDI picture at a third of its
// brightness, so that the difference shows in its place in the figure.
bool saveDifference(const CrossCase& c, const std::uint32_t* gdi, const std::uint32_t* ours, const std::string& path)
{
    const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    std::vector<std::uint32_t> words(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (gdi[i] != ours[i]) {
            words[i] = 0x00FF0000u;
        } else {
            const std::uint32_t p = gdi[i];
            words[i] = ((p >> 16 & 0xFFu) / 3) << 16 | ((p >> 8 & 0xFFu) / 3) << 8 | (p & 0xFFu) / 3;
        }
    }
    return savePicture(c, words.data(), path);
}

std::string frameSuffix(std::size_t frame, std::size_t frames)
{
    return frames == 1 ? std::string() : ".frame" + std::to_string(frame);
}

// Compares one case; returns its number of differing pixels, or -1 when the
// GDI side left no usable pixels.
long long compareCase(const CrossCase& c, const std::string& gdiDir, const std::string& diffDir)
{
    std::vector<std::uint32_t> gdi;
    const std::string gdiPath = gdiDir + "/" + frameFileName(c);
    if (!readFrames(gdiPath, gdi)) {
        std::printf("%s: no pixels from the GDI side in %s\n", c.name.c_str(), gdiPath.c_str());
        return -1;
    }
    SoftwareWindow window(c.width, c.height);
    runCrossCase(c, window);
    const std::vector<std::uint32_t>& ours = window.frames;

    const std::size_t frameSize = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    if (gdi.size() != ours.size()) {
        std::printf("%s: GDI kept %zu frames, the software surface %zu\n", c.name.c_str(), gdi.size() / frameSize,
                    ours.size() / frameSize);
        return -1;
    }
    const std::size_t frames = ours.size() / frameSize;
    long long differing = 0;
    int printed = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint32_t* g = gdi.data() + f * frameSize;
        const std::uint32_t* o = ours.data() + f * frameSize;
        long long inFrame = 0;
        for (std::size_t i = 0; i < frameSize; ++i) {
            if (g[i] == o[i])
                continue;
            ++inFrame;
            if (printed < PrintedPixels && !c.known) {
                std::printf("%s: frame %zu pixel (%zu, %zu): GDI %06X, software %06X\n", c.name.c_str(), f,
                            i % c.width, i / c.width, g[i], o[i]);
                ++printed;
            }
        }
        differing += inFrame;
        if (inFrame == 0)
            continue;
        const std::string stem = diffDir + "/" + c.name + frameSuffix(f, frames);
        std::filesystem::create_directories(diffDir);
        if (saveDifference(c, g, o, stem + ".diff.png") && savePicture(c, g, stem + ".gdi.png") &&
            savePicture(c, o, stem + ".portable.png") && !c.known)
            std::printf("%s: frame %zu: %lld pixels differ, pictures in %s.*.png\n", c.name.c_str(), f, inFrame,
                        stem.c_str());
    }
    return differing;
}

bool selected(const CrossCase& c, const std::string& prefix)
{
    return prefix.empty() || c.name.rfind(prefix + ".", 0) == 0;
}

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc == 3 && std::string(argv[1]) == "--numbers")
        return compareNumbers(argv[2]);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: lumetra_crosscheck CASES GDIDIR DIFFDIR [NAME-PREFIX]\n"
                             "       lumetra_crosscheck --numbers GDIDIR\n");
        return 2;
    }
    std::vector<CrossCase> cases;
    std::string error;
    if (!loadCaseTable(argv[1], cases, error)) {
        std::fprintf(stderr, "lumetra_crosscheck: %s\n", error.c_str());
        return 2;
    }
    const std::string prefix = argc == 5 ? argv[4] : "";
    int compared = 0, matched = 0, known = 0, failed = 0;
    for (const CrossCase& c : cases) {
        if (!selected(c, prefix))
            continue;
        ++compared;
        const long long differing = compareCase(c, argv[2], argv[3]);
        if (differing == 0 && !c.known) {
            ++matched;
        } else if (c.known && differing == static_cast<long long>(c.knownPixels)) {
            ++known;
            std::printf("%s: known difference, %lld pixels, as the table says\n", c.name.c_str(), differing);
        } else {
            ++failed;
            if (c.known && differing >= 0)
                std::printf("%s: %lld pixels differ, the table says known=%llu (line %d)\n", c.name.c_str(),
                            differing, static_cast<unsigned long long>(c.knownPixels), c.line);
            else if (differing > 0)
                std::printf("%s: %lld pixels differ in all (line %d)\n", c.name.c_str(), differing, c.line);
        }
    }
    if (compared == 0) {
        std::fprintf(stderr, "lumetra_crosscheck: no case is named %s.*\n", prefix.c_str());
        return 2;
    }
    std::printf("%d cases: %d the same, %d known differences, %d failed\n", compared, matched, known, failed);
    return failed == 0 ? 0 : 1;
}
