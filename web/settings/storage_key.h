#pragma once
// The settings key of the browser build: the page's localStorage, one item per
// value, named by the registry path and the value's name and holding the
// number as the registry editor exports a REG_DWORD:
//
//   software\vorlint\zelqa\Settings\RadiusFactor = "dword:00000008"
//
// so that a value reads and writes in exactly the units of the Windows
// registry and of the settings file. An item in any other form is a value that
// is not a 4-byte number, which a load treats as missing. A browser that
// refuses storage (a sandboxed frame, storage turned off) is a key that
// cannot be opened: the saver runs on its defaults and a save keeps nothing.
#include <cstdint>

#include "settings/store/settings_store.h"

namespace lumetra {

class StorageKey final : public SettingsKey {
public:
    bool openExisting() override;
    bool createOrOpen() override;
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override {}
};

} // namespace lumetra
