#include "settings/store/settings_store.h"

#include "settings/record/saver_settings.h"

namespace lumetra {
namespace {
// One reader: its own open, one value, its own close. A key that cannot be
// opened leaves the field as it is; a value that cannot be read (or that the
// store does not take, such as a rate of 0) is handled as missing.
void readStoredValue(SettingsKey& key, StoredValue value)
{
    // The object size and the timer period start every load from their
    // defaults, so a missing key or value never keeps what was typed before.
    const SaverSettings defaults;
    if (value == StoredValue::RadiusFactor)
        saverSettings.radiusFactor = defaults.radiusFactor;
    if (value == StoredValue::ImagesPerSec)
        saverSettings.stepInterval = defaults.stepInterval;

    if (!key.openExisting())
        return;
    std::uint32_t number = 0;
    if (!key.readNumber(storedValueName(value), number) || !applyStoredNumber(saverSettings, value, number))
        applyMissingNumber(saverSettings, value);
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

void loadSettings(SettingsKey& key)
{
    for (StoredValue value : storedValuesInLoadOrder)
        readStoredValue(key, value);
}

void saveRadiusFactor(SettingsKey& key)
{
    saveStoredNumber(key, StoredValue::RadiusFactor, storedNumberOf(saverSettings, StoredValue::RadiusFactor));
}

void saveImagesPerSec(SettingsKey& key)
{
    saveStoredNumber(key, StoredValue::ImagesPerSec, storedNumberOf(saverSettings, StoredValue::ImagesPerSec));
}

void saveJoinTheDots(SettingsKey& key)
{
    saveStoredNumber(key, StoredValue::JoinTheDots, storedNumberOf(saverSettings, StoredValue::JoinTheDots));
}

void saveEndDelay(SettingsKey& key)
{
    saveStoredNumber(key, StoredValue::EndDelay, storedNumberOf(saverSettings, StoredValue::EndDelay));
}

// The dialog hands these over from its check boxes; the record keeps what was
// loaded until the next load.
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
