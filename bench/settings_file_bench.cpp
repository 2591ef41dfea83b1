// What the settings file costs against its size: a load (the eight opens of
// loadSettings), one save, and `lumetra settings` as a whole process with its
// peak memory, for a realistic UTF-16 registry export with the saver's key in
// the middle and for a file of nothing but blank lines, from 16 KiB to just
// under the 16 MiB limit. The files live in memory-backed storage where there
// is one, so a save's sync measures the save rather than the disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "child_process.h"
#include "files/settings/settings_file.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kib = 1024;
constexpr std::size_t mib = 1024 * kib;

enum class Form { Export, BlankLines };

std::string utf16(const std::string& ascii)
{
    std::string bytes;
    bytes.reserve(ascii.size() * 2);
    for (char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// An export as the registry editor writes one: UTF-16LE with its mark, CR LF,
// many keys of strings and wrapped hex data, and the saver's key with all
// eight values halfway down.
std::string exportOfSize(std::size_t size)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string ours = "[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]\r\n"
                             "\"RadiusFactor\"=dword:0000001d\r\n\"ImagesPerSec\"=dword:00000064\r\n"
                             "\"JoinTheDots\"=dword:00000001\r\n\"ObjectShape\"=dword:00000024\r\n"
                             "\"ObjectRotation\"=dword:0000000c\r\n\"ColourOption\"=dword:0000001e\r\n"
                             "\"ZoomOption\"=dword:00000122\r\n\"EndDelay\"=dword:00000005\r\n\r\n";
    bool placed = false;
    for (int key = 0; (text.size() + ours.size()) * 2 + 2 < size; ++key) {
        if (!placed && text.size() * 2 >= size / 2) {
            text += ours;
            placed = true;
        }
        text += "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(key % 97) + "\\Application" +
                std::to_string(key) + "]\r\n\"Name\"=\"some text of the application\"\r\n"
                "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
                "  15,16,17,18,19,1a,1b,1c\r\n\"Count\"=dword:00000010\r\n\r\n";
    }
    if (!placed)
        text += ours;
    return "\xFF\xFE" + utf16(text);
}

std::string fileOf(Form form, std::size_t size)
{
    return form == Form::Export ? exportOfSize(size) : std::string(size, '\n');
}

// A case's file in a folder of its own, gone with it.
struct ScratchFile {
    fs::path folder;
    fs::path path;

    ScratchFile(Form form, std::size_t size)
    {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/lumetra-settings-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        path = folder / "settings.reg";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << fileOf(form, size);
    }
    ~ScratchFile()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void loadBenchmark(benchmark::State& state, Form form, std::size_t size)
{
    const ScratchFile file(form, size);
    const std::size_t bytes = fs::file_size(file.path);
    SaverSettings loaded;
    for (auto _ : state) {
        SettingsFileKey key(file.path.string());
        loaded = loadSettings(key);
        benchmark::DoNotOptimize(loaded.endDelay);
    }
    if (form == Form::Export && loaded.endDelay != 5)
        state.SkipWithError("the load did not find the saver's key");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// A file of blank lines has no registry header, which a load refuses and so
// a save will not write into: its case times the refusal, and breaks if the
// save goes through.
void saveBenchmark(benchmark::State& state, Form form, std::size_t size)
{
    const ScratchFile file(form, size);
    const std::size_t bytes = fs::file_size(file.path);
    const bool refused = form == Form::BlankLines;
    SaverSettings settings;
    for (auto _ : state) {
        SettingsFileKey key(file.path.string());
        settings.endDelay = (settings.endDelay + 1) % 60;
        saveEndDelay(key, settings);
        if (key.problem().empty() == refused) {
            state.SkipWithError(refused ? "a save went into a file without a header" : key.problem().c_str());
            break;
        }
    }
    if (refused)
        state.SetLabel("refused");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// The tool as the saver starts it: the whole process, with its peak memory.
void processBenchmark(benchmark::State& state, Form form, std::size_t size)
{
    const ScratchFile file(form, size);
    const std::vector<std::string> argv = {LUMETRA_TOOL, "settings", "--settings", file.path.string()};
    double memory = 0;
    for (auto _ : state) {
        const ChildUsage usage = runMeasured(argv);
        if (usage.status != 0) {
            state.SkipWithError("lumetra settings failed");
            break;
        }
        state.SetIterationTime(usage.wallSeconds);
        memory = std::max(memory, usage.maxResidentMiB);
    }
    state.counters["maxrss_MiB"] = memory;
    state.counters["file_MiB"] = static_cast<double>(fs::file_size(file.path)) / mib;
}

std::string sizeName(std::size_t size)
{
    return size >= mib ? std::to_string(size / mib) + "MiB" : std::to_string(size / kib) + "KiB";
}
} // namespace

void registerSettingsFileBenchmarks()
{
    const std::size_t sizes[] = {16 * kib, 256 * kib, mib, 4 * mib, 15 * mib};
    const struct {
        Form form;
        const char* name;
    } forms[] = {{Form::Export, "export"}, {Form::BlankLines, "blank-lines"}};
    for (const auto& form : forms) {
        for (std::size_t size : sizes) {
            const std::string tail = std::string(form.name) + "/" + sizeName(size);
            benchmark::RegisterBenchmark(("settings_file/load/" + tail).c_str(), loadBenchmark, form.form, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("settings_file/save/" + tail).c_str(), saveBenchmark, form.form, size)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("process/settings/" + tail).c_str(), processBenchmark, form.form, size)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace lumetra
