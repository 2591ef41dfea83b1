#include "summary.h"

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

// Every other run on one line: its time and counters.
void printOthers(const std::vector<Run>& runs)
{
    bool header = false;
    for (const Run& run : runs) {
        const std::string name = nameOf(run);
        const std::string family = split(name)[0];
        if (family == "tick" || family == "peer" || (family == "cycle" && split(name).size() == 4))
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
    printOthers(runs);
}

} // namespace lumetra
