// The settings store's behaviour on any key backend (see store_backend.h).
#include <cstdint>
#include <string>

#include "store_backend.h"

namespace lumetra {
namespace {
// A record with no field at its initial value, to show which fields a load
// touches.
SaverSettings scribbledSettings()
{
    SaverSettings settings;
    settings.radiusFactor = 3.5;
    settings.stepInterval = 7;
    settings.joinTheDots = 1;
    settings.objectShape = 36;
    settings.objectRotation = 12;
    settings.colourOption = 50;
    settings.zoomOption = 0x144;
    settings.endDelay = 9;
    return settings;
}

void saveAllAsTheDialogDoes(SettingsKey& key, const SaverSettings& settings)
{
    saveRadiusFactor(key, settings);
    saveImagesPerSec(key, settings);
    saveJoinTheDots(key, settings);
    saveEndDelay(key, settings);
    saveObjectShape(key, settings.objectShape);
    saveObjectRotation(key, settings.objectRotation);
    saveZoomOption(key, settings.zoomOption);
    saveColourOption(key, settings.colourOption);
}
} // namespace

void expectSettings(const SaverSettings& expected, const SaverSettings& actual)
{
    EXPECT_EQ(expected.radiusFactor, actual.radiusFactor);
    EXPECT_EQ(expected.stepInterval, actual.stepInterval);
    EXPECT_EQ(expected.joinTheDots, actual.joinTheDots);
    EXPECT_EQ(expected.objectShape, actual.objectShape);
    EXPECT_EQ(expected.objectRotation, actual.objectRotation);
    EXPECT_EQ(expected.colourOption, actual.colourOption);
    EXPECT_EQ(expected.zoomOption, actual.zoomOption);
    EXPECT_EQ(expected.endDelay, actual.endDelay);
}

TEST_P(SettingsStoreCases, NoKeyLoadsTheDefaultsAndCreatesNoKey)
{
    settings = loadSettings(key(), settings);
    expectSettings(SaverSettings{}, settings);
    EXPECT_FALSE(backend->keyExists());
}

// Only the size and period readers reset their field; every other reader stops
// at the failed open, so even JoinTheDots keeps what it had.
TEST_P(SettingsStoreCases, NoKeyResetsOnlyTheSizeAndThePeriod)
{
    settings = scribbledSettings();
    settings = loadSettings(key(), settings);
    SaverSettings expected = scribbledSettings();
    expected.radiusFactor = 0.08;
    expected.stepInterval = 20;
    expectSettings(expected, settings);
    EXPECT_FALSE(backend->keyExists());
}

TEST_P(SettingsStoreCases, FirstSaveCreatesTheKey)
{
    settings.endDelay = 4;
    saveEndDelay(key(), settings);
    ASSERT_TRUE(backend->keyExists());
    EXPECT_EQ(4u, backend->storedNumber("EndDelay"));
    EXPECT_EQ(std::nullopt, backend->storedNumber("RadiusFactor"));
}

TEST_P(SettingsStoreCases, PartialKeyLoadsWhatItHolds)
{
    backend->putNumber("ObjectShape", 0x1FE);
    backend->putNumber("EndDelay", 0);
    settings = scribbledSettings();
    settings = loadSettings(key(), settings);

    SaverSettings expected = scribbledSettings();
    expected.radiusFactor = 0.08;
    expected.stepInterval = 20;
    expected.joinTheDots = 0; // the key opened, the value is missing
    expected.objectShape = 0x1FE;
    expected.endDelay = 0;
    expectSettings(expected, settings);
}

// Loaded values get no range test: what another program wrote is used as it is.
TEST_P(SettingsStoreCases, LoadsAllEightValuesAsStored)
{
    struct Row {
        const char* what;
        std::uint32_t numbers[storedValueCount]; // in load order
        SaverSettings expected;
    };
    const Row rows[] = {
        {"as the dialog stores them", {29, 50, 1, 0x1FE, 14, 50, 0x3FE, 60}, {0.29, 20, 1, 0x1FE, 14, 50, 0x3FE, 60}},
        {"beyond what the dialog stores",
         {0xFFFFFFFF, 3, 7, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0x80000000, 0x80000000},
         {4294967295.0 / 100.0, 333, 7, 0xFFFFFFFF, 1, -1, 0x80000000, INT32_MIN}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < storedValueCount; ++i)
            backend->putNumber(storedValueName(storedValuesInLoadOrder[i]), row.numbers[i]);
        settings = SaverSettings{};
        settings = loadSettings(key(), settings);
        expectSettings(row.expected, settings);
    }
}

TEST_P(SettingsStoreCases, RoundTripsThroughTheStoredNumber)
{
    struct Row {
        StoredValue value;
        std::uint32_t stored;
        double loaded; // the field, whatever its type
        std::uint32_t savedBack;
    };
    const Row rows[] = {
        {StoredValue::RadiusFactor, 29, 0.29, 29},  {StoredValue::RadiusFactor, 0, 0.0, 0},
        {StoredValue::RadiusFactor, 500, 5.0, 500}, {StoredValue::ImagesPerSec, 7, 142, 7},
        {StoredValue::ImagesPerSec, 600, 1, 1000},  {StoredValue::ImagesPerSec, 1000, 1, 1000},
        {StoredValue::ImagesPerSec, 300, 3, 333},   {StoredValue::ImagesPerSec, 1, 1000, 1},
        {StoredValue::EndDelay, 0, 0, 0},           {StoredValue::EndDelay, 60, 60, 60},
    };
    for (const Row& row : rows) {
        const char* name = storedValueName(row.value);
        SCOPED_TRACE(std::string(name) + " " + std::to_string(row.stored));
        backend->putNumber(name, row.stored);
        settings = loadSettings(key(), settings);
        switch (row.value) {
        case StoredValue::RadiusFactor:
            EXPECT_EQ(row.loaded, settings.radiusFactor);
            saveRadiusFactor(key(), settings);
            break;
        case StoredValue::ImagesPerSec:
            EXPECT_EQ(row.loaded, settings.stepInterval);
            saveImagesPerSec(key(), settings);
            break;
        default:
            EXPECT_EQ(row.loaded, settings.endDelay);
            saveEndDelay(key(), settings);
            break;
        }
        EXPECT_EQ(row.savedBack, backend->storedNumber(name));
    }
}

// A rate of 0 would divide by zero and one above 1000 gives a period of 0:
// both read as missing, so the period stays 20 ms and saves back as 50.
TEST_P(SettingsStoreCases, RatesOfZeroAndAboveAThousandAreMissing)
{
    for (std::uint32_t rate : {0u, 1001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(rate);
        backend->putNumber("ImagesPerSec", rate);
        settings.stepInterval = 5;
        settings = loadSettings(key(), settings);
        EXPECT_EQ(20u, settings.stepInterval);
        saveImagesPerSec(key(), settings);
        EXPECT_EQ(50u, backend->storedNumber("ImagesPerSec"));
    }
}

TEST_P(SettingsStoreCases, ValuesOfAnotherTypeAreMissing)
{
    backend->putString("RadiusFactor", "29");
    backend->putString("JoinTheDots", "1");
    backend->putString("EndDelay", "5");
    backend->putNumber("ColourOption", 30);
    settings = scribbledSettings();
    settings = loadSettings(key(), settings);
    EXPECT_EQ(0.08, settings.radiusFactor);
    EXPECT_EQ(0, settings.joinTheDots);
    EXPECT_EQ(9, settings.endDelay);
    EXPECT_EQ(30, settings.colourOption);
}

TEST_P(SettingsStoreCases, NamesMatchWithoutRegardToCase)
{
    backend->putNumber("radiusfactor", 29);
    backend->putNumber("ENDDELAY", 0);
    settings = loadSettings(key(), settings);
    EXPECT_EQ(0.29, settings.radiusFactor);
    EXPECT_EQ(0, settings.endDelay);

    // A save replaces that value rather than adding a second one beside it.
    settings.endDelay = 3;
    saveEndDelay(key(), settings);
    EXPECT_EQ(3u, backend->storedNumber("enddelay"));
    settings.endDelay = 8;
    settings = loadSettings(key(), settings);
    EXPECT_EQ(3, settings.endDelay);
}

TEST_P(SettingsStoreCases, SavesWithAnArgumentLeaveTheRecordAlone)
{
    saveObjectShape(key(), 0x1FE);
    saveObjectRotation(key(), 14);
    saveZoomOption(key(), 0x3FE);
    saveColourOption(key(), 50);
    EXPECT_EQ(0x1FEu, backend->storedNumber("ObjectShape"));
    EXPECT_EQ(14u, backend->storedNumber("ObjectRotation"));
    EXPECT_EQ(0x3FEu, backend->storedNumber("ZoomOption"));
    EXPECT_EQ(50u, backend->storedNumber("ColourOption"));
    expectSettings(SaverSettings{}, settings);
}

TEST_P(SettingsStoreCases, SaveChangesOnlyItsOwnValue)
{
    for (int i = 0; i < storedValueCount; ++i)
        backend->putNumber(storedValueName(storedValuesInLoadOrder[i]), 100 + static_cast<std::uint32_t>(i));
    settings.endDelay = 7;
    saveEndDelay(key(), settings);
    for (int i = 0; i < storedValueCount; ++i) {
        StoredValue value = storedValuesInLoadOrder[i];
        SCOPED_TRACE(storedValueName(value));
        EXPECT_EQ(value == StoredValue::EndDelay ? 7u : 100u + static_cast<std::uint32_t>(i),
                  backend->storedNumber(storedValueName(value)));
    }
}

TEST_P(SettingsStoreCases, EverySettingSurvivesASaveAndALoad)
{
    SaverSettings typed = scribbledSettings();
    typed.stepInterval = 142; // a period that a rate gives back exactly
    typed.radiusFactor = 1.23;
    settings = typed;
    saveAllAsTheDialogDoes(key(), settings);
    settings = SaverSettings{};
    settings = loadSettings(key(), settings);
    expectSettings(typed, settings);
}

} // namespace lumetra
