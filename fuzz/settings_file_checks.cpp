#include "fuzz/settings_file_checks.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "files/settings/registry_text.h"
#include "files/settings/settings_file.h"
#include "settings/store/settings_store.h"

namespace lumetra {
namespace {
// The file lives in memory-backed storage where there is one, so that the
// save's sync costs nothing.
const std::string& scratchFile()
{
    static const std::string path = [] {
        const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        std::string folder = std::string(base) + "/lumetra-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        return folder + "/settings.reg";
    }();
    return path;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        FUZZ_CHECK(put > 0);
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    char buffer[1 << 16];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

struct Reading {
    bool present[storedValueCount];
    std::uint32_t number[storedValueCount];
};

// What the text holds under the eight names. The key reads them all in one
// pass; a small text is read here a name at a time, as an import finds each
// value, so that the two ways must agree. A large one is read in one pass
// too, or the checks would cost more than the fuzzer's time limit allows
// for the file the key reads in a tenth of a second.
Reading readAll(const RegistryText& text)
{
    constexpr std::size_t largestReadByName = 1 << 16;
    Reading reading{};
    const std::vector<RegistrySpan> sections = findRegistrySection(text, settingsSectionName());
    if (text.bytes.size() <= largestReadByName) {
        for (int i = 0; i < storedValueCount; ++i)
            reading.present[i] =
                findRegistryDwordIn(text, sections, storedValueName(static_cast<StoredValue>(i)), reading.number[i]);
        return reading;
    }
    std::vector<std::string> names;
    for (int i = 0; i < storedValueCount; ++i)
        names.emplace_back(storedValueName(static_cast<StoredValue>(i)));
    const std::vector<std::optional<std::uint32_t>> numbers = findRegistryDwordsIn(text, sections, names);
    for (int i = 0; i < storedValueCount; ++i) {
        reading.present[i] = numbers[i].has_value();
        reading.number[i] = numbers[i].value_or(0);
    }
    return reading;
}

} // namespace

void checkSettingsFileBytes(const std::string& bytes, StoredValue saved, std::uint32_t number)
{
    const RegistryText text = decodeRegistryText(bytes);
    FUZZ_CHECK(text.bytes == bytes);
    const bool decodable = text.undecodable.empty();
    const bool readable = decodable && bytes.size() <= settingsFileSizeLimit;
    const Reading before = readAll(text);
    for (int i = 0; i < storedValueCount; ++i)
        FUZZ_CHECK(text.hasHeader || !before.present[i]);

    // The saver's load through the key sees what the text holds; a file that
    // it does not use says why.
    const std::string& path = scratchFile();
    writeFile(path, bytes);
    SettingsFileKey key(path);
    const SaverSettings loaded = loadSettings(key);
    FUZZ_CHECK(readable || !key.problem().empty());
    // A value that the load read is in the record (the end delay is stored
    // as it stands); a file that is not used gives the default.
    const int endDelay = static_cast<int>(StoredValue::EndDelay);
    FUZZ_CHECK(loaded.endDelay == (readable && before.present[endDelay]
                                       ? static_cast<std::int32_t>(before.number[endDelay])
                                       : SaverSettings{}.endDelay));
    if (key.openExisting()) {
        FUZZ_CHECK(readable);
        for (int i = 0; i < storedValueCount; ++i) {
            std::uint32_t read = 0;
            FUZZ_CHECK(key.readNumber(storedValueName(static_cast<StoredValue>(i)), read) == before.present[i]);
            FUZZ_CHECK(!before.present[i] || read == before.number[i]);
        }
        key.close();
    } else {
        FUZZ_CHECK(!readable || !holdsRegistrySection(text, settingsSectionName()));
    }

    // One save changes that value and keeps every other one; a file that was
    // not read or has no header, or that the save would take past the size
    // limit, is left byte for byte as it was.
    RegistryText changed = text;
    const bool changeable = setRegistryDword(changed, settingsSectionName(), storedValueName(saved), number);
    FUZZ_CHECK(changeable == decodable);
    // Nor is a text without a header, which a load refuses, unless it is
    // empty, as a new file is.
    const bool saveable = readable && (text.hasHeader || bytes.empty()) && changed.bytes.size() <= settingsFileSizeLimit;
    key.clearProblem();
    const bool stored = key.createOrOpen() && key.writeNumber(storedValueName(saved), number);
    key.close();
    FUZZ_CHECK(stored == saveable);
    FUZZ_CHECK(stored || !key.problem().empty());
    const std::string after = readFile(path);
    if (!stored) {
        FUZZ_CHECK(after == bytes);
        return;
    }
    FUZZ_CHECK(changed.bytes == after);
    const RegistryText afterText = decodeRegistryText(after);
    FUZZ_CHECK(afterText.undecodable.empty() && afterText.hasHeader);
    const Reading reread = readAll(afterText);
    for (int i = 0; i < storedValueCount; ++i) {
        if (i == static_cast<int>(saved)) {
            FUZZ_CHECK(reread.present[i] && reread.number[i] == number);
        } else {
            FUZZ_CHECK(reread.present[i] == before.present[i]);
            FUZZ_CHECK(!before.present[i] || reread.number[i] == before.number[i]);
        }
    }

    // And the saver's next load reads the saved number.
    FUZZ_CHECK(key.openExisting());
    std::uint32_t read = 0;
    FUZZ_CHECK(key.readNumber(storedValueName(saved), read) && read == number);
    key.close();
}

} // namespace lumetra
