// The live X11 saver as a user runs it: `lumetra run` drawing into the root
// window of the display in $DISPLAY (an Xvfb of 1920x1080 in scripts/bench.sh).
// From the kernel's accounting of the processes (/proc/PID/task/*/schedstat,
// in nanoseconds): the CPU time of the saver and of the X server over whole
// cycles, beside a bare wake-up loop at the same rate measured at the same
// time (lumetra_wake_floor: ppoll, a 600-byte write, a 32-byte read), which is
// the floor that each goal is a ratio to. From a second run's event log: the
// bytes put to the server per tick, against a whole frame. And the cost of
// converting the pixels for a 16-bit screen against a 24-bit one, each an
// Xvfb of its own started here.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_registry.h"
#include "child_process.h"
#include "screen_probe.h"

namespace lumetra {
namespace {
// Before measuring: the window's first clear and the server's first puts.
constexpr double settleSeconds = 1.0;
constexpr int ticksPerCycle = 361;

// Whole cycles at the rate (no completion delay), at least this many and at
// least ten seconds' worth: at 50 images a second, five cycles are 36.1 s.
double measuredSeconds(int imagesPerSec)
{
    const int cycles = std::max(1, std::atoi(environment("LUMETRA_LIVE_CYCLES", "5").c_str()));
    const double cycle = static_cast<double>(ticksPerCycle) / imagesPerSec;
    const int whole = std::max(cycles, static_cast<int>(10.0 / cycle + 0.999));
    return whole * cycle;
}

struct LiveCase {
    int imagesPerSec = 50;
    bool shm = true;
    std::vector<std::string> object;
    // Goals, 0 for none: the saver's CPU as a multiple of the floor's, and
    // the saver's and the server's as shares of a core.
    double floorRatioGoal = 0;
    double saverShareGoal = 0;
    double serverShareGoal = 0;
    // What a rectangle put costs, in pixels; -1 for the saver's own figure.
    long rectangleCost = -1;
    // The server's floor: the put of one square of this side at the same
    // rate (lumetra_put_floor), measured alone before the saver; 0 for none.
    int serverFloorSide = 0;
};

std::vector<std::string> saverCommand(const std::string& display, unsigned long window, const LiveCase& c)
{
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    // The default settings, except that the figure is not held at the end of a
    // cycle: every second measured is one of animation.
    std::vector<std::string> argv = {"env", "DISPLAY=" + display, LUMETRA_LIVE_PROBE, "run", "--window-id", id,
                                     "--defaults", "--seed", "20261222", "--end-delay", "0", "--images-per-sec",
                                     std::to_string(c.imagesPerSec)};
    if (!c.shm)
        argv.push_back("--no-shm");
    if (c.rectangleCost >= 0)
        argv.insert(argv.end(), {"--rectangle-cost", std::to_string(c.rectangleCost)});
    argv.insert(argv.end(), c.object.begin(), c.object.end());
    return argv;
}

// What a run's event log says: ticks, and the rectangles put.
struct PutTotals {
    double ticks = 0;
    double puts = 0;
    double pixels = 0;
    double fills = 0;
};

PutTotals readEventLog(const std::string& path)
{
    PutTotals totals;
    std::ifstream log(path);
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "tick") {
            ++totals.ticks;
        } else if (word == "fill") {
            ++totals.fills;
        } else if (word == "put") {
            int left = 0, top = 0, right = 0, bottom = 0;
            if (words >> left >> top >> right >> bottom) {
                ++totals.puts;
                totals.pixels += static_cast<double>(right - left) * (bottom - top);
            }
        }
    }
    return totals;
}

struct CpuShares {
    double saver = -1, server = -1, floor = -1; // CPU seconds per second
    double resident = 0;
    bool ok = false;
};

// The saver and the floor at the same rate, side by side, over whole cycles.
CpuShares measureCpu(const std::string& display, unsigned long window, pid_t server, const LiveCase& c)
{
    CpuShares shares;
    const double started = nowSeconds();
    const pid_t floor = startChild({LUMETRA_WAKE_FLOOR, std::to_string(c.imagesPerSec)});
    const pid_t saver = startChild(saverCommand(display, window, c));
    if (saver < 0 || floor < 0)
        return shares;
    sleepSeconds(settleSeconds);
    const double t0 = nowSeconds(), c0 = processCpuSeconds(saver), f0 = processCpuSeconds(floor);
    const double s0 = server > 0 ? processCpuSeconds(server) : 0;
    sleepSeconds(measuredSeconds(c.imagesPerSec));
    const double t1 = nowSeconds(), c1 = processCpuSeconds(saver), f1 = processCpuSeconds(floor);
    const double s1 = server > 0 ? processCpuSeconds(server) : 0;
    shares.resident = residentPeakMiB(saver);
    kill(saver, SIGTERM);
    kill(floor, SIGTERM);
    const ChildUsage usage = waitForChild(saver, started);
    waitForChild(floor, started);
    // The saver ends by the signal it was sent.
    shares.ok = c0 >= 0 && c1 >= 0 && f0 >= 0 && f1 >= 0 && usage.status == 128 + SIGTERM;
    shares.saver = (c1 - c0) / (t1 - t0);
    shares.floor = (f1 - f0) / (t1 - t0);
    shares.server = server > 0 ? (s1 - s0) / (t1 - t0) : -1;
    return shares;
}

// The X server's CPU time, as a share of a core, under lumetra_put_floor
// alone: what putting the side x side pixels a tick changes costs it at the
// rate. Negative when the floor failed.
double measureServerFloor(pid_t server, const LiveCase& c)
{
    const double started = nowSeconds();
    const pid_t floor = startChild({LUMETRA_PUT_FLOOR, std::to_string(c.imagesPerSec), std::to_string(c.serverFloorSide)});
    if (floor < 0)
        return -1;
    sleepSeconds(settleSeconds);
    const double t0 = nowSeconds(), s0 = processCpuSeconds(server), f0 = processCpuSeconds(floor);
    sleepSeconds(measuredSeconds(c.imagesPerSec));
    const double t1 = nowSeconds(), s1 = processCpuSeconds(server), f1 = processCpuSeconds(floor);
    kill(floor, SIGTERM);
    const ChildUsage usage = waitForChild(floor, started);
    if (s0 < 0 || s1 < 0 || f0 < 0 || f1 < 0 || usage.status != 128 + SIGTERM)
        return -1;
    return (s1 - s0) / (t1 - t0);
}

void setGoal(benchmark::State& state, const char* name, double figure, double goal)
{
    if (goal <= 0)
        return;
    state.counters[std::string(name) + "_goal"] = goal;
    state.counters[std::string(name) + "_met"] = figure <= goal ? 1 : 0;
}

void liveBenchmark(benchmark::State& state, LiveCase c)
{
    ScreenProbe probe;
    std::string error;
    if (!openProbe(probe, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string display = environment("DISPLAY");
    const pid_t server = static_cast<pid_t>(std::atoi(environment("LUMETRA_BENCH_XSERVER_PID", "0").c_str()));
    const std::string logPath = "/tmp/lumetra-live-bench-" + std::to_string(getpid()) + ".log";

    CpuShares shares;
    PutTotals totals;
    double logSeconds = 0;
    double serverFloor = -1;
    for (auto _ : state) {
        if (c.serverFloorSide > 0 && server > 0) {
            serverFloor = measureServerFloor(server, c);
            if (serverFloor <= 0) {
                state.SkipWithError("lumetra_put_floor ended early or failed");
                break;
            }
        }
        shares = measureCpu(display, probe.root, server, c);
        if (!shares.ok) {
            state.SkipWithError("lumetra run or the wake-up floor ended early or failed");
            break;
        }
        state.SetIterationTime(measuredSeconds(c.imagesPerSec));

        // The put run, with the log, whose writes would cost time of their own.
        std::vector<std::string> argv = saverCommand(display, probe.root, c);
        argv.insert(argv.end(), {"--event-log", logPath});
        const double logged = nowSeconds();
        const pid_t counted = startChild(argv);
        sleepSeconds(settleSeconds + std::min(measuredSeconds(c.imagesPerSec), 10.0));
        kill(counted, SIGTERM);
        waitForChild(counted, logged);
        logSeconds = nowSeconds() - logged;
        totals = readEventLog(logPath);
        std::remove(logPath.c_str());
    }
    const double frameBytes = 4.0 * probe.width * probe.height;
    const double bytesPerTick = totals.ticks > 0 ? 4 * totals.pixels / totals.ticks : 0;
    state.counters["saver_%"] = 100 * shares.saver;
    state.counters["server_%"] = 100 * shares.server;
    state.counters["floor_%"] = 100 * shares.floor;
    const double ratio = shares.floor > 0 ? shares.saver / shares.floor : 0;
    state.counters["saver/floor"] = ratio;
    setGoal(state, "saver/floor", ratio, c.floorRatioGoal);
    setGoal(state, "saver_%", 100 * shares.saver, c.saverShareGoal);
    setGoal(state, "server_%", 100 * shares.server, c.serverShareGoal);
    if (serverFloor > 0) {
        state.counters["server_floor_%"] = 100 * serverFloor;
        state.counters["server/floor"] = shares.server / serverFloor;
        state.counters["floor_px"] = static_cast<double>(c.serverFloorSide) * c.serverFloorSide;
    }
    if (c.rectangleCost >= 0)
        state.counters["rect_cost"] = static_cast<double>(c.rectangleCost);
    state.counters["px/tick"] = totals.ticks > 0 ? totals.pixels / totals.ticks : 0;
    state.counters["maxrss_MiB"] = shares.resident;
    state.counters["ticks/s"] = logSeconds > 0 ? totals.ticks / logSeconds : 0;
    state.counters["bytes/tick"] = bytesPerTick;
    state.counters["frame_share_%"] = 100 * bytesPerTick / frameBytes;
    state.counters["fills"] = totals.fills;
    state.counters["puts/tick"] = totals.ticks > 0 ? totals.puts / totals.ticks : 0;
    char label[64];
    std::snprintf(label, sizeof label, "%dx%d %s", probe.width, probe.height, c.shm ? "MIT-SHM" : "XPutImage");
    state.SetLabel(label);
    closeProbe(probe);
}

// An Xvfb of this depth for the depth benchmark; its display name, or empty.
std::string startServer(int depth, pid_t& pid)
{
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    pid = startChild({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0",
                      "1920x1080x" + std::to_string(depth), "-br", "-nolisten", "tcp", "-extension", "Composite"});
    close(ends[1]);
    std::string number;
    char c;
    while (pid > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ends[0]);
    return number.empty() ? std::string() : ":" + number;
}

// The saver on a 16-bit screen, whose pixels it converts, against a 24-bit
// one, whose pixels go as they are: the same run at 1000 images a second.
void depthBenchmark(benchmark::State& state, int depth)
{
    pid_t server = -1;
    const std::string display = startServer(depth, server);
    if (display.empty()) {
        state.SkipWithError("Xvfb could not be started");
        return;
    }
    LiveCase c;
    c.imagesPerSec = 1000;
    CpuShares shares;
    for (auto _ : state) {
        // The root window: a saver under XScreenSaver draws in one as large.
        Display* x = XOpenDisplay(display.c_str());
        const unsigned long root = x ? DefaultRootWindow(x) : 0;
        if (x)
            XCloseDisplay(x);
        shares = measureCpu(display, root, server, c);
        if (!shares.ok) {
            state.SkipWithError("lumetra run ended early or failed");
            break;
        }
        state.SetIterationTime(measuredSeconds(c.imagesPerSec));
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    state.counters["saver_%"] = 100 * shares.saver;
    state.counters["server_%"] = 100 * shares.server;
    state.counters["floor_%"] = 100 * shares.floor;
    state.counters["saver_us/tick"] = 1e6 * shares.saver / c.imagesPerSec;
    state.SetLabel("1920x1080x" + std::to_string(depth));
}
// A System V shared-memory segment on the machine, as `ipcs -m` lists it.
struct SegmentRow {
    long id = -1;
    long bytes = 0;
    long creator = 0;  // the pid that made it
    long resident = 0; // the bytes of it in memory
};

std::vector<SegmentRow> sharedSegments()
{
    std::ifstream list("/proc/sysvipc/shm");
    std::string line;
    std::getline(list, line); // the heading
    std::vector<SegmentRow> rows;
    while (std::getline(list, line)) {
        // key shmid perms size cpid lpid nattch uid gid cuid cgid atime dtime ctime rss swap
        std::istringstream words(line);
        SegmentRow row;
        long key = 0, perms = 0, lastPid = 0, attached = 0, uid = 0, gid = 0, cuid = 0, cgid = 0, atime = 0, dtime = 0,
             ctime = 0;
        if (words >> key >> row.id >> perms >> row.bytes >> row.creator >> lastPid >> attached >> uid >> gid >> cuid >>
            cgid >> atime >> dtime >> ctime >> row.resident)
            rows.push_back(row);
    }
    return rows;
}

// How many segments that one of these processes made are still there.
int segmentsMadeBy(const std::vector<pid_t>& pids)
{
    int left = 0;
    for (const SegmentRow& row : sharedSegments())
        left += static_cast<int>(std::count(pids.begin(), pids.end(), static_cast<pid_t>(row.creator)));
    return left;
}

// Whether every page of the segment is in memory (written by whoever has it attached).
bool segmentWritten(int id)
{
    for (const SegmentRow& row : sharedSegments())
        if (row.id == id)
            return row.resident >= row.bytes;
    return false;
}

// Whether the process has become the program (its exec done).
bool runs(pid_t pid, const std::string& program)
{
    char target[4096];
    const ssize_t length =
        readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
    return length > 0 && std::string(target, static_cast<std::size_t>(length)) == program;
}

// Waits, up to a generous deadline, until holds() does; false if it never did.
template <typename Holds>
bool waitFor(Holds holds, double seconds = 10.0)
{
    const double deadline = nowSeconds() + seconds;
    while (!holds()) {
        if (nowSeconds() > deadline)
            return false;
        sleepSeconds(0.002);
    }
    return true;
}

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The live saver on the root of 1920x1080, told to end by SIGTERM once it has
// drawn: the time from the signal to the process reaped, LUMETRA_LIVE_KILLS
// times (100), beside the same for two floors, each ended by the same signal:
// the wake-up floor (a small process with no display), and the same with a
// frame's worth of shared memory attached and written, held by this program
// as the X server holds the saver's (so that its exit unmaps the pages as the
// saver's does and leaves them to be freed by another). Then the
// shared-memory segments that the savers made, once the server has let go of
// them: none may be left behind.
void exitBenchmark(benchmark::State& state)
{
    ScreenProbe probe;
    std::string error;
    if (!openProbe(probe, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string display = environment("DISPLAY");
    const int kills = std::max(1, std::atoi(environment("LUMETRA_LIVE_KILLS", "100").c_str()));
    const std::string floorProgram = LUMETRA_WAKE_FLOOR;
    const std::size_t frameBytes = 4 * static_cast<std::size_t>(probe.width) * static_cast<std::size_t>(probe.height);
    std::vector<double> saver, floor, shmFloor;
    std::vector<pid_t> savers;
    const char* broken = nullptr;
    // A floor ended by the signal: the time from it to the process reaped.
    const auto endFloor = [&](const std::vector<std::string>& argv, auto ready, std::vector<double>& times) {
        const pid_t other = startChild(argv);
        if (other < 0 || !waitFor([&] { return runs(other, floorProgram) && ready(); })) {
            if (other > 0)
                kill(other, SIGKILL), waitForChild(other, nowSeconds());
            return false;
        }
        const double signalled = nowSeconds();
        kill(other, SIGTERM);
        const ChildUsage ended = waitForChild(other, signalled);
        times.push_back(ended.wallSeconds);
        return ended.status == 128 + SIGTERM;
    };
    for (auto _ : state) {
        for (int i = 0; i < kills && !broken; ++i) {
            clearRoot(probe);
            const pid_t pid = startChild(saverCommand(display, probe.root, LiveCase{}));
            if (pid > 0)
                savers.push_back(pid);
            if (pid < 0 || !waitFor([&] { return litPixelsOnRoot(probe) > 0; })) {
                if (pid > 0)
                    kill(pid, SIGKILL), waitForChild(pid, nowSeconds());
                broken = "lumetra run did not draw";
                break;
            }
            const double signalled = nowSeconds();
            kill(pid, SIGTERM);
            const ChildUsage ended = waitForChild(pid, signalled);
            if (ended.status != 128 + SIGTERM) {
                broken = "lumetra run did not end by the signal";
                break;
            }
            saver.push_back(ended.wallSeconds);

            if (!endFloor({floorProgram, "50"}, [] { return true; }, floor)) {
                broken = "the wake-up floor did not run, or did not end by the signal";
                break;
            }
            // Marked for removal at once: it goes when this program lets go
            // of it, after the floor.
            const int segment = shmget(IPC_PRIVATE, frameBytes, IPC_CREAT | 0600);
            void* held = segment >= 0 ? shmat(segment, nullptr, SHM_RDONLY) : reinterpret_cast<void*>(-1);
            if (segment >= 0)
                shmctl(segment, IPC_RMID, nullptr);
            const bool floorEnded =
                held != reinterpret_cast<void*>(-1) &&
                endFloor({floorProgram, "50", std::to_string(segment)}, [&] { return segmentWritten(segment); }, shmFloor);
            if (held != reinterpret_cast<void*>(-1))
                shmdt(held);
            if (!floorEnded) {
                broken = "the floor with shared memory did not run, or did not end by the signal";
                break;
            }
        }
        state.SetIterationTime(1);
    }
    // The server lets go of a segment when it sees its client gone.
    waitFor([&] { return segmentsMadeBy(savers) == 0; }, 5.0);
    const int left = segmentsMadeBy(savers);
    closeProbe(probe);
    if (broken) {
        state.SkipWithError(broken);
        return;
    }
    const double exitMs = 1e3 * medianOf(saver);
    const double floorMs = 1e3 * medianOf(floor);
    const double shmFloorMs = 1e3 * medianOf(shmFloor);
    state.counters["kills"] = static_cast<double>(saver.size());
    state.counters["exit_ms"] = exitMs;
    state.counters["exit_max_ms"] = 1e3 * *std::max_element(saver.begin(), saver.end());
    state.counters["floor_ms"] = floorMs;
    state.counters["exit/floor"] = floorMs > 0 ? exitMs / floorMs : 0;
    state.counters["shm_floor_ms"] = shmFloorMs;
    state.counters["exit/shm_floor"] = shmFloorMs > 0 ? exitMs / shmFloorMs : 0;
    setGoal(state, "exit_ms", exitMs, 1.0);
    state.counters["segments_left"] = left;
    state.SetLabel("1920x1080 MIT-SHM, medians");
}
} // namespace

void registerLiveBenchmarks()
{
    const auto add = [](const std::string& name, const LiveCase& c) {
        benchmark::RegisterBenchmark(name.c_str(), liveBenchmark, c)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    };
    // The default object, circles of 8 % of the screen's height: the goal is
    // within 1.5 times the wake-up floor.
    for (const int rate : {50, 1000}) {
        for (const bool shm : {true, false})
            add("live/" + std::to_string(rate) + (shm ? "/shm" : "/no-shm"),
                LiveCase{rate, shm, {}, shm ? 1.5 : 0, 0, 0});
    }
    // Objects of half the screen's height: each tick draws a few thousand
    // pixels of outline, or a few dozen of corner trails, spread over a box
    // of about a million. At 1000 a second the star's outlines have a goal of
    // a tenth of a core each for the saver and the server.
    add("live/50/shm/circle-r539", LiveCase{50, true, {"--shapes", "circle", "--object-size", "50"}});
    add("live/50/shm/star8-trail-r539", LiveCase{50, true, {"--shapes", "star8", "--connect-dots", "--object-size", "50"}});
    add("live/1000/shm/star8-outline-r540",
        LiveCase{1000, true, {"--shapes", "star8", "--object-size", "50"}, 0, 10, 10});
    // What the server is sent for the star's outlines: the cost of a
    // rectangle swept, each beside the server's floor, the put of a square of
    // the 5,476 pixels (74 x 74) that a tick changes (5,482 on average).
    for (const long cost : {1024L, 256L, 64L, 16L, 4L, 0L})
        add("live/1000/shm/star8-outline-r540/cost:" + std::to_string(cost),
            LiveCase{1000, true, {"--shapes", "star8", "--object-size", "50"}, 0, 0, 0, cost, 74});
    benchmark::RegisterBenchmark("live/exit/sigterm", exitBenchmark)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    for (const int depth : {24, 16})
        benchmark::RegisterBenchmark(("live/depth" + std::to_string(depth) + "/1000/shm").c_str(), depthBenchmark, depth)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
}

} // namespace lumetra
