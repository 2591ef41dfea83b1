#include "hosts/windows/command_line.h"

namespace lumetra {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char lowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Skips the spaces and colons between the run letter and its handle.
std::string_view skipHandleSeparators(std::string_view text)
{
    while (!text.empty() && (isBlank(text.front()) || text.front() == ':')) text.remove_prefix(1);
    return text;
}

// A window handle in decimal, 1..4294967295, followed by nothing but blanks.
// Signs, other characters, overflow and 0 (no window) are refused.
bool readHandle(std::string_view text, std::uint32_t& handle)
{
    text = skipHandleSeparators(text);
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + static_cast<std::uint64_t>(text[digits] - '0');
        if (value > 0xFFFFFFFFull) return false;
        ++digits;
    }
    if (digits == 0 || value == 0) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (!isBlank(text[i])) return false;
    handle = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

RunRequest parseCommandLine(std::string_view arguments)
{
    RunRequest request;
    std::size_t start = 0;
    bool sawSwitch = false;
    while (start < arguments.size() &&
           (isBlank(arguments[start]) || arguments[start] == '-' || arguments[start] == '/')) {
        if (!isBlank(arguments[start])) sawSwitch = true;
        ++start;
    }
    if (start == arguments.size()) {
        // Nothing but blanks is the empty command line; a lone "/" or "-" names no run.
        if (!sawSwitch) request.kind = RunKind::Configure;
        return request;
    }
    std::string_view rest = arguments;
    rest.remove_prefix(start + 1);
    switch (lowerLetter(arguments[start])) {
    case 's':
        request.kind = RunKind::FullScreen;
        break;
    case 'p':
    case 'l':
        if (readHandle(rest, request.window)) request.kind = RunKind::Preview;
        break;
    case 'c':
        request.kind = RunKind::Configure;
        // An owner that cannot be read leaves the dialog to the foreground window,
        // as when none is given.
        request.owner = readHandle(rest, request.window) ? DialogOwner::Given : DialogOwner::Foreground;
        break;
    case 'a':
        request.kind = RunKind::ChangePassword;
        break;
    default:
        break;
    }
    return request;
}

} // namespace lumetra
