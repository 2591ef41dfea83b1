// The engine's numbers as the WebAssembly build computes them
// (tests/crosscheck/engine_numbers.h), printed for the native build's
// lumetra_crosscheck --numbers to compare with its own.
#include <cstdio>

#include "engine_numbers.h"

int main()
{
    const std::string numbers = lumetra::engineNumbers();
    std::fwrite(numbers.data(), 1, numbers.size(), stdout);
    return 0;
}
