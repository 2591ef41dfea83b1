#pragma once
// The eight persisted settings in their in-memory units, and the conversions
// between those units and the 32-bit numbers that the registry key stores.
#include <cstdint>

namespace lumetra {

struct SaverSettings {
    double radiusFactor = 0.08;    // object radius as a fraction of the smaller client side
    std::uint32_t stepInterval = 20; // timer period in milliseconds
    std::int32_t joinTheDots = 0;    // 1 = "Connect Dots"
    std::uint32_t objectShape = 2;   // ShapeCircle
    std::uint32_t objectRotation = 2; // RotateNone
    std::int32_t colourOption = 10;  // colour floor
    std::uint32_t zoomOption = 0;    // no zoom
    std::int32_t endDelay = 1;       // seconds after the last step of a cycle
};

// The stored values, in the order in which a load reads them.
enum class StoredValue {
    RadiusFactor,
    ImagesPerSec,
    JoinTheDots,
    ObjectShape,
    ObjectRotation,
    ColourOption,
    ZoomOption,
    EndDelay,
};
constexpr int storedValueCount = 8;
constexpr StoredValue storedValuesInLoadOrder[storedValueCount] = {
    StoredValue::RadiusFactor, StoredValue::ImagesPerSec, StoredValue::JoinTheDots,
    StoredValue::ObjectShape,  StoredValue::ObjectRotation, StoredValue::ColourOption,
    StoredValue::ZoomOption,   StoredValue::EndDelay,
};

// The registry value name ("RadiusFactor", ...).
const char* storedValueName(StoredValue value);
// The value whose name matches, ignoring case as the registry does; false when none does.
bool storedValueFromName(const char* name, StoredValue& value);

// Puts a number read from the store into its field, converted as a load converts
// it. Returns false, changing nothing, for a number that the store treats as
// missing: an ImagesPerSec of 0 or above 1000, which would give no timer period
// or one of 0 that the rate is computed from again.
bool applyStoredNumber(SaverSettings& settings, StoredValue value, std::uint32_t number);

// What a reader does when its value cannot be read: JoinTheDots turns off, every
// other field keeps what it has.
void applyMissingNumber(SaverSettings& settings, StoredValue value);

// The number that a save of the field stores.
std::uint32_t storedNumberOf(const SaverSettings& settings, StoredValue value);

// The conversions themselves, as the dialog also shows them.
double radiusFactorFromPercent(std::uint32_t percent);
std::uint32_t percentFromRadiusFactor(double radiusFactor);
std::uint32_t imagesPerSecFromStepInterval(std::uint32_t stepInterval);
// The timer period of a rate of 1 or more images per second: 1000 / rate,
// rounded down.
std::uint32_t stepIntervalFromImagesPerSec(std::uint32_t imagesPerSec);

} // namespace lumetra
