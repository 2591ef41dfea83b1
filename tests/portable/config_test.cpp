// `lumetra config` as a user meets it: the listing of the dialog as it opens,
// changes saved to the settings file as OK saves them, and refused numbers
// that save nothing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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
        {{"--object-size", "fast"}, "--object-size fast: not a 32-bit whole number"},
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
    EXPECT_NE(result.err.find("could not save"), std::string::npos) << result.err;
}

} // namespace lumetra
