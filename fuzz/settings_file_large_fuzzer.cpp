// Settings files of many megabytes, up to past the size limit: each input is
// a recipe (a head, a body repeated up to millions of times, a tail) for the
// file, which then goes through the same checks as the small fuzzer's
// (settings_file_checks.h). Run with the usual timeout and memory limit, it
// fails on any load or save that costs more than one pass or more than a few
// times the file's size: a million blank lines, a million sections, one line
// of 16 MiB, a file one byte past the limit, a save that would take it there.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/settings_file_checks.h"
#include "files/settings/settings_file.h"

namespace lumetra {
namespace {
// A little past the limit, so that files just over it are made as often as
// those just under it.
constexpr std::size_t largestMade = settingsFileSizeLimit + (settingsFileSizeLimit >> 6);
} // namespace
} // namespace lumetra

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace lumetra;
    // Five bytes choose the save, three the repetitions, two the lengths of
    // the head and the tail; the rest is the head, the body and the tail.
    FuzzInput input(data, size);
    const auto saved = static_cast<StoredValue>(input.byte() % storedValueCount);
    const std::uint32_t number = input.number();
    std::size_t repeats = input.byte();
    repeats |= static_cast<std::size_t>(input.byte()) << 8;
    repeats |= static_cast<std::size_t>(input.byte()) << 16;
    // Both length bytes are read before what is left is measured, so that
    // the head and the tail never claim more than the bytes after them.
    const std::size_t headWanted = input.byte();
    const std::size_t tailWanted = input.byte();
    const std::size_t headLength = std::min(headWanted, input.left());
    const std::size_t tailLength = std::min(tailWanted, input.left() - headLength);
    const char* parts = reinterpret_cast<const char*>(data) + input.at;
    const std::string head(parts, headLength);
    const std::string body(parts + headLength, input.left() - headLength - tailLength);
    const std::string tail(parts + input.left() - tailLength, tailLength);

    std::string bytes = head;
    if (!body.empty()) {
        repeats = std::min(repeats, (largestMade - head.size() - tail.size()) / body.size());
        bytes.reserve(head.size() + body.size() * repeats + tail.size());
        for (std::size_t i = 0; i < repeats; ++i)
            bytes += body;
    }
    bytes += tail;
    checkSettingsFileBytes(bytes, saved, number);
    return 0;
}
