#include "summary.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace lumetra {
namespace {
using Run = benchmark::BenchmarkReporter::Run;

double microseconds(const Run& run)
{
    const double time = run.GetAdjustedRealTime();
    switch (run.time_unit) {
    case benchmark::kNanosecond: return time / 1e3;
    case benchmark::kMillisecond: return time * 1e3;
    case benchmark::kSecond: return time * 1e6;
    default: return time;
    }
}

// The run's family name, without the suffixes that the library adds.
std::string nameOf(const Run& run)
{
    std::string name = run.benchmark_name();
    for (const char* suffix : {"/manual_time", "/iterations:1", "/iterations:5"}) {
        const std::string s = suffix;
        const std::size_t at = name.find(s);
        if (at != std::string::npos)
            name.erase(at, s.size());
    }
    return name;
}

std::vector<std::string> split(const std::string& name)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

double counter(const Run& run, const char* name)
{
    const auto found = run.counters.find(name);
    return found == run.counters.end() ? -1 : static_cast<double>(found->second);
}

// tick/SHAPE/MODE/rR: one row per shape, one column per mode and radius.
bool printTicks(const std::vector<Run>& runs)
{
    std::vector<std::string> shapes, columns;
    std::map<std::string, std::map<std::string, double>> cells;
    std::map<std::string, double> allocations;
    for (const Run& run : runs) {
        const auto parts = split(nameOf(run));
        if (parts.size() != 4 || parts[0] != "tick")
            continue;
        const std::string column = parts[2] + " " + parts[3];
        if (!cells.count(parts[1]))
            shapes.push_back(parts[1]);
        bool known = false;
        for (const auto& c : columns)
            known = known || c == column;
        if (!known)
            columns.push_back(column);
        cells[parts[1]][column] = microseconds(run);
        allocations[parts[1] + column] = counter(run, "allocs/tick");
    }
    if (shapes.empty())
        return false;
    std::printf("\nOne tick at 1920x1080 (onTimer and the software surface), microseconds\n%-10s", "shape");
    for (const auto& c : columns)
        std::printf(" %14s", c.c_str());
    std::printf("\n");
    double mostAllocations = 0;
    for (const auto& shape : shapes) {
        std::printf("%-10s", shape.c_str());
        for (const auto& c : columns) {
            const auto found = cells[shape].find(c);
            if (found == cells[shape].end())
                std::printf(" %14s", "-");
            else
                std::printf(" %14.2f", found->second);
            mostAllocations = std::max(mostAllocations, allocations[shape + c]);
        }
        std::printf("\n");
    }
    std::printf("(heap allocations per tick, most of any case: %g)\n", mostAllocations);
    return true;
}

// cycle/SHAPE/MODE/rR: one row per shape, outline and trail side by side.
bool printCycles(const std::vector<Run>& runs)
{
    std::vector<std::string> shapes;
    std::map<std::string, std::map<std::string, double>> cells;
    for (const Run& run : runs) {
        const auto parts = split(nameOf(run));
        if (parts.size() != 4 || parts[0] != "cycle")
            continue;
        if (!cells.count(parts[1]))
            shapes.push_back(parts[1]);
        cells[parts[1]][parts[2]] = microseconds(run) / 1e3;
    }
    if (shapes.empty())
        return false;
    std::printf("\nA whole cycle (361 ticks, the path at step 0, the clear at the end) at 1920x1080, radius 86, "
                "milliseconds\n%-10s %10s %10s\n", "shape", "outline", "trail");
    for (const auto& shape : shapes)
        std::printf("%-10s %10.2f %10.2f\n", shape.c_str(), cells[shape]["outline"], cells[shape]["trail"]);
    return true;
}

// peer/ours/CASE against peer/cairo/CASE.
bool printPeerRatios(const std::vector<Run>& runs)
{
    struct Pair {
        double ours = -1, cairo = -1, differ = -1, lit = -1;
    };
    std::map<std::string, Pair> pairs;
    std::vector<std::string> order;
    for (const Run& run : runs) {
        const std::string name = nameOf(run);
        const bool ours = name.rfind("peer/ours/", 0) == 0;
        const bool cairo = name.rfind("peer/cairo/", 0) == 0;
        if (!ours && !cairo)
            continue;
        const std::string key = name.substr(ours ? 10 : 11);
        if (!pairs.count(key))
            order.push_back(key);
        Pair& pair = pairs[key];
        (ours ? pair.ours : pair.cairo) = microseconds(run);
        pair.differ = counter(run, "differ");
        pair.lit = counter(run, "lit_ours");
    }
    if (order.empty())
        return false;
    std::printf("\nOne cycle's drawing at 1920x1080: our surface against Cairo (image surface, antialiasing off, "
                "1-pixel lines)\n%-22s %12s %12s %11s %13s\n", "case", "ours us", "cairo us", "ours/cairo",
                "other colour");
    for (const std::string& key : order) {
        const Pair& p = pairs[key];
        if (p.ours < 0 || p.cairo < 0)
            continue;
        char differ[32] = "";
        if (p.differ >= 0 && p.lit > 0)
            std::snprintf(differ, sizeof differ, "%.1f%%", 100.0 * p.differ / p.lit);
        std::printf("%-22s %12.1f %12.1f %11.3f %13s\n", key.c_str(), p.ours, p.cairo, p.ours / p.cairo, differ);
    }
    std::printf("(other colour: pixels that Cairo draws differently, as a share of the pixels that ours lights)\n");
    return true;
}

// The name without the parts the library adds: iterations, repeats, manual time.
std::string caseNameOf(const Run& run)
{
    std::string name;
    for (const std::string& part : split(run.benchmark_name())) {
        if (part.find(':') != std::string::npos || part == "manual_time")
            continue;
        name += (name.empty() ? "" : "/") + part;
    }
    return name;
}

struct Spread {
    double least = 0;
    double median = 0;
};

Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {-1, -1};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {values.front(), n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2};
}

// goal/...: each goal's figure, its floor from the same run and their ratio,
// least and median over the repetitions.
bool printGoals(const std::vector<Run>& runs)
{
    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, std::vector<double>>> values;
    for (const Run& run : runs) {
        const std::string name = caseNameOf(run);
        if (name.rfind("goal/", 0) != 0)
            continue;
        if (!values.count(name))
            order.push_back(name);
        for (const auto& [key, value] : run.counters)
            values[name][key].push_back(static_cast<double>(value));
    }
    // Ours against Cairo per lit pixel, from the peer cases.
    struct Peer {
        double ours = -1, cairo = -1, litOurs = -1, litCairo = -1;
    };
    std::map<std::string, Peer> peers;
    for (const Run& run : runs) {
        const std::string name = nameOf(run);
        const bool ours = name.rfind("peer/ours/", 0) == 0;
        if (!ours && name.rfind("peer/cairo/", 0) != 0)
            continue;
        Peer& peer = peers[name.substr(ours ? 10 : 11)];
        (ours ? peer.ours : peer.cairo) = microseconds(run);
        peer.litOurs = counter(run, "lit_ours");
        peer.litCairo = counter(run, "lit_cairo");
    }
    if (order.empty() && peers.empty())
        return false;
    const auto cell = [&](const std::string& name, const char* key) {
        const auto found = values[name].find(key);
        return found == values[name].end() ? Spread{-1, -1} : spreadOf(found->second);
    };
    std::printf("\nGoals beside their floors, measured in the same run (least / median of the repetitions;\n"
                "\"met\" judges the median, and no ratio makes the run fail)\n");
    std::printf("%-36s %20s %20s %13s %9s %4s\n", "goal", "floor", "figure", "ratio", "target", "met");
    // One line: met is left empty where there is no target.
    const auto row = [](const std::string& what, const char* floor, const char* figure, const char* ratioText,
                        double limit, double judged, const char* unit) {
        char target[24] = "";
        const char* met = "";
        if (limit > 0) {
            std::snprintf(target, sizeof target, "<= %g%s", limit, unit);
            met = judged >= 0 && judged <= limit ? "yes" : "no";
        }
        std::printf("%-36s %20s %20s %13s %9s %4s\n", what.c_str(), floor, figure, ratioText, target, met);
    };
    for (const std::string& name : order) {
        const std::string kind = split(name)[1];
        const std::string what = name.substr(5);
        const Spread ratio = cell(name, "ratio");
        char figure[64] = "", floor[64] = "", ratioText[64] = "";
        std::snprintf(ratioText, sizeof ratioText, "%.2f / %.2f", ratio.least, ratio.median);
        if (kind == "tick") {
            const Spread a = cell(name, "tick_us"), b = cell(name, "floor_us");
            std::snprintf(figure, sizeof figure, "%.2f / %.2f us", a.least, a.median);
            std::snprintf(floor, sizeof floor, "%.2f / %.2f us", b.least, b.median);
            const double limit = what == "tick/star8/outline/r540" ? 1.3 : what == "tick/star8/trail/r540" ? 2 : 0;
            row(what, floor, figure, ratioText, limit, ratio.median, "");
        } else if (kind == "clear") {
            const Spread a = cell(name, "clear_us"), b = cell(name, "floor_us");
            std::snprintf(figure, sizeof figure, "%.0f / %.0f us", a.least, a.median);
            std::snprintf(floor, sizeof floor, "%.0f / %.0f us", b.least, b.median);
            const double limit = what == "clear/star8/trail/r540" ? 2 : what == "clear/defaults" ? 1.5 : 0;
            row(what, floor, figure, ratioText, limit, ratio.median, "");
        } else if (kind == "area") {
            const Spread a = cell(name, "area/tick"), b = cell(name, "changed/tick"), r = cell(name, "rects/tick");
            std::snprintf(figure, sizeof figure, "%.0f px, %.1f rects", a.median, r.median);
            std::snprintf(floor, sizeof floor, "%.0f px changed", b.median);
            std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio.median);
            row(what, floor, figure, ratioText, 3, ratio.median, "");
        } else if (kind == "arc") {
            const Spread a = cell(name, "ns/lit"), b = cell(name, "floor_ns");
            std::snprintf(figure, sizeof figure, "%.2f / %.2f ns/lit", a.least, a.median);
            std::snprintf(floor, sizeof floor, "stores %.2f / %.2f ns", b.least, b.median);
            // The goal is the time itself, the floor's ratio beside it.
            const double limit = what.find("size500") != std::string::npos ? 3 : 0;
            row(what, floor, figure, ratioText, limit, a.median, " ns");
        } else if (kind == "png") {
            const Spread a = cell(name, "png_ms"), b = cell(name, "process_ms"), share = cell(name, "share");
            const Spread single = cell(name, "single_ms"), vsSingle = cell(name, "vs_single");
            const Spread size = cell(name, "file_KB"), fileRatio = cell(name, "file_ratio");
            const bool large = what.find("8192") != std::string::npos;
            const bool oneCore = what.find("jobs1") != std::string::npos;
            std::snprintf(figure, sizeof figure, "%.1f / %.1f ms png", a.least, a.median);
            std::snprintf(floor, sizeof floor, "%.0f / %.0f ms render", b.least, b.median);
            std::snprintf(ratioText, sizeof ratioText, "%.2f / %.2f", share.least, share.median);
            row(what, floor, figure, ratioText, oneCore ? 0 : large ? 0.30 : 0.20, share.median, "");
            std::snprintf(floor, sizeof floor, "%.1f / %.1f ms 1 stream", single.least, single.median);
            std::snprintf(ratioText, sizeof ratioText, "%.2f / %.2f", vsSingle.least, vsSingle.median);
            row(what + " vs 1 stream", floor, figure, ratioText, oneCore ? 1 : 0, vsSingle.median, "");
            std::snprintf(figure, sizeof figure, "%.0f KB", size.median);
            std::snprintf(floor, sizeof floor, "%.0f KB 1 stream", cell(name, "single_KB").median);
            std::snprintf(ratioText, sizeof ratioText, "%.3f", fileRatio.median);
            row(what + " file", floor, figure, ratioText, 1.02, fileRatio.median, "");
        }
    }
    for (const auto& [key, peer] : peers) {
        if (peer.ours <= 0 || peer.cairo <= 0 || peer.litOurs <= 0 || peer.litCairo <= 0)
            continue;
        const double perLit = (peer.ours / peer.litOurs) / (peer.cairo / peer.litCairo);
        char figure[64], floor[64], ratioText[32];
        std::snprintf(figure, sizeof figure, "%.1f ns/lit px", peer.ours / peer.litOurs * 1e3);
        std::snprintf(floor, sizeof floor, "Cairo %.1f ns", peer.cairo / peer.litCairo * 1e3);
        std::snprintf(ratioText, sizeof ratioText, "%.2f", perLit);
        row("ours/cairo " + key, floor, figure, ratioText, 0.25, perLit, "");
    }
    std::printf("(area: the drawing ticks of a cycle; the end-of-cycle tick puts the whole window. clear: the floor\n"
                " is one memset of the 64-byte lines the cycle wrote. png: the encoder's wall time against the\n"
                " render's, on the jobs' cores; vs 1 stream: against libpng's single stream, as the writer was.)\n");
    return true;
}

// Every other run on one line: its time and counters.
void printOthers(const std::vector<Run>& runs)
{
    bool header = false;
    for (const Run& run : runs) {
        const std::string name = nameOf(run);
        const std::string family = split(name)[0];
        if (family == "tick" || family == "peer" || family == "goal" || (family == "cycle" && split(name).size() == 4))
            continue;
        if (!header) {
            std::printf("\nOther figures\n");
            header = true;
        }
        const double us = microseconds(run);
        char time[32];
        if (us >= 1e6)
            std::snprintf(time, sizeof time, "%.2f s", us / 1e6);
        else if (us >= 1e3)
            std::snprintf(time, sizeof time, "%.2f ms", us / 1e3);
        else
            std::snprintf(time, sizeof time, "%.2f us", us);
        std::printf("%-34s %12s", name.c_str(), time);
        for (const auto& [key, value] : run.counters) {
            if (key == "per_tick") // seconds per tick, as a rate counter gives it
                std::printf("  per_tick_us %.3g", static_cast<double>(value) * 1e6);
            else
                std::printf("  %s %.4g", key.c_str(), static_cast<double>(value));
        }
        if (!run.report_label.empty())
            std::printf("  (%s)", run.report_label.c_str());
        std::printf("\n");
    }
}
} // namespace

void printSummary(const std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    std::printf("\n== Summary ==\n");
    printTicks(runs);
    printCycles(runs);
    printPeerRatios(runs);
    printGoals(runs);
    printOthers(runs);
}

} // namespace lumetra
