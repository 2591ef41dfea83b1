#include "settings/store/settings_store.h"

#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
// One reader: its own open, one value, its own close. A key that cannot be
// opened leaves the field as it is; a value that cannot be read (or that the
// store does not take, such as a rate of 0) is handled as missing.
void readStoredValue(SettingsKey& key, SaverSettings& settings, StoredValue value)
{
    // The object size and the timer period start every load from their
    // defaults, so a missing key or value never keeps what was typed before.
    const SaverSettings defaults;
    if (value == StoredValue::RadiusFactor)
        settings.radiusFactor = defaults.radiusFactor;
    if (value == StoredValue::ImagesPerSec)
        settings.stepInterval = defaults.stepInterval;

    if (!key.openExisting())
        return;
    std::uint32_t number = 0;
    if (!key.readNumber(storedValueName(value), number) || !applyStoredNumber(settings, value, number))
        applyMissingNumber(settings, value);
    key.close();
}

// One save: the number is worked out before the key is touched; a key that
// cannot be created or opened is left alone, and a failed write is ignored.
void saveStoredNumber(SettingsKey& key, StoredValue value, std::uint32_t number)
{
    if (!key.createOrOpen())
        return;
    key.writeNumber(storedValueName(value), number);
    key.close();
}
} // namespace

SaverSettings loadSettings(SettingsKey& key, const SaverSettings& start)
{
    SaverSettings settings = start;
    for (StoredValue value : storedValuesInLoadOrder)
        readStoredValue(key, settings, value);
    return settings;
}

void saveRadiusFactor(SettingsKey& key, const SaverSettings& settings)
{
    saveStoredNumber(key, StoredValue::RadiusFactor, storedNumberOf(settings, StoredValue::RadiusFactor));
}

void saveImagesPerSec(SettingsKey& key, const SaverSettings& settings)
{
    saveStoredNumber(key, StoredValue::ImagesPerSec, storedNumberOf(settings, StoredValue::ImagesPerSec));
}

void saveJoinTheDots(SettingsKey& key, const SaverSettings& settings)
{
    saveStoredNumber(key, StoredValue::JoinTheDots, storedNumberOf(settings, StoredValue::JoinTheDots));
}

void saveEndDelay(SettingsKey& key, const SaverSettings& settings)
{
    saveStoredNumber(key, StoredValue::EndDelay, storedNumberOf(settings, StoredValue::EndDelay));
}

// The dialog hands these over from its check boxes.
void saveObjectShape(SettingsKey& key, std::uint32_t shapes)
{
    saveStoredNumber(key, StoredValue::ObjectShape, shapes);
}

void saveObjectRotation(SettingsKey& key, std::uint32_t rotations)
{
    saveStoredNumber(key, StoredValue::ObjectRotation, rotations);
}

void saveZoomOption(SettingsKey& key, std::uint32_t zoomOptions)
{
    saveStoredNumber(key, StoredValue::ZoomOption, zoomOptions);
}

void saveColourOption(SettingsKey& key, std::int32_t colourOption)
{
    saveStoredNumber(key, StoredValue::ColourOption, static_cast<std::uint32_t>(colourOption));
}

} // namespace lumetra
