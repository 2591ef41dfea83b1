#include "bench_registry.h"

namespace lumetra {

void registerBenchmarks()
{
    registerLiveBenchmarks();
    registerWineBenchmarks();
}

} // namespace lumetra
