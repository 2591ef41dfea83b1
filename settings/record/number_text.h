#pragma once
// A whole number as the command line, a page's link and a window id write it:
// decimal digits, or hexadecimal digits after 0x, nothing else around them.
#include <charconv>
#include <string>
#include <system_error>

namespace lumetra {

// False, leaving value as it was, for anything else, an empty text and a
// number beyond Number included.
template <typename Number>
bool readNumberText(const std::string& text, Number& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    if (first == last)
        return false;
    Number read{};
    const auto result = std::from_chars(first, last, read, base);
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    value = read;
    return true;
}

} // namespace lumetra
