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
    for (int i = 0; i < group.count; ++i) {
        if (name == group.names[i].name)
            return &group.names[i];
    }
    return nullptr;
}
} // namespace

const ChoiceGroup shapeChoices{shapeNames, 8, ShapeAll, false};
const ChoiceGroup rotationChoices{rotationNames, 3, RotateAll, false};
const ChoiceGroup zoomChoices{zoomNames, 9, ZoomAll, true};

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
    for (int i = 0; i < group.count; ++i)
        words += std::string(i ? " " : "") + group.names[i].name;
    if (group.noneIsEmpty)
        words += " none";
    return words + " all";
}

std::string choiceNamesOf(const ChoiceGroup& group, std::uint32_t bits)
{
    std::string text;
    for (int i = 0; i < group.count; ++i) {
        if (bits & group.names[i].bit)
            text += (text.empty() ? "" : ",") + std::string(group.names[i].name);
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
