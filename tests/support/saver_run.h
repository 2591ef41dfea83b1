#pragma once
// A saver run for the fuzzer and the soak: the portable host on its virtual
// clock drawing into a software surface, started from eight raw stored numbers
// exactly as a load would find them in the registry or the settings file, with
// no range test on the way.
#include <cstdint>
#include <optional>

#include "hosts/virtual_clock/virtual_clock_host.h"
#include "surface/software_surface.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {

// What the key holds: each of the eight values present with any 32-bit
// number, or missing.
struct StoredNumbers {
    bool present[storedValueCount] = {};
    std::uint32_t number[storedValueCount] = {};
};

// The settings key as a load sees it, holding those numbers.
class StoredNumbersKey : public SettingsKey {
public:
    explicit StoredNumbersKey(const StoredNumbers& numbers) : numbers(numbers) {}
    bool openExisting() override { return true; }
    bool createOrOpen() override { return true; }
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char*, std::uint32_t) override { return false; }
    void close() override {}

private:
    const StoredNumbers& numbers;
};

// The pixels behind a window are capped at this many per side: the engine
// still sees the whole client size (0..65535 each way), and what would fall
// outside is clipped as a window clips it.
constexpr int largestRunSurfaceSide = 1024;

// Circles whose box is wider or taller than this are counted, not drawn. The
// software surface walks every pixel of a circle's curve up to a box of 2^22
// pixels, inside the window or not, which costs a tenth of a second per tick
// natively and seconds under the sanitizers: a run would spend its time there.
// Boxes up to this side go through the same walk and clipping; the reliability
// suite draws the largest boxes on their own.
constexpr long long largestRunArcSide = 1 << 12;

// A stored completion delay longer than this (one hour) holds the figure this
// long instead: the cycle driver waits one second per call, so a delay of 2^31
// seconds costs two billion calls even on the virtual clock.
constexpr std::int32_t longestRunDelaySeconds = 3600;

// The surface the engine draws on: every call goes to the software surface,
// but for the largest circles (above).
struct RunSurface final : Surface {
    explicit RunSurface(SoftwareSurface& pixels) : pixels(pixels) {}
    void selectPen(ColourRef colour) override { pixels.selectPen(colour); }
    void releasePen() override { pixels.releasePen(); }
    void moveTo(int x, int y) override { pixels.moveTo(x, y); }
    void lineTo(int x, int y) override { pixels.lineTo(x, y); }
    void arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) override;
    void setPixel(int x, int y, ColourRef colour) override { pixels.setPixel(x, y, colour); }
    void fillBackground(int left, int top, int right, int bottom) override
    {
        pixels.fillBackground(left, top, right, bottom);
    }

    SoftwareSurface& pixels;
    bool drawOutsizedArcs = false; // true: every circle is drawn, however large
    std::uint64_t arcsLeftOut = 0;
};

struct SaverRun {
    std::optional<VirtualClockHost> host; // with its engine; one per saver window
    SoftwareSurface surface{0, 0};
    RunSurface window{surface};

    // A new saver window with an engine of its own: the settings loaded from
    // the numbers, creation with the seed, the first size message and the
    // first clear.
    void start(const StoredNumbers& numbers, std::uint32_t seed, int clientWidth, int clientHeight);
    // One timer tick; false when no timer runs.
    bool tick();
    // The window changed size: the size message, then the full redraw that the
    // window class asks for.
    void resize(int clientWidth, int clientHeight);
    // The close message.
    void close();
};

} // namespace lumetra
