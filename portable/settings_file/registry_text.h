#pragma once
// The text of a registry export file, the form that Windows' registry editor
// writes and that `reg import` reads: a "REGEDIT4" or "Windows Registry Editor
// Version 5.00" header line, then [key] sections holding "Name"=type:data
// lines. The text is kept line for line, in the code units of its own
// encoding, so that changing one value leaves every other byte as it was.
//
// How values are found, the way an import would leave the key:
// - only a text whose first line is one of the two headers holds anything;
// - section and value names match without regard to case;
// - a key's section may appear more than once; its lines count together;
// - when a name is assigned more than once, the last assignment wins, whatever
//   it holds: a later string, hex: data, "=-" or malformed data makes the value
//   missing even after a good dword line;
// - a dword is "dword:" and exactly eight hex digits, as the editor writes it;
//   fewer digits (a cut-off line), more digits or anything after them is not
//   a number;
// - anything unrecognised (comments, blank lines, other sections, other
//   values, junk) is skipped and kept.
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra {

enum class RegistryTextEncoding {
    Bytes,          // ASCII, ANSI or UTF-8 without a byte-order mark
    Utf8WithBom,
    Utf16LeWithBom, // what Windows' registry editor exports
};

struct RegistryTextLine {
    std::u16string content; // the line's code units, without its end
    std::u16string ending;  // "\n", "\r\n", or empty for a last line without one
};

struct RegistryText {
    RegistryTextEncoding encoding = RegistryTextEncoding::Bytes;
    bool hasHeader = false; // the first line is one of the two headers
    std::vector<RegistryTextLine> lines;
    std::string strayTail; // a last odd byte of a UTF-16 file, kept as it was
};

// The section name of the current user's settings key, as written in the file.
std::string settingsSectionName();

// Splits file bytes into lines. Never fails: bytes that are not text become
// lines that hold nothing.
RegistryText decodeRegistryText(const std::string& bytes);
// The bytes of the text, in its own encoding, byte-order mark included.
std::string encodeRegistryText(const RegistryText& text);

// Whether the text holds the named section (the key exists).
bool holdsRegistrySection(const RegistryText& text, const std::string& section);
// The dword that an import would leave under the name in the section; false
// when the value is missing or is not a dword.
bool findRegistryDword(const RegistryText& text, const std::string& section, const std::string& name,
                       std::uint32_t& number);
// Stores the dword under the name, changing one line or adding one: the
// winning assignment is rewritten in place; a new value goes to the end of the
// section's last appearance; a missing section is added at the end. A text
// without a header gets one in front of its lines, which are all kept (and
// whatever they hold in the section counts from then on, as for an import).
void setRegistryDword(RegistryText& text, const std::string& section, const std::string& name,
                      std::uint32_t number);

} // namespace lumetra
