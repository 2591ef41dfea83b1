// The lumetra tool as a user meets it: exit statuses, messages, and what a
// render or a trace produces for a seed.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

class ToolTest : public ToolFixture {
protected:
    std::vector<std::string> lines(const std::string& text) { return linesOf(text); }
};
} // namespace

TEST_F(ToolTest, BadUsageIsRefusedWithStatusTwoAndNamesTheArgument)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no X display"}, // with no command it is the live saver, which needs a display
        {{"paint"}, "paint"},
        {{"render"}, "--out"},
        {{"trace", "--frobnicate"}, "--frobnicate"},
        {{"trace", "--images-per-sec", "0"}, "--images-per-sec 0: Entry must be between 1 and 1000"},
        {{"trace", "--images-per-sec", "1001"}, "Entry must be between 1 and 1000"},
        {{"trace", "--images-per-sec", "fast"}, "--images-per-sec fast"},
        {{"trace", "--object-size", "501"}, "--object-size 501: Entry must be between 0 and 500 %"},
        {{"trace", "--object-size", "-1"}, "Entry must be between 0 and 500 %"},
        {{"trace", "--end-delay", "61"}, "--end-delay 61: Entry must be between 0 and 60 (seconds)"},
        {{"trace", "--size", "0x10"}, "--size 0x10"},
        {{"trace", "--size", "800"}, "--size 800"},
        {{"trace", "--size", "70000x10"}, "--size 70000x10"},
        {{"trace", "--size", "16385x10"}, "each side must be 1 to 16384"},
        {{"render", "--out", "a.png", "--size", "16384x16384"}, "pixels"},
        {{"trace", "--seed", "-3"}, "--seed -3"},
        {{"trace", "--cycles", "0"}, "--cycles 0"},
        {{"trace", "--cycles", "1", "--ticks", "2"}, "--ticks"},
        {{"trace", "--colour", "purple"}, "--colour purple"},
        {{"trace", "--shapes", "circle,hexagon"}, "hexagon"},
        {{"trace", "--rotations", "sideways"}, "sideways"},
        {{"trace", "--zoom", "fast"}, "fast"},
        {{"trace", "--set", "Speed=3"}, "--set Speed=3"},
        {{"trace", "--set", "ImagesPerSec=many"}, "--set ImagesPerSec=many"},
        {{"trace", "--set", "ImagesPerSec=4294967296"}, "--set ImagesPerSec=4294967296"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args)
            joined += arg + " ";
        SCOPED_TRACE(joined);
        ToolResult result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
}

TEST_F(ToolTest, HelpAndVersion)
{
    ToolResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("render"), std::string::npos);
    EXPECT_NE(help.out.find("trace"), std::string::npos);
    // The live saver, what a lumetra with no command does, and its XScreenSaver spellings.
    for (const char* named : {"With no command, lumetra runs the saver live", "-root", "-window-id ID",
                              "'lumetra run --help'"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    ToolResult renderHelp = run({"render", "--help"});
    EXPECT_EQ(renderHelp.status, 0);
    EXPECT_NE(renderHelp.out.find("--images-per-sec"), std::string::npos);
    ToolResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("lumetra 1.10"), std::string::npos);
}

TEST_F(ToolTest, TraceShowsTheRunInItsOrder)
{
    ToolResult result = run({"trace", "--defaults", "--seed", "5", "--size", "100x80", "--ticks", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> trace = lines(result.out);
    ASSERT_EQ(trace.size(), 9u) << result.out;
    EXPECT_EQ(trace[0], "timer start 20");
    EXPECT_EQ(trace[1], "size 100 80");
    EXPECT_EQ(trace[2], "clear 0 0 100 80");
    EXPECT_EQ(trace[3], "tick 0");
    EXPECT_EQ(trace[4].rfind("pen ", 0), 0u);
    // The default object: a circle of radius trunc(78 * 0.08) = 6.
    EXPECT_EQ(trace[5].rfind("arc ", 0), 0u);
    std::istringstream arc(trace[5].substr(4));
    int left, top, right, bottom;
    arc >> left >> top >> right >> bottom;
    EXPECT_EQ(right - left, 12);
    EXPECT_EQ(trace[6], "tick 1");
    EXPECT_TRUE(result.err.empty()) << "a given seed is not announced";
}

TEST_F(ToolTest, ACycleEndsWithTheDelayTheNextPairAndAClear)
{
    ToolResult result =
        run({"trace", "--defaults", "--seed", "9", "--size", "64x48", "--cycles", "2", "--end-delay", "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> trace = lines(result.out);
    int ticks = 0;
    std::vector<std::string> afterLastArc;
    for (const std::string& line : trace) {
        if (line.rfind("tick ", 0) == 0)
            ++ticks;
    }
    EXPECT_EQ(ticks, 722);
    const std::vector<std::string> end(trace.end() - 5, trace.end());
    EXPECT_EQ(end, (std::vector<std::string>{"timer stop", "sleep 1000", "sleep 1000", "timer start 20",
                                             "clear 0 0 64 48"}));
}

TEST_F(ToolTest, StoredNumbersAreConvertedAsALoadConvertsThem)
{
    struct Case {
        std::string set;
        std::string firstLine;
    };
    const Case cases[] = {
        {"ImagesPerSec=7", "timer start 142"},
        {"ImagesPerSec=600", "timer start 1"},
        {"ImagesPerSec=0", "timer start 20"},    // no rate: treated as missing
        {"ImagesPerSec=1001", "timer start 20"}, // would give a period of 0
        {"imagespersec=0x32", "timer start 20"},
    };
    for (const Case& c : cases) {
        ToolResult result = run({"trace", "--defaults", "--seed", "1", "--ticks", "0", "--set", c.set});
        ASSERT_EQ(result.status, 0) << c.set << result.err;
        EXPECT_EQ(lines(result.out).at(0), c.firstLine) << c.set;
    }
}

TEST_F(ToolTest, ExtremeWindowsAndSettingsRunToTheEnd)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--size", "1x1"},
        {"--size", "2x2", "--object-size", "500", "--shapes", "all", "--rotations", "all", "--zoom", "all"},
        {"--size", "3x300", "--object-size", "500", "--connect-dots", "--shapes", "all", "--zoom", "all"},
        {"--size", "152x112", "--set", "RadiusFactor=4294967295", "--shapes", "all", "--zoom", "all"},
        {"--size", "40x30", "--set", "ColourOption=-2147483648", "--set", "ObjectShape=0xFFFFFFFF",
         "--set", "ObjectRotation=0", "--set", "ZoomOption=4294967295", "--set", "EndDelay=-1"},
        {"--size", "40x30", "--object-size", "0", "--connect-dots", "--zoom", "very-high,start-small"},
    };
    for (const auto& extra : cases) {
        std::vector<std::string> args = {"render", "--defaults", "--seed", "3", "--cycles", "2", "--out", "x.png"};
        args.insert(args.end(), extra.begin(), extra.end());
        ToolResult result = run(args);
        EXPECT_EQ(result.status, 0) << extra[1] << ": " << result.err;
        EXPECT_TRUE(fs::exists(dir / "x.png"));
        fs::remove(dir / "x.png");
    }
}

TEST_F(ToolTest, OneSeedOneFigureAndTheDefaultSeedIsAnnounced)
{
    ToolResult first = run({"render", "--defaults", "--seed", "42", "--size", "200x150", "--shapes", "all", "--out", "a.png"});
    ToolResult second = run({"render", "--defaults", "--seed", "42", "--size", "200x150", "--shapes", "all", "--out", "b.png"});
    ToolResult other = run({"render", "--defaults", "--seed", "43", "--size", "200x150", "--shapes", "all", "--out", "c.png"});
    ToolResult blank = run({"render", "--defaults", "--seed", "42", "--size", "200x150", "--ticks", "0", "--out", "d.png"});
    ASSERT_EQ(first.status + second.status + other.status + blank.status, 0) << first.err;
    EXPECT_EQ(readFile(dir / "a.png"), readFile(dir / "b.png"));
    EXPECT_NE(readFile(dir / "a.png"), readFile(dir / "c.png"));
    EXPECT_NE(readFile(dir / "a.png"), readFile(dir / "d.png"));

    ToolResult unseeded = run({"trace", "--defaults", "--ticks", "3"});
    ASSERT_EQ(unseeded.status, 0);
    const std::string prefix = "lumetra: seed ";
    ASSERT_EQ(unseeded.err.rfind(prefix, 0), 0u) << unseeded.err;
    const std::string seed = unseeded.err.substr(prefix.size(), unseeded.err.find('\n') - prefix.size());
    ToolResult again = run({"trace", "--defaults", "--ticks", "3", "--seed", seed});
    EXPECT_EQ(again.out, unseeded.out);
}

TEST_F(ToolTest, AnUnwritablePictureIsAnErrorNotACrash)
{
    ToolResult result = run({"render", "--defaults", "--seed", "1", "--ticks", "1", "--out", "no/such/dir/x.png"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no/such/dir/x.png"), std::string::npos);
}

TEST_F(ToolTest, TheUsersSettingsFileIsLoadedUnlessToldOtherwise)
{
    fs::create_directories(dir / "config" / "lumetra");
    std::ofstream(dir / "config" / "lumetra" / "settings.reg")
        << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]\r\n"
           "\"ImagesPerSec\"=dword:00000007\r\n\"ObjectShape\"=dword:00000180\r\n\"ColourOption\"=dword:0000001e\r\n"
           "\"JoinTheDots\"=dword:00000001\r\n\"ZoomOption\"=dword:00000122\r\n";
    ToolResult shown = run({"settings"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(lines(shown.out), (std::vector<std::string>{
                                    "settings-file " + (dir / "config" / "lumetra" / "settings.reg").string(),
                                    "images-per-sec 7", "object-size 8", "end-delay 1", "connect-dots on",
                                    "colour medium", "shapes star6,star8", "rotations none",
                                    "zoom low,1-phase,start-small"}));

    EXPECT_EQ(lines(run({"trace", "--ticks", "0", "--seed", "1"}).out).at(0), "timer start 142");
    EXPECT_EQ(lines(run({"trace", "--ticks", "0", "--seed", "1", "--defaults"}).out).at(0), "timer start 20");
    EXPECT_EQ(lines(run({"trace", "--ticks", "0", "--seed", "1", "--images-per-sec", "100"}).out).at(0),
              "timer start 10");

    std::ofstream(dir / "other.reg") << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vorlint\\Zelqa\\Settings]\n"
                                        "\"imagespersec\"=dword:000003e8\n";
    EXPECT_EQ(lines(run({"trace", "--ticks", "0", "--seed", "1", "--settings", "other.reg"}).out).at(0),
              "timer start 1");
    // A missing file is a missing key: the defaults, and nothing is created.
    ToolResult missing = run({"settings", "--settings", "absent.reg"});
    EXPECT_EQ(missing.status, 0);
    EXPECT_NE(missing.out.find("images-per-sec 50"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "absent.reg"));
}

} // namespace lumetra
