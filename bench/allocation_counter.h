#pragma once
// Counts the heap allocations of the benchmark process: the global operator new
// is replaced in allocation_counter.cpp, so a benchmark can tell how many
// allocations a tick or a cycle makes (the drawing path is meant to make none).
#include <cstdint>

namespace lumetra {

std::uint64_t allocationCount();

} // namespace lumetra
