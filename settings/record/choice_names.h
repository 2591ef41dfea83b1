#pragma once
// The names of the settings' choices as the command line, the settings pages
// and the descriptions for other hosts write them: one table per group of
// bits, the colour floors' names, and the one reading of a list of names.
#include <cstdint>
#include <span>
#include <string>

namespace lumetra {

struct ChoiceName {
    const char* name;
    std::uint32_t bit;
};

// One group of bits: the shapes, the rotations or the zoom options.
struct ChoiceGroup {
    std::span<const ChoiceName> names;
    std::uint32_t all;   // what "all" stands for: every bit of the names
    bool noneIsEmpty;    // "none" names the empty set (the zoom: no zoom at all)
};

extern const ChoiceGroup shapeChoices;    // circle square triangle star4 diamond pyramid star6 star8
extern const ChoiceGroup rotationChoices; // none clockwise anticlockwise
extern const ChoiceGroup zoomChoices;     // low medium high very-high 1-phase 2-phase 4-phase start-small start-large

// A comma-separated list of the group's names, "all" for every bit and, for
// the zoom, "none" for no bit at all. An empty list and an empty name are no
// list. On failure, badName holds the word that is no name (empty for an
// empty word).
bool readChoiceList(const ChoiceGroup& group, const std::string& text, std::uint32_t& bits, std::string& badName);

// The words that a list of the group may hold, space-separated: "circle
// square ... star8 all", and "... start-large none all" for the zoom.
std::string choiceListWords(const ChoiceGroup& group);

// "circle,square" and so on for a bit set, in the group's order; "none" for
// a set with none of the group's bits.
std::string choiceNamesOf(const ChoiceGroup& group, std::uint32_t bits);

// The colour floors and their names, in the dialog's order.
struct ColourChoice {
    const char* name;
    std::int32_t floor;
};
constexpr ColourChoice colourChoices[3] = {{"high", 10}, {"medium", 30}, {"low", 50}};

// high for 10, low for 50, medium for any other floor (as the dialog shows it).
const char* colourName(std::int32_t colourOption);
// The floor of a colour name; false for any other word.
bool colourFromName(const std::string& name, std::int32_t& colourOption);

} // namespace lumetra
