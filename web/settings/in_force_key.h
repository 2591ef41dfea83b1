#pragma once
// The key that the page's settings panel opens: it reads the settings the page
// runs with, which are the stored ones with the link's settings over them, and
// saves into the stored key. So the panel shows what is on the screen, and OK
// keeps it.
//
// A browser may refuse the save (storage full, or turned off): the key keeps
// every number that OK wrote, so that the page can go on with what the user
// set for this visit, and says whether the stored key took them all.
#include <cstdint>
#include <map>
#include <string>

#include "settings/record/saver_settings.h"
#include "settings/store/settings_store.h"

namespace lumetra {

class InForceKey final : public SettingsKey {
public:
    InForceKey(const SaverSettings& inForce, SettingsKey& stored) : inForce_(inForce), stored_(stored) {}

    // Always there: the settings in force have every value. A stored key
    // that cannot be opened still takes the numbers written here.
    bool openExisting() override { return true; }
    bool createOrOpen() override;
    // The number last written, else the number that a save of the setting in
    // force would store, which a load turns back into that very setting.
    bool readNumber(const char* name, std::uint32_t& number) override;
    bool writeNumber(const char* name, std::uint32_t number) override;
    void close() override;

    // False once the stored key refused to open or to take a number.
    bool storedAll() const { return storedAll_; }
    // The settings in force with what was written over them.
    SaverSettings written();

private:
    SaverSettings inForce_;
    SettingsKey& stored_;
    std::map<std::string, std::uint32_t> written_;
    bool storedOpen_ = false;
    bool storedAll_ = true;
};

} // namespace lumetra
