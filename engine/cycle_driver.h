#pragma once
// The cycle driver: what the saver window does with each of its messages. A host
// calls these from its window procedure (or its event loop); the background brush,
// the device context and the window itself stay the host's.
#include <cstdint>

#include "engine/platform.h"

namespace lumetra {

// Window creation, after the settings are loaded: builds the angle tables, starts
// the timer, seeds the generator with the calendar time in seconds, resets the
// colour and chooses the first curve pair.
void onCreate(Host& host, std::uint32_t seedSeconds);

// A size message: the client area is width x height (each 0..65535).
void onSize(std::uint32_t clientWidth, std::uint32_t clientHeight);

// The erase message: fills the whole client rectangle with the background.
void onEraseBackground(Surface& dc, int clientWidth, int clientHeight);

// One timer tick: one step drawn, and at the end of a cycle the completion delay,
// the next curve pair, the timer restarted and the window cleared.
void onTimer(Host& host, Surface& dc);

// The close message: stops the timer.
void onClose(Host& host);

} // namespace lumetra
