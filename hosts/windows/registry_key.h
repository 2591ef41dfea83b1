#pragma once
// The settings key in the Windows registry: "software\vorlint\zelqa\Settings"
// under HKEY_CURRENT_USER, each value a REG_DWORD. The handle is held only
// between one open and its close, as every store transaction is one value.
#include "settings/store/settings_store.h"

namespace lumetra {

class RegistryKey : public SettingsKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() override;

    bool openExisting() override;
    bool createOrOpen() override;
    // Only a REG_DWORD of exactly 4 bytes is a number; another type or size
    // reads as missing.
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override;

private:
    // An HKEY, kept opaque so that this header needs no windows.h.
    void* handle = nullptr;
};

} // namespace lumetra
