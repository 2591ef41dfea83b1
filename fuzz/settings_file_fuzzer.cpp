// The portable build's settings file, written by anyone: any bytes as the
// file. Each input is read as the saver reads it, then one value is saved over
// it through the settings file key, and the promises of the file's form are
// checked: the text is kept byte for byte, a save changes the one value and
// no other (a text without a header gets one, and its lines then count), and a load after the save reads what was saved.
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "fuzz/fuzz_input.h"
#include "portable/settings_file/registry_text.h"
#include "portable/settings_file/settings_file.h"
#include "settings/record/saver_settings.h"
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
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

std::string readFile(const std::string& path)
{
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

struct Reading {
    bool present[storedValueCount];
    std::uint32_t number[storedValueCount];
};

Reading readAll(const RegistryText& text)
{
    Reading reading{};
    for (int i = 0; i < storedValueCount; ++i)
        reading.present[i] = findRegistryDword(text, settingsSectionName(), storedValueName(static_cast<StoredValue>(i)),
                                               reading.number[i]);
    return reading;
}
} // namespace

} // namespace lumetra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    // The first five bytes choose the save: which value and what number.
    FuzzInput input(data, size);
    const auto saved = static_cast<StoredValue>(input.byte() % storedValueCount);
    const std::uint32_t number = input.number();
    const std::string bytes(reinterpret_cast<const char*>(data) + input.at, input.left());

    // The text is kept as it was: decoding and encoding again gives the bytes.
    const RegistryText text = decodeRegistryText(bytes);
    FUZZ_CHECK(encodeRegistryText(text) == bytes);
    const Reading before = readAll(text);
    // A save puts a header in front of a text without one, and what its lines
    // hold counts from then on, as an import of it would count it.
    RegistryText asImported = text;
    if (!text.hasHeader) {
        asImported.lines.insert(asImported.lines.begin(), RegistryTextLine{u"REGEDIT4", u"\n"});
        asImported.hasHeader = true;
    }
    const Reading kept = readAll(asImported);
    for (int i = 0; i < storedValueCount; ++i)
        FUZZ_CHECK(text.hasHeader || !before.present[i]);

    // The saver's load through the key sees what the text holds.
    const std::string& path = scratchFile();
    writeFile(path, bytes);
    SettingsFileKey key(path);
    loadSettings(key);
    if (key.openExisting()) {
        for (int i = 0; i < storedValueCount; ++i) {
            std::uint32_t read = 0;
            FUZZ_CHECK(key.readNumber(storedValueName(static_cast<StoredValue>(i)), read) == before.present[i]);
            FUZZ_CHECK(!before.present[i] || read == before.number[i]);
        }
        key.close();
    } else {
        FUZZ_CHECK(!holdsRegistrySection(text, settingsSectionName()));
    }

    // One save changes that value and keeps every other one.
    FUZZ_CHECK(key.createOrOpen());
    FUZZ_CHECK(key.writeNumber(storedValueName(saved), number));
    key.close();
    const std::string after = readFile(path);
    const RegistryText afterText = decodeRegistryText(after);
    FUZZ_CHECK(encodeRegistryText(afterText) == after);
    const Reading reread = readAll(afterText);
    for (int i = 0; i < storedValueCount; ++i) {
        if (i == static_cast<int>(saved)) {
            FUZZ_CHECK(reread.present[i] && reread.number[i] == number);
        } else {
            FUZZ_CHECK(reread.present[i] == kept.present[i]);
            FUZZ_CHECK(!kept.present[i] || reread.number[i] == kept.number[i]);
        }
    }
    // The same change made on the text alone gives the same file.
    RegistryText changed = text;
    setRegistryDword(changed, settingsSectionName(), storedValueName(saved), number);
    FUZZ_CHECK(encodeRegistryText(changed) == after);

    // And the saver's next load reads the saved number.
    FUZZ_CHECK(key.openExisting());
    std::uint32_t read = 0;
    FUZZ_CHECK(key.readNumber(storedValueName(saved), read) && read == number);
    key.close();
    return 0;
}
