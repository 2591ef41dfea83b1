#include "tool/xscreensaver_programs.h"

#include <vector>

namespace lumetra {
namespace {
struct Entry {
    std::size_t begin = 0, end = 0; // the bytes in the file, separator and continuation included
    bool separated = false;         // ends in \n
    bool continued = false;         // and then in a continuation (a backslash and a newline)
    std::string program;
};

struct ProgramsValue {
    std::size_t begin = 0, end = 0; // after "programs:", up to the newline that ends the value
    std::vector<Entry> entries;
};

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Where the programs: resource is: a line that starts with it.
bool findProgramsValue(const std::string& file, ProgramsValue& value)
{
    const std::string name = "programs:";
    std::size_t at = 0;
    for (;;) {
        if (file.compare(at, name.size(), name) == 0)
            break;
        at = file.find('\n', at);
        if (at == std::string::npos)
            return false;
        ++at;
    }
    value.begin = at + name.size();
    std::size_t end = value.begin;
    while (end < file.size() && !(file[end] == '\n' && (end == 0 || file[end - 1] != '\\')))
        ++end;
    value.end = end;
    return true;
}

// The entry's text with its continuations taken out.
std::string entryText(const std::string& file, std::size_t begin, std::size_t end)
{
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        if (file[i] == '\\' && i + 1 < end && file[i + 1] == '\n') {
            ++i;
            continue;
        }
        text += file[i];
    }
    return text;
}

std::string programOf(const std::string& text)
{
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && (isSpace(text[at]) || text[at] == '\n'))
            ++at;
    };
    skipSpace();
    if (at < text.size() && text[at] == '-') {
        ++at;
        skipSpace();
    }
    auto word = [&] {
        const std::size_t from = at;
        while (at < text.size() && !isSpace(text[at]) && text[at] != '\n')
            ++at;
        return text.substr(from, at - from);
    };
    std::string first = word();
    if (!first.empty() && first.back() == ':') { // a visual: "GL:", "default-n:"
        skipSpace();
        first = word();
    }
    return first;
}

void splitEntries(const std::string& file, ProgramsValue& value)
{
    std::size_t begin = value.begin;
    // The header's own continuation belongs to no entry.
    std::size_t at = begin;
    while (at < value.end && isSpace(file[at]))
        ++at;
    if (at + 1 < value.end + 1 && file.compare(at, 2, "\\\n") == 0)
        begin = at + 2;
    std::size_t i = begin;
    while (i < value.end) {
        if (file[i] == '\\' && i + 1 < value.end && file[i + 1] == 'n') {
            Entry entry;
            entry.begin = begin;
            std::size_t end = i + 2;
            entry.separated = true;
            // Spaces, then the continuation after the separator.
            std::size_t after = end;
            while (after < value.end && isSpace(file[after]))
                ++after;
            if (after + 1 <= value.end && file.compare(after, 2, "\\\n") == 0) {
                end = after + 2;
                entry.continued = true;
            }
            entry.end = end;
            entry.program = programOf(entryText(file, entry.begin, i));
            value.entries.push_back(entry);
            begin = i = end;
            continue;
        }
        ++i;
    }
    // What follows the last separator: an entry with no \n, or nothing but space.
    const std::string rest = entryText(file, begin, value.end);
    if (rest.find_first_not_of(" \t\n") != std::string::npos) {
        Entry entry;
        entry.begin = begin;
        entry.end = value.end;
        entry.program = programOf(rest);
        value.entries.push_back(entry);
    }
}
} // namespace

ProgramsEdit addLumetraEntry(const std::string& file, std::string& edited)
{
    ProgramsValue value;
    if (!findProgramsValue(file, value))
        return ProgramsEdit::NoProgramsList;
    splitEntries(file, value);
    for (const Entry& entry : value.entries)
        if (entry.program == "lumetra")
            return ProgramsEdit::AlreadyThere;

    const std::string line = std::string("\t\t\t\t") + lumetraProgramsEntry + "\t\t\t\t    \\n";
    edited = file;
    const Entry* last = value.entries.empty() ? nullptr : &value.entries.back();
    if (last && last->continued) {
        // The value ends in a line after the last entry's continuation: the
        // new entry goes before that line, continued in its turn.
        edited.insert(last->end, line + "\\\n");
    } else if (last) {
        // The last entry ends the value: it is continued to the new one, which ends it.
        const std::string joint = last->separated ? "\\\n" : " \\n\\\n";
        edited.insert(value.end, joint + line);
    } else {
        // An empty list.
        std::size_t at = value.begin;
        while (at < value.end && isSpace(file[at]))
            ++at;
        if (file.compare(at, 2, "\\\n") == 0)
            edited.insert(at + 2, line + "\\\n");
        else
            edited.insert(value.end, "\t\\\n" + line);
    }
    return ProgramsEdit::Changed;
}

ProgramsEdit removeLumetraEntries(const std::string& file, std::string& edited)
{
    ProgramsValue value;
    if (!findProgramsValue(file, value))
        return ProgramsEdit::NoProgramsList;
    splitEntries(file, value);
    edited = file;
    bool removed = false;
    // Last first, so that the earlier entries' places stay as they were.
    for (std::size_t n = value.entries.size(); n-- > 0;) {
        const Entry& entry = value.entries[n];
        if (entry.program != "lumetra")
            continue;
        std::size_t begin = entry.begin;
        // An entry that ended the value leaves the one before it ending it:
        // that one's continuation goes too.
        if (entry.end == value.end && !entry.continued && begin >= 2 && edited.compare(begin - 2, 2, "\\\n") == 0 &&
            n > 0)
            begin -= 2;
        edited.erase(begin, entry.end - begin);
        value.end -= entry.end - begin;
        removed = true;
    }
    return removed ? ProgramsEdit::Changed : ProgramsEdit::NotThere;
}

} // namespace lumetra
