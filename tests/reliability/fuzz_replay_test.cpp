// The fuzzers' own inputs on the ordinary build: their seeds, and every input
// that once made a fuzzer fail (fuzz/regressions), run through the same entry
// points. A fuzzer's checks abort, so a failing input ends this program; the
// input's name is printed before it runs.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumetra {

extern "C" int fuzzSettingsFile(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzSettingsFileLarge(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzToolOptions(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzCommandLine(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzEngineRun(const std::uint8_t* data, std::size_t size);
extern "C" int fuzzBandDeflate(const std::uint8_t* data, std::size_t size);

namespace {
namespace fs = std::filesystem;

// Runs every file of the fuzzer's seed and regression folders; returns how
// many seeds there were.
int replay(const std::string& fuzzer, int (*entry)(const std::uint8_t*, std::size_t))
{
    int seeds = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(LUMETRA_FUZZ_DIR) / kind / fuzzer;
        if (!fs::is_directory(folder))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder))
            files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::fprintf(stderr, "replaying %s\n", file.string().c_str());
            EXPECT_EQ(0, entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            if (std::string(kind) == "corpus")
                ++seeds;
        }
    }
    return seeds;
}
} // namespace

TEST(FuzzReplay, SettingsFile) { EXPECT_GT(replay("settings_file_fuzzer", fuzzSettingsFile), 0); }
TEST(FuzzReplay, LargeSettingsFile) { EXPECT_GT(replay("settings_file_large_fuzzer", fuzzSettingsFileLarge), 0); }
TEST(FuzzReplay, ToolOptions) { EXPECT_GT(replay("tool_options_fuzzer", fuzzToolOptions), 0); }
TEST(FuzzReplay, WindowsCommandLine) { EXPECT_GT(replay("command_line_fuzzer", fuzzCommandLine), 0); }
TEST(FuzzReplay, EngineRun) { EXPECT_GT(replay("engine_run_fuzzer", fuzzEngineRun), 0); }
TEST(FuzzReplay, BandDeflate) { EXPECT_GT(replay("band_deflate_fuzzer", fuzzBandDeflate), 0); }

// The empty input is a whole case for each of them.
TEST(FuzzReplay, EmptyInputs)
{
    EXPECT_EQ(0, fuzzSettingsFile(nullptr, 0));
    EXPECT_EQ(0, fuzzSettingsFileLarge(nullptr, 0));
    EXPECT_EQ(0, fuzzToolOptions(nullptr, 0));
    EXPECT_EQ(0, fuzzCommandLine(nullptr, 0));
    EXPECT_EQ(0, fuzzEngineRun(nullptr, 0));
    EXPECT_EQ(0, fuzzBandDeflate(nullptr, 0));
}

} // namespace lumetra
