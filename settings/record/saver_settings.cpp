#include "settings/record/saver_settings.h"

#include <cmath>

namespace lumetra {

namespace {
const char* const names[storedValueCount] = {
    "RadiusFactor", "ImagesPerSec", "JoinTheDots", "ObjectShape",
    "ObjectRotation", "ColourOption", "ZoomOption", "EndDelay",
};

bool equalIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}
} // namespace

const char* storedValueName(StoredValue value) { return names[static_cast<int>(value)]; }

bool storedValueFromName(const char* name, StoredValue& value)
{
    for (int i = 0; i < storedValueCount; ++i) {
        if (equalIgnoringCase(name, names[i])) {
            value = static_cast<StoredValue>(i);
            return true;
        }
    }
    return false;
}

double radiusFactorFromPercent(std::uint32_t percent) { return static_cast<double>(percent) / 100.0; }

std::uint32_t percentFromRadiusFactor(double radiusFactor)
{
    // The factor only ever comes from a stored or typed whole percentage, so the
    // product is within a hair of a whole number of at most 32 bits.
    double percent = std::floor(radiusFactor * 100.0 + 0.5);
    if (!(percent >= 0.0))
        return 0;
    if (percent > 4294967295.0)
        return 4294967295u;
    return static_cast<std::uint32_t>(percent);
}

std::uint32_t imagesPerSecFromStepInterval(std::uint32_t stepInterval)
{
    // A period of 0 never comes from a load or the dialog; read it as the fastest rate.
    return stepInterval == 0 ? 1000u : 1000u / stepInterval;
}

std::uint32_t stepIntervalFromImagesPerSec(std::uint32_t imagesPerSec) { return 1000u / imagesPerSec; }

bool applyStoredNumber(SaverSettings& settings, StoredValue value, std::uint32_t number)
{
    switch (value) {
    case StoredValue::RadiusFactor:
        settings.radiusFactor = radiusFactorFromPercent(number);
        return true;
    case StoredValue::ImagesPerSec:
        if (number == 0 || number > 1000)
            return false;
        settings.stepInterval = stepIntervalFromImagesPerSec(number);
        return true;
    case StoredValue::JoinTheDots:
        settings.joinTheDots = static_cast<std::int32_t>(number);
        return true;
    case StoredValue::ObjectShape:
        settings.objectShape = number;
        return true;
    case StoredValue::ObjectRotation:
        settings.objectRotation = number;
        return true;
    case StoredValue::ColourOption:
        settings.colourOption = static_cast<std::int32_t>(number);
        return true;
    case StoredValue::ZoomOption:
        settings.zoomOption = number;
        return true;
    case StoredValue::EndDelay:
        settings.endDelay = static_cast<std::int32_t>(number);
        return true;
    }
    return false;
}

void applyMissingNumber(SaverSettings& settings, StoredValue value)
{
    if (value == StoredValue::JoinTheDots)
        settings.joinTheDots = 0;
}

std::uint32_t storedNumberOf(const SaverSettings& settings, StoredValue value)
{
    switch (value) {
    case StoredValue::RadiusFactor:
        return percentFromRadiusFactor(settings.radiusFactor);
    case StoredValue::ImagesPerSec:
        return imagesPerSecFromStepInterval(settings.stepInterval);
    case StoredValue::JoinTheDots:
        return static_cast<std::uint32_t>(settings.joinTheDots);
    case StoredValue::ObjectShape:
        return settings.objectShape;
    case StoredValue::ObjectRotation:
        return settings.objectRotation;
    case StoredValue::ColourOption:
        return static_cast<std::uint32_t>(settings.colourOption);
    case StoredValue::ZoomOption:
        return settings.zoomOption;
    case StoredValue::EndDelay:
        return static_cast<std::uint32_t>(settings.endDelay);
    }
    return 0;
}

} // namespace lumetra
