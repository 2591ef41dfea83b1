#include "child_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace lumetra {

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string environment(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

pid_t startChild(const std::vector<std::string>& argv, const std::string& outputPath)
{
    std::vector<char*> words;
    for (const std::string& word : argv)
        words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* output = outputPath.empty() ? "/dev/null" : outputPath.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, words[0], &actions, nullptr, words.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

ChildUsage waitForChild(pid_t pid, double startedAt)
{
    ChildUsage usage;
    int status = 0;
    rusage resources{};
    pid_t done = -1;
    do {
        done = wait4(pid, &status, 0, &resources);
    } while (done < 0 && errno == EINTR);
    usage.wallSeconds = nowSeconds() - startedAt;
    if (done != pid)
        return usage;
    usage.userSeconds = resources.ru_utime.tv_sec + resources.ru_utime.tv_usec / 1e6;
    usage.systemSeconds = resources.ru_stime.tv_sec + resources.ru_stime.tv_usec / 1e6;
    usage.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return usage;
}

ChildUsage runMeasured(const std::vector<std::string>& argv)
{
    const std::string report = "/tmp/lumetra-bench-usage-" + std::to_string(getpid());
    std::vector<std::string> launched = {RUN_MEASURED};
    launched.insert(launched.end(), argv.begin(), argv.end());
    const pid_t pid = startChild(launched, report);
    ChildUsage usage;
    if (pid < 0 || waitForChild(pid, nowSeconds()).status != 0)
        return usage;
    if (std::FILE* file = std::fopen(report.c_str(), "r")) {
        long peakKiB = 0;
        if (std::fscanf(file, "%lf %lf %lf %ld %d", &usage.wallSeconds, &usage.userSeconds, &usage.systemSeconds,
                        &peakKiB, &usage.status) != 5)
            usage.status = -1;
        usage.maxResidentMiB = peakKiB / 1024.0;
        std::fclose(file);
    }
    std::remove(report.c_str());
    return usage;
}

double residentPeakMiB(pid_t pid)
{
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!file)
        return -1;
    char line[256];
    double peak = -1;
    while (std::fgets(line, sizeof line, file)) {
        long kib = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            peak = kib / 1024.0;
    }
    std::fclose(file);
    return peak;
}

double processCpuSeconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir)
        return -1;
    double total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // schedstat: nanoseconds on the CPU, nanoseconds waiting, time slices.
        if (std::FILE* file = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long onCpu = 0;
            if (std::fscanf(file, "%llu", &onCpu) == 1)
                total += onCpu / 1e9;
            std::fclose(file);
        }
    }
    closedir(dir);
    return total;
}

} // namespace lumetra
