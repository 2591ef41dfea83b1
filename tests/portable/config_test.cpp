// `lumetra config` as a user meets it: the listing of the dialog as it opens,
// changes saved to the settings file as OK saves them, and refused numbers
// that save nothing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_fixture.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

using Values = std::map<std::string, std::uint32_t>;

class ConfigCommand : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        settingsPath = dir / "config" / "lumetra" / "settings.reg";
    }

    // `lumetra config` with these arguments, each one word.
    ToolResult config(const std::vector<std::string>& args)
    {
        std::vector<std::string> words = {"config"};
        words.insert(words.end(), args.begin(), args.end());
        return run(words);
    }

    void writeSettings(const std::string& lines)
    {
        fs::create_directories(settingsPath.parent_path());
        std::ofstream(settingsPath, std::ios::binary)
            << "REGEDIT4\n\n[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]\n" << lines;
    }

    // The dword values of the settings file, by name, in file order.
    std::vector<std::pair<std::string, std::uint32_t>> storedInOrder(const fs::path& path)
    {
        std::vector<std::pair<std::string, std::uint32_t>> values;
        std::stringstream in(readFile(path));
        for (std::string line; std::getline(in, line);) {
            const std::size_t dword = line.find("\"=dword:");
            if (line.size() > 1 && line[0] == '"' && dword != std::string::npos)
                values.emplace_back(line.substr(1, dword - 1),
                                    static_cast<std::uint32_t>(std::stoul(line.substr(dword + 8), nullptr, 16)));
        }
        return values;
    }
    Values stored() { return storedOf(settingsPath); }
    Values storedOf(const fs::path& path)
    {
        Values values;
        for (const auto& [name, number] : storedInOrder(path))
            values[name] = number;
        return values;
    }

    // The listing's line for a control, with the spaces squeezed: "Shapes [x] Circle --shapes circle".
    static std::map<std::string, std::string> listing(const std::string& out)
    {
        std::map<std::string, std::string> byControl;
        std::stringstream in(out);
        for (std::string line; std::getline(in, line);) {
            std::string squeezed;
            std::stringstream words(line);
            for (std::string word; words >> word;)
                squeezed += (squeezed.empty() ? "" : " ") + word;
            // Keyed by the option column, which names each control once.
            const std::size_t option = squeezed.find(" --");
            byControl[option == std::string::npos ? squeezed : squeezed.substr(option + 1)] = squeezed;
        }
        return byControl;
    }

    fs::path settingsPath;
};

const Values allEight = {{"RadiusFactor", 29}, {"ImagesPerSec", 7},   {"EndDelay", 30},   {"ColourOption", 50},
                         {"ObjectShape", 6},   {"ObjectRotation", 4}, {"ZoomOption", 290}, {"JoinTheDots", 0}};

std::string linesOf(const Values& values)
{
    std::string text;
    char number[16];
    for (const auto& [name, value] : values) {
        std::snprintf(number, sizeof number, "%08x", value);
        text += "\"" + name + "\"=dword:" + number + "\n";
    }
    return text;
}

// Whether the run is the tool (past its exec), has the file open and sleeps:
// a run with the settings' lock file open that sleeps waits for the lock.
bool waitsOn(pid_t tool, const fs::path& file)
{
    const fs::path process = "/proc/" + std::to_string(tool);
    std::error_code error;
    if (!fs::equivalent(fs::read_symlink(process / "exe", error), LUMETRA_TOOL, error))
        return false;
    bool open = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(process / "fd", error)) {
        std::error_code unreadable;
        open = open || fs::equivalent(fs::read_symlink(entry.path(), unreadable), file, unreadable);
    }
    std::ifstream stat(process / "stat");
    std::string line;
    std::getline(stat, line);
    // The state follows the name, which is in brackets and may hold any character.
    const std::size_t name = line.rfind(')');
    return open && name != std::string::npos && line.compare(name, 3, ") S") == 0;
}
} // namespace

TEST_F(ConfigCommand, ListsTheDialogAsItOpensWithNothingStored)
{
    const ToolResult result = config({});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.err.empty()) << result.err;
    const auto lines = listing(result.out);
    EXPECT_EQ(lines.at("--images-per-sec"), "Display Options Images Per Second : 50 --images-per-sec");
    EXPECT_EQ(lines.at("--object-size"), "Display Options Object Size (%) : 8 --object-size");
    EXPECT_EQ(lines.at("--end-delay"), "Display Options Completion Delay (s) : 1 --end-delay");
    EXPECT_EQ(lines.at("--colour high"), "Colour Option (*) High --colour high");
    EXPECT_EQ(lines.at("--colour medium"), "Colour Option ( ) Medium --colour medium");
    EXPECT_EQ(lines.at("--shapes circle"), "Shapes [x] Circle --shapes circle");
    EXPECT_EQ(lines.at("--shapes star8"), "Shapes [ ] 8 Point Star --shapes star8");
    EXPECT_EQ(lines.at("--rotations none"), "Rotation [x] None --rotations none");
    EXPECT_EQ(lines.at("--connect-dots / --no-connect-dots"),
              "Shapes [ ] Connect Dots --connect-dots / --no-connect-dots");
    EXPECT_EQ(lines.at("--zoom low"), "Zoom Options [ ] Low --zoom low");
    // The settings file line, three numbers, three colours, 3 + 8 + 1 + 9 boxes.
    EXPECT_EQ(lines.size(), 1u + 3u + 3u + 21u) << result.out;
    std::size_t ticked = 0;
    for (std::size_t at = result.out.find("[x]"); at != std::string::npos; at = result.out.find("[x]", at + 1))
        ++ticked;
    EXPECT_EQ(ticked, 2u);
    EXPECT_FALSE(fs::exists(settingsPath)) << "showing the settings saves nothing";
}

TEST_F(ConfigCommand, ChangesAreSavedAsOkSavesThemAndShownNextTime)
{
    ToolResult result = config({"--images-per-sec", "600", "--object-size", "29", "--end-delay", "0", "--colour",
                                "medium", "--shapes", "square,star8", "--rotations", "all", "--zoom", "low",
                                "--connect-dots"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(result.out.empty());
    // A new file holds the values in the order in which OK saves them.
    EXPECT_EQ(storedInOrder(settingsPath),
              (std::vector<std::pair<std::string, std::uint32_t>>{{"RadiusFactor", 29},
                                                                  {"ImagesPerSec", 1000},
                                                                  {"ObjectShape", 4 | 256},
                                                                  {"ObjectRotation", 14},
                                                                  {"ZoomOption", 2},
                                                                  {"EndDelay", 0},
                                                                  {"JoinTheDots", 1},
                                                                  {"ColourOption", 30}}));

    result = config({});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto lines = listing(result.out);
    EXPECT_EQ(lines.at("--images-per-sec"), "Display Options Images Per Second : 1000 --images-per-sec");
    EXPECT_EQ(lines.at("--object-size"), "Display Options Object Size (%) : 29 --object-size");
    EXPECT_EQ(lines.at("--end-delay"), "Display Options Completion Delay (s) : 0 --end-delay");
    EXPECT_EQ(lines.at("--colour medium"), "Colour Option (*) Medium --colour medium");
    EXPECT_EQ(lines.at("--shapes circle"), "Shapes [ ] Circle --shapes circle");
    EXPECT_EQ(lines.at("--shapes square"), "Shapes [x] Square --shapes square");
    EXPECT_EQ(lines.at("--rotations anticlockwise"), "Rotation [x] Anti-Clockwise --rotations anticlockwise");
    EXPECT_EQ(lines.at("--connect-dots / --no-connect-dots"),
              "Shapes [x] Connect Dots --connect-dots / --no-connect-dots");
}

TEST_F(ConfigCommand, EachChangeSavesWhatTheDialogWould)
{
    struct Case {
        std::vector<std::string> args;
        Values saved; // every value, after starting from allEight
    };
    auto with = [](Values changed) {
        Values values = allEight;
        for (const auto& [name, number] : changed)
            values[name] = number;
        return values;
    };
    const Case cases[] = {
        {{"--select-all"}, with({{"ObjectShape", 510}, {"ObjectRotation", 14}, {"ZoomOption", 1022},
                                 {"JoinTheDots", 1}})},
        {{"--select-none"}, with({{"ObjectShape", 2}, {"ObjectRotation", 2}, {"ZoomOption", 0}})},
        {{"--select-none", "--shapes", "star4", "--connect-dots"},
         with({{"ObjectShape", 16}, {"ObjectRotation", 2}, {"ZoomOption", 0}, {"JoinTheDots", 1}})},
        {{"--select-all", "--zoom", "none", "--no-connect-dots"},
         with({{"ObjectShape", 510}, {"ObjectRotation", 14}, {"ZoomOption", 0}})},
        {{"--zoom", "4-phase,start-large"}, with({{"ZoomOption", 128 | 512}})},
        {{"--object-size", "", "--images-per-sec", "", "--end-delay", ""},
         with({{"RadiusFactor", 8}, {"ImagesPerSec", 50}, {"EndDelay", 1}})},
        {{"--images-per-sec", "300"}, with({{"ImagesPerSec", 333}})},
        {{"--object-size", "500", "--end-delay", "60"}, with({{"RadiusFactor", 500}, {"EndDelay", 60}})},
        {{"--colour", "high"}, with({{"ColourOption", 10}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        writeSettings(linesOf(allEight));
        const ToolResult result = config(c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(stored(), c.saved);
    }
}

TEST_F(ConfigCommand, RefusedNumberWarnsAndSavesNothing)
{
    struct Case {
        std::vector<std::string> args;
        std::string warning;
    };
    const Case cases[] = {
        {{"--images-per-sec", "0"}, "--images-per-sec 0: Images Per Second: Entry must be between 1 and 1000"},
        {{"--images-per-sec", "1001"}, "Images Per Second: Entry must be between 1 and 1000"},
        {{"--images-per-sec=-5"}, "Images Per Second: Entry must be between 1 and 1000"},
        {{"--object-size", "501"}, "--object-size 501: Circle Radius: Entry must be between 0 and 500 %"},
        {{"--end-delay", "61"}, "--end-delay 61: Completion Delay: Entry must be between 0 and 60 (seconds)"},
        {{"--select-all", "--end-delay", "2147483647"}, "Completion Delay: Entry must be between 0 and 60"},
    };
    writeSettings(linesOf(allEight));
    const std::string before = readFile(settingsPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolResult result = config(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.warning), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing saved"), std::string::npos) << result.err;
        EXPECT_EQ(readFile(settingsPath), before);
    }
}

TEST_F(ConfigCommand, BadOptionsAreRefusedBeforeAnythingIsTouched)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--colour", "purple"}, "--colour purple"},
        {{"--shapes", "circle,hexagon"}, "hexagon"},
        {{"--shapes", "none"}, "'none'"},
        {{"--rotations", ""}, "--rotations"},
        {{"--zoom", "fast"}, "fast"},
        {{"--object-size", "fast"}, "--object-size fast: not a whole number"},
        {{"--object-size", "+-5"}, "--object-size +-5: not a whole number"},
        {{"--end-delay", "0x"}, "--end-delay 0x: not a whole number"},
        {{"--end-delay", "99999999999"}, "--end-delay 99999999999"},
        {{"--end-delay", "-"}, "--end-delay -"},
        {{"--images-per-sec", "12a"}, "--images-per-sec 12a"},
        {{"--select-all", "--select-none"}, "--select-none"},
        {{"--connect-dots", "--no-connect-dots"}, "--no-connect-dots"},
        {{"--frobnicate"}, "--frobnicate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolResult result = config(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(fs::exists(settingsPath));
    }
}

// Written by other means: a size that the box refuses opens as the default
// size, a delay that it refuses warns as the dialog opens and leaves 1.
TEST_F(ConfigCommand, StoredNumbersBeyondTheBoxesOpenAsTheDialogOpensThem)
{
    writeSettings(linesOf({{"RadiusFactor", 600}, {"EndDelay", 61}, {"ImagesPerSec", 0}, {"ColourOption", 7}}));
    ToolResult result = config({});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("Completion Delay: Entry must be between 0 and 60 (seconds)"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("Circle Radius"), std::string::npos) << result.err;
    const auto lines = listing(result.out);
    EXPECT_EQ(lines.at("--object-size"), "Display Options Object Size (%) : 8 --object-size");
    EXPECT_EQ(lines.at("--end-delay"), "Display Options Completion Delay (s) : 1 --end-delay");
    EXPECT_EQ(lines.at("--images-per-sec"), "Display Options Images Per Second : 50 --images-per-sec");
    EXPECT_EQ(lines.at("--colour medium"), "Colour Option (*) Medium --colour medium");

    result = config({"--zoom", "high"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Values saved = stored();
    EXPECT_EQ(saved.at("RadiusFactor"), 8u);
    EXPECT_EQ(saved.at("EndDelay"), 1u);
    EXPECT_EQ(saved.at("ImagesPerSec"), 50u);
    EXPECT_EQ(saved.at("ColourOption"), 30u);
    EXPECT_EQ(saved.at("ZoomOption"), 8u);
}

TEST_F(ConfigCommand, SettingsOptionNamesTheFileAndAFailedSaveIsReported)
{
    const fs::path other = dir / "elsewhere" / "mine.reg";
    ToolResult result = config({"--settings", other.string(), "--end-delay", "5"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(storedOf(other).at("EndDelay"), 5u);
    EXPECT_FALSE(fs::exists(settingsPath));

    std::ofstream(dir / "plain") << "a file, not a folder";
    result = config({"--settings", (dir / "plain" / "settings.reg").string(), "--end-delay", "5"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("settings.reg: not used: a part of its path is not a folder; nothing saved"),
              std::string::npos)
        << result.err;
    EXPECT_EQ("a file, not a folder", readFile(dir / "plain"));
}

// A file that cannot be used: the listing says once why the dialog opens with
// the defaults, and a change is not saved, says why, and leaves the file alone.
TEST_F(ConfigCommand, AFileThatCannotBeUsedIsNamedWithItsReason)
{
    const std::string good = "REGEDIT4\n\n[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]\n"
                             "\"EndDelay\"=dword:00000005\n";
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* loadReason; // nullptr: the listing is read from the file
        const char* saveReason;
    };
    const Row rows[] = {
        {"a FIFO", [](const fs::path& path) { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); }, "FIFO", "FIFO"},
        {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "it is a folder", "it is a folder"},
        {"UTF-16 without its mark",
         [good](const fs::path& path) {
             std::string bytes;
             for (char c : good) {
                 bytes.push_back(c);
                 bytes.push_back('\0');
             }
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "without the byte-order mark", "without the byte-order mark"},
        {"a text that is not a registry export",
         [](const fs::path& path) { std::ofstream(path) << "root:x:0:0:root:/root:/bin/bash\n"; },
         "not a registry header", "not a registry header"},
        {"a doubled byte-order mark",
         [good](const fs::path& path) { std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF\xEF\xBB\xBF" << good; },
         "not a registry header", "not a registry header"},
        {"a registry export in UTF-32",
         [good](const fs::path& path) {
             std::string bytes("\xFF\xFE\0\0", 4);
             for (char c : good) {
                 bytes.push_back(c);
                 bytes.append(3, '\0');
             }
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "", ""},
        {"a link to a text of the user's",
         [](const fs::path& path) {
             std::ofstream(path.parent_path().parent_path().parent_path() / "anything.txt") << "my notes\n";
             fs::create_symlink("../../anything.txt", path);
         },
         "not a registry header", "not a registry header"},
        {"a write-protected file",
         [good](const fs::path& path) {
             std::ofstream(path) << good;
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         nullptr, "read-only (mode 0444)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ignored;
        fs::remove_all(settingsPath.parent_path(), ignored);
        fs::create_directories(settingsPath.parent_path());
        row.make(settingsPath);
        const std::string bytes = fs::is_regular_file(settingsPath) ? readFile(settingsPath) : "";
        const bool link = fs::is_symlink(settingsPath);

        const ToolResult listed = config({});
        EXPECT_EQ(0, listed.status) << listed.err;
        if (row.loadReason) {
            ASSERT_EQ(1u, linesOf(listed.err).size()) << listed.err;
            EXPECT_EQ(0u, listed.err.rfind("lumetra: " + settingsPath.string() + ": not used: ", 0)) << listed.err;
            EXPECT_NE(std::string::npos, listed.err.find(row.loadReason)) << listed.err;
        } else {
            EXPECT_EQ("", listed.err);
        }

        // A file that the load refuses says so and is never written,
        // whatever else was asked.
        for (const std::vector<std::string>& asked :
             {std::vector<std::string>{"--end-delay", "9"},
              std::vector<std::string>{"--select-none", "--colour", "low", "--end-delay", "100000"}}) {
            if (!row.loadReason && asked.size() > 2)
                continue; // a file that loads: the refused number is what is said
            const ToolResult changed = config(asked);
            EXPECT_EQ(1, changed.status);
            const std::string failed = "lumetra: " + settingsPath.string() +
                                       (row.loadReason ? ": not used: " : ": could not save every setting: ");
            EXPECT_NE(std::string::npos, changed.err.find(failed)) << changed.err;
            EXPECT_NE(std::string::npos, changed.err.find(row.saveReason, changed.err.find(failed))) << changed.err;
            if (row.loadReason) {
                EXPECT_NE(std::string::npos, changed.err.find("; nothing saved")) << changed.err;
            }
            if (!bytes.empty()) {
                EXPECT_EQ(bytes, readFile(settingsPath));
            }
            EXPECT_EQ(link, fs::is_symlink(settingsPath));
        }
        fs::permissions(settingsPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

// A save keeps what the owner set on the file: its mode, and its owner and
// group, which root may give back.
TEST_F(ConfigCommand, ASaveKeepsTheFilesModeAndOwner)
{
    writeSettings(linesOf(allEight));
    ::chmod(settingsPath.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, ::chown(settingsPath.c_str(), 65534, 65534));
    }
    const ToolResult result = config({"--end-delay", "9"});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(9u, stored().at("EndDelay"));
    struct stat status {};
    ASSERT_EQ(0, ::stat(settingsPath.c_str(), &status));
    EXPECT_EQ(0640u, status.st_mode & 07777);
    if (root) {
        EXPECT_EQ(65534u, status.st_uid);
        EXPECT_EQ(65534u, status.st_gid);
    }
}

// Two config runs at once: each one's change is kept, and no value holds what
// neither of them saved. Without a lock between them, most such pairs lose
// one change.
TEST_F(ConfigCommand, ChangesMadeAtOnceAreAllKept)
{
    const std::uint32_t rates[] = {100, 125, 200, 250, 500};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        writeSettings(linesOf(allEight));
        const std::uint32_t delay = 10 + static_cast<std::uint32_t>(round);
        const std::uint32_t rate = rates[round % 5];
        const ToolResult both = runShell(toolWords({"config", "--end-delay", std::to_string(delay)}) + " & " +
                                         toolWords({"config", "--images-per-sec", std::to_string(rate)}) +
                                         " & wait");
        EXPECT_EQ("", both.err);
        const Values saved = stored();
        EXPECT_EQ(delay, saved.at("EndDelay"));
        EXPECT_EQ(rate, saved.at("ImagesPerSec"));
        EXPECT_EQ(29u, saved.at("RadiusFactor"));
    }
}

// While another process holds the settings, a run waits for it: a bounded
// time, after which a change says the settings are busy and saves nothing,
// and a listing reads the file as it stands.
TEST_F(ConfigCommand, BusySettingsAreWaitedForThenSaidToBeBusy)
{
    writeSettings(linesOf(allEight));
    const std::string bytes = readFile(settingsPath);
    const fs::path lock = settingsPath.parent_path() / ".settings.reg.lock";
    const int held = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); // not the tool's to keep
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));

    const ToolResult refused = config({"--end-delay", "9"});
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find("the settings are busy")) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("nothing saved")) << refused.err;
    EXPECT_EQ(bytes, readFile(settingsPath));

    const ToolResult listed = config({});
    EXPECT_EQ(0, listed.status);
    EXPECT_NE(std::string::npos, listed.err.find("the settings are busy")) << listed.err;
    EXPECT_NE(std::string::npos, listing(listed.out)["--end-delay"].find("30")) << listed.out;

    // Let go while a change waits: it goes through.
    const pid_t waiting = start({"config", "--end-delay", "9"});
    bool waits = false;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         !waits && std::chrono::steady_clock::now() < deadline;) {
        waits = waitsOn(waiting, lock);
        if (!waits)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waits) << "the change never waited for the lock";
    ::close(held);
    const ToolResult done = finish(waiting);
    EXPECT_EQ(0, done.status) << done.err;
    EXPECT_EQ(9u, stored().at("EndDelay"));
}

// A HOME that is not an absolute path names no settings file: nothing is
// saved, the reason is said, and nothing is made below the current folder.
TEST_F(ConfigCommand, ARelativeHomeSavesNothing)
{
    const ToolResult result = runWith("HOME=home", {"config", "--end-delay", "9"});
    EXPECT_EQ(1, result.status);
    EXPECT_NE(std::string::npos, result.err.find("HOME is not an absolute path")) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("Nothing is saved")) << result.err;
    EXPECT_FALSE(fs::exists(dir / "home"));
}

} // namespace lumetra

namespace lumetra {
namespace {
// Anything at the lock file's place that is not a regular file: a load says
// at once that the settings are busy and reads the file as it stands, a
// change saves nothing; no command waits on it (a FIFO once hung every
// open, which the run's time limit would show as status 124).
TEST_F(ConfigCommand, ALockThatIsNotAFileIsBusyAtOnce)
{
    const fs::path lock = settingsPath.parent_path() / ".settings.reg.lock";
    struct Row {
        const char* what;
        std::function<bool()> make; // false: cannot be made here
    };
    const Row rows[] = {
        {"a FIFO", [&] { return ::mkfifo(lock.c_str(), 0644) == 0; }},
        {"a folder", [&] { return fs::create_directory(lock); }},
        {"a link to a device", [&] { return ::symlink("/dev/null", lock.c_str()) == 0; }},
        {"a device", [&] { return ::mknod(lock.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::error_code ignored;
        fs::remove_all(settingsPath.parent_path(), ignored);
        writeSettings(linesOf(allEight));
        if (!row.make())
            continue; // a device needs root
        const std::string bytes = readFile(settingsPath);

        const ToolResult listed = config({});
        EXPECT_EQ(0, listed.status) << listed.err;
        EXPECT_NE(std::string::npos, listed.err.find("the settings are busy")) << listed.err;
        EXPECT_NE(std::string::npos, listing(listed.out)["--end-delay"].find("30")) << listed.out;

        const ToolResult changed = config({"--end-delay", "9"});
        EXPECT_EQ(1, changed.status);
        EXPECT_NE(std::string::npos, changed.err.find("is no lock file")) << changed.err;
        EXPECT_NE(std::string::npos, changed.err.find("nothing saved")) << changed.err;
        EXPECT_EQ(bytes, readFile(settingsPath));

        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"settings"},
              std::vector<std::string>{"render", "--seed", "1", "--ticks", "1", "--size", "8x8", "--out", "p.png"},
              std::vector<std::string>{"trace", "--seed", "1", "--ticks", "1", "--size", "8x8"}}) {
            SCOPED_TRACE(command[0]);
            const ToolResult loaded = run(command);
            EXPECT_EQ(0, loaded.status) << loaded.err;
            EXPECT_NE(std::string::npos, loaded.err.find("the settings are busy")) << loaded.err;
            EXPECT_NE(std::string::npos, loaded.err.find("it is read as it stands")) << loaded.err;
        }
        // The live saver loads before it looks for a display, which these runs have none of.
        const ToolResult live = run({"--window"});
        EXPECT_EQ(2, live.status) << live.err;
        EXPECT_NE(std::string::npos, live.err.find("the settings are busy")) << live.err;
        EXPECT_NE(std::string::npos, live.err.find("no X display")) << live.err;
    }
}

// With standard input, output or error closed, nothing that the tool opens
// takes their place: no message or listing goes into the lock file or the
// settings file, and each command does its work.
TEST_F(ConfigCommand, ClosedStandardStreamsTakeNoFileOfOurs)
{
    const fs::path lock = settingsPath.parent_path() / ".settings.reg.lock";
    const fs::path notes = settingsPath.parent_path() / "notes.txt";
    for (const char* closing : {"<&-", ">&-", "2>&-", "<&- >&- 2>&-"}) {
        SCOPED_TRACE(closing);
        std::error_code ignored;
        fs::remove_all(settingsPath.parent_path(), ignored);
        writeSettings(linesOf(allEight));
        std::ofstream(lock).flush();
        std::ofstream(notes) << "my notes\n";
        const std::string bytes = readFile(settingsPath);
        auto closed = [&](const std::vector<std::string>& args) {
            return runShell(toolWords(args) + " " + closing);
        };

        EXPECT_EQ(0, closed({"settings"}).status);
        EXPECT_EQ(0, closed({"config"}).status);
        EXPECT_EQ(1, closed({"config", "--settings", notes.string(), "--end-delay", "5"}).status);
        EXPECT_EQ(0, closed({"settings", "--settings", notes.string()}).status);
        EXPECT_EQ(0, closed({"render", "--settings", notes.string(), "--ticks", "3", "--size", "16x16", "--out",
                             "p.png"})
                         .status);
        EXPECT_EQ("\x89PNG", readFile(dir / "p.png").substr(0, 4));
        EXPECT_EQ(0, closed({"config", "--end-delay", "9"}).status);
        // A picture for standard output is not written into /dev/null.
        const std::string words = closing;
        const bool outputClosed = words == ">&-" || words.find(" >&-") != std::string::npos;
        EXPECT_EQ(outputClosed ? 1 : 0,
                  closed({"render", "--defaults", "--ticks", "1", "--size", "8x8", "--out", "-"}).status);
        EXPECT_EQ("", readFile(lock));
        EXPECT_EQ("", readFile(notes.parent_path() / ".notes.txt.lock"));
        EXPECT_EQ("my notes\n", readFile(notes));
        EXPECT_EQ(9u, stored().at("EndDelay"));
        EXPECT_EQ(bytes.size(), readFile(settingsPath).size());
    }
}

// A path that the system cannot take is refused before any folder is made;
// a settings file reached through /dev/stdin (an open descriptor, not a
// file in a folder) is refused before anything is written.
TEST_F(ConfigCommand, PathsThatNameNoFileInAFolderAreRefusedFirst)
{
    std::string deep = (dir / "deep").string();
    while (deep.size() < 5000)
        deep += "/abcdefgh";
    const ToolResult tooLong = config({"--settings", deep + "/settings.reg", "--end-delay", "5"});
    EXPECT_EQ(2, tooLong.status);
    EXPECT_NE(std::string::npos, tooLong.err.find("bytes long, and the system takes at most")) << tooLong.err;
    EXPECT_FALSE(fs::exists(dir / "deep"));

    const ToolResult longName = config({"--settings", (dir / "x" / std::string(300, 'n') / "s.reg").string(),
                                        "--end-delay", "5"});
    EXPECT_EQ(2, longName.status);
    EXPECT_NE(std::string::npos, longName.err.find("a name in its path is 300 bytes long")) << longName.err;
    EXPECT_FALSE(fs::exists(dir / "x"));

    writeSettings(linesOf(allEight));
    const std::string bytes = readFile(settingsPath);
    const ToolResult throughStdin = runShell(toolWords({"config", "--settings", "/dev/stdin", "--end-delay", "5",
                                                        "--images-per-sec", "50"}) +
                                             " < '" + settingsPath.string() + "'");
    EXPECT_EQ(1, throughStdin.status);
    EXPECT_NE(std::string::npos, throughStdin.err.find("nothing saved")) << throughStdin.err;
    EXPECT_EQ(bytes, readFile(settingsPath));
}
} // namespace
} // namespace lumetra

namespace lumetra {
namespace {
// config reads a number as every other command does: decimal, or
// hexadecimal after 0x; what goes into the box is that number.
TEST_F(ConfigCommand, NumbersAreReadAsEveryCommandReadsThem)
{
    const ToolResult saved = config({"--end-delay", "0x10", "--images-per-sec", "0x32", "--object-size", "12"});
    ASSERT_EQ(0, saved.status) << saved.err;
    EXPECT_EQ(16u, stored().at("EndDelay"));
    EXPECT_EQ(50u, stored().at("ImagesPerSec"));
    const ToolResult traced = run({"trace", "--end-delay", "0x10", "--ticks", "0", "--seed", "1"});
    EXPECT_EQ(0, traced.status) << traced.err;
    const ToolResult refused = config({"--end-delay", "0x3d"});
    EXPECT_EQ(2, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find("--end-delay 0x3d: Completion Delay: Entry must be between 0 and 60"))
        << refused.err;
    EXPECT_EQ(16u, stored().at("EndDelay"));

    // A sign, as a box takes one: +007 is 7 there and here, -0 is 0; a sign
    // alone or two of them are no number.
    ASSERT_EQ(0, config({"--images-per-sec", "+007", "--end-delay", "-0"}).status);
    EXPECT_EQ(7u, stored().at("ImagesPerSec"));
    EXPECT_EQ(0u, stored().at("EndDelay"));
    for (const char* text : {"+", "-", "+-7", "--7", "++7", "+ 7"}) {
        SCOPED_TRACE(text);
        const ToolResult bad = config({"--images-per-sec", text});
        EXPECT_EQ(2, bad.status);
        EXPECT_NE(std::string::npos, bad.err.find("not a whole number")) << bad.err;
    }
    EXPECT_EQ(7u, stored().at("ImagesPerSec"));
}
} // namespace
} // namespace lumetra
