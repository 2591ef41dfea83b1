#include "bench_registry.h"

void registerBenchmarks()
{
    registerEngineBenchmarks();
    registerPeerBenchmarks();
    registerRenderProcessBenchmarks();
}
