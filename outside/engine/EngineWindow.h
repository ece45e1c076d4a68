// A hidden window on the calling thread that hands the sound device's
// messages and its own timer to the engine object that made it. The device
// posts to a window and timers are a thread's, so a recording or playback
// moves on as that thread pumps its messages.
#pragma once

#include "platform/windows.h"

class EngineWindowSink {
public:
    virtual void OnWaveMessage(UINT, WPARAM, LPARAM) {}
    virtual void OnEngineTimer() {}

protected:
    ~EngineWindowSink() = default;
};

class EngineWindow {
public:
    explicit EngineWindow(EngineWindowSink *sink);
    ~EngineWindow();
    EngineWindow(const EngineWindow &) = delete;
    EngineWindow &operator=(const EngineWindow &) = delete;

    // Null when the window could not be made.
    HWND Get() const { return m_hwnd; }
    // Throws away the device's messages still queued for the window, whose
    // buffers the caller is about to reuse or free.
    void DropWaveMessages() const;
    // The sink's timer, every periodMs of the platform clock.
    bool StartTimer(UINT periodMs) const;
    void StopTimer() const;

private:
    HWND m_hwnd = nullptr;
};
