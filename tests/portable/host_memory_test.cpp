// A surface that draws into memory its host hands it (the live saver's shared
// image) draws exactly what a surface with pixels of its own draws: the same
// pixels and the same damage, tick for tick, through changes of size and moves
// from one block of the host's memory to another and back to its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "hosts/virtual_clock/virtual_clock_host.h"
#include "surface/software_surface.h"
#include "settings/record/choice_bits.h"
#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
// Words that no drawing writes: the host's memory before the surface takes it,
// what stands around it, and what a block is scribbled with once the surface
// has left it.
constexpr std::uint32_t Unwritten = 0xA5C3E1F7u;
constexpr std::size_t GuardWords = 64;

// A block of the host's memory with guard words on both sides.
struct HostBlock {
    int width = 0, height = 0;
    std::vector<std::uint32_t> words;
    std::uint32_t* pixels() { return words.data() + GuardWords; }
    std::size_t count() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
    bool guardsIntact() const
    {
        const auto intact = [](std::uint32_t w) { return w == Unwritten; };
        return std::all_of(words.begin(), words.begin() + GuardWords, intact) &&
               std::all_of(words.end() - GuardWords, words.end(), intact);
    }
};

std::unique_ptr<HostBlock> hostBlock(int width, int height)
{
    auto block = std::make_unique<HostBlock>();
    block->width = width;
    block->height = height;
    block->words.assign(block->count() + 2 * GuardWords, Unwritten);
    return block;
}

using Rect = std::tuple<int, int, int, int>;

std::vector<Rect> damageOf(SoftwareSurface& surface, long rectangleCost)
{
    std::vector<SoftwareSurface::DamageRect> rects;
    surface.takeDamageRects(rects, rectangleCost);
    std::vector<Rect> out;
    for (const auto& r : rects)
        out.emplace_back(r.left, r.top, r.right, r.bottom);
    return out;
}

std::vector<std::uint32_t> picture(const SoftwareSurface& surface)
{
    const std::size_t count = static_cast<std::size_t>(surface.width()) * static_cast<std::size_t>(surface.height());
    return surface.pixels() ? std::vector<std::uint32_t>(surface.pixels(), surface.pixels() + count)
                            : std::vector<std::uint32_t>();
}

// A window's change of size as the live saver makes it: the size message,
// then the clear of the whole window.
void sized(VirtualClockHost& host, SoftwareSurface& surface, int width, int height)
{
    resizeSaverWindow(host.engine, host, surface, width, height);
}

// What happens to both surfaces between two stretches of ticks.
struct Step {
    const char* name;
    int width, height;
    bool ownStorage;  // the host surface goes back to pixels of its own
    bool sizeMessage; // the engine is told (a window's change of size)
    int ticks;        // ticked after the step
};
} // namespace

TEST(HostMemory, DrawsThePixelsAndDamageOfOwnStorage)
{
    SaverSettings settings;
    settings.objectShape = ShapeStar8 | ShapeCircle | ShapeTriangle;
    settings.objectRotation = RotateAll;
    settings.zoomOption = ZoomAll;
    settings.radiusFactor = 0.45;
    settings.endDelay = 0;
    const Step steps[] = {
        {"into host memory at the start", 320, 240, false, true, 150},
        // The figure runs over the edges of the smaller size in both directions.
        {"larger", 400, 300, false, true, 200},
        {"narrower but taller", 200, 350, false, true, 200},
        {"smaller, without a size message", 150, 100, false, false, 100},
        {"another block of the same size", 150, 100, false, false, 100},
        {"back to own storage at the same size", 150, 100, true, false, 100},
        {"into host memory again, larger", 333, 222, false, true, 400}, // past a cycle's end and clear
    };

    VirtualClockHost ownHost(settings), hostedHost(settings);
    SoftwareSurface own(64, 48), hosted(64, 48);
    startVirtualRun(ownHost, own, 64, 48, 17);
    startVirtualRun(hostedHost, hosted, 64, 48, 17);
    for (int t = 0; t < 30; ++t) {
        runVirtualTick(ownHost, own);
        runVirtualTick(hostedHost, hosted);
    }

    std::unique_ptr<HostBlock> block;
    long tick = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The surface's pixels before it moves: what stays of them is compared below.
        std::unique_ptr<HostBlock> previous = std::move(block);
        own.resize(step.width, step.height);
        if (step.ownStorage) {
            hosted.resize(step.width, step.height);
        } else {
            block = hostBlock(step.width, step.height);
            hosted.drawInto(block->pixels(), step.width, step.height);
            EXPECT_EQ(hosted.pixels(), block->pixels());
        }
        EXPECT_EQ(hosted.inHostMemory(), !step.ownStorage);
        // The block left behind is the host's to free or reuse: the surface
        // neither reads it nor writes it any more.
        if (previous) {
            EXPECT_TRUE(previous->guardsIntact());
            std::fill_n(previous->pixels(), previous->count(), Unwritten);
        }
        ASSERT_EQ(hosted.width(), own.width());
        ASSERT_EQ(hosted.height(), own.height());
        EXPECT_EQ(picture(hosted), picture(own)) << "the kept top-left part and the black rest";
        EXPECT_EQ(damageOf(hosted, 0), damageOf(own, 0));
        if (step.sizeMessage) {
            sized(ownHost, own, step.width, step.height);
            sized(hostedHost, hosted, step.width, step.height);
        }
        for (int t = 0; t < step.ticks; ++t, ++tick) {
            runVirtualTick(ownHost, own);
            runVirtualTick(hostedHost, hosted);
            // Each tick's damage both ways that the live saver takes it.
            const long cost = tick % 2 == 0 ? 0 : 1024;
            ASSERT_EQ(damageOf(hosted, cost), damageOf(own, cost)) << "tick " << tick;
        }
        // A partial clear and a pixel, which no tick of the engine makes.
        for (SoftwareSurface* surface : {&own, &hosted}) {
            surface->fillBackground(step.width / 4, step.height / 4, step.width / 2, step.height / 2);
            surface->setPixel(step.width / 3, step.height / 3, 0x00123456);
        }
        EXPECT_EQ(damageOf(hosted, 0), damageOf(own, 0));
        for (int y = 0; y < step.height; ++y)
            for (int x = 0; x < step.width; ++x)
                ASSERT_EQ(hosted.pixelAt(x, y), own.pixelAt(x, y)) << x << ", " << y;
        const std::vector<std::uint32_t> drawn = picture(own);
        ASSERT_EQ(picture(hosted), drawn);
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](std::uint32_t p) { return p != 0; }))
            << "something is drawn";
        if (block) {
            EXPECT_TRUE(block->guardsIntact());
        }
    }
    // Back to its own storage at the end, as the live saver does before its
    // image goes: the host's memory is left as the surface last drew it.
    const std::vector<std::uint32_t> last = picture(hosted);
    hosted.resize(0, 0);
    EXPECT_FALSE(hosted.inHostMemory());
    EXPECT_EQ(hosted.pixels(), nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(block->pixels(), block->pixels() + block->count()), last);
    EXPECT_TRUE(block->guardsIntact());
}

} // namespace lumetra
