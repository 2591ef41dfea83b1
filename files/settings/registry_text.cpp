#include "files/settings/registry_text.h"

#include <cstring>

#include "settings/store/settings_store.h"

namespace lumetra {
namespace {
const char* const headerVersion4 = "REGEDIT4";
const char* const headerVersion5 = "Windows Registry Editor Version 5.00";

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A code unit as ASCII for matching. Every unit outside ASCII becomes a byte
// that no part of the syntax uses, so such a unit matches no name of ours.
char asAscii(char16_t unit) { return unit < 0x80 ? static_cast<char>(unit) : '\x80'; }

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

// The text's code units after the byte-order mark: bytes, or UTF-16LE pairs
// (a last odd byte of a UTF-16 file is no unit and stays where it is).
class CodeUnits {
public:
    explicit CodeUnits(const RegistryText& text)
        : data(reinterpret_cast<const unsigned char*>(text.bytes.data())),
          wide(text.encoding == RegistryTextEncoding::Utf16LeWithBom),
          start(text.encoding == RegistryTextEncoding::Utf16LeWithBom ? 2
                : text.encoding == RegistryTextEncoding::Utf8WithBom  ? 3
                                                                      : 0),
          count(text.bytes.size() < start ? 0 : wide ? (text.bytes.size() - start) / 2 : text.bytes.size() - start)
    {
    }

    std::size_t size() const { return count; }
    char16_t operator[](std::size_t i) const
    {
        return wide ? static_cast<char16_t>(data[start + 2 * i] | data[start + 2 * i + 1] << 8)
                    : static_cast<char16_t>(data[start + i]);
    }
    std::size_t byteOffset(std::size_t unit) const { return start + unit * (wide ? 2 : 1); }

    // The first LF or CR from at, before limit; limit when there is none.
    // Both are looked for a window at a time, the CR only up to an LF, so that
    // a scan of the whole text looks at each byte at most twice, whichever
    // line ends it uses.
    std::size_t lineEnd(std::size_t at, std::size_t limit) const
    {
        constexpr std::size_t window = 4096;
        for (std::size_t from = at; from < limit; from += window) {
            const std::size_t to = limit - from > window ? from + window : limit;
            const std::size_t end = find('\r', from, find('\n', from, to));
            if (end < to)
                return end;
        }
        return limit;
    }

private:
    // The first unit that is the ASCII character, from at, before limit. The
    // bytes are searched with memchr, which is many times faster than a loop
    // over the units; a UTF-16 hit must be the low byte of a unit whose high
    // byte is zero.
    std::size_t find(char ascii, std::size_t at, std::size_t limit) const
    {
        while (at < limit) {
            const std::size_t from = byteOffset(at);
            const void* hit = std::memchr(data + from, ascii, byteOffset(limit) - from);
            if (!hit)
                return limit;
            const std::size_t byte = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - data);
            if (!wide)
                return byte - start;
            const std::size_t unit = (byte - start) / 2;
            if ((byte - start) % 2 == 0 && data[byte + 1] == 0)
                return unit;
            at = unit + 1;
        }
        return limit;
    }

public:
    // ASCII text in the text's own encoding.
    std::string encoded(const std::string& ascii) const
    {
        if (!wide)
            return ascii;
        std::string bytes;
        bytes.reserve(ascii.size() * 2);
        for (char c : ascii) {
            bytes.push_back(c);
            bytes.push_back('\0');
        }
        return bytes;
    }

private:
    const unsigned char* data;
    bool wide;
    std::size_t start;
    std::size_t count;
};

// One line: its content is [begin, end), its line end [end, next).
struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t next = 0;
    // The content without blanks at either end.
    std::size_t trimmedBegin = 0;
    std::size_t trimmedEnd = 0;

    bool blank() const { return trimmedBegin == trimmedEnd; }
    bool hasEnding() const { return next > end; }
};

// The line from start: it ends at LF, CR LF or a lone CR, as the registry
// editor's import splits lines.
Line lineAt(const CodeUnits& units, std::size_t start, std::size_t limit)
{
    Line line;
    line.begin = start;
    // Most lines are short: their first units are looked at one by one, and
    // only a long line is searched with memchr.
    constexpr std::size_t shortLine = 64;
    const std::size_t quick = limit - start > shortLine ? start + shortLine : limit;
    std::size_t at = start;
    while (at < quick && units[at] != u'\n' && units[at] != u'\r')
        ++at;
    if (at == quick)
        at = units.lineEnd(quick, limit);
    line.end = at;
    line.next = at;
    if (at < limit)
        line.next = units[at] == u'\r' && at + 1 < limit && units[at + 1] == u'\n' ? at + 2 : at + 1;
    line.trimmedBegin = line.begin;
    line.trimmedEnd = line.end;
    while (line.trimmedBegin < line.trimmedEnd && isBlank(units[line.trimmedBegin]))
        ++line.trimmedBegin;
    while (line.trimmedEnd > line.trimmedBegin && isBlank(units[line.trimmedEnd - 1]))
        --line.trimmedEnd;
    return line;
}

// A line of value data that ends in a backslash goes on over the next line.
bool continuesOnNextLine(const CodeUnits& units, const Line& line)
{
    return !line.blank() && units[line.trimmedEnd - 1] == u'\\';
}

bool isHeader(const CodeUnits& units, const Line& line)
{
    std::string view;
    for (std::size_t i = line.trimmedBegin; i < line.trimmedEnd && view.size() <= std::strlen(headerVersion5); ++i)
        view.push_back(asAscii(units[i]));
    return equalIgnoringCase(view, headerVersion4) || equalIgnoringCase(view, headerVersion5);
}

enum class EntryKind { Other, Section, Assignment };

// The logical lines of a stretch of a text that starts at a line, one at a
// time: a value whose data ends in a backslash goes on over the following
// lines, as the editor writes long hex: data. Nothing is copied but the
// assignment that is asked about.
class EntryScanner {
public:
    EntryScanner(const CodeUnits& units, std::size_t begin, std::size_t end) : units(units), at(begin), limit(end) {}

    bool next()
    {
        if (at >= limit)
            return false;
        first = lineAt(units, at, limit);
        last = first;
        entryKind = EntryKind::Other;
        if (!first.blank()) {
            const char16_t lead = units[first.trimmedBegin];
            if (lead == u'[') {
                entryKind = EntryKind::Section;
            } else if (lead == u'"' || lead == u'@') {
                entryKind = EntryKind::Assignment;
                while (continuesOnNextLine(units, last) && last.next < limit)
                    last = lineAt(units, last.next, limit);
            }
        }
        at = last.next;
        // Empty lines that follow a blank one join it: a run of line ends
        // holds nothing, and a file of millions of them (LF-only or CR-only)
        // is passed over a unit at a time instead of a line at a time.
        if (first.blank()) {
            while (at < limit && (units[at] == u'\n' || units[at] == u'\r'))
                ++at;
        }
        return true;
    }

    EntryKind kind() const { return entryKind; }
    bool blank() const { return first.blank(); }
    std::size_t begin() const { return first.begin; }
    const Line& lastLine() const { return last; }

    // Whether this is the [section] line of that name. A bracket that is
    // never closed ends the section before it but opens none that could be
    // ours.
    bool isSection(const std::string& section) const
    {
        if (entryKind != EntryKind::Section)
            return false;
        const std::size_t length = first.trimmedEnd - first.trimmedBegin;
        if (length < 2 || units[first.trimmedEnd - 1] != u']' || length - 2 != section.size())
            return false;
        for (std::size_t i = 0; i < section.size(); ++i) {
            if (lowerAscii(asAscii(units[first.trimmedBegin + 1 + i])) != lowerAscii(section[i]))
                return false;
        }
        return true;
    }

    // Whether this is an assignment with a name that can be read: its
    // quoted name, unescaped, in valueName(), and what follows its '=' in
    // data.
    bool readAssignment(std::string& data)
    {
        if (entryKind != EntryKind::Assignment || units[first.trimmedBegin] == u'@')
            return false; // the key's default value has no name and is never a setting
        // The pieces of every line of the entry, each trimmed, joined.
        whole.clear();
        for (Line line = first;; line = lineAt(units, line.next, limit)) {
            for (std::size_t i = line.trimmedBegin; i < line.trimmedEnd; ++i)
                whole.push_back(asAscii(units[i]));
            if (line.begin == last.begin)
                break;
        }
        // The registry escapes a quote and a backslash with a backslash.
        name.clear();
        std::size_t after = 0;
        for (std::size_t i = 1; i < whole.size() && after == 0; ++i) {
            if (whole[i] == '\\' && i + 1 < whole.size())
                name.push_back(whole[++i]);
            else if (whole[i] == '"')
                after = i + 1;
            else
                name.push_back(whole[i]);
        }
        if (after == 0)
            return false;
        // A name without "=" is a malformed assignment: it still names the value.
        std::size_t from = after;
        while (from < whole.size() && isBlank(static_cast<unsigned char>(whole[from])))
            ++from;
        data.clear();
        if (from < whole.size() && whole[from] == '=') {
            ++from;
            while (from < whole.size() && isBlank(static_cast<unsigned char>(whole[from])))
                ++from;
            data.assign(whole, from, std::string::npos);
        }
        return true;
    }
    const std::string& valueName() const { return name; }

    // Whether this assignment names the value, with what follows its '=' in data.
    bool assigns(const std::string& value, std::string& data)
    {
        return readAssignment(data) && equalIgnoringCase(name, value);
    }

private:
    const CodeUnits& units;
    std::size_t at;
    std::size_t limit;
    Line first;
    Line last;
    EntryKind entryKind = EntryKind::Other;
    std::string whole;
    std::string name;
};

// The first stretch after the header line, where the entries begin.
std::size_t afterHeader(const CodeUnits& units) { return lineAt(units, 0, units.size()).next; }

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
        const int digit = hexDigitValue(data[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    number = value;
    return true;
}

std::string dwordLine(const std::string& name, std::uint32_t number)
{
    static constexpr char digits[] = "0123456789abcdef";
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

// New lines end the way the text's lines already do; a new file gets the
// editor's own CR LF.
std::string lineEndingOf(const CodeUnits& units)
{
    for (std::size_t at = 0; at < units.size();) {
        const Line line = lineAt(units, at, units.size());
        if (line.hasEnding())
            return line.next - line.end == 2 ? "\r\n" : units[line.end] == u'\r' ? "\r" : "\n";
        at = line.next;
    }
    return "\r\n";
}

// Bytes in no form that is read, in the words of a message; empty for a text.
std::string undecodableBytes(const std::string& bytes, bool hasHeader)
{
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
        return "it is UTF-16 big-endian, which the registry editor does not import";
    // A text without zero bytes is read as ANSI (its lines may hold nothing
    // of ours); zero bytes before any header mean another encoding.
    if (hasHeader || std::memchr(bytes.data(), 0, bytes.size()) == nullptr)
        return "";
    if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0')
        return "it is UTF-16 without the byte-order mark that the registry editor needs to import it";
    if (bytes.size() >= 2 && bytes[0] == '\0' && bytes[1] != '\0')
        return "it is UTF-16 big-endian, which the registry editor does not import";
    return "it holds zero bytes and no registry header: it is not a text that the registry editor imports";
}
} // namespace

std::string settingsSectionName() { return std::string("HKEY_CURRENT_USER\\") + settingsKeyPath; }

RegistryText decodeRegistryText(std::string bytes)
{
    RegistryText text;
    text.bytes = std::move(bytes);
    const std::string& b = text.bytes;
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE')
        text.encoding = RegistryTextEncoding::Utf16LeWithBom;
    else if (b.size() >= 3 && b[0] == '\xEF' && b[1] == '\xBB' && b[2] == '\xBF')
        text.encoding = RegistryTextEncoding::Utf8WithBom;
    const CodeUnits units(text);
    text.hasHeader = units.size() > 0 && isHeader(units, lineAt(units, 0, units.size()));
    text.undecodable = text.encoding == RegistryTextEncoding::Bytes ? undecodableBytes(b, text.hasHeader) : "";
    if (!text.undecodable.empty())
        text.hasHeader = false;
    return text;
}

std::vector<RegistrySpan> findRegistrySection(const RegistryText& text, const std::string& section)
{
    std::vector<RegistrySpan> spans;
    if (!text.hasHeader)
        return spans;
    const CodeUnits units(text);
    EntryScanner entries(units, afterHeader(units), units.size());
    bool inSection = false;
    while (entries.next()) {
        if (entries.kind() != EntryKind::Section)
            continue;
        if (inSection)
            spans.back().end = entries.begin();
        inSection = entries.isSection(section);
        if (inSection)
            spans.push_back({entries.begin(), units.size()});
    }
    return spans;
}

bool holdsRegistrySection(const RegistryText& text, const std::string& section)
{
    return !findRegistrySection(text, section).empty();
}

std::vector<std::optional<std::uint32_t>> findRegistryDwordsIn(const RegistryText& text,
                                                               const std::vector<RegistrySpan>& sections,
                                                               const std::vector<std::string>& names)
{
    std::vector<std::optional<std::string>> winners(names.size());
    if (text.hasHeader) {
        const CodeUnits units(text);
        std::string data;
        for (const RegistrySpan& span : sections) {
            EntryScanner entries(units, span.begin, span.end);
            while (entries.next()) {
                if (!entries.readAssignment(data))
                    continue;
                for (std::size_t i = 0; i < names.size(); ++i) {
                    if (equalIgnoringCase(entries.valueName(), names[i]))
                        winners[i] = data;
                }
            }
        }
    }
    std::vector<std::optional<std::uint32_t>> numbers(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::uint32_t number = 0;
        if (winners[i] && parseDword(*winners[i], number))
            numbers[i] = number;
    }
    return numbers;
}

bool findRegistryDwordIn(const RegistryText& text, const std::vector<RegistrySpan>& sections,
                         const std::string& name, std::uint32_t& number)
{
    const std::optional<std::uint32_t> found = findRegistryDwordsIn(text, sections, {name})[0];
    if (found)
        number = *found;
    return found.has_value();
}

bool findRegistryDword(const RegistryText& text, const std::string& section, const std::string& name,
                       std::uint32_t& number)
{
    return findRegistryDwordIn(text, findRegistrySection(text, section), name, number);
}

bool setRegistryDword(RegistryText& text, const std::string& section, const std::string& name,
                      std::uint32_t number)
{
    if (!text.undecodable.empty())
        return false;
    const std::string ending = lineEndingOf(CodeUnits(text));
    if (!text.hasHeader) {
        // Whatever the file held is kept below the header; the version 5
        // header goes with the UTF-16 that it stands for.
        const bool wide = text.encoding == RegistryTextEncoding::Utf16LeWithBom;
        const CodeUnits units(text);
        text.bytes.insert(units.byteOffset(0),
                          units.encoded(std::string(wide ? headerVersion5 : headerVersion4) + ending + ending));
        text.hasHeader = true;
    }
    const CodeUnits units(text);
    const std::string newLine = dwordLine(name, number);

    // The assignment that an import would leave in place, and the last line
    // that is not blank in the last appearance of the section.
    EntryScanner entries(units, afterHeader(units), units.size());
    bool inSection = false;
    bool sectionFound = false;
    bool assigned = false;
    std::size_t winnerBegin = 0;
    Line winnerLast;
    Line insertAfter;
    std::string data;
    while (entries.next()) {
        if (entries.kind() == EntryKind::Section) {
            inSection = entries.isSection(section);
            sectionFound = sectionFound || inSection;
        }
        if (!inSection)
            continue;
        if (!entries.blank())
            insertAfter = entries.lastLine();
        if (entries.assigns(name, data)) {
            assigned = true;
            winnerBegin = entries.begin();
            winnerLast = entries.lastLine();
        }
    }

    if (assigned) {
        // The whole entry becomes the one line; the line end of its last line stays.
        const std::size_t from = units.byteOffset(winnerBegin);
        text.bytes.replace(from, units.byteOffset(winnerLast.end) - from, units.encoded(newLine));
        return true;
    }
    if (sectionFound) {
        std::string added = insertAfter.hasEnding() ? "" : ending;
        // Data cut off after a backslash would swallow the new line; a blank
        // line ends it.
        if (continuesOnNextLine(units, insertAfter))
            added += ending;
        added += newLine + ending;
        text.bytes.insert(units.byteOffset(insertAfter.next), units.encoded(added));
        return true;
    }

    // A new section at the end, after a blank line.
    Line lastLine;
    for (std::size_t at = 0; at < units.size(); at = lastLine.next)
        lastLine = lineAt(units, at, units.size());
    std::string added = lastLine.hasEnding() ? "" : ending;
    if (!lastLine.blank())
        added += ending;
    added += "[" + section + "]" + ending + newLine + ending;
    text.bytes.insert(units.byteOffset(units.size()), units.encoded(added));
    return true;
}

} // namespace lumetra
