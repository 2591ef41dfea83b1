#pragma once
// The text of a registry export file, the form that Windows' registry editor
// writes and that `reg import` reads: a "REGEDIT4" or "Windows Registry Editor
// Version 5.00" header line, then [key] sections holding "Name"=type:data
// lines. The text is kept as its bytes, in its own encoding, so that changing
// one value leaves every other byte as it was; it is read in one pass, with
// no copy of its lines, so a file of many megabytes costs a few times its
// size and a few hundredths of a second.
//
// The forms read are those the registry editor imports: ASCII, ANSI or UTF-8
// (with or without a UTF-8 mark) and UTF-16 little-endian with its byte-order
// mark. Lines end in CR LF, LF or a lone CR. UTF-16 big-endian and UTF-16
// without its mark are refused by the editor's import ("not a registry
// script"), and are not read here either: such a text, and binary data
// without a header, holds nothing and is never written into.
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
// - a line of value data that ends in a backslash goes on over the next line;
// - anything unrecognised (comments, blank lines, other sections, other
//   values, junk) is skipped and kept.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumetra {

enum class RegistryTextEncoding {
    Bytes,          // ASCII, ANSI or UTF-8 without a byte-order mark
    Utf8WithBom,
    Utf16LeWithBom, // what Windows' registry editor exports
};

struct RegistryText {
    RegistryTextEncoding encoding = RegistryTextEncoding::Bytes;
    bool hasHeader = false; // the first line is one of the two headers
    // Why the bytes are not a text in a form that is read, as a phrase ("it
    // is UTF-16 big-endian, ..."); empty when they are.
    std::string undecodable;
    std::string bytes; // the whole file, its byte-order mark included
};

// A stretch of a text's code units (counted after the byte-order mark).
struct RegistrySpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The section name of the current user's settings key, as written in the file.
std::string settingsSectionName();

// Takes the file's bytes as they are. Never fails: bytes in no form that is
// read say so in undecodable and hold nothing.
RegistryText decodeRegistryText(std::string bytes);

// Every appearance of the section, each from its [name] line to the next
// section's line or the end: one pass over the text. Empty when the text
// does not hold the section (the key does not exist).
std::vector<RegistrySpan> findRegistrySection(const RegistryText& text, const std::string& section);
bool holdsRegistrySection(const RegistryText& text, const std::string& section);

// The dword that an import would leave under the name in the section; false
// when the value is missing or is not a dword. The forms with sections look
// only at the appearances that findRegistrySection found, and the form with
// several names reads them all in one pass over those (a value missing or
// not a dword is empty there), so that a load costs two passes at most,
// however large the file and whatever it holds.
std::vector<std::optional<std::uint32_t>> findRegistryDwordsIn(const RegistryText& text,
                                                               const std::vector<RegistrySpan>& sections,
                                                               const std::vector<std::string>& names);
bool findRegistryDwordIn(const RegistryText& text, const std::vector<RegistrySpan>& sections,
                         const std::string& name, std::uint32_t& number);
bool findRegistryDword(const RegistryText& text, const std::string& section, const std::string& name,
                       std::uint32_t& number);

// Stores the dword under the name, changing one line or adding one: the
// winning assignment is rewritten in place; a new value goes to the end of the
// section's last appearance; a missing section is added at the end. New lines
// end as the text's first line does (CR LF in a new file). A text without a
// header gets one in front of its lines, which are all kept (and whatever
// they hold in the section counts from then on, as for an import); the
// settings file itself never saves into such a text, other than an empty
// one. Returns false, changing nothing, for a text that is not in a form
// that is read.
bool setRegistryDword(RegistryText& text, const std::string& section, const std::string& name,
                      std::uint32_t number);

} // namespace lumetra
