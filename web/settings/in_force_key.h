#pragma once
// The key that the page's settings panel opens: it reads the settings the page
// runs with, which are the stored ones with the link's settings over them, and
// saves into the stored key. So the panel shows what is on the screen, and OK
// keeps it.
#include <cstdint>

#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {

class InForceKey final : public SettingsKey {
public:
    InForceKey(const SaverSettings& inForce, SettingsKey& stored) : inForce_(inForce), stored_(stored) {}

    // Always there: the settings in force have every value.
    bool openExisting() override { return true; }
    bool createOrOpen() override { return stored_.createOrOpen(); }
    // The number that a save of the setting in force would store, which a
    // load turns back into that very setting.
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char* name, std::uint32_t number) override { return stored_.writeNumber(name, number); }
    void close() override { stored_.close(); }

private:
    SaverSettings inForce_;
    SettingsKey& stored_;
};

} // namespace lumetra
