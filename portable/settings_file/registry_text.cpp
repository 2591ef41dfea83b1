#include "portable/settings_file/registry_text.h"

#include <cstddef>

#include "settings/store/settings_store.h"

namespace lumetra {
namespace {
const char* const headerVersion4 = "REGEDIT4";
const char* const headerVersion5 = "Windows Registry Editor Version 5.00";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// The line as ASCII for matching. Every unit outside ASCII becomes a byte
// that no part of the syntax uses, so such a line can hold no name of ours.
std::string asciiView(const std::u16string& units)
{
    std::string view;
    view.reserve(units.size());
    for (char16_t unit : units)
        view.push_back(unit < 0x80 ? static_cast<char>(unit) : '\x80');
    return view;
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::u16string widened(const std::string& ascii)
{
    std::u16string units;
    for (char c : ascii)
        units.push_back(static_cast<unsigned char>(c));
    return units;
}

// A line of value data that ends in a backslash goes on over the next line.
bool continuesOnNextLine(const std::string& trimmedLine) { return !trimmedLine.empty() && trimmedLine.back() == '\\'; }

enum class EntryKind { Other, Section, Assignment };

// One logical line: a value whose data ends in a backslash goes on over the
// following lines, as the editor writes long hex: data.
struct Entry {
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    EntryKind kind = EntryKind::Other;
    bool blank = false;
    std::string name; // section name, or the unescaped value name
    bool named = false; // an assignment whose name could be read
    std::string data; // what follows the '=' of an assignment
};

// Reads a quoted value name starting at text[0] == '"'; the registry escapes
// a quote and a backslash with a backslash.
bool readQuotedName(const std::string& text, std::string& name, std::size_t& after)
{
    name.clear();
    for (std::size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            name.push_back(text[++i]);
        } else if (c == '"') {
            after = i + 1;
            return true;
        } else {
            name.push_back(c);
        }
    }
    return false;
}

void readAssignment(const std::string& text, Entry& entry)
{
    std::size_t after = 0;
    if (text[0] == '@') {
        // The key's default value has no name and is never a setting.
        return;
    }
    if (!readQuotedName(text, entry.name, after))
        return;
    std::string rest = trimmed(text.substr(after));
    entry.named = true;
    // A name without "=" is a malformed assignment: it still names the value.
    entry.data = !rest.empty() && rest[0] == '=' ? trimmed(rest.substr(1)) : std::string();
}

std::vector<Entry> scanEntries(const RegistryText& text)
{
    std::vector<Entry> entries;
    if (!text.hasHeader)
        return entries;
    const std::size_t count = text.lines.size();
    for (std::size_t i = 1; i < count; ++i) {
        Entry entry;
        entry.firstLine = i;
        std::string view = trimmed(asciiView(text.lines[i].content));
        if (view.empty()) {
            entry.blank = true;
        } else if (view[0] == '[') {
            entry.kind = EntryKind::Section;
            // A bracket that is never closed ends the section before it but
            // opens none that could be ours.
            bool closed = view.size() >= 2 && view.back() == ']';
            entry.name = closed ? view.substr(1, view.size() - 2) : std::string(1, '[');
        } else if (view[0] == '"' || view[0] == '@') {
            entry.kind = EntryKind::Assignment;
            std::string whole = view;
            std::string piece = view;
            while (continuesOnNextLine(piece) && i + 1 < count) {
                ++i;
                piece = trimmed(asciiView(text.lines[i].content));
                whole += piece;
            }
            readAssignment(whole, entry);
        }
        entry.lastLine = i;
        entries.push_back(entry);
    }
    return entries;
}

// The entry index of the assignment that an import would leave in place, or
// entries.size() when the name is not assigned in the section.
std::size_t winningAssignment(const std::vector<Entry>& entries, const std::string& section, const std::string& name)
{
    std::size_t winner = entries.size();
    bool inSection = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (entry.kind == EntryKind::Section)
            inSection = equalIgnoringCase(entry.name, section);
        else if (inSection && entry.kind == EntryKind::Assignment && entry.named && equalIgnoringCase(entry.name, name))
            winner = i;
    }
    return winner;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseDword(const std::string& data, std::uint32_t& number)
{
    const std::string prefix = "dword:";
    if (data.size() != prefix.size() + 8 || !equalIgnoringCase(data.substr(0, prefix.size()), prefix))
        return false;
    std::uint32_t value = 0;
    for (std::size_t i = prefix.size(); i < data.size(); ++i) {
        int digit = hexDigitValue(data[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    number = value;
    return true;
}

std::string dwordLine(const std::string& name, std::uint32_t number)
{
    static const char digits[] = "0123456789abcdef";
    std::string line = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\')
            line.push_back('\\');
        line.push_back(c);
    }
    line += "\"=dword:";
    for (int shift = 28; shift >= 0; shift -= 4)
        line.push_back(digits[(number >> shift) & 0xF]);
    return line;
}

// New lines end the way the file's lines already do; a new file gets the
// editor's own CRLF.
std::u16string lineEndingOf(const RegistryText& text)
{
    for (const RegistryTextLine& line : text.lines) {
        if (!line.ending.empty())
            return line.ending;
    }
    return u"\r\n";
}

bool isBlankLine(const RegistryTextLine& line) { return trimmed(asciiView(line.content)).empty(); }

bool isHeader(const std::u16string& units)
{
    std::string view = trimmed(asciiView(units));
    return equalIgnoringCase(view, headerVersion4) || equalIgnoringCase(view, headerVersion5);
}

void splitLines(const std::u16string& units, RegistryText& text)
{
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t newline = units.find(u'\n', start);
        RegistryTextLine line;
        if (newline == std::u16string::npos) {
            line.content = units.substr(start);
            start = units.size();
        } else {
            line.content = units.substr(start, newline - start);
            line.ending = u"\n";
            start = newline + 1;
            if (!line.content.empty() && line.content.back() == u'\r') {
                line.content.pop_back();
                line.ending = u"\r\n";
            }
        }
        text.lines.push_back(line);
    }
}
} // namespace

std::string settingsSectionName() { return std::string("HKEY_CURRENT_USER\\") + settingsKeyPath; }

RegistryText decodeRegistryText(const std::string& bytes)
{
    RegistryText text;
    std::u16string units;
    auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        text.encoding = RegistryTextEncoding::Utf16LeWithBom;
        std::size_t i = 2;
        for (; i + 1 < bytes.size(); i += 2)
            units.push_back(static_cast<char16_t>(byteAt(i) | byteAt(i + 1) << 8));
        if (i < bytes.size())
            text.strayTail = bytes.substr(i);
    } else {
        std::size_t start = 0;
        if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
            text.encoding = RegistryTextEncoding::Utf8WithBom;
            start = 3;
        }
        for (std::size_t i = start; i < bytes.size(); ++i)
            units.push_back(static_cast<char16_t>(byteAt(i)));
    }
    splitLines(units, text);
    text.hasHeader = !text.lines.empty() && isHeader(text.lines[0].content);
    return text;
}

std::string encodeRegistryText(const RegistryText& text)
{
    std::string bytes;
    const bool wide = text.encoding == RegistryTextEncoding::Utf16LeWithBom;
    if (wide)
        bytes += "\xFF\xFE";
    else if (text.encoding == RegistryTextEncoding::Utf8WithBom)
        bytes += "\xEF\xBB\xBF";
    auto put = [&bytes, wide](const std::u16string& units) {
        for (char16_t unit : units) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            if (wide)
                bytes.push_back(static_cast<char>(unit >> 8));
        }
    };
    for (const RegistryTextLine& line : text.lines) {
        put(line.content);
        put(line.ending);
    }
    bytes += text.strayTail;
    return bytes;
}

bool holdsRegistrySection(const RegistryText& text, const std::string& section)
{
    for (const Entry& entry : scanEntries(text)) {
        if (entry.kind == EntryKind::Section && equalIgnoringCase(entry.name, section))
            return true;
    }
    return false;
}

bool findRegistryDword(const RegistryText& text, const std::string& section, const std::string& name,
                       std::uint32_t& number)
{
    std::vector<Entry> entries = scanEntries(text);
    std::size_t winner = winningAssignment(entries, section, name);
    return winner < entries.size() && parseDword(entries[winner].data, number);
}

void setRegistryDword(RegistryText& text, const std::string& section, const std::string& name,
                      std::uint32_t number)
{
    const std::u16string ending = lineEndingOf(text);
    if (!text.hasHeader) {
        // Whatever the file held is kept below the header; the version 5
        // header goes with the UTF-16 that it stands for.
        const char* header =
            text.encoding == RegistryTextEncoding::Utf16LeWithBom ? headerVersion5 : headerVersion4;
        text.lines.insert(text.lines.begin(), {{widened(header), ending}, {u"", ending}});
        text.hasHeader = true;
    }
    const RegistryTextLine newLine{widened(dwordLine(name, number)), ending};

    std::vector<Entry> entries = scanEntries(text);
    std::size_t winner = winningAssignment(entries, section, name);
    if (winner < entries.size()) {
        const Entry& entry = entries[winner];
        RegistryTextLine replacement{newLine.content, text.lines[entry.lastLine].ending};
        auto first = text.lines.begin() + static_cast<std::ptrdiff_t>(entry.firstLine);
        auto last = text.lines.begin() + static_cast<std::ptrdiff_t>(entry.lastLine) + 1;
        *first = replacement;
        text.lines.erase(first + 1, last);
        return;
    }

    // A new value goes after the last line that is not blank in the last
    // appearance of the section, so it wins over nothing and joins its peers.
    std::size_t insertAfter = 0;
    bool found = false;
    bool inSection = false;
    for (const Entry& entry : entries) {
        if (entry.kind == EntryKind::Section) {
            inSection = equalIgnoringCase(entry.name, section);
            if (inSection)
                found = true;
        }
        if (inSection && !entry.blank)
            insertAfter = entry.lastLine;
    }
    if (found) {
        if (text.lines[insertAfter].ending.empty())
            text.lines[insertAfter].ending = ending;
        auto at = text.lines.begin() + static_cast<std::ptrdiff_t>(insertAfter) + 1;
        // Data cut off after a backslash would swallow the new line; a blank
        // line ends it.
        if (continuesOnNextLine(trimmed(asciiView(text.lines[insertAfter].content))))
            at = text.lines.insert(at, {u"", ending}) + 1;
        text.lines.insert(at, newLine);
        return;
    }

    if (text.lines.back().ending.empty())
        text.lines.back().ending = ending;
    if (!isBlankLine(text.lines.back()))
        text.lines.push_back({u"", ending});
    text.lines.push_back({u"[" + widened(section) + u"]", ending});
    text.lines.push_back(newLine);
}

} // namespace lumetra
