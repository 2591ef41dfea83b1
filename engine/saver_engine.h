#pragma once
// One running saver: its settings, its animation, its random generator. A host
// makes one per saver window and turns the window's events into the calls
// below, giving each a Surface to draw on; two engines in one process share
// nothing but the read-only angle tables.
//
// The order of a window's life: onCreate, one onSize for the client size,
// onEraseBackground, then ticks (onTimer, or onTimerHolding with endHold),
// further onSize messages at any time, and onClose. What a host owes the
// engine is listed in engine/platform.h.
#include <cstdint>

#include "engine/animation_state.h"
#include "engine/platform.h"
#include "engine/random.h"
#include "settings/record/saver_settings.h"

namespace lumetra {

class SaverEngine {
public:
    // The engine keeps its own copy of the settings, loaded once per run.
    explicit SaverEngine(const SaverSettings& settings) : settings_(settings) {}

    // Window creation: starts the timer, seeds the generator with the calendar
    // time in seconds, resets the colour and chooses the first curve pair.
    void onCreate(Host& host, std::uint32_t seedSeconds);

    // A size message: the client area is width x height (each 0..65535).
    void onSize(std::uint32_t clientWidth, std::uint32_t clientHeight);

    // The erase message: fills the whole client rectangle with the background.
    static void onEraseBackground(Surface& dc, int clientWidth, int clientHeight);

    // One timer tick: one step drawn, and after the cycle's last step the end
    // of the cycle — the timer stopped, the completion delay waited out here,
    // one host.sleep(1000) per second, the next curve pair chosen, the timer
    // restarted and the window cleared, all within the tick.
    void onTimer(BlockingHost& host, Surface& dc);

    // The same tick for a host that keeps handling its events while the
    // finished figure is held. The end of a cycle stops after the timer: the
    // tick returns the completion delay in milliseconds, and the host calls
    // endHold once that time has passed, which does the rest of the cycle's
    // end in the same order. Returns 0 when nothing is to be held (no cycle
    // ended, or it ended with no delay and is finished already).
    std::uint64_t onTimerHolding(Host& host, Surface& dc);

    // Ends the hold that onTimerHolding asked for; nothing when none is on.
    void endHold(Host& host, Surface& dc);
    bool holding() const { return holding_; }

    // The close message: stops the timer.
    void onClose(Host& host);

    const SaverSettings& settings() const { return settings_; }
    const AnimationState& state() const { return state_; }
    const RandomGenerator& random() const { return random_; }

private:
    // One tick; waiter, when given, waits out the completion delay in place.
    std::uint64_t tick(Host& host, BlockingHost* waiter, Surface& dc);
    std::int32_t fullRadius() const;
    void beginCycle(Surface& dc);
    void startNextCycle(Host& host, Surface& dc);

    SaverSettings settings_;
    AnimationState state_;
    RandomGenerator random_;
    bool holding_ = false;
};

// The start of a saver window, as every host gives it to its engine: creation
// with the seed, the client size (host.clientSized, then the size message),
// then a clear of the whole client area.
void startSaverWindow(SaverEngine& engine, Host& host, Surface& surface, int clientWidth, int clientHeight,
                      std::uint32_t seed);

// The size alone: host.clientSized, then the engine's size message. The
// Windows saver gets the clear that follows as a message of its own.
void sizeSaverWindow(SaverEngine& engine, Host& host, int clientWidth, int clientHeight);

// A change of the client size: the size, then the whole clear that the saver
// window's class gives on every change of size.
void resizeSaverWindow(SaverEngine& engine, Host& host, Surface& surface, int clientWidth, int clientHeight);

} // namespace lumetra
