#pragma once

namespace lumetra {

// The benchmark groups, registered by name at start-up so that their cases
// can be generated from the shapes, modes and radii.

// Each benchmark program defines this: it registers the program's groups.
void registerBenchmarks();

void registerEngineBenchmarks();        // ticks, path, cycles (lumetra_bench)
void registerPeerBenchmarks();          // ours against Cairo (lumetra_bench)
void registerRenderProcessBenchmarks(); // lumetra render as a process (lumetra_bench)
void registerGoalBenchmarks();          // each goal beside its floor (lumetra_bench)
void registerSettingsFileBenchmarks();  // the settings file against its size (lumetra_bench)
void registerLiveBenchmarks();          // the X11 saver under Xvfb (lumetra_live_bench)
void registerWineBenchmarks();          // Lumetra.scr under Wine (lumetra_live_bench)

} // namespace lumetra
