#include "bench_registry.h"

void registerBenchmarks()
{
    registerLiveBenchmarks();
    registerWineBenchmarks();
}
