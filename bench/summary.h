#pragma once
// The summary printed after a benchmark program's run: the figures a reader
// wants side by side (a tick per shape and mode, a cycle per shape, our
// surface against Cairo per case) and one line for every other run.
#include <benchmark/benchmark.h>

#include <vector>

namespace lumetra {

void printSummary(const std::vector<benchmark::BenchmarkReporter::Run>& runs);

} // namespace lumetra
