// Pumping the calling thread's window messages while a test waits for what
// they bring about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/windows.h"

// Dispatches this thread's messages until the condition holds or the (real)
// time is up; whether it held.
inline bool PumpMessagesUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
