// The GDI side of the cross-check: every case of the table drawn through the
// saver's own GDI surface into a top-down 32-bit DIB section selected into a
// memory device context, and the raw pixels of each kept frame written to
// OUTDIR/NAME.raw (frames one after the other, rows top-down, 4 bytes a pixel).
//   lumetra_crosscheck_gdi CASES OUTDIR
// It also writes the engine's numbers of this build to OUTDIR/engine-numbers.txt.
// One memory device context serves a whole case, so the current position that
// one tick leaves is there at the next, as with the saver window's own context.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "case_runner.h"
#include "case_table.h"
#include "engine_numbers.h"
#include "hosts/windows/gdi_surface.h"

namespace lumetra {
namespace {

struct DibWindow final : CaseWindow {
    DibWindow(HDC dc, HBRUSH background, std::uint32_t* bits, std::size_t count)
        : dc(dc), background(background), bits(bits), count(count)
    {
    }
    Surface& openSurface() override
    {
        // A fresh surface for each message, as the saver's handlers make one.
        surface.emplace(dc, background);
        return *surface;
    }
    void closeSurface() override { surface.reset(); }
    void keepFrame() override
    {
        GdiFlush();
        frames.insert(frames.end(), bits, bits + count);
    }

    HDC dc;
    HBRUSH background;
    std::uint32_t* bits;
    std::size_t count;
    std::optional<GdiSurface> surface;
    std::vector<std::uint32_t> frames;
};

bool writeFrames(const std::string& path, const std::vector<std::uint32_t>& frames)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = frames.empty() ||
                         std::fwrite(frames.data(), sizeof frames[0], frames.size(), file) == frames.size();
    return std::fclose(file) == 0 && written;
}

// Draws the case into a new DIB section; false with the reason when GDI
// cannot give one.
bool drawCase(const CrossCase& c, HBRUSH black, std::vector<std::uint32_t>& frames, std::string& error)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        error = "CreateCompatibleDC failed";
        return false;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = -c.height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap || !memory) {
        DeleteDC(dc);
        error = "CreateDIBSection failed";
        return false;
    }
    HGDIOBJ keptBitmap = SelectObject(dc, bitmap);
    const std::size_t count = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
    auto* bits = static_cast<std::uint32_t*>(memory);
    for (std::size_t i = 0; i < count; ++i)
        bits[i] = UntouchedPixel;

    DibWindow window(dc, black, bits, count);
    runCrossCase(c, window);
    frames.swap(window.frames);

    SelectObject(dc, keptBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return true;
}

} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumetra_crosscheck_gdi CASES OUTDIR\n");
        return 2;
    }
    std::vector<CrossCase> cases;
    std::string error;
    if (!loadCaseTable(argv[1], cases, error)) {
        std::fprintf(stderr, "lumetra_crosscheck_gdi: %s\n", error.c_str());
        return 2;
    }
    const std::string outDir = argv[2];
    std::error_code made;
    std::filesystem::create_directories(outDir, made);
    // The saver's background brush.
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    int failures = 0;
    for (const CrossCase& c : cases) {
        std::vector<std::uint32_t> frames;
        const std::string path = outDir + "/" + frameFileName(c);
        if (!drawCase(c, black, frames, error)) {
            std::fprintf(stderr, "lumetra_crosscheck_gdi: %s: %s\n", c.name.c_str(), error.c_str());
            ++failures;
            DeleteFileA(path.c_str()); // no stale pixels from an earlier run
            continue;
        }
        if (!writeFrames(path, frames)) {
            std::fprintf(stderr, "lumetra_crosscheck_gdi: %s: cannot be written\n", path.c_str());
            ++failures;
        }
    }
    DeleteObject(black);

    const std::string numbersPath = outDir + "/engine-numbers.txt";
    std::FILE* numbers = std::fopen(numbersPath.c_str(), "wb");
    const std::string text = engineNumbers();
    if (!numbers || std::fwrite(text.data(), 1, text.size(), numbers) != text.size() || std::fclose(numbers) != 0) {
        std::fprintf(stderr, "lumetra_crosscheck_gdi: %s: cannot be written\n", numbersPath.c_str());
        ++failures;
    }
    std::printf("lumetra_crosscheck_gdi: %zu cases drawn through GDI into %s\n", cases.size() - failures,
                outDir.c_str());
    return failures == 0 ? 0 : 1;
}
