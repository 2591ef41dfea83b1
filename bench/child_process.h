#pragma once
// Child processes measured by the kernel's own accounting: the benchmarks of
// whole runs (lumetra render, the live saver, the saver under Wine) start the
// program, and read its CPU time and peak memory rather than timing it from
// outside.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

struct ChildUsage {
    double wallSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    double maxResidentMiB = 0; // only from runMeasured
    int status = -1;           // the exit status, or 128 + the signal that ended it
};

// Starts the program (searched on PATH) with its output going to outputPath
// (stdout and stderr; /dev/null when empty). Returns the process id, or -1.
pid_t startChild(const std::vector<std::string>& argv, const std::string& outputPath = {});

// Waits for the child to end and returns its times and status. Its peak
// memory is not among them: the kernel carries the peak across exec, so a
// child of this large process would report the benchmark's own size.
ChildUsage waitForChild(pid_t pid, double startedAt);

// Runs the program to its end through the small run_measured launcher
// (RUN_MEASURED), whose report includes the program's true peak memory.
ChildUsage runMeasured(const std::vector<std::string>& argv);

// The peak resident memory of a running process since its exec (VmHWM), in
// MiB; -1 when it is gone.
double residentPeakMiB(pid_t pid);

// The CPU time that a running process has used so far, in seconds, from the
// scheduler's nanosecond accounting of each of its threads; -1 when it is gone.
double processCpuSeconds(pid_t pid);

// A monotonic clock in seconds.
double nowSeconds();
void sleepSeconds(double seconds);

// The value of an environment variable, or the fallback.
std::string environment(const char* name, const std::string& fallback = {});

} // namespace lumetra
