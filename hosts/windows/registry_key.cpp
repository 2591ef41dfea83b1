#include "hosts/windows/registry_key.h"

#include <windows.h>

namespace lumetra {
namespace {
HKEY asKey(void* handle) { return static_cast<HKEY>(handle); }
} // namespace

RegistryKey::~RegistryKey() { close(); }

bool RegistryKey::openExisting()
{
    close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    handle = key;
    return true;
}

bool RegistryKey::createOrOpen()
{
    close();
    HKEY key = nullptr;
    // Creates the key and every missing key above it; whether it was new is of
    // no interest to a save.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    handle = key;
    return true;
}

bool RegistryKey::readNumber(const char* name, std::uint32_t& number)
{
    if (!handle)
        return false;
    BYTE data[4] = {};
    DWORD size = sizeof data;
    DWORD type = REG_NONE;
    if (RegQueryValueExA(asKey(handle), name, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return false;
    // A value written by other means may be a string, a short binary or a
    // big-endian number; none of those is a setting.
    if (type != REG_DWORD || size != sizeof data)
        return false;
    number = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
             static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    return true;
}

bool RegistryKey::writeNumber(const char* name, std::uint32_t number)
{
    if (!handle)
        return false;
    const BYTE data[4] = {
        static_cast<BYTE>(number),
        static_cast<BYTE>(number >> 8),
        static_cast<BYTE>(number >> 16),
        static_cast<BYTE>(number >> 24),
    };
    return RegSetValueExA(asKey(handle), name, 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

void RegistryKey::close()
{
    if (!handle)
        return;
    RegCloseKey(asKey(handle));
    handle = nullptr;
}

} // namespace lumetra
