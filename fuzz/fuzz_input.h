#pragma once
// Reading a fuzzer's bytes as the numbers a target needs. Past the end every
// read gives 0, so any input, the empty one included, is a whole case.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace lumetra {

struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool atEnd() const { return at >= size; }
    std::size_t left() const { return at < size ? size - at : 0; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word()
    {
        std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    std::uint32_t number()
    {
        std::uint32_t low = word();
        return low | (static_cast<std::uint32_t>(word()) << 16);
    }
};

// A broken promise of the code under test: reported like a crash, so that the
// fuzzer keeps the input and the replay suite fails on it.
#define FUZZ_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                        \
        }                                                                                        \
    } while (0)

} // namespace lumetra
