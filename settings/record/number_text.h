#pragma once
// A whole number as the command line, a page's link and a window id write it:
// decimal digits, or hexadecimal digits after 0x, with an optional sign in
// front (a plus, as a number box takes it too, or a minus where Number is
// signed), nothing else around them.
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace lumetra {

// False, leaving value as it was, for anything else, an empty text and a
// number beyond Number included.
template <typename Number>
bool readNumberText(const std::string& text, Number& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    if (negative && !std::is_signed_v<Number>)
        return false;
    int base = 10;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        base = 16;
    }
    // After the sign, digits alone.
    if (first == last || *first == '-' || *first == '+')
        return false;
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(first, last, magnitude, base);
    if (result.ec != std::errc() || result.ptr != last)
        return false;
    const auto largest = static_cast<unsigned long long>(std::numeric_limits<Number>::max());
    if (magnitude > largest + (negative ? 1u : 0u))
        return false;
    // Two's complement, as C++20 defines the conversion: -(largest + 1) too.
    value = negative ? static_cast<Number>(0ull - magnitude) : static_cast<Number>(magnitude);
    return true;
}

} // namespace lumetra
