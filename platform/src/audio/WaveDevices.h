// The open wave devices of this process and their sample clocks. A device's
// buffers move in sample time on the platform clock: the driven clock moves
// them from its listener, the host clock from a thread of ours that wakes
// for the next buffer's end.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/WaveFile.h"
#include "platform/audio.h"

namespace plat::audio {

struct WaveDevice {
    bool input = false;
    void *handle = nullptr;
    WAVEFORMATEX format{};
    HWND window = nullptr;  // null for CALLBACK_NULL
    std::deque<WAVEHDR *> queue;

    // The sample clock: `base` frames at tick `anchor`, moving on while
    // `clocking`. An output clocks while it has buffers and is not paused;
    // an input while it is started.
    bool clocking = false;
    uint64_t anchor = 0;
    uint64_t base = 0;

    bool paused = false;       // output
    uint64_t headStart = 0;    // output: the frame where the first queued buffer starts
    TakeWriter take;           // output

    uint64_t captured = 0;     // input: microphone frames handed out or lost
    std::vector<int16_t> microphone;

    DWORD Rate() const { return format.nSamplesPerSec; }
    DWORD FrameBytes() const { return format.nBlockAlign; }
    uint64_t Frames(const WAVEHDR *h) const { return h->dwBufferLength / FrameBytes(); }
    uint64_t Position(uint64_t ticks) const
    {
        return clocking && ticks > anchor ? base + (ticks - anchor) * Rate() / 1000 : base;
    }
    // The first tick at which the clock has reached the frame.
    uint64_t TickOf(uint64_t frame) const
    {
        return frame <= base ? anchor : anchor + ((frame - base) * 1000 + Rate() - 1) / Rate();
    }
    void StartClock(uint64_t ticks)
    {
        anchor = ticks;
        clocking = true;
    }
    void StopClock(uint64_t ticks)
    {
        base = Position(ticks);
        clocking = false;
    }
};

class WaveDevices {
public:
    static WaveDevices &Get();

    // Every call below runs under this lock.
    std::mutex &Lock() { return m_mutex; }

    void *Add(std::unique_ptr<WaveDevice> device);
    void Remove(void *handle);
    // Null for a handle of no open device of that direction.
    WaveDevice *Find(void *handle, bool input);

    // Hands back every buffer whose time came by `ticks`.
    void Update(WaveDevice &device, uint64_t ticks);
    // Marks the buffer done and out of the queue and tells the window.
    void Complete(WaveDevice &device, WAVEHDR *header);
    void Post(const WaveDevice &device, UINT message, WAVEHDR *header);
    // After a device's clock or queue changed: the host thread looks again.
    void Changed() { m_changed.notify_all(); }

private:
    WaveDevices();
    void UpdateAll(uint64_t ticks);
    uint64_t NextDue() const;
    void UpdateOutput(WaveDevice &device, uint64_t ticks);
    void UpdateInput(WaveDevice &device, uint64_t ticks);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uintptr_t, std::unique_ptr<WaveDevice>> m_devices;
    uintptr_t m_nextHandle = 0x5A0001;
};

}  // namespace plat::audio
