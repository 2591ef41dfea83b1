// Each goal of the drawing beside its floor, measured in the same run, so that
// the ratio holds however fast the machine is that day:
//   goal/tick/CASE    a whole cycle of ticks (the end-of-cycle tick and its
//                     clear included, the damage taken after each tick as the
//                     live saver takes it) against the stores alone: the same
//                     pixels written to the same addresses in the same order,
//                     then the clear as one memset of the bytes drawn;
//   goal/clear/CASE   the end-of-cycle clear against one memset of the bytes
//                     the cycle drew (its 64-byte row pieces), and the memset of
//                     the whole window the clear used to be;
//   goal/area/CASE/C  the area of the rectangles a tick's damage gives at a
//                     cost of C pixels a rectangle, against the pixels that the
//                     tick changed (the frames before and after it compared);
//   goal/png/...      the PNG encoding's share of a render (a 20-cycle full-HD
//                     one and an 8192x8192 one) on 1 and 4 cores, and the
//                     encoder against the single-stream one it replaced.
// Ours against Cairo per lit pixel comes from the peer/ cases (summary.cpp).
#include <benchmark/benchmark.h>
#include <png.h>
#include <sched.h>
#include <unistd.h>

#include <csetjmp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "child_process.h"
#include "cycle_recording.h"
#include "engine_setup.h"
#include "files/output/output_file.h"
#include "surface/png_writer.h"
#include "surface/software_surface.h"
#include "hosts/x11/frame_presenter.h"
#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
using benchmark::Counter;

// Bytes of a memory line: the least a store moves, and the size of one row of
// sixteen pixels.
constexpr std::size_t lineBytes = 64;
constexpr std::size_t frameWords = static_cast<std::size_t>(benchWidth) * benchHeight;

struct GoalCase {
    const char* name;
    std::uint32_t shape; // 0: the default settings
    bool trail;
    int radius;
    std::uint32_t zoom = 0; // the zoom choices; none unless given
};

SaverSettings goalSettings(const GoalCase& c)
{
    if (c.shape == 0)
        return defaultCaseSettings();
    SaverSettings settings = caseSettings(c.shape, c.trail, c.radius);
    settings.zoomOption = c.zoom;
    return settings;
}

// The stores of one cycle as our surface makes them. At no cost of a
// rectangle the damage of a tick is each line's and arc's own rows and columns
// of pixels, drawing by drawing in the order drawn: replayed row by row they
// are the tick's stores (a row's pixels in ascending order, where the line
// walked some of them the other way).
struct TickStores {
    std::uint32_t pixel = 0;
    std::vector<std::uint32_t> addresses;
};

struct CycleStores {
    std::vector<TickStores> ticks;
    std::size_t drawnBytes = 0; // the memory lines the cycle wrote, in bytes
    std::size_t pixelCount = 0;
    bool faithful = false;      // the stores leave exactly our surface's pixels
};

CycleStores storesOf(const CycleRecording& recording)
{
    SoftwareSurface surface(recording.width, recording.height);
    surface.takeDamage();
    std::vector<DamageRect> rects;
    std::vector<std::uint8_t> lines(frameWords * sizeof(std::uint32_t) / lineBytes + 1, 0);
    CycleStores stores;
    for (std::size_t next = 0; next < recording.calls.size();) {
        TickStores tick;
        tick.pixel = pixelOfColour(recording.calls[next].colour & 0xFFFFFFu);
        next = replayTickOnto(recording, next, surface);
        surface.takeDamageRects(rects, 0);
        for (const DamageRect& r : rects) {
            for (int y = r.top; y < r.bottom; ++y) {
                for (int x = r.left; x < r.right; ++x) {
                    const std::uint32_t address = static_cast<std::uint32_t>(y * recording.width + x);
                    tick.addresses.push_back(address);
                    lines[address * sizeof(std::uint32_t) / lineBytes] = 1;
                }
            }
        }
        stores.pixelCount += tick.addresses.size();
        stores.ticks.push_back(std::move(tick));
    }
    stores.drawnBytes = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), 1)) * lineBytes;

    std::vector<std::uint32_t> replayed(frameWords, 0);
    for (const TickStores& tick : stores.ticks)
        for (const std::uint32_t address : tick.addresses)
            replayed[address] = tick.pixel;
    stores.faithful = std::equal(replayed.begin(), replayed.end(), surface.pixels());
    return stores;
}

void replayStores(const CycleStores& stores, std::uint32_t* pixels)
{
    for (const TickStores& tick : stores.ticks) {
        const std::uint32_t pixel = tick.pixel;
        for (const std::uint32_t address : tick.addresses)
            pixels[address] = pixel;
    }
}

void tickGoal(benchmark::State& state, GoalCase c)
{
    const SaverSettings settings = goalSettings(c);
    const CycleRecording recording = recordCycle(settings, benchWidth, benchHeight);
    const CycleStores stores = storesOf(recording);
    if (!stores.faithful) {
        state.SkipWithError("the replayed stores differ from the surface's pixels");
        return;
    }
    const int ticks = ticksPerCycle();
    std::optional<VirtualClockHost> host;
    SoftwareSurface window(benchWidth, benchHeight);
    std::vector<std::uint32_t> floorPixels(frameWords, 0);
    std::vector<DamageRect> damage;
    double ours = 0, floor = 0;
    for (auto _ : state) {
        // A window of a new size: its first clear writes every pixel, as the
        // floor's memset below does, so that both start from the same memory.
        window.resize(1, 1);
        window.resize(benchWidth, benchHeight);
        host.emplace(settings);
        startCaseRun(*host, window);
        window.takeDamage();
        const double start = nowSeconds();
        for (int tick = 0; tick < ticks; ++tick) {
            runCaseTick(*host, window);
            window.takeDamageRects(damage, putRectangleCost);
        }
        const double oursEnd = nowSeconds();
        benchmark::DoNotOptimize(damage.data());

        std::memset(floorPixels.data(), 0, frameWords * sizeof(std::uint32_t));
        const double floorStart = nowSeconds();
        replayStores(stores, floorPixels.data());
        std::memset(floorPixels.data(), 0, stores.drawnBytes);
        benchmark::ClobberMemory();
        const double floorEnd = nowSeconds();

        state.SetIterationTime(oursEnd - start);
        ours += oursEnd - start;
        floor += floorEnd - floorStart;
    }
    const double cycles = static_cast<double>(state.iterations());
    state.counters["tick_us"] = ours / cycles / ticks * 1e6;
    state.counters["floor_us"] = floor / cycles / ticks * 1e6;
    state.counters["ratio"] = ours / floor;
    state.counters["px/tick"] = static_cast<double>(stores.pixelCount) / ticks;
}

void clearGoal(benchmark::State& state, GoalCase c)
{
    const SaverSettings settings = goalSettings(c);
    const CycleRecording recording = recordCycle(settings, benchWidth, benchHeight);
    const CycleStores stores = storesOf(recording);
    const int ticks = ticksPerCycle();
    std::optional<VirtualClockHost> host;
    SoftwareSurface window(benchWidth, benchHeight);
    std::vector<std::uint32_t> floorPixels(frameWords, 0);
    double ours = 0, floor = 0, whole = 0;
    for (auto _ : state) {
        window.resize(1, 1);
        window.resize(benchWidth, benchHeight);
        host.emplace(settings);
        startCaseRun(*host, window);
        for (int tick = 0; tick + 1 < ticks; ++tick)
            runCaseTick(*host, window);
        const double start = nowSeconds();
        window.fillBackground(0, 0, benchWidth, benchHeight);
        const double oursEnd = nowSeconds();
        benchmark::DoNotOptimize(window.pixels());

        // The floor's memory as the cycle leaves ours: the same lines written.
        std::memset(floorPixels.data(), 0, frameWords * sizeof(std::uint32_t));
        replayStores(stores, floorPixels.data());
        const double floorStart = nowSeconds();
        std::memset(floorPixels.data(), 0, stores.drawnBytes);
        benchmark::ClobberMemory();
        const double floorEnd = nowSeconds();
        replayStores(stores, floorPixels.data());
        const double wholeStart = nowSeconds();
        std::memset(floorPixels.data(), 0, frameWords * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
        const double wholeEnd = nowSeconds();

        state.SetIterationTime(oursEnd - start);
        ours += oursEnd - start;
        floor += floorEnd - floorStart;
        whole += wholeEnd - wholeStart;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["clear_us"] = ours / n * 1e6;
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["whole_us"] = whole / n * 1e6;
    state.counters["ratio"] = ours / floor;
    state.counters["drawn_MB"] = static_cast<double>(stores.drawnBytes) / 1e6;
}

// A cycle of circles drawn onto the surface (its recorded calls replayed),
// against the stores alone of the same pixels: the time per pixel the arcs
// light. At an object size of 500 % the circle is ten times the window's
// height across and mostly off the window.
void arcGoal(benchmark::State& state, GoalCase c)
{
    const CycleRecording recording = recordCycle(goalSettings(c), benchWidth, benchHeight);
    const CycleStores stores = storesOf(recording);
    if (!stores.faithful || stores.pixelCount == 0) {
        state.SkipWithError("the replayed stores differ from the surface's pixels");
        return;
    }
    SoftwareSurface window(benchWidth, benchHeight);
    std::vector<std::uint32_t> floorPixels(frameWords, 0);
    replayOnto(recording, window);
    double ours = 0, floor = 0;
    for (auto _ : state) {
        const double start = nowSeconds();
        replayOnto(recording, window);
        const double oursEnd = nowSeconds();
        window.takeDamage();
        benchmark::DoNotOptimize(window.pixels());
        const double floorStart = nowSeconds();
        replayStores(stores, floorPixels.data());
        benchmark::ClobberMemory();
        const double floorEnd = nowSeconds();
        state.SetIterationTime(oursEnd - start);
        ours += oursEnd - start;
        floor += floorEnd - floorStart;
    }
    const double lit = static_cast<double>(state.iterations()) * static_cast<double>(stores.pixelCount);
    state.counters["ns/lit"] = ours / lit * 1e9;
    state.counters["floor_ns"] = floor / lit * 1e9;
    state.counters["ratio"] = ours / floor;
    state.counters["lit/cycle"] = static_cast<double>(stores.pixelCount);
}

// The pixels that differ between the frame before a tick and after it, counted
// within the damage's rectangles (nothing outside them was written), and the
// frame before brought up to date.
long changedPixels(const SoftwareSurface& surface, std::vector<std::uint32_t>& before, const std::vector<DamageRect>& rects)
{
    DamageRect all;
    for (const DamageRect& r : rects)
        all = unionOf(all, r);
    long changed = 0;
    for (int y = all.top; y < all.bottom; ++y) {
        for (int x = all.left; x < all.right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * benchWidth + x;
            const std::uint32_t now = surface.pixels()[i];
            changed += now != before[i];
            before[i] = now;
        }
    }
    return changed;
}

void areaGoal(benchmark::State& state, GoalCase c, long rectangleCost)
{
    const SaverSettings settings = goalSettings(c);
    const int ticks = ticksPerCycle();
    double area = 0, changed = 0, rectangles = 0;
    for (auto _ : state) {
        VirtualClockHost host(settings);
        SoftwareSurface window(benchWidth, benchHeight);
        startCaseRun(host, window);
        window.takeDamage();
        std::vector<std::uint32_t> before(window.pixels(), window.pixels() + frameWords);
        std::vector<DamageRect> rects;
        // The drawing ticks: the end-of-cycle tick puts the whole window.
        for (int tick = 0; tick + 1 < ticks; ++tick) {
            runCaseTick(host, window);
            window.takeDamageRects(rects, rectangleCost);
            for (const DamageRect& r : rects)
                area += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
            rectangles += static_cast<double>(rects.size());
            changed += static_cast<double>(changedPixels(window, before, rects));
        }
    }
    const double drawnTicks = static_cast<double>(state.iterations()) * (ticks - 1);
    state.counters["area/tick"] = area / drawnTicks;
    state.counters["changed/tick"] = changed / drawnTicks;
    state.counters["rects/tick"] = rectangles / drawnTicks;
    state.counters["ratio"] = area / changed;
}

// The encoder as it was before the bands: libpng, no filter, zlib at level 3,
// one stream on one thread, written through the same OutputFile. The floor of
// the encoder on one core, and of its file's size.
void putToOutput(png_structp png, png_bytep bytes, png_size_t count)
{
    if (!static_cast<OutputFile*>(png_get_io_ptr(png))->write(bytes, count))
        png_error(png, "write failed");
}

void flushNothing(png_structp) {}

bool writeSingleStreamPng(const SoftwareSurface& surface, const std::string& path)
{
    OutputFile output(findOutputPlace(path, StandardOutputName::Allowed));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(surface.width()) * 3);
    volatile bool ok = info != nullptr && output.problem().empty();
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_set_write_fn(png, &output, putToOutput, flushNothing);
        png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width()), static_cast<png_uint_32>(surface.height()),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int y = 0; y < surface.height(); ++y) {
            const std::uint32_t* source = surface.pixels() + static_cast<std::size_t>(y) * surface.width();
            for (int x = 0; x < surface.width(); ++x) {
                row[x * 3 + 0] = static_cast<png_byte>((source[x] >> 16) & 0xFFu);
                row[x * 3 + 1] = static_cast<png_byte>((source[x] >> 8) & 0xFFu);
                row[x * 3 + 2] = static_cast<png_byte>(source[x] & 0xFFu);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return ok && output.finish();
}

long fileBytes(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return -1;
    std::fseek(file, 0, SEEK_END);
    const long bytes = std::ftell(file);
    std::fclose(file);
    return bytes;
}

// The first `cores` CPUs this process may run on, for the case's span: the
// render it starts and the encodings it times run on those alone.
class CoreLimit {
public:
    explicit CoreLimit(int cores)
    {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0)
            return;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        }
        cores_ = taken;
        limited_ = sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    }
    ~CoreLimit()
    {
        if (limited_)
            sched_setaffinity(0, sizeof before_, &before_);
    }
    CoreLimit(const CoreLimit&) = delete;
    CoreLimit& operator=(const CoreLimit&) = delete;
    int cores() const { return cores_; }

private:
    cpu_set_t before_{};
    int cores_ = 0;
    bool limited_ = false;
};

struct PngCase {
    const char* name;
    const char* size;
    const char* cycles;
    int jobs;
};

// `lumetra render` of the case on `jobs` cores with `--jobs` of them, its
// figure read back from the file it wrote and encoded again in this process:
// the encoder's share is its wall time against the whole process's, both on
// the same cores. Beside it the encoder as it was, on one thread: on one core
// the new one should be no slower (png / single-stream), and its file at most
// 2 % larger (file / single-stream file).
void pngGoal(benchmark::State& state, PngCase c)
{
    const std::string out = "/tmp/lumetra-bench-png-" + std::to_string(getpid()) + ".png";
    const std::string single = "/tmp/lumetra-bench-png-single-" + std::to_string(getpid()) + ".png";
    const std::vector<std::string> argv = {LUMETRA_TOOL, "render", "--defaults", "--seed", "20261222", "--size",
                                           c.size, "--cycles", c.cycles, "--jobs", std::to_string(c.jobs),
                                           "--out", out};
    const CoreLimit limit(c.jobs);
    if (limit.cores() < c.jobs) {
        state.SkipWithError("fewer cores than the case's jobs");
        return;
    }
    double process = 0, encoding = 0, singleEncoding = 0, bytes = 0, singleBytes = 0;
    for (auto _ : state) {
        const ChildUsage usage = runMeasured(argv);
        if (usage.status != 0) {
            state.SkipWithError("lumetra render failed");
            break;
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        std::vector<unsigned char> rgb;
        if (png_image_begin_read_from_file(&image, out.c_str())) {
            image.format = PNG_FORMAT_RGB;
            rgb.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
        }
        if (rgb.empty()) {
            state.SkipWithError("cannot read the rendered figure");
            break;
        }
        SoftwareSurface figure(static_cast<int>(image.width), static_cast<int>(image.height));
        for (int y = 0; y < figure.height(); ++y) {
            for (int x = 0; x < figure.width(); ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * figure.width() + x) * 3];
                figure.setPixel(x, y, makeColour(p[0], p[1], p[2]));
            }
        }
        bytes = static_cast<double>(fileBytes(out));
        std::string error;
        const double start = nowSeconds();
        const bool written = writePng(figure, out, error, c.jobs);
        const double seconds = nowSeconds() - start;
        const double singleStart = nowSeconds();
        const bool singleWritten = writeSingleStreamPng(figure, single);
        const double singleSeconds = nowSeconds() - singleStart;
        if (!written || !singleWritten) {
            state.SkipWithError("cannot write the figure again");
            break;
        }
        singleBytes = static_cast<double>(fileBytes(single));
        state.SetIterationTime(usage.wallSeconds);
        process += usage.wallSeconds;
        encoding += seconds;
        singleEncoding += singleSeconds;
    }
    std::remove(out.c_str());
    std::remove(single.c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["process_ms"] = process / n * 1e3;
    state.counters["png_ms"] = encoding / n * 1e3;
    state.counters["single_ms"] = singleEncoding / n * 1e3;
    state.counters["share"] = encoding / process;
    state.counters["vs_single"] = encoding / singleEncoding;
    state.counters["file_KB"] = bytes / 1e3;
    state.counters["single_KB"] = singleBytes / 1e3;
    state.counters["file_ratio"] = bytes / singleBytes;
}

const PngCase pngCases[] = {
    {"1920x1080-cycles20/jobs1", "1920x1080", "20", 1},
    {"1920x1080-cycles20/jobs4", "1920x1080", "20", 4},
    {"8192x8192-cycles1/jobs1", "8192x8192", "1", 1},
    {"8192x8192-cycles1/jobs4", "8192x8192", "1", 4},
};

const GoalCase tickCases[] = {
    {"star8/outline/r540", ShapeStar8, false, 540},
    {"star8/trail/r540", ShapeStar8, true, 540},
    {"circle/outline/r540", ShapeCircle, false, 540},
    {"defaults", 0, false, 0},
};
// Object sizes of 25, 50 and 500 % of the screen's smaller side (less 2).
const GoalCase arcCases[] = {
    {"circle/outline/size25", ShapeCircle, false, 269},
    {"circle/outline/size50", ShapeCircle, false, 539},
    {"circle/outline/size500", ShapeCircle, false, 5390},
    // Zooming: the box's size changes every tick, so no walked quadrant is kept.
    {"circle/outline/size500-zoom", ShapeCircle, false, 5390, ZoomMedium | ZoomOnePhase},
};
const GoalCase areaCases[] = {
    {"defaults", 0, false, 0},
    {"circle/outline/r540", ShapeCircle, false, 540},
    {"star8/outline/r540", ShapeStar8, false, 540},
    {"star8/trail/r540", ShapeStar8, true, 540},
};
} // namespace

void registerGoalBenchmarks()
{
    for (const GoalCase& c : tickCases) {
        benchmark::RegisterBenchmark((std::string("goal/tick/") + c.name).c_str(), tickGoal, c)
            ->UseManualTime()
            ->Iterations(20)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("goal/clear/") + c.name).c_str(), clearGoal, c)
            ->UseManualTime()
            ->Iterations(10)
            ->Repetitions(5)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const GoalCase& c : arcCases) {
        benchmark::RegisterBenchmark((std::string("goal/arc/") + c.name).c_str(), arcGoal, c)
            ->UseManualTime()
            ->Iterations(20)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
    }
    for (const GoalCase& c : areaCases) {
        // The live saver's cost among them, and the one it had before (1,024).
        for (const long cost : {1024L, 256L, 64L, 16L, 4L, 0L}) {
            benchmark::RegisterBenchmark(
                (std::string("goal/area/") + c.name + "/cost" + std::to_string(cost)).c_str(), areaGoal, c, cost)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // A case that asks for more cores than the process may run on is left
    // out, and said so: on a two-core machine the 4-core goals are not this
    // machine's to measure, which is no broken benchmark.
    cpu_set_t allowed;
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    for (const PngCase& c : pngCases) {
        if (c.jobs > cores) {
            std::fprintf(stderr, "bench: goal/png/%s left out: it needs %d cores, the process has %d\n", c.name,
                         c.jobs, cores);
            continue;
        }
        benchmark::RegisterBenchmark((std::string("goal/png/") + c.name).c_str(), pngGoal, c)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace lumetra
