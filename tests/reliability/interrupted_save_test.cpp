// A settings save that is interrupted anywhere leaves the old settings file
// whole. The save writes a temporary file beside the old one, syncs it and
// renames it over the old one; these cases kill the saving process before each
// of its file-system calls in turn, send it SIGTERM, SIGINT or SIGHUP there,
// make each call fail as a full disk or a failing device makes it fail, and
// save onto a disk that is really full and one that is really read-only. The
// old file belongs to another user when the suite runs as root, so that the
// save also gives the new file its owner.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file_call_seam.h"
#include "files/settings/settings_file.h"
#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {
namespace {
namespace fs = std::filesystem;

const std::string section = "[HKEY_CURRENT_USER\\software\\vorlint\\zelqa\\Settings]";
// The old file: more than one write's worth would not matter, but a comment
// and other values show that nothing of it is lost.
const std::string oldText = "REGEDIT4\n\n; kept by hand\n" + section +
                            "\n\"ImagesPerSec\"=dword:00000032\n\"EndDelay\"=dword:00000005\n\"ObjectShape\"=dword:000001fe\n";
const std::string newText = "REGEDIT4\n\n; kept by hand\n" + section +
                            "\n\"ImagesPerSec\"=dword:00000032\n\"EndDelay\"=dword:00000007\n\"ObjectShape\"=dword:000001fe\n";

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> folderContents(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The EndDelay that the saver would load from the file now.
std::int32_t loadedEndDelay(const fs::path& file)
{
    SettingsFileKey key(file.string());
    return loadSettings(key).endDelay;
}

void saveEndDelaySeven(const fs::path& file)
{
    SettingsFileKey key(file.string());
    SaverSettings settings;
    settings.endDelay = 7;
    saveEndDelay(key, settings);
}

// Runs the function in a child process and returns its wait status.
template <typename Function>
int inChild(Function function)
{
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(function());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// The user that the old file belongs to when the suite runs as root.
constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;

class InterruptedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lumetra-interrupted-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        file = folder / "settings.reg";
        putOldFile();
        // One save with the seam only counting: the calls that a save makes.
        armFileCallSeam(SeamAction::PassThrough, -1, 0, true);
        saveEndDelaySeven(file);
        calls = fileCallSeam().calls;
        disarmFileCallSeam();
        ASSERT_EQ(newText, readBytes(file));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i] == "rename")
                renameCall = static_cast<int>(i);
        }
        ASSERT_GE(renameCall, 0) << "the save no longer renames a new file over the old one";
        for (int i = 0; i < renameCall; ++i) {
            if (calls[i] == "open")
                temporaryOpenCall = i;
        }
        ASSERT_GE(temporaryOpenCall, 0);
        putOldFile();
    }
    // The old file, as the last save or test left it: its text, mode and owner.
    void putOldFile()
    {
        writeBytes(file, oldText);
        ::chmod(file.c_str(), 0640);
        if (::geteuid() == 0) {
            ASSERT_EQ(0, ::chown(file.c_str(), otherUser, otherGroup));
        }
    }
    // A new file in place keeps the old one's mode and owner.
    void expectOwnerAndMode()
    {
        struct stat status {};
        ASSERT_EQ(0, ::stat(file.c_str(), &status));
        EXPECT_EQ(0640u, status.st_mode & 07777);
        if (::geteuid() == 0) {
            EXPECT_EQ(otherUser, status.st_uid);
            EXPECT_EQ(otherGroup, status.st_gid);
        }
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
    fs::path file;
    std::vector<std::string> calls;
    int renameCall = -1;
    int temporaryOpenCall = -1;
};

std::string describe(const std::vector<std::string>& calls, int index)
{
    std::string text;
    for (int i = 0; i < static_cast<int>(calls.size()); ++i)
        text += (i ? " " : "") + std::string(i == index ? "[" : "") + calls[i] + (i == index ? "]" : "");
    return text;
}

// Killed before each call of the save, and after the last: the file is the
// old one up to the rename and the new one after it, never anything between.
TEST_F(InterruptedSave, KilledBeforeAnyCallLeavesOneWholeFile)
{
    for (int point = 0; point <= static_cast<int>(calls.size()); ++point) {
        SCOPED_TRACE("killed before " + describe(calls, point));
        putOldFile();
        const int status = inChild([&] {
            armFileCallSeam(SeamAction::KillBefore, point, 0);
            saveEndDelaySeven(file);
            return 0;
        });
        if (point < static_cast<int>(calls.size())) {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const bool renamed = point > renameCall;
        EXPECT_EQ(renamed ? newText : oldText, readBytes(file));
        EXPECT_EQ(renamed ? 7 : 5, loadedEndDelay(file));
        expectOwnerAndMode();
        // What a kill may leave is one temporary file beside the settings,
        // which no load reads and which the next save does not trip over.
        std::vector<std::string> names = folderContents(folder);
        ASSERT_LE(names.size(), 2u);
        EXPECT_EQ("settings.reg", names.back());
        if (names.size() == 2) {
            EXPECT_EQ(0u, names.front().rfind(".settings.reg.tmp-", 0)) << names.front();
        }
        putOldFile();
        saveEndDelaySeven(file);
        EXPECT_EQ(newText, readBytes(file));
        for (const std::string& name : names) {
            if (name != "settings.reg")
                fs::remove(folder / name);
        }
    }
}

// SIGTERM, SIGINT or SIGHUP just before each call: the save is held to the
// end of its temporary file, which is then removed (before the rename) or
// renamed (from the rename on), and only then does the signal end the
// process. Never is a temporary file left behind.
TEST_F(InterruptedSave, ASignalAnywhereLeavesOneWholeFileAndNoTemporary)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        for (int point = 0; point < static_cast<int>(calls.size()); ++point) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " before " + describe(calls, point));
            putOldFile();
            const int status = inChild([&] {
                ::signal(signal, SIG_DFL);
                armFileCallSeam(SeamAction::SignalBefore, point, signal);
                saveEndDelaySeven(file);
                return 0;
            });
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
            const bool renamed = point >= renameCall;
            EXPECT_EQ(renamed ? newText : oldText, readBytes(file));
            EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(folder));
            expectOwnerAndMode();
        }
    }
}

// Each call failing in turn, with the error that a full disk, a read-only or
// failing device or a vanished folder gives it. Whatever fails before the
// rename leaves the old file and no temporary file; a failed write, sync or
// close never lets a partial file be renamed into place.
TEST_F(InterruptedSave, AFailingCallLeavesTheOldFileOrTheWholeNewOne)
{
    auto errorFor = [](const std::string& call) {
        if (call == "write") return ENOSPC;
        if (call == "fsync" || call == "close") return EIO;
        if (call == "open" || call == "mkdir") return EROFS;
        if (call == "rename") return EXDEV;
        return EPERM;
    };
    struct Case {
        SeamAction action;
        const char* name;
    };
    for (const Case& kind : {Case{SeamAction::Fail, "fails"}, Case{SeamAction::ShortWrite, "writes half, then fails"}}) {
        for (int point = 0; point < static_cast<int>(calls.size()); ++point) {
            if (kind.action == SeamAction::ShortWrite && calls[point] != "write")
                continue;
            SCOPED_TRACE(describe(calls, point) + " " + kind.name + ": " + std::strerror(errorFor(calls[point])));
            putOldFile();
            const int status = inChild([&] {
                armFileCallSeam(kind.action, point, errorFor(calls[point]));
                saveEndDelaySeven(file);
                return fileCallSeam().renamed ? 10 : 0;
            });
            ASSERT_TRUE(WIFEXITED(status));
            const bool renamed = WEXITSTATUS(status) == 10;
            EXPECT_EQ(renamed ? newText : oldText, readBytes(file));
            EXPECT_EQ(renamed ? 7 : 5, loadedEndDelay(file));
            // From the temporary file's creation to the rename, only a failed
            // lock (which marks the temporary file as in use) or change of
            // owner (which root alone may make) is let pass; a new file that
            // cannot have the old one's mode is not put in place.
            if (point >= temporaryOpenCall && point <= renameCall && calls[point] != "flock" &&
                calls[point] != "fchown") {
                EXPECT_FALSE(renamed);
            }
            if (renamed && calls[point] != "fchown")
                expectOwnerAndMode();
            if (!renamed && calls[point] != "unlink") {
                EXPECT_EQ(std::vector<std::string>{"settings.reg"}, folderContents(folder));
            }
        }
    }
}

// A child in a mount namespace of its own, so that a test can mount a small
// or read-only disk that nothing else sees and that goes away with the child.
// Returns false when this machine allows no such namespace.
bool enterPrivateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

constexpr int cannotMount = 77;

void expectPassedOrSkip(int status)
{
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == cannotMount)
        GTEST_SKIP() << "this machine lets no test mount a disk of its own";
    EXPECT_EQ(0, WEXITSTATUS(status));
}

// A disk that is really full: a 64 KiB memory disk whose every block is taken.
TEST(InterruptedSaveOnDisk, FullDiskKeepsTheOldFileAndTheNextSaveWorks)
{
    std::string pattern = (fs::temp_directory_path() / "lumetra-full-XXXXXX").string();
    const fs::path disk = ::mkdtemp(pattern.data());
    const int status = inChild([&] {
        if (!enterPrivateMounts() || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,nr_inodes=64") != 0)
            return cannotMount;
        const fs::path file = disk / "settings.reg";
        writeBytes(file, oldText);
        // Fill what is left, a byte at a time at the end.
        {
            int fd = ::open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
            std::vector<char> block(4096, 'x');
            while (::write(fd, block.data(), block.size()) > 0) {
            }
            while (::write(fd, block.data(), 1) > 0) {
            }
            ::close(fd);
        }
        saveEndDelaySeven(file);
        if (readBytes(file) != oldText || loadedEndDelay(file) != 5)
            return 1;
        if (folderContents(disk) != std::vector<std::string>{"filler", "settings.reg"})
            return 2;
        fs::remove(disk / "filler");
        saveEndDelaySeven(file);
        if (readBytes(file) != newText)
            return 3;
        return 0;
    });
    std::error_code ignored;
    fs::remove_all(disk, ignored);
    expectPassedOrSkip(status);
}

// A disk mounted read-only: the save cannot even make its temporary file.
TEST(InterruptedSaveOnDisk, ReadOnlyDiskKeepsTheOldFile)
{
    std::string pattern = (fs::temp_directory_path() / "lumetra-readonly-XXXXXX").string();
    const fs::path disk = ::mkdtemp(pattern.data());
    const int status = inChild([&] {
        if (!enterPrivateMounts() || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return cannotMount;
        const fs::path file = disk / "settings.reg";
        writeBytes(file, oldText);
        if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return cannotMount;
        saveEndDelaySeven(file);
        if (readBytes(file) != oldText || loadedEndDelay(file) != 5)
            return 1;
        if (folderContents(disk) != std::vector<std::string>{"settings.reg"})
            return 2;
        return 0;
    });
    std::error_code ignored;
    fs::remove_all(disk, ignored);
    expectPassedOrSkip(status);
}
} // namespace

} // namespace lumetra

namespace lumetra {
namespace {
// A load decides from one reading of the file: a file that another program
// rewrites or grows while the eight values are read cannot give some values
// of one text and the verdict of another. Each open of the file is counted.
TEST(SettingsFileReading, ALoadReadsTheFileOnceFromOneDescriptor)
{
    std::string pattern = (fs::temp_directory_path() / "lumetra-reading-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const fs::path file = folder / "settings.reg";
    writeBytes(file, oldText);

    armFileCallSeam(SeamAction::PassThrough, -1, 0, true);
    SettingsFileKey key(file.string());
    const SaverSettings loaded = loadSettings(key);
    const std::vector<std::string> calls = fileCallSeam().calls;
    disarmFileCallSeam();
    EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "open"));
    EXPECT_EQ(5, loaded.endDelay);

    // What the key read stands for the whole of its life: a rewrite after
    // its first open does not reach the values it reads, until a reload.
    writeBytes(file, newText);
    EXPECT_EQ(5, loadSettings(key).endDelay);
    key.reload();
    EXPECT_EQ(7, loadSettings(key).endDelay);
    fs::remove_all(folder);
}
} // namespace
} // namespace lumetra
