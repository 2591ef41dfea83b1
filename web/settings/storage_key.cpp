#include "web/settings/storage_key.h"

#include <emscripten.h>
#include <string>

namespace lumetra {
namespace {

// The key itself is an item of its own, as a registry key exists apart from
// its values: made by the first save, looked for by a load.
EM_JS(int, storageHasItem, (const char* path), {
    try {
        return localStorage.getItem(UTF8ToString(path)) === null ? 0 : 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, storageCreateKey, (const char* path), {
    try {
        const name = UTF8ToString(path);
        if (localStorage.getItem(name) === null)
            localStorage.setItem(name, "");
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, storageReadDword, (const char* item, std::uint32_t* number), {
    try {
        const text = localStorage.getItem(UTF8ToString(item));
        const match = /^dword:([0-9a-fA-F]{8})$/.exec(text === null ? "" : text);
        if (!match)
            return 0;
        HEAPU32[number >> 2] = parseInt(match[1], 16);
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, storageWriteDword, (const char* item, std::uint32_t number), {
    try {
        localStorage.setItem(UTF8ToString(item), "dword:" + (number >>> 0).toString(16).padStart(8, "0"));
        return 1;
    } catch (e) {
        return 0;
    }
});

// A value's item: the key's path, a backslash, the value's name. (Emscripten
// 3.1.6 cannot carry a backslash in the script of an EM_JS, so the name is
// made here.)
std::string itemName(const char* name) { return std::string(settingsKeyPath) + "\\" + name; }
} // namespace

bool StorageKey::openExisting() { return storageHasItem(settingsKeyPath) != 0; }

bool StorageKey::createOrOpen() { return storageCreateKey(settingsKeyPath) != 0; }

bool StorageKey::readNumber(const char* name, std::uint32_t& number)
{
    return storageReadDword(itemName(name).c_str(), &number) != 0;
}

bool StorageKey::writeNumber(const char* name, std::uint32_t number)
{
    return storageWriteDword(itemName(name).c_str(), number) != 0;
}

} // namespace lumetra
