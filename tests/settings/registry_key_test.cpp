// The store's cases on the current user's registry (run under Wine on the
// build machine), and what the registry key makes of values that other
// programs wrote with another type or size.
// The build is for Windows XP; this test's own clean-up alone uses
// RegDeleteTreeA, of Vista and later.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#include <windows.h>

#include <cstring>

#include "hosts/windows/registry_key.h"
#include "store_backend.h"

namespace lumetra {
namespace {
// Everything the tests make lives under this key; it goes before and after
// each test.
const char* const ourTopKey = "software\\vorlint";

void deleteOurKeys()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, ourTopKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, ourTopKey);
}

struct RegistryBackend : StoreBackend {
    RegistryKey registryKey;

    RegistryBackend() { deleteOurKeys(); }
    ~RegistryBackend() override
    {
        registryKey.close();
        deleteOurKeys();
    }

    SettingsKey& key() override { return registryKey; }
    bool keyExists() override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    void putBytes(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    void putNumber(const char* name, std::uint32_t number) override
    {
        const BYTE data[4] = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
        putBytes(name, REG_DWORD, data, 4);
    }
    void putString(const char* name, const char* text) override
    {
        putBytes(name, REG_SZ, text, static_cast<DWORD>(std::strlen(text) + 1));
    }
    std::optional<std::uint32_t> storedNumber(const char* name) override
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, settingsKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        BYTE data[4] = {};
        DWORD type = REG_NONE;
        DWORD size = sizeof data;
        LONG result = RegQueryValueExA(key, name, nullptr, &type, data, &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_DWORD || size != 4)
            return std::nullopt;
        return std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16 |
               std::uint32_t(data[3]) << 24;
    }
};

std::unique_ptr<StoreBackend> makeRegistryBackend() { return std::make_unique<RegistryBackend>(); }
} // namespace

INSTANTIATE_TEST_SUITE_P(Registry, SettingsStoreCases,
                         ::testing::Values(StoreBackendMaker{"registry", &makeRegistryBackend}));

TEST(RegistryKeyValues, OnlyAFourByteDwordIsANumber)
{
    RegistryBackend backend;
    const BYTE four[4] = {0x78, 0x56, 0x34, 0x12};
    const BYTE eight[8] = {5};
    backend.putBytes("Binary", REG_BINARY, four, 4);
    backend.putBytes("Short", REG_DWORD, four, 2);
    backend.putBytes("Quad", REG_QWORD, eight, 8);
    backend.putBytes("BigEndian", REG_DWORD_BIG_ENDIAN, four, 4);
    backend.putBytes("Text", REG_SZ, "123", 4);
    backend.putNumber("Good", 0x12345678);

    RegistryKey key;
    ASSERT_TRUE(key.openExisting());
    for (const char* name : {"Binary", "Short", "Quad", "BigEndian", "Text", "Missing"}) {
        std::uint32_t number = 7;
        EXPECT_FALSE(key.readNumber(name, number)) << name;
        EXPECT_EQ(7u, number) << name;
    }
    std::uint32_t number = 0;
    EXPECT_TRUE(key.readNumber("Good", number));
    EXPECT_EQ(0x12345678u, number);
    key.close();
}

} // namespace lumetra
