// The benchmark programs' entry: Google Benchmark's usual run and output, then
// a summary that puts the figures side by side (summary.cpp). The exit status
// is 1 when a benchmark broke, never because of what it measured.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bench_registry.h"
#include "summary.h"

namespace lumetra {
namespace {
// Keeps every finished run besides showing it as the console reporter does.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    explicit KeepingReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}
    std::vector<Run> runs;
    std::vector<Run> broken; // the runs that ended in an error

    void ReportRuns(const std::vector<Run>& reports) override
    {
        benchmark::ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred)
                broken.push_back(run);
            else if (run.run_type == Run::RT_Iteration)
                runs.push_back(run);
        }
    }
};
} // namespace

} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Colours only on a terminal, so that a saved run reads cleanly.
    KeepingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter.runs);
    // A benchmark that could not measure (a child that failed, a figure that
    // could not be read) fails the run; a ratio, however far from its goal,
    // never does.
    for (const auto& run : reporter.broken)
        std::printf("broken: %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
    std::fflush(stdout);
    benchmark::Shutdown();
    return reporter.broken.empty() ? 0 : 1;
}
