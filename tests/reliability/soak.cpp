// The soak: the saver started again and again from random raw stored values
// (each of the eight missing or any 32-bit number, with the edges and the
// dialog's ranges drawn more often than chance would draw them), in small
// windows of random size that change at random ticks, on the virtual clock.
// Built with the sanitizers, any undefined behaviour or bad memory access ends
// the run; the live heap is compared between the end of cycle 1000 and the end
// of the last cycle, each taken between two saver windows, when no window's
// pixels are held.
//
//   lumetra_soak [--cycles N] [--seed N] [--largest-side N]
//
// Prints one line per checkpoint and "soak: N cycles, ..." at the end; exits 1
// when the heap grew.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>

#include "engine/animation_state.h"
#include "tests/support/saver_run.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMETRA_SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LUMETRA_SOAK_ASAN 1
#endif
#ifdef LUMETRA_SOAK_ASAN
// The address sanitizer's own count of the bytes allocated and not yet freed
// (mallinfo knows nothing of its allocator).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifndef LUMETRA_SOAK_ASAN
// Without the sanitizer, every C++ allocation of the program is counted here:
// malloc's own statistics also count the chunks that its per-thread caches
// hold, which grow as the run meets more sizes without anything leaking.
namespace {
std::atomic<std::uint64_t> allocatedBytes{0};

void* counted(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    allocatedBytes += ::malloc_usable_size(block);
    return block;
}

void uncounted(void* block)
{
    if (!block)
        return;
    allocatedBytes -= ::malloc_usable_size(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* block) noexcept { uncounted(block); }
void operator delete[](void* block) noexcept { uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { uncounted(block); }
#endif

namespace lumetra {
namespace {
// Bytes of the heap in use by the program.
std::uint64_t liveHeapBytes()
{
#ifdef LUMETRA_SOAK_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return allocatedBytes.load();
#endif
}

std::uint64_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// A stored number as someone other than the dialog might have written it.
std::uint32_t rawNumber(std::mt19937_64& random, StoredValue value)
{
    static const std::uint32_t edges[] = {0,          1,          2,          3,          9,          10,
                                          11,         30,         50,         60,         61,         100,
                                          500,        501,        999,        1000,       1001,       1023,
                                          1024,       65535,      65536,      0x7FFFFFFF, 0x80000000, 0x80000001,
                                          0xFFFFFFFE, 0xFFFFFFFF, 510,        14,         1022,       0x3FF};
    switch (random() % 4) {
    case 0:
        return static_cast<std::uint32_t>(random());
    case 1:
        return edges[random() % (sizeof edges / sizeof edges[0])];
    case 2:
        return static_cast<std::uint32_t>(random() % 1024);
    default:
        // What the dialog stores.
        switch (value) {
        case StoredValue::RadiusFactor: return static_cast<std::uint32_t>(random() % 501);
        case StoredValue::ImagesPerSec: return static_cast<std::uint32_t>(1 + random() % 1000);
        case StoredValue::JoinTheDots: return static_cast<std::uint32_t>(random() % 2);
        case StoredValue::ObjectShape: return static_cast<std::uint32_t>(random() % 256 + 1) << 1;
        case StoredValue::ObjectRotation: return static_cast<std::uint32_t>(random() % 7 + 1) << 1;
        case StoredValue::ColourOption: return 10u + 20u * static_cast<std::uint32_t>(random() % 3);
        case StoredValue::ZoomOption: return static_cast<std::uint32_t>(random() % 512) << 1;
        case StoredValue::EndDelay: return static_cast<std::uint32_t>(random() % 61);
        }
    }
    return 0;
}

int clientSide(std::mt19937_64& random, int largestSide)
{
    switch (random() % 8) {
    case 0: return static_cast<int>(random() % 4); // 0, 1, 2 and 3: no room at all
    case 1: return largestSide;
    default: return static_cast<int>(random() % static_cast<std::uint64_t>(largestSide + 1));
    }
}

bool readCount(const char* text, std::uint64_t& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0';
}
} // namespace
} // namespace lumetra

int main(int argc, char** argv)
{
    using namespace lumetra;
    std::uint64_t cycles = 100000, seed = 20261222, largestSide = 96;
    for (int i = 1; i < argc; ++i) {
        std::uint64_t* target = !std::strcmp(argv[i], "--cycles")         ? &cycles
                                : !std::strcmp(argv[i], "--seed")         ? &seed
                                : !std::strcmp(argv[i], "--largest-side") ? &largestSide
                                                                           : nullptr;
        if (!target || i + 1 >= argc || !readCount(argv[++i], *target) || largestSide < 1 || largestSide > 65535) {
            std::fprintf(stderr, "usage: lumetra_soak [--cycles N] [--seed N] [--largest-side 1..65535]\n");
            return 2;
        }
    }
    const std::uint64_t checkpoint = cycles < 2000 ? cycles / 2 : 1000;
    // Printed before anything is measured: the first line also sets up the
    // output's buffer.
    std::printf("soak: %" PRIu64 " cycles from seed %" PRIu64 ", windows up to %" PRIu64 " pixels a side\n", cycles,
                seed, largestSide);
    std::fflush(stdout);
    std::mt19937_64 random(seed);
    std::uint64_t cycle = 0, ticks = 0, runs = 0, resizes = 0, arcsLeftOut = 0;
    std::uint64_t heapAtCheckpoint = 0, residentAtCheckpoint = 0;
    bool checkpointTaken = false;

    while (cycle < cycles) {
        // A new saver window, as the system starts one, for one to three cycles.
        StoredNumbers numbers;
        for (int i = 0; i < storedValueCount; ++i) {
            numbers.present[i] = random() % 16 != 0;
            numbers.number[i] = rawNumber(random, static_cast<StoredValue>(i));
        }
        const int side = static_cast<int>(largestSide);
        auto run = std::make_unique<SaverRun>();
        run->start(numbers, static_cast<std::uint32_t>(random()), clientSide(random, side), clientSide(random, side));
        ++runs;
        const std::uint64_t runCycles = 1 + random() % 3;
        for (std::uint64_t c = 0; c < runCycles && cycle < cycles; ++c, ++cycle) {
            for (int tick = 0; tick <= lastStep; ++tick) {
                if (random() % 256 == 0) {
                    run->resize(clientSide(random, side), clientSide(random, side));
                    ++resizes;
                }
                if (!run->tick()) {
                    std::fprintf(stderr, "soak: the timer stopped at cycle %" PRIu64 "\n", cycle);
                    return 1;
                }
                ++ticks;
                const std::int32_t step = run->host->engine.state().step;
                if (step < 0 || step > lastStep) {
                    std::fprintf(stderr, "soak: step %d at cycle %" PRIu64 "\n", step, cycle);
                    return 1;
                }
            }
        }
        run->close();
        arcsLeftOut += run->window.arcsLeftOut;
        run.reset();

        if (!checkpointTaken && cycle >= checkpoint) {
            checkpointTaken = true;
            heapAtCheckpoint = liveHeapBytes();
            residentAtCheckpoint = residentBytes();
            std::printf("soak: after %" PRIu64 " cycles: heap %" PRIu64 " bytes, resident %" PRIu64 " KiB\n", cycle,
                        heapAtCheckpoint, residentAtCheckpoint / 1024);
        }
    }
    const std::uint64_t heapAtEnd = liveHeapBytes();
    const std::uint64_t residentAtEnd = residentBytes();
    std::printf("soak: after %" PRIu64 " cycles: heap %" PRIu64 " bytes, resident %" PRIu64 " KiB\n", cycle, heapAtEnd,
                residentAtEnd / 1024);
    std::printf("soak: %" PRIu64 " cycles, %" PRIu64 " ticks in %" PRIu64 " saver windows, %" PRIu64
                " size changes, %" PRIu64 " outsized circles counted\n",
                cycle, ticks, runs, resizes, arcsLeftOut);
    if (heapAtEnd > heapAtCheckpoint) {
        std::fprintf(stderr, "soak: the heap grew by %" PRIu64 " bytes between cycle %" PRIu64 " and the end\n",
                     heapAtEnd - heapAtCheckpoint, checkpoint);
        return 1;
    }
    return 0;
}
