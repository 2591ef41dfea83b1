// The settings file: the store's cases on a temporary folder, then what the
// file does with text written by other hands, and with a folder or disk that
// refuses the save.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files/settings/settings_file.h"
#include "files/settings/settings_lock.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"
#include "store_backend.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

const std::string section = "[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]";

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Text in UTF-16, by default as Windows' registry editor exports it:
// little-endian with its byte-order mark.
std::string utf16(const std::string& ascii, bool bigEndian = false, bool mark = true)
{
    std::string bytes = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
        bytes.push_back(bigEndian ? '\0' : c);
        bytes.push_back(bigEndian ? c : '\0');
    }
    return bytes;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return text;
}

// A folder of its own for each test, removed afterwards whatever the test
// did to its permissions.
struct TemporaryFolder {
    fs::path path;
    TemporaryFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "lumetra-settings-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        // Open to every user, so that a test run as root can try a save as
        // someone else.
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(path, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(path, ignored);
    }
};

// The file backend for the shared cases: the file sits two missing folders
// down, so the first save must make them. Values are put in by appending
// lines, as a hand edit would; they are looked at with a reading of the text
// of its own.
struct FileBackend : StoreBackend {
    TemporaryFolder folder;
    fs::path file = folder.path / "config" / "lumetra" / "settings.reg";
    SettingsFileKey fileKey{file.string()};

    SettingsKey& key() override { return fileKey; }
    bool keyExists() override { return fs::is_regular_file(file); }
    void putNumber(const char* name, std::uint32_t number) override
    {
        char data[16];
        std::snprintf(data, sizeof data, "%08x", number);
        appendLine(std::string("\"") + name + "\"=dword:" + data);
    }
    void putString(const char* name, const char* text) override
    {
        appendLine(std::string("\"") + name + "\"=\"" + text + "\"");
    }
    std::optional<std::uint32_t> storedNumber(const char* name) override
    {
        std::istringstream lines(readBytes(file));
        const std::string start = lowerCase(std::string("\"") + name + "\"=");
        std::optional<std::string> last;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (lowerCase(line).rfind(start, 0) == 0)
                last = line.substr(start.size());
        }
        if (!last || last->size() != 14 || last->rfind("dword:", 0) != 0)
            return std::nullopt;
        return static_cast<std::uint32_t>(std::stoul(last->substr(6), nullptr, 16));
    }

    void appendLine(const std::string& line)
    {
        std::string bytes = fs::exists(file) ? readBytes(file) : "REGEDIT4\r\n\r\n" + section + "\r\n";
        writeBytes(file, bytes + line + "\r\n");
        fileKey.reload(); // the key decides from its own reading until told
    }
};

std::unique_ptr<StoreBackend> makeFileBackend() { return std::make_unique<FileBackend>(); }

// The lines of a file's text, its byte-order mark and line ends left out.
std::vector<std::u16string> textLines(const std::string& bytes)
{
    std::u16string units;
    if (bytes.rfind("\xFF\xFE", 0) == 0) {
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                  static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else {
        std::size_t start = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
        for (std::size_t i = start; i < bytes.size(); ++i)
            units.push_back(static_cast<unsigned char>(bytes[i]));
    }
    // A line ends at LF, CR LF or a lone CR.
    std::vector<std::u16string> lines;
    std::u16string line;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] == u'\n' || units[i] == u'\r') {
            if (units[i] == u'\r' && i + 1 < units.size() && units[i + 1] == u'\n')
                ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(units[i]);
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Whether every line of the old text is in the new one, in the same order,
// but for the lines that assign the value that was saved.
bool keepsEveryOtherLine(const std::string& before, const std::string& after, const std::string& savedName)
{
    std::vector<std::u16string> oldLines = textLines(before);
    std::vector<std::u16string> newLines = textLines(after);
    const std::string assignment = lowerCase("\"" + savedName + "\"");
    std::size_t next = 0;
    for (const std::u16string& line : oldLines) {
        std::string narrow;
        for (char16_t unit : line)
            narrow.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
        if (lowerCase(narrow).find(assignment) != std::string::npos)
            continue;
        while (next < newLines.size() && newLines[next] != line)
            ++next;
        if (next == newLines.size())
            return false;
        ++next;
    }
    return true;
}

class SettingsFile : public ::testing::Test {
protected:
    SaverSettings settings; // the record that the loads and saves work on

    TemporaryFolder folder;
    fs::path file = folder.path / "lumetra" / "settings.reg";
    SettingsFileKey key{file.string()};

    std::vector<std::string> folderContents(const fs::path& where)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        return names;
    }
};
} // namespace

INSTANTIATE_TEST_SUITE_P(File, SettingsStoreCases,
                         ::testing::Values(StoreBackendMaker{"file", &makeFileBackend}));

TEST_F(SettingsFile, LoadWithoutAFileCreatesNothing)
{
    settings = loadSettings(key, settings);
    expectSettings(SaverSettings{}, settings);
    EXPECT_FALSE(fs::exists(file.parent_path()));
}

TEST_F(SettingsFile, NewFileIsPlainAsciiInTheEditorsForm)
{
    settings.endDelay = 0;
    settings.stepInterval = 20;
    saveEndDelay(key, settings);
    saveImagesPerSec(key, settings);
    EXPECT_EQ("REGEDIT4\r\n"
              "\r\n" +
                  section +
                  "\r\n"
                  "\"EndDelay\"=dword:00000000\r\n"
                  "\"ImagesPerSec\"=dword:00000032\r\n",
              readBytes(file));
    // Nothing but the file is left in its folder: the temporary file is gone.
    EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(file.parent_path()));
}

// A save changes one line or adds one, and keeps every other byte.
TEST_F(SettingsFile, SaveChangesOneValueAndKeepsTheRest)
{
    struct Row {
        const char* what;
        std::string before;
        std::string after; // once EndDelay is saved as 7
    };
    const std::string otherSection = "[HKEY_CURRENT_USER\\software\\other]";
    const Row rows[] = {
        {"value replaced in place, LF",
         "REGEDIT4\n\n; carried over from the office\n" + otherSection + "\n\"EndDelay\"=dword:00000003\n\n" +
             section + "\n\"RadiusFactor\"=dword:0000001d\n\"EndDelay\"=dword:00000005\nsomething unknown\n"
             "\"ObjectShape\"=dword:00000024\n\n" + otherSection + "\n\"Other\"=\"text\"\n",
         "REGEDIT4\n\n; carried over from the office\n" + otherSection + "\n\"EndDelay\"=dword:00000003\n\n" +
             section + "\n\"RadiusFactor\"=dword:0000001d\n\"EndDelay\"=dword:00000007\nsomething unknown\n"
             "\"ObjectShape\"=dword:00000024\n\n" + otherSection + "\n\"Other\"=\"text\"\n"},
        {"value added at the end of its section, CRLF",
         "REGEDIT4\r\n\r\n" + section + "\r\n\"RadiusFactor\"=dword:0000001d\r\n\r\n" + otherSection +
             "\r\n\"EndDelay\"=dword:00000003\r\n",
         "REGEDIT4\r\n\r\n" + section + "\r\n\"RadiusFactor\"=dword:0000001d\r\n\"EndDelay\"=dword:00000007\r\n\r\n" +
             otherSection + "\r\n\"EndDelay\"=dword:00000003\r\n"},
        {"last line without a line end",
         "REGEDIT4\n\n" + section + "\n\"RadiusFactor\"=dword:0000001d",
         "REGEDIT4\n\n" + section + "\n\"RadiusFactor\"=dword:0000001d\n\"EndDelay\"=dword:00000007\n"},
        {"section added after the others",
         "REGEDIT4\n\n" + otherSection + "\n\"A\"=dword:00000001\n",
         "REGEDIT4\n\n" + otherSection + "\n\"A\"=dword:00000001\n\n" + section + "\n\"EndDelay\"=dword:00000007\n"},
        {"duplicates: the winning last one changes",
         "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n\"EndDelay\"=dword:00000006\n",
         "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n\"EndDelay\"=dword:00000007\n"},
        {"section twice: the new value joins the last one",
         "REGEDIT4\n\n" + section + "\n\"A\"=dword:00000001\n\n" + otherSection + "\n\n" + section +
             "\n\"B\"=dword:00000002\n\n",
         "REGEDIT4\n\n" + section + "\n\"A\"=dword:00000001\n\n" + otherSection + "\n\n" + section +
             "\n\"B\"=dword:00000002\n\"EndDelay\"=dword:00000007\n\n"},
        {"names in another case",
         "REGEDIT4\n\n[hkey_current_user\\SOFTWARE\\Vorlint\\Zelqa\\SETTINGS]\n\"enddelay\"=DWORD:00000005\n",
         "REGEDIT4\n\n[hkey_current_user\\SOFTWARE\\Vorlint\\Zelqa\\SETTINGS]\n\"EndDelay\"=dword:00000007\n"},
        {"hex data over several lines becomes one dword line",
         "REGEDIT4\n\n" + section + "\n\"EndDelay\"=hex:05,00,\\\n  00,00\n\"A\"=dword:00000001\n",
         "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000007\n\"A\"=dword:00000001\n"},
        {"version 5 in UTF-16LE stays so",
         utf16("Windows Registry Editor Version 5.00\r\n\r\n" + section + "\r\n\"A\"=dword:00000001\r\n"),
         utf16("Windows Registry Editor Version 5.00\r\n\r\n" + section +
                 "\r\n\"A\"=dword:00000001\r\n\"EndDelay\"=dword:00000007\r\n")},
        {"UTF-8 mark kept",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n" + section + "\n\"Caf\xC3\xA9\"=\"cr\xC3\xA8me\"\n",
         "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n" + section +
             "\n\"Caf\xC3\xA9\"=\"cr\xC3\xA8me\"\n\"EndDelay\"=dword:00000007\n"},
        {"CR line ends stay so",
         "REGEDIT4\r\r" + section + "\r\"RadiusFactor\"=dword:0000001d\r",
         "REGEDIT4\r\r" + section + "\r\"RadiusFactor\"=dword:0000001d\r\"EndDelay\"=dword:00000007\r"},
        {"empty file", "", "REGEDIT4\r\n\r\n" + section + "\r\n\"EndDelay\"=dword:00000007\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(file, row.before);
        key.reload();
        settings.endDelay = 7;
        saveEndDelay(key, settings);
        EXPECT_EQ(row.after, readBytes(file));
    }
}

// Text written by other hands: whatever a line holds, it costs at most its own
// value, and a save keeps it.
TEST_F(SettingsFile, BadFilesLoadWhatTheyCanAndSavesKeepThem)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::vector<std::pair<StoredValue, std::uint32_t>> loaded; // all else keeps its default
        // What the header that a save puts in front brings to life.
        std::vector<std::pair<StoredValue, std::uint32_t>> liveOnceSaved = {};
        // Bytes in no form that is read: a load and a save both say this,
        // and the save leaves every byte as it was.
        const char* refusal = nullptr;
    };
    const std::string head = "REGEDIT4\n\n" + section + "\n";
    const std::string allEightValues = "\"RadiusFactor\"=dword:0000001d\n\"ImagesPerSec\"=dword:00000007\n"
                                       "\"JoinTheDots\"=dword:00000001\n\"ObjectShape\"=dword:00000024\n"
                                       "\"ObjectRotation\"=dword:0000000c\n\"ColourOption\"=dword:0000001e\n"
                                       "\"ZoomOption\"=dword:00000122\n\"EndDelay\"=dword:00000000\n";
    const std::vector<std::pair<StoredValue, std::uint32_t>> allEightLoaded = {
        {StoredValue::RadiusFactor, 29},  {StoredValue::ImagesPerSec, 7},    {StoredValue::JoinTheDots, 1},
        {StoredValue::ObjectShape, 36},   {StoredValue::ObjectRotation, 12}, {StoredValue::ColourOption, 30},
        {StoredValue::ZoomOption, 0x122}, {StoredValue::EndDelay, 0},
    };
    std::string crlfValues, crValues;
    for (char c : allEightValues) {
        crlfValues += c == '\n' ? std::string("\r\n") : std::string(1, c);
        crValues += c == '\n' ? '\r' : c;
    }
    std::string junk;
    for (int i = 0; i < 256; ++i)
        junk.push_back(static_cast<char>((i * 73 + 11) & 0xFF));

    const Row rows[] = {
        {"LF line ends", head + allEightValues, allEightLoaded},
        {"CRLF line ends", "REGEDIT4\r\n\r\n" + section + "\r\n" + crlfValues, allEightLoaded},
        {"CR line ends, as the import also splits lines", "REGEDIT4\r\r" + section + "\r" + crValues, allEightLoaded},
        {"CR line ends in UTF-16LE",
         utf16("Windows Registry Editor Version 5.00\r\r" + section + "\r" + crValues), allEightLoaded},
        {"line ends of all three kinds", "REGEDIT4\r\n\r" + section + "\n" + crValues, allEightLoaded},
        {"wrong types",
         head + "\"RadiusFactor\"=dword:00000010\n\"ImagesPerSec\"=\"50\"\n\"ObjectShape\"=hex:24,00,00,00\n"
                "\"ColourOption\"=hex(4):1e,00,00,00\n\"EndDelay\"=hex(b):05,00,00,00,00,00,00,00\n",
         {{StoredValue::RadiusFactor, 16}}},
        {"malformed lines",
         head + "\"EndDelay\" dword:00000005\n\"ObjectShape=dword:00000024\nObjectRotation=dword:00000004\n"
                "\"ColourOption\"=dword:0000001g\n\"JoinTheDots\"=dword: 0000001\n\"RadiusFactor\"=dword:00000001;x\n"
                "\"ImagesPerSec\"=dword:00000032\n",
         {{StoredValue::ImagesPerSec, 50}}},
        {"out-of-range hex", head + "\"EndDelay\"=dword:100000000\n\"ObjectShape\"=dword:-0000001\n", {}},
        {"truncated in a value", head + "\"EndDelay\"=dword:00000005\n\"RadiusFactor\"=dword:000",
         {{StoredValue::EndDelay, 5}}},
        {"truncated in the section name", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\software\\vorl", {}},
        {"truncated in the header", "REGED", {}, {}, "not a registry header"},
        {"truncated in hex data", head + "\"EndDelay\"=dword:00000005\n\"Blob\"=hex:00,01,\\",
         {{StoredValue::EndDelay, 5}}},
        {"binary junk among the values",
         head + "\"EndDelay\"=dword:00000005\n" + junk + "\n\"ObjectShape\"=dword:00000024\n",
         {{StoredValue::EndDelay, 5}, {StoredValue::ObjectShape, 36}}},
        {"nothing but binary junk", junk, {}, {}, "zero bytes"},
        {"empty file", "", {}},
        {"no header", section + "\n\"EndDelay\"=dword:00000005\n", {}, {}, "not a registry header"},
        {"UTF-16LE with its mark, version 5",
         utf16("Windows Registry Editor Version 5.00\r\n\r\n" + section + "\r\n" + crlfValues), allEightLoaded},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + head + allEightValues, allEightLoaded},
        {"UTF-8 without a mark, version 5",
         "Windows Registry Editor Version 5.00\n\n" + section + "\n\"Gr\xC3\xBC\xC3\x9F\"=\"x\"\n" + allEightValues,
         allEightLoaded},
        {"UTF-16BE", utf16(head + allEightValues, true), {}, {}, "UTF-16 big-endian"},
        {"UTF-16BE without its mark", utf16(head + allEightValues, true, false), {}, {}, "UTF-16 big-endian"},
        {"UTF-16LE without its mark", utf16(head + allEightValues, false, false), {}, {}, "without the byte-order mark"},
        {"duplicates: the last line wins",
         head + "\"EndDelay\"=dword:00000005\n\"EndDelay\"=dword:00000006\n\"ObjectShape\"=dword:00000024\n"
                "\"ObjectShape\"=\"later a string\"\n\"ColourOption\"=dword:0000001e\n\"ColourOption\"=-\n"
                "\"JoinTheDots\"=\"one\"\n\"JoinTheDots\"=dword:00000001\n",
         {{StoredValue::EndDelay, 6}, {StoredValue::JoinTheDots, 1}}},
        {"section twice", head + "\"EndDelay\"=dword:00000005\n\n" + section + "\n\"ObjectShape\"=dword:00000024\n",
         {{StoredValue::EndDelay, 5}, {StoredValue::ObjectShape, 36}}},
        {"names in any case",
         "regedit4\n\n[hkey_current_user\\SOFTWARE\\VORLINT\\zelqa\\settings]\n\"radiusfactor\"=DWORD:0000001D\n",
         {{StoredValue::RadiusFactor, 29}}},
        {"values outside the section",
         "REGEDIT4\n\"EndDelay\"=dword:00000001\n\n" + section.substr(0, section.size() - 1) +
             "\\Sub]\n\"EndDelay\"=dword:00000002\n\n[HKEY_LOCAL_MACHINE\\software\\vorlint\\zelqa\\Settings]\n"
             "\"EndDelay\"=dword:00000003\n\n" + section + "\n\"ObjectShape\"=dword:00000024\n[HKEY_CURRENT_USER\n"
             "\"EndDelay\"=dword:00000004\n",
         {{StoredValue::ObjectShape, 36}}},
        {"hex data over several lines hides no value",
         head + "\"Blob\"=hex:00,01,\\\n  02,03,\\\n  04\n\"EndDelay\"=dword:00000005\n",
         {{StoredValue::EndDelay, 5}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SaverSettings expected;
        for (const auto& [value, number] : row.loaded)
            applyStoredNumber(expected, value, number);

        writeBytes(file, row.bytes);
        key.reload();
        settings = SaverSettings{};
        key.clearProblem();
        settings = loadSettings(key, settings);
        expectSettings(expected, settings);

        if (row.refusal) {
            EXPECT_NE(std::string::npos, key.problem().find(row.refusal)) << key.problem();
            key.clearProblem();
            saveZoomOption(key, 0x244);
            EXPECT_NE(std::string::npos, key.problem().find(row.refusal)) << key.problem();
            EXPECT_EQ(row.bytes, readBytes(file));
            continue;
        }
        // A save of one value keeps every other line, and what they held
        // loads again beside it.
        saveZoomOption(key, 0x244);
        std::string after = readBytes(file);
        EXPECT_TRUE(keepsEveryOtherLine(row.bytes, after, "ZoomOption")) << after;
        EXPECT_EQ(row.bytes.substr(0, 2) == "\xFF\xFE", after.substr(0, 2) == "\xFF\xFE");
        for (const auto& [value, number] : row.liveOnceSaved)
            applyStoredNumber(expected, value, number);
        expected.zoomOption = 0x244;
        settings = SaverSettings{};
        settings = loadSettings(key, settings);
        expectSettings(expected, settings);
    }
}

// What one load and then one save of EndDelay did, in a child process: as the
// user nobody when asked, since root reads and writes whatever it likes.
struct LoadAndSave {
    std::string loadProblem;
    bool keyOpened = false;
    std::string saveProblem;
};

LoadAndSave loadAndSaveInChild(const fs::path& file, bool asNobody)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {"no pipe", false, "no pipe"};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        SettingsFileKey key(file.string());
        SaverSettings settings;
        settings.joinTheDots = 1; // a load that opens the key turns it off when the value is missing
        settings = loadSettings(key, settings);
        std::string report = key.problem() + "\n" + (settings.joinTheDots == 1 ? "closed" : "opened") + "\n";
        key.clearProblem();
        settings.endDelay = 7;
        saveEndDelay(key, settings);
        report += key.problem();
        const ssize_t ignored = ::write(channel[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {"the child failed", false, "the child failed"};
    LoadAndSave result;
    std::istringstream lines(report);
    std::string opened;
    std::getline(lines, result.loadProblem);
    std::getline(lines, opened);
    std::getline(lines, result.saveProblem);
    result.keyOpened = opened == "opened";
    return result;
}

// A file that cannot be used: a load sees no key and says why, a save writes
// nothing, says why, and leaves the thing as it was. The reasons are what a
// user reads after the path.
TEST_F(SettingsFile, AFileThatCannotBeUsedIsLeftAloneAndSaysWhy)
{
    const std::string good = "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n";
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> unchanged;
        const char* loadReason; // nullptr: the file loads
        const char* saveReason; // nullptr: the save goes through
        bool asNobody = false;
    };
    auto sameBytes = [good](const fs::path& path) { return readBytes(path) == good; };
    std::string utf32("\xFF\xFE\0\0", 4);
    for (char c : good) {
        utf32.push_back(c);
        utf32.append(3, '\0');
    }
    const Row rows[] = {
        {"a folder",
         [](const fs::path& path) { writeBytes(path / "inside", "kept"); },
         [](const fs::path& path) { return fs::is_directory(path) && readBytes(path / "inside") == "kept"; },
         "it is a folder", "it is a folder"},
        {"a FIFO, which must not hang the open",
         [](const fs::path& path) {
             fs::create_directories(path.parent_path());
             ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
         },
         [](const fs::path& path) { return fs::is_fifo(path); }, "FIFO", "FIFO"},
        {"a file in place of its folder",
         [](const fs::path& path) { writeBytes(path.parent_path(), "kept"); },
         [](const fs::path& path) { return readBytes(path.parent_path()) == "kept"; }, "not a folder",
         "is not a folder"},
        {"a link to nothing",
         [](const fs::path& path) {
             fs::create_directories(path.parent_path());
             fs::create_symlink("gone.reg", path);
         },
         [](const fs::path& path) { return fs::is_symlink(path) && !fs::exists(path.parent_path() / "gone.reg"); },
         "symbolic link to gone.reg, which does not exist", "symbolic link to gone.reg, which does not exist"},
        {"a loop of links",
         [](const fs::path& path) {
             fs::create_directories(path.parent_path());
             fs::create_symlink("other.reg", path);
             fs::create_symlink(path.filename(), path.parent_path() / "other.reg");
         },
         [](const fs::path& path) { return fs::is_symlink(path) && fs::is_symlink(path.parent_path() / "other.reg"); },
         "loop of symbolic links", "loop of symbolic links"},
        {"a file past the size limit",
         [](const fs::path& path) {
             writeBytes(path, "REGEDIT4\n");
             fs::resize_file(path, settingsFileSizeLimit + 1);
         },
         [](const fs::path& path) { return fs::file_size(path) == settingsFileSizeLimit + 1; }, "16 MiB", "16 MiB"},
        {"a file this user may not read",
         [good](const fs::path& path) {
             writeBytes(path, good);
             fs::permissions(path, fs::perms::owner_write);
         },
         sameBytes, "may not read", "may not read", true},
        {"a write-protected file: it loads, but is not saved",
         [good](const fs::path& path) {
             writeBytes(path, good);
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         [sameBytes](const fs::path& path) {
             return sameBytes(path) && (fs::status(path).permissions() & fs::perms::all) ==
                                           (fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         },
         nullptr, "read-only (mode 0444)"},
        {"a file of another user that this one may not write, in a folder it may",
         [good](const fs::path& path) {
             writeBytes(path, good);
             fs::permissions(path.parent_path(), fs::perms::all);
         },
         sameBytes, nullptr, "may not write it (mode 0644)", true},
        {"a text that is not a registry export", [](const fs::path& path) { writeBytes(path, "my notes\n"); },
         [](const fs::path& path) { return readBytes(path) == "my notes\n"; }, "not a registry header",
         "not a registry header"},
        {"a registry export in UTF-32, which is not read",
         [utf32](const fs::path& path) { writeBytes(path, utf32); },
         [utf32](const fs::path& path) { return readBytes(path) == utf32; }, "", ""},
        {"a doubled byte-order mark",
         [](const fs::path& path) { writeBytes(path, "\xEF\xBB\xBF\xEF\xBB\xBFREGEDIT4\n"); },
         [](const fs::path& path) { return readBytes(path) == "\xEF\xBB\xBF\xEF\xBB\xBFREGEDIT4\n"; },
         "not a registry header", "not a registry header"},
        {"a link to a text of the user's",
         [](const fs::path& path) {
             writeBytes(path.parent_path() / "notes.txt", "root:x:0:0:root:/root:/bin/bash\n");
             fs::create_symlink("notes.txt", path);
         },
         [](const fs::path& path) {
             return fs::is_symlink(path) &&
                    readBytes(path.parent_path() / "notes.txt") == "root:x:0:0:root:/root:/bin/bash\n";
         },
         "not a registry header", "not a registry header"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.asNobody && ::geteuid() != 0)
            continue; // another user's view needs root to take it
        std::error_code ignored;
        fs::remove_all(file.parent_path(), ignored);
        row.make(file);
        const LoadAndSave done = loadAndSaveInChild(file, row.asNobody);
        if (row.loadReason)
            EXPECT_NE(std::string::npos, done.loadProblem.find(row.loadReason)) << done.loadProblem;
        else
            EXPECT_EQ("", done.loadProblem);
        EXPECT_EQ(!row.loadReason, done.keyOpened);
        if (row.saveReason)
            EXPECT_NE(std::string::npos, done.saveProblem.find(row.saveReason)) << done.saveProblem;
        else
            EXPECT_EQ("", done.saveProblem);
        EXPECT_TRUE(row.unchanged(file));
        fs::permissions(file.parent_path(), fs::perms::all, ignored);
        if (!fs::is_symlink(file))
            fs::permissions(file, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

// A save replaces the file with one of the same mode, owner and group: what
// the owner set on it outlives the settings' changes.
TEST_F(SettingsFile, ASaveKeepsTheModeOwnerAndGroup)
{
    struct Row {
        const char* what;
        fs::perms mode;
        bool otherOwner; // owned by nobody:nogroup, which only root may give
    };
    const Row rows[] = {
        {"private to its owner", fs::perms::owner_read | fs::perms::owner_write, false},
        {"readable by the group", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, false},
        {"another user's file, saved by root",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.otherOwner && ::geteuid() != 0)
            continue; // only root gives a file to someone else
        writeBytes(file, "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n");
        fs::permissions(file, row.mode);
        if (row.otherOwner) {
            ASSERT_EQ(0, ::chown(file.c_str(), 65534, 65534));
        }
        struct stat before {};
        ASSERT_EQ(0, ::stat(file.c_str(), &before));
        settings.endDelay = 7;
        saveEndDelay(key, settings);
        EXPECT_EQ("", key.problem());
        struct stat after {};
        ASSERT_EQ(0, ::stat(file.c_str(), &after));
        EXPECT_NE(before.st_ino, after.st_ino); // a new file
        EXPECT_EQ(before.st_mode, after.st_mode);
        EXPECT_EQ(before.st_uid, after.st_uid);
        EXPECT_EQ(before.st_gid, after.st_gid);
        EXPECT_NE(std::string::npos, readBytes(file).find("dword:00000007"));
    }
}

// A save killed with SIGKILL leaves its temporary file; the next save removes
// those that are over a minute old and that no living save holds locked, and
// nothing else.
TEST_F(SettingsFile, StaleTemporaryFilesOfKilledSavesAreRemoved)
{
    writeBytes(file, "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n");
    const fs::path where = file.parent_path();
    auto makeTemporary = [&](const std::string& name, int ageSeconds) {
        writeBytes(where / name, "REGEDIT4\n");
        const auto stamp = fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds);
        fs::last_write_time(where / name, stamp);
    };
    struct Row {
        std::string name;
        int ageSeconds;
        bool locked; // held as a living save holds its temporary file
        bool removed;
    };
    const Row rows[] = {
        {".settings.reg.tmp-123-0", 120, false, true},
        {".settings.reg.tmp-124-7", 3600 * 24, false, true},
        {".settings.reg.tmp-125-0", 5, false, false},   // a save that may still be running
        {".settings.reg.tmp-126-0", 120, true, false},  // a slow save, still running
        {".other.reg.tmp-127-0", 120, false, false},    // another file's
        {"settings.reg.tmp-128-0", 120, false, false},  // no temporary name of ours
    };
    std::vector<int> held;
    for (const Row& row : rows) {
        makeTemporary(row.name, row.ageSeconds);
        if (row.locked) {
            const int fd = ::open((where / row.name).c_str(), O_RDONLY);
            ASSERT_EQ(0, ::flock(fd, LOCK_EX));
            held.push_back(fd);
        }
    }
    // A folder with a temporary name is no file of a save.
    fs::create_directory(where / ".settings.reg.tmp-129-0");
    fs::last_write_time(where / ".settings.reg.tmp-129-0",
                        fs::file_time_type::clock::now() - std::chrono::seconds(120));

    settings.endDelay = 7;
    saveEndDelay(key, settings);
    EXPECT_EQ("", key.problem());
    for (const Row& row : rows)
        EXPECT_EQ(!row.removed, fs::exists(where / row.name)) << row.name;
    EXPECT_TRUE(fs::is_directory(where / ".settings.reg.tmp-129-0"));
    for (int fd : held)
        ::close(fd);
}

// The size limit both ways: a file just under it loads, but a save that
// would take it past is refused and leaves it as it was.
TEST_F(SettingsFile, ASaveThatWouldPassTheSizeLimitIsRefused)
{
    const std::string head = "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n; ";
    std::string bytes = head + std::string(settingsFileSizeLimit - head.size() - 1, '-') + "\n";
    ASSERT_EQ(settingsFileSizeLimit, bytes.size());
    writeBytes(file, bytes);
    settings = loadSettings(key, settings);
    EXPECT_EQ(5, settings.endDelay);
    EXPECT_EQ("", key.problem());
    settings.radiusFactor = 0.5;
    saveRadiusFactor(key, settings);
    EXPECT_NE(std::string::npos, key.problem().find("larger than the 16 MiB")) << key.problem();
    EXPECT_EQ(settingsFileSizeLimit, fs::file_size(file));
    EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(file.parent_path()));
}

// The eight opens of a load read the text once; a file edited in place
// between two loads, to the same size and within the same clock tick, is
// still read anew.
TEST_F(SettingsFile, ALoadSeesAnEditMadeInPlace)
{
    for (const char* delay : {"00000005", "00000006", "00000007"}) {
        SCOPED_TRACE(delay);
        writeBytes(file, "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:" + delay + "\n");
        SettingsFileKey fresh(file.string()); // as each run of the tool makes its key
        settings = loadSettings(fresh, settings);
        EXPECT_EQ(std::stoi(delay), settings.endDelay);
    }
}

// A folder that refuses new files: the old file stays as it was, no
// temporary file is left, and nothing is reported.
TEST_F(SettingsFile, ReadOnlyFolderKeepsTheOldFile)
{
    const std::string before = "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n";
    writeBytes(file, before);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    auto save = [this] {
        settings.endDelay = 7;
        saveEndDelay(key, settings);
    };
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    if (::geteuid() != 0) {
        save();
    } else {
        // Root writes into any folder, so the save runs as nobody.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            save();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(0, WEXITSTATUS(status));
    }
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ(before, readBytes(file));
    EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(file.parent_path()));
}

// A disk that fills while the new text is written: the file size limit makes
// the write fail the same way. With SIGXFSZ as it is by default, as under a
// shell's `ulimit -f`, the save does not kill the process either.
TEST_F(SettingsFile, FullDiskKeepsTheOldFile)
{
    std::string before = "REGEDIT4\n\n" + section + "\n; " + std::string(200, '-') + "\n\"EndDelay\"=dword:00000005\n";
    for (auto disposition : {SIG_IGN, SIG_DFL}) {
        SCOPED_TRACE(disposition == SIG_IGN ? "SIGXFSZ ignored" : "SIGXFSZ by default");
        writeBytes(file, before);
        int channel[2];
        ASSERT_EQ(0, ::pipe(channel));
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, disposition);
            struct rlimit small {};
            ::getrlimit(RLIMIT_FSIZE, &small);
            small.rlim_cur = 64;
            ::setrlimit(RLIMIT_FSIZE, &small);
            settings.endDelay = 7;
            saveEndDelay(key, settings);
            const ssize_t ignored = ::write(channel[1], key.problem().data(), key.problem().size());
            (void)ignored;
            ::_exit(0);
        }
        ::close(channel[1]);
        char buffer[512];
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save ended the process";
        EXPECT_EQ("File too large", std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0));
        EXPECT_EQ(before, readBytes(file));
        EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(file.parent_path()));
    }
}

// Settings kept with other dot files are often a link into another folder.
TEST_F(SettingsFile, SaveThroughALinkKeepsTheLink)
{
    fs::path real = folder.path / "dotfiles" / "lumetra.reg";
    writeBytes(real, "REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000005\n");
    fs::create_directories(file.parent_path());
    fs::create_symlink(real, file);
    settings.endDelay = 7;
    saveEndDelay(key, settings);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ("REGEDIT4\n\n" + section + "\n\"EndDelay\"=dword:00000007\n", readBytes(real));
}

TEST(SettingsFilePath, FollowsTheConfigFolderRules)
{
    struct Row {
        const char* configHome; // nullptr: unset
        const char* home;
        std::string path;        // empty: the home folder of the account, from the user database; "(none)": no path
        const char* noteMentions; // nullptr: no note
    };
    const Row rows[] = {
        {"/x/cfg", "/home/u", "/x/cfg/lumetra/settings.reg", nullptr},
        {"/x/cfg/", nullptr, "/x/cfg/lumetra/settings.reg", nullptr},
        {"", "/home/u", "/home/u/.config/lumetra/settings.reg", nullptr},
        {nullptr, "/home/u/", "/home/u/.config/lumetra/settings.reg", nullptr},
        {"cfg", "/home/u", "/home/u/.config/lumetra/settings.reg", "XDG_CONFIG_HOME"},
        {nullptr, nullptr, "", "HOME is not set"},
        {nullptr, "", "", "HOME is not set"},
        // A relative HOME is ignored as a relative XDG_CONFIG_HOME is, and no
        // other folder is guessed: no settings file.
        {nullptr, "home/u", "(none)", "HOME is not an absolute path"},
        {"cfg", "./u", "(none)", "HOME is not an absolute path"},
        {"/x/cfg", "home/u", "/x/cfg/lumetra/settings.reg", nullptr},
    };
    auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    std::optional<std::string> oldConfigHome = saved("XDG_CONFIG_HOME");
    std::optional<std::string> oldHome = saved("HOME");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.configHome ? row.configHome : "(unset)") + " " + (row.home ? row.home : "(unset)"));
        put("XDG_CONFIG_HOME", row.configHome);
        put("HOME", row.home);
        SettingsPathLookup lookup = lookUpSettingsPath();
        if (row.path == "(none)") {
            EXPECT_EQ("", lookup.path);
        } else if (row.path.empty()) {
            // The account's home folder from the user database.
            ASSERT_FALSE(lookup.path.empty()) << lookup.note;
            EXPECT_EQ('/', lookup.path[0]);
            EXPECT_TRUE(lookup.path.ends_with("/.config/lumetra/settings.reg"));
        } else {
            EXPECT_EQ(row.path, lookup.path);
        }
        if (row.noteMentions)
            EXPECT_NE(std::string::npos, lookup.note.find(row.noteMentions)) << lookup.note;
        else
            EXPECT_EQ("", lookup.note);
        EXPECT_EQ(lookup.path, defaultSettingsPath());
    }
    put("XDG_CONFIG_HOME", oldConfigHome ? oldConfigHome->c_str() : nullptr);
    put("HOME", oldHome ? oldHome->c_str() : nullptr);
}

// The lock between processes: a change waits for every other holder, a load
// only for a change. (flock locks of two opens conflict within one process
// too, so one test plays both processes.)
TEST(SettingsFileLock, AChangeWaitsForAllAndALoadOnlyForAChange)
{
    TemporaryFolder folder;
    const fs::path file = folder.path / "lumetra" / "settings.reg";
    { const SettingsFileLock first(file.string(), SettingsLockKind::Changing); } // makes the lock file
    struct Row {
        SettingsLockKind holder, comer;
        bool busy;
    };
    using Kind = SettingsLockKind;
    const Row rows[] = {
        {Kind::Reading, Kind::Reading, false},
        {Kind::Reading, Kind::Changing, true},
        {Kind::Changing, Kind::Reading, true},
        {Kind::Changing, Kind::Changing, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.holder == Kind::Reading ? "reading" : "changing") + " then " +
                     (row.comer == Kind::Reading ? "reading" : "changing"));
        {
            const SettingsFileLock holder(file.string(), row.holder);
            ASSERT_TRUE(holder.held());
            const SettingsFileLock comer(file.string(), row.comer, std::chrono::milliseconds(100));
            EXPECT_EQ(row.busy, comer.busy());
            EXPECT_EQ(!row.busy, comer.held());
            if (row.busy) {
                EXPECT_NE(std::string::npos, comer.problem().find("busy")) << comer.problem();
                EXPECT_NE(std::string::npos, comer.problem().find(settingsLockPath(file.string()))) << comer.problem();
            }
        }
        // Gone with its holder.
        EXPECT_TRUE(SettingsFileLock(file.string(), row.comer, std::chrono::milliseconds(0)).held());
    }
}

// Where the lock lives: beside the file that a save writes, so a link and its
// target share one; the settings file itself is never locked, since each save
// replaces it. A load makes nothing; a change makes the folder and the lock.
TEST(SettingsFileLock, TheLockFileIsBesideTheTargetAndALoadMakesNone)
{
    TemporaryFolder folder;
    const fs::path file = folder.path / "lumetra" / "settings.reg";
    const SettingsFileLock reading(file.string(), SettingsLockKind::Reading);
    EXPECT_FALSE(reading.held());
    EXPECT_FALSE(reading.busy());
    EXPECT_FALSE(fs::exists(file.parent_path()));

    EXPECT_EQ((file.parent_path() / ".settings.reg.lock").string(), settingsLockPath(file.string()));
    const fs::path link = folder.path / "elsewhere.reg";
    {
        const SettingsFileLock changing(file.string(), SettingsLockKind::Changing);
        EXPECT_TRUE(changing.held());
        EXPECT_TRUE(fs::is_regular_file(file.parent_path() / ".settings.reg.lock"));
        writeBytes(file, "REGEDIT4\n");
        fs::create_symlink(file, link);
        EXPECT_EQ(settingsLockPath(file.string()), settingsLockPath(link.string()));
        EXPECT_TRUE(SettingsFileLock(link.string(), SettingsLockKind::Reading, std::chrono::milliseconds(0)).busy());
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{".settings.reg.lock", "settings.reg"}), names);
}

} // namespace lumetra
