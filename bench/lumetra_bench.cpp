#include "bench_registry.h"

namespace lumetra {

void registerBenchmarks()
{
    registerEngineBenchmarks();
    registerPeerBenchmarks();
    registerRenderProcessBenchmarks();
    registerGoalBenchmarks();
    registerSettingsFileBenchmarks();
}

} // namespace lumetra
