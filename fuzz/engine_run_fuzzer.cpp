// The saver started with whatever the key holds and shown in a window of any
// size: the eight stored values, each missing or any 32-bit number; the client
// size, 0 and 1 included; the seed; a few hundred ticks, through the end of a
// cycle, with size changes at any tick.
//
// Input: a byte of which values are present, eight numbers, the seed, the
// client width and height, a byte for the run's length, then size changes of
// five bytes each (how many ticks after the last one it comes, the new width and height).
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "tests/support/saver_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    FuzzInput input(data, size);
    StoredNumbers numbers;
    const std::uint8_t present = input.byte();
    for (int i = 0; i < storedValueCount; ++i) {
        numbers.present[i] = (present >> i) & 1u;
        numbers.number[i] = input.number();
    }
    const std::uint32_t seed = input.number();
    const int width = input.word();
    const int height = input.word();
    // 300 to 555 ticks: always past the end of the first cycle.
    const int ticks = 300 + input.byte();

    SaverRun run;
    run.start(numbers, seed, width, height);
    int nextResizeAt = input.atEnd() ? ticks : input.byte();
    for (int tick = 0; tick < ticks; ++tick) {
        while (tick == nextResizeAt) {
            const int newWidth = input.word();
            const int newHeight = input.word();
            run.resize(newWidth, newHeight);
            nextResizeAt = input.atEnd() ? ticks : tick + input.byte();
        }
        FUZZ_CHECK(run.tick());
        FUZZ_CHECK(run.host->engine.state().step >= 0 && run.host->engine.state().step <= lastStep);
    }
    run.close();
    FUZZ_CHECK(!run.tick());
    return 0;
}
