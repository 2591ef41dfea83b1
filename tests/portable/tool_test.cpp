// The lumetra tool as a user meets it: exit statuses, messages, and what a
// render or a trace produces for a seed.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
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

    // Temporary files of a replacement left in the test's folder.
    std::vector<std::string> temporaries()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos)
                names.push_back(name);
        }
        return names;
    }
};

const std::string settingsSection = "[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]";
} // namespace

TEST_F(ToolTest, BadUsageIsRefusedWithStatusTwoAndNamesTheArgument)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no X display"}, // with no command it is the live saver, which needs a display
        // A word that is no command is said to be none, not taken as the live saver's.
        {{"paint"}, "paint: not a command (render, trace, settings, config, run, xscreensaver)"},
        {{"rnder", "--out", "x.png"}, "rnder: not a command"},
        // Words that no option takes are listed in the order given, and the
        // command named points to its own help.
        {{"config", "--shape", "star6"},
         "not expected: --shape star6\nRun 'lumetra config --help' for its options."},
        {{"render", "--out", "x.png", "one", "two"}, "not expected: one two\nRun 'lumetra render --help'"},
        {{"--fulscreen"}, "not expected: --fulscreen\nRun 'lumetra --help' for the commands"},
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
        {{"render", "--out", "a.png", "--jobs", "0"}, "--jobs 0: expected a number of threads from 1 to 256"},
        {{"render", "--out", "a.png", "--jobs", "257"}, "--jobs 257"},
        {{"render", "--out", "a.png", "--jobs", ""}, "--jobs ''"},
        {{"trace", "--jobs", "2"}, "--jobs"}, // only render writes a PNG
        {{"trace", "--cycles", "0"}, "--cycles 0"},
        {{"trace", "--cycles", "1", "--ticks", "2"}, "--ticks"},
        {{"trace", "--colour", "purple"}, "--colour purple"},
        {{"trace", "--shapes", "circle,hexagon"}, "hexagon"},
        {{"trace", "--rotations", "sideways"}, "sideways"},
        {{"trace", "--zoom", "fast"}, "fast"},
        {{"trace", "--set", "Speed=3"}, "--set Speed=3"},
        {{"trace", "--set", "ImagesPerSec=many"}, "--set ImagesPerSec=many"},
        {{"trace", "--set", "ImagesPerSec=4294967296"}, "--set ImagesPerSec=4294967296"},
        // An empty value is a bad value, not the option left out.
        {{"trace", "--seed", ""}, "--seed '': expected a number"},
        {{"trace", "--size", ""}, "--size '': expected WIDTHxHEIGHT"},
        {{"trace", "--images-per-sec", ""}, "--images-per-sec '': not a whole number"},
        {{"trace", "--size=", "10x10"}, "--size=: the value after = is empty"},
        {{"trace", "--seed=", "5"}, "--seed=: the value after = is empty"},
        {{"render", "--defaults", "--out="}, "--out=: the value after = is empty"},
        {{"config", "--end-delay=", "5"}, "--end-delay=: the value after = is empty"},
        // A flag is on by being there: it takes no value, not even "false".
        {{"trace", "--defaults=false"}, "--defaults=false: --defaults takes no value"},
        {{"trace", "--defaults=true"}, "--defaults takes no value"},
        {{"config", "--select-all=no"}, "--select-all takes no value"},
        {{"run", "--fullscreen=0"}, "--fullscreen takes no value"},
        {{"trace", "--shapes", ""}, "--shapes: the list is empty"},
        {{"trace", "--settings", ""}, "--settings: the file name is empty"},
        {{"render", "--out", ""}, "--out: the file name is empty"},
        {{"config", "--settings", ""}, "--settings: the file name is empty"},
        {{"trace", "--defaults", "--settings", "s.reg"}, "--settings excludes --defaults"},
        // A value too large for any number is beyond the bound, and says the bound.
        {{"trace", "--size", "99999999999999999999x1"}, "each side must be 1 to 16384 pixels"},
        {{"trace", "--cycles", "99999999999999"}, "from 1 to 1099511627776"},
        {{"trace", "--ticks", "999999999999999"}, "from 0 to 281474976710656"},
        // Only the live saver takes long options with one dash.
        {{"render", "-out", "x.png"}, "-out: not an option; the long options take two dashes (--out)"},
        // The live saver's test probe takes these; the shipped program does not.
        {{"run", "--exit-after-ticks", "5"}, "--exit-after-ticks"},
        {{"run", "--screenshot", "x.png"}, "--screenshot"},
        {{"run", "--event-log", "x.log"}, "--event-log"},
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
    // What an option cannot go with is said in its description, not on the option's own line.
    ToolResult runHelp = run({"run", "--help"});
    EXPECT_EQ(runHelp.out.find("Excludes"), std::string::npos) << runHelp.out;
    for (const char* line : {"  --root                      In the window named by XSCREENSAVER_WINDOW",
                             "(not with --window, --fullscreen)", "--fps", "--delay MICROSECONDS"})
        EXPECT_NE(runHelp.out.find(line), std::string::npos) << line;
    EXPECT_NE(renderHelp.out.find("--jobs N"), std::string::npos);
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
    // One that the user named is said to be missing (a typing error, a ~ that
    // no shell expanded); the user's own, before the first save, is not.
    const std::vector<std::vector<std::string>> namingAbsent = {
        {"settings", "--settings", "absent.reg"}, {"trace", "--settings", "absent.reg", "--ticks", "0", "--seed", "1"}};
    for (const std::vector<std::string>& args : namingAbsent) {
        SCOPED_TRACE(args[0]);
        const ToolResult missing = run(args);
        EXPECT_EQ(missing.status, 0);
        EXPECT_EQ(missing.err, "lumetra: absent.reg: no such file; the defaults apply\n");
        EXPECT_FALSE(fs::exists(dir / "absent.reg"));
    }
    EXPECT_NE(run({"settings", "--settings", "absent.reg"}).out.find("images-per-sec 50"), std::string::npos);
    ToolResult firstRun = runWith("XDG_CONFIG_HOME=" + (dir / "fresh").string(), {"settings"});
    EXPECT_EQ(firstRun.status, 0);
    EXPECT_EQ(firstRun.err, "");
}

// What --out names is replaced only by a whole picture: a thing that is not a
// file is refused before the run, untouched, and a write that fails leaves
// the old picture as it was and no temporary file beside it.
TEST_F(ToolTest, APictureReplacesAFileWholeOrNotAtAll)
{
    const std::string oldPicture = "the old picture, kept whole";
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make; // at dir / "target"
        std::vector<std::string> reasons;          // in the one line on stderr, after the path
        std::function<bool(const fs::path&)> unchanged;
        std::string before = "";                   // shell words before the run
        bool needsRoot = false;
    };
    auto oldBytes = [oldPicture](const fs::path& path) { return readFile(path) == oldPicture; };
    const Row rows[] = {
        {"a device, as /dev/full is",
         [](const fs::path& path) { ASSERT_EQ(0, ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7))); },
         {"cannot be written", "it is a device"}, [](const fs::path& path) { return fs::is_character_file(path); },
         "", true},
        {"a FIFO, which must not hang the run",
         [](const fs::path& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); },
         {"cannot be written", "FIFO"}, [](const fs::path& path) { return fs::is_fifo(path); }},
        {"a folder",
         [](const fs::path& path) { fs::create_directory(path); },
         {"cannot be written", "it is a folder"}, [](const fs::path& path) { return fs::is_directory(path); }},
        {"a link to nothing",
         [](const fs::path& path) { fs::create_symlink("nowhere.png", path); },
         {"cannot be written", "symbolic link to nowhere.png, which does not exist"},
         [](const fs::path& path) { return fs::is_symlink(path) && !fs::exists(path.parent_path() / "nowhere.png"); }},
        {"a write-protected picture",
         [oldPicture](const fs::path& path) {
             std::ofstream(path) << oldPicture;
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         {"cannot be written", "read-only (mode 0444)"}, oldBytes},
        {"an old picture on a disk that fills up",
         [oldPicture](const fs::path& path) { std::ofstream(path) << oldPicture; }, {"not written", "File too large"},
         oldBytes, "ulimit -f 8 &&"},
        {"a link to an old picture on a disk that fills up",
         [oldPicture](const fs::path& path) {
             std::ofstream(path.parent_path() / "real.png") << oldPicture;
             fs::create_symlink("real.png", path);
         },
         {"not written", "File too large"},
         [oldBytes](const fs::path& path) { return fs::is_symlink(path) && oldBytes(path.parent_path() / "real.png"); },
         "ulimit -f 8 &&"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && ::geteuid() != 0)
            continue; // only root makes device nodes
        const fs::path target = dir / "target";
        std::error_code ignored;
        fs::remove_all(target, ignored);
        fs::remove(dir / "real.png", ignored);
        row.make(target);
        const ToolResult result = runWith("XDG_CONFIG_HOME=" + (dir / "config").string(),
                                          {"render", "--defaults", "--seed", "3", "--out", "target"}, row.before);
        EXPECT_EQ(1, result.status);
        EXPECT_EQ(1u, lines(result.err).size()) << result.err;
        EXPECT_EQ(0u, result.err.rfind("lumetra: target: ", 0)) << result.err;
        for (const std::string& reason : row.reasons)
            EXPECT_NE(std::string::npos, result.err.find(reason)) << result.err;
        EXPECT_TRUE(row.unchanged(target));
        EXPECT_EQ(std::vector<std::string>{}, temporaries());
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
    }

    // And with room on the disk, the picture replaces the old one; "-" is standard output.
    std::ofstream(dir / "target.png") << oldPicture;
    ASSERT_EQ(0, run({"render", "--defaults", "--seed", "3", "--out", "target.png"}).status);
    const std::string picture = readFile(dir / "target.png");
    EXPECT_EQ(0u, picture.rfind("\x89PNG\r\n\x1a\n", 0));
    const ToolResult piped = run({"render", "--defaults", "--seed", "3", "--out", "-"});
    EXPECT_EQ(0, piped.status) << piped.err;
    EXPECT_EQ(picture, piped.out);
}

// A signal that ends the process, while the picture is being written, ends
// the run as the signal does, and leaves the old picture whole and no
// temporary file: SIGTERM and SIGINT, and the others whose default ends it.
TEST_F(ToolTest, ASignalDuringTheWriteLeavesTheOldPicture)
{
    const std::string oldPicture = "the old picture, kept whole";
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF}) {
        SCOPED_TRACE(strsignal(signal));
        std::ofstream(dir / "big.png") << oldPicture;
        // A picture large enough to take a while to write; the signal goes
        // as soon as its temporary file is there.
        const pid_t tool = start({"render", "--defaults", "--seed", "3", "--ticks", "0", "--size", "6000x6000",
                                  "--out", "big.png"});
        bool seen = false;
        for (int wait = 0; wait < 60000 && !seen; ++wait) {
            seen = !temporaries().empty();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(seen) << "the picture was never being written";
        ::kill(tool, signal);
        const ToolResult result = finish(tool);
        EXPECT_EQ(128 + signal, result.status) << result.err;
        EXPECT_EQ(oldPicture, readFile(dir / "big.png"));
        EXPECT_EQ(std::vector<std::string>{}, temporaries());
    }
}

// A settings file that cannot be used: every command that loads says once,
// with the path and the reason, that it was not used, and goes on with the
// defaults.
TEST_F(ToolTest, AnUnusableSettingsFileIsNamedOnceAndTheDefaultsApply)
{
    const fs::path file = dir / "config" / "lumetra" / "settings.reg";
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Row rows[] = {
        {"a folder", [](const fs::path& path) { fs::create_directories(path); }, "it is a folder"},
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); }, "FIFO"},
        {"a link to nothing", [](const fs::path& path) { fs::create_symlink("gone.reg", path); },
         "symbolic link to gone.reg, which does not exist"},
        {"a loop of links",
         [](const fs::path& path) {
             fs::create_symlink("settings.reg", path.parent_path() / "other.reg");
             fs::create_symlink("other.reg", path);
         },
         "loop of symbolic links"},
        {"a file past the size limit",
         [](const fs::path& path) {
             std::ofstream(path) << "REGEDIT4\r\n\r\n" << settingsSection << "\r\n\"EndDelay\"=dword:00000005\r\n";
             fs::resize_file(path, (16u << 20) + 1);
         },
         "more than the 16 MiB"},
        {"UTF-16 big-endian",
         [](const fs::path& path) {
             std::string bytes = "\xFE\xFF";
             for (char c : "REGEDIT4\r\n\r\n" + settingsSection + "\r\n\"EndDelay\"=dword:00000005\r\n") {
                 bytes.push_back('\0');
                 bytes.push_back(c);
             }
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "UTF-16 big-endian"},
    };
    const std::vector<std::vector<std::string>> commands = {
        {"settings"},
        {"trace", "--ticks", "0", "--seed", "1"},
        {"render", "--ticks", "1", "--seed", "1", "--out", "x.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ignored;
        fs::remove_all(file.parent_path(), ignored);
        fs::create_directories(file.parent_path());
        row.make(file);
        for (const auto& command : commands) {
            SCOPED_TRACE(command[0]);
            const ToolResult result = run(command);
            EXPECT_EQ(0, result.status) << result.err;
            const std::vector<std::string> said = lines(result.err);
            ASSERT_EQ(1u, said.size()) << result.err;
            EXPECT_EQ(0u, said[0].rfind("lumetra: " + file.string() + ": not used: ", 0)) << said[0];
            EXPECT_NE(std::string::npos, said[0].find(row.reason)) << said[0];
            EXPECT_NE(std::string::npos, said[0].find("the defaults apply")) << said[0];
        }
        EXPECT_NE(std::string::npos, run({"settings"}).out.find("end-delay 1")); // the default
    }
}

// A HOME that is not an absolute path names no settings file, as a relative
// XDG_CONFIG_HOME does not: the defaults, one line that says so, and nothing
// made below the current folder.
TEST_F(ToolTest, ARelativeHomeGivesNoSettingsFile)
{
    for (const char* environment : {"HOME=home", "HOME=./home XDG_CONFIG_HOME=config"}) {
        SCOPED_TRACE(environment);
        const ToolResult result = runWith(environment, {"settings"});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("settings-file (none)", lines(result.out).at(0));
        EXPECT_NE(std::string::npos, result.err.find("HOME is not an absolute path")) << result.err;
        EXPECT_EQ(1u, lines(result.err).size()) << result.err;
        EXPECT_FALSE(fs::exists(dir / "home"));
    }
}

} // namespace lumetra

namespace lumetra {

// A trace whose standard output cannot take it stops at the first failed
// write: a billion ticks would take minutes, so a run that goes on is caught
// by the guard of 30 seconds. A reader that goes away ends it by SIGPIPE,
// quietly, as it ends any Unix tool.
TEST(TraceOutput, StopsAtTheFirstFailedWrite)
{
    struct Case {
        const char* what;
        std::string redirect;
        int status;            // as the shell reports it
        const char* message;   // on stderr; empty: nothing
    };
    const Case cases[] = {
        {"a full disk", "> /dev/full", 1, "lumetra: standard output: No space left on device"},
        {"a closed standard output", ">&-", 1, "lumetra: standard output: Bad file descriptor"},
        {"a reader that stops", "| head -c 100 > /dev/null", 128 + SIGPIPE, ""},
        {"a reader that stops, SIGPIPE ignored by the parent", "| head -c 100 > /dev/null", 128 + SIGPIPE, ""},
    };
    const std::string err = (std::filesystem::temp_directory_path() / "lumetra-trace-output-err").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string ignore = std::string(c.what).find("ignored") != std::string::npos ? "trap '' PIPE; " : "";
        const std::string command = "bash -c \"" + ignore + "set -o pipefail; timeout 30 '" LUMETRA_TOOL
                                    "' trace --defaults --seed 1 --ticks 1000000000 2>'" + err + "' " + c.redirect +
                                    "\"";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_NE(WEXITSTATUS(raw), 124) << "still writing after 30 s";
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        std::string said = readFile(err);
        if (!said.empty() && said.back() == '\n')
            said.pop_back();
        EXPECT_EQ(said, c.message);
    }
    std::filesystem::remove(err);
}

} // namespace lumetra

namespace lumetra {

// A window larger than the memory the process may have is a message and
// status 1, not an abort; the picture already there stays as it was.
TEST_F(ToolTest, ARenderBeyondTheMemoryLimitSaysSoAndKeepsTheOldPicture)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    {
        std::ofstream old(dir / "figure.png");
        old << "the old picture";
    }
    const std::string command = "cd '" + dir.string() + "' && bash -c \"ulimit -v 200000; exec '" LUMETRA_TOOL
                                "' render --defaults --size 8192x8192 --out figure.png\" 2>err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_NE(readFile(dir / "err").find("not enough memory for the run"), std::string::npos) << readFile(dir / "err");
    EXPECT_EQ(readFile(dir / "figure.png"), "the old picture");
#endif
}

} // namespace lumetra

namespace lumetra {
namespace {
// A link in a sticky folder that all may write (/tmp) is followed only where
// the kernel's fs.protected_symlinks would let open() follow it, whatever
// this machine sets: when this user or the folder's owner made it. Another
// user's link there is refused with the reason and its target is left
// alone, for a picture, a settings load and a settings save.
TEST_F(ToolTest, LinksInSharedFoldersAreFollowedOnlyAsTheKernelWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's link needs root to make";
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(0, ::chmod(shared.c_str(), 01777));
    const fs::path victim = dir / "victim";
    const std::string kept = "REGEDIT4\n\n" + settingsSection + "\n\"EndDelay\"=dword:00000005\n";
    struct Row {
        const char* what;
        uid_t folderOwner, linkOwner;
        bool followed;
    };
    const Row rows[] = {
        {"another user's link in root's shared folder", 0, 65534, false},
        {"this user's own link", 0, 0, true},
        {"the folder owner's link", 65534, 65534, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(0, ::chown(shared.c_str(), row.folderOwner, row.folderOwner));
        for (const char* name : {"x.png", "s.reg", "folder"}) {
            std::error_code ignored;
            fs::remove(shared / name, ignored);
        }
        fs::remove_all(victim);
        fs::create_directory(victim);
        std::ofstream(victim / "target.png") << kept;
        std::ofstream(victim / "target.reg") << kept;
        fs::create_symlink(victim / "target.png", shared / "x.png");
        fs::create_symlink(victim / "target.reg", shared / "s.reg");
        fs::create_symlink(victim, shared / "folder");
        for (const char* name : {"x.png", "s.reg", "folder"})
            ASSERT_EQ(0, ::lchown((shared / name).c_str(), row.linkOwner, row.linkOwner));

        const ToolResult picture =
            run({"render", "--defaults", "--seed", "1", "--ticks", "1", "--size", "8x8", "--out", (shared / "x.png").string()});
        const ToolResult inFolder = run({"render", "--defaults", "--seed", "1", "--ticks", "1", "--size", "8x8", "--out",
                                         (shared / "folder" / "new.png").string()});
        const ToolResult loaded = run({"settings", "--settings", (shared / "s.reg").string()});
        if (row.followed) {
            EXPECT_EQ(0, picture.status) << picture.err;
            EXPECT_EQ("\x89PNG", readFile(victim / "target.png").substr(0, 4));
            EXPECT_EQ(0, inFolder.status) << inFolder.err;
            EXPECT_TRUE(fs::exists(victim / "new.png"));
            EXPECT_EQ("", loaded.err);
            EXPECT_NE(std::string::npos, loaded.out.find("end-delay 5\n")) << loaded.out;
            continue;
        }
        const std::string reason = "in the shared folder " + shared.string() + " (sticky and writable by all)";
        EXPECT_EQ(1, picture.status);
        EXPECT_NE(std::string::npos, picture.err.find(reason)) << picture.err;
        EXPECT_EQ(1, inFolder.status);
        EXPECT_NE(std::string::npos, inFolder.err.find(reason)) << inFolder.err;
        EXPECT_FALSE(fs::exists(victim / "new.png"));
        EXPECT_NE(std::string::npos, loaded.err.find("not used: it leads through the symbolic link")) << loaded.err;
        EXPECT_NE(std::string::npos, loaded.out.find("end-delay 1\n")) << loaded.out; // the defaults
        const ToolResult saved = run({"config", "--settings", (shared / "s.reg").string(), "--end-delay", "9"});
        EXPECT_EQ(1, saved.status);
        EXPECT_NE(std::string::npos, saved.err.find(reason)) << saved.err;
        EXPECT_EQ(kept, readFile(victim / "target.png"));
        EXPECT_EQ(kept, readFile(victim / "target.reg"));
        EXPECT_TRUE(fs::is_symlink(shared / "x.png"));
    }
}
} // namespace
} // namespace lumetra
