#pragma once
// The engine's Host for the saver window: its timer 1, the completion delay and
// the clear through WM_ERASEBKGND.
#include <windows.h>

#include "engine/platform.h"

namespace lumetra {

struct WindowHost final : BlockingHost {
    explicit WindowHost(HWND window) : window(window) {}

    TimerId startTimer(std::uint32_t periodMs) override;
    void stopTimer() override;
    // The completion delay. It keeps its length, but it does not make the saver
    // deaf: it ends as soon as input that closes the full-screen saver is queued
    // (the message loop handles that input right after the tick), and messages
    // that other threads send to the window are handled while it waits, so the
    // window never looks hung.
    bool sleep(std::uint32_t ms) override;
    void clearWindow(Surface& surface) override;

    HWND window;
};

} // namespace lumetra
