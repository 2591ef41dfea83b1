#include "settings/record/choice_names.h"

#include "settings/record/choice_bits.h"

namespace lumetra {
namespace {
constexpr ChoiceName shapeNames[] = {
    {"circle", ShapeCircle},   {"square", ShapeSquare},   {"triangle", ShapeTriangle}, {"star4", ShapeStar4},
    {"diamond", ShapeDiamond}, {"pyramid", ShapePyramid}, {"star6", ShapeStar6},       {"star8", ShapeStar8},
};
constexpr ChoiceName rotationNames[] = {
    {"none", RotateNone}, {"clockwise", RotateClockwise}, {"anticlockwise", RotateAnticlockwise}};
constexpr ChoiceName zoomNames[] = {
    {"low", ZoomLow},             {"medium", ZoomMedium},          {"high", ZoomHigh},
    {"very-high", ZoomVeryHigh},  {"1-phase", ZoomOnePhase},       {"2-phase", ZoomTwoPhase},
    {"4-phase", ZoomFourPhase},   {"start-small", ZoomStartSmall}, {"start-large", ZoomStartLarge},
};

const ChoiceName* findName(const ChoiceGroup& group, const std::string& name)
{
    for (const ChoiceName& choice : group.names) {
        if (name == choice.name)
            return &choice;
    }
    return nullptr;
}

constexpr std::uint32_t allBitsOf(std::span<const ChoiceName> names)
{
    std::uint32_t all = 0;
    for (const ChoiceName& choice : names)
        all |= choice.bit;
    return all;
}
static_assert(allBitsOf(shapeNames) == ShapeAll && allBitsOf(rotationNames) == RotateAll &&
                  allBitsOf(zoomNames) == ZoomAll,
              "each group's names name every bit of the group");
} // namespace

const ChoiceGroup shapeChoices{shapeNames, allBitsOf(shapeNames), false};
const ChoiceGroup rotationChoices{rotationNames, allBitsOf(rotationNames), false};
const ChoiceGroup zoomChoices{zoomNames, allBitsOf(zoomNames), true};

bool readChoiceList(const ChoiceGroup& group, const std::string& text, std::uint32_t& bits, std::string& badName)
{
    bits = 0;
    badName.clear();
    if (text.empty())
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string name = text.substr(start, comma - start);
        if (const ChoiceName* choice = findName(group, name)) {
            bits |= choice->bit;
        } else if (name == "all") {
            bits |= group.all;
        } else if (!(group.noneIsEmpty && name == "none")) {
            badName = name;
            return false;
        }
        start = comma + 1;
    }
    return true;
}

std::string choiceListWords(const ChoiceGroup& group)
{
    std::string words;
    for (const ChoiceName& choice : group.names)
        words += std::string(words.empty() ? "" : " ") + choice.name;
    if (group.noneIsEmpty)
        words += " none";
    return words + " all";
}

std::string choiceNamesOf(const ChoiceGroup& group, std::uint32_t bits)
{
    std::string text;
    for (const ChoiceName& choice : group.names) {
        if (bits & choice.bit)
            text += (text.empty() ? "" : ",") + std::string(choice.name);
    }
    return text.empty() ? "none" : text;
}

const char* colourName(std::int32_t colourOption)
{
    return colourOption == 10 ? "high" : colourOption == 50 ? "low" : "medium";
}

bool colourFromName(const std::string& name, std::int32_t& colourOption)
{
    for (const ColourChoice& choice : colourChoices) {
        if (name == choice.name) {
            colourOption = choice.floor;
            return true;
        }
    }
    return false;
}

} // namespace lumetra
