#pragma once
// The settings store: moves the eight settings between a SaverSettings record
// and the current user's key, one self-contained transaction (open, one value, close)
// per value. Nothing here reports a failure: a value that cannot be read keeps
// its field, a value that cannot be written is left as it was.
#include <cstdint>

#include "settings/record/saver_settings.h"

namespace lumetra {

// The key "software\vorlint\zelqa\Settings" under the current user, as the store
// sees it: the Windows registry on Windows, a settings file elsewhere.
struct SettingsKey {
    virtual ~SettingsKey() = default;
    // Opens the key if it exists; never creates it.
    virtual bool openExisting() = 0;
    // Opens the key, creating it and every missing key above it.
    virtual bool createOrOpen() = 0;
    // Reads a 4-byte number from the open key; false when it is missing or is
    // not a 4-byte number.
    virtual bool readNumber(const char* name, std::uint32_t& number) = 0;
    // Writes a 4-byte number (REG_DWORD) into the open key.
    virtual bool writeNumber(const char* name, std::uint32_t number) = 0;
    virtual void close() = 0;
};

constexpr const char* settingsKeyPath = "software\\vorlint\\zelqa\\Settings";

// Reads all eight values, in order, over start and returns the result. start
// is what a reader keeps when it cannot read its value: by default the initial
// values, as a new process holds them.
SaverSettings loadSettings(SettingsKey& key, const SaverSettings& start = SaverSettings{});

// The saves of the four fields that the record holds in the dialog's units.
void saveRadiusFactor(SettingsKey& key, const SaverSettings& settings);
void saveImagesPerSec(SettingsKey& key, const SaverSettings& settings);
void saveJoinTheDots(SettingsKey& key, const SaverSettings& settings);
void saveEndDelay(SettingsKey& key, const SaverSettings& settings);
// The saves of the four that the dialog hands over from its boxes.
void saveObjectShape(SettingsKey& key, std::uint32_t shapes);
void saveObjectRotation(SettingsKey& key, std::uint32_t rotations);
void saveZoomOption(SettingsKey& key, std::uint32_t zoomOptions);
void saveColourOption(SettingsKey& key, std::int32_t colourOption);

} // namespace lumetra
