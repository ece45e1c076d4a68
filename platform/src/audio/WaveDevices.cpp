/*
 * Moves queued wave buffers in sample time and hands each one back when the device's clock has
 * passed its last frame. Two drivers run the same update: the clock listener, and a detached
 * thread that waits on what NextDue returns. Finished buffers end in Complete, which flags the
 * header and posts to the device's window. The device map, queues and clocks are shared under
 * m_mutex, which callers of the public calls must already hold.
 */
#include "audio/WaveDevices.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "internal/Clock.h"
#include "internal/HostDeadlines.h"
#include "platform/user.h"

namespace plat::audio {

WaveDevices &WaveDevices::Get()
{
    // Never destroyed: its thread waits on it for as long as the process lives.
    static WaveDevices *devices = new WaveDevices;
    return *devices;
}

WaveDevices::WaveDevices()
{
    // The listener takes m_mutex itself. The mutex is not recursive, so a thread that holds it
    // must not run this listener.
    AddClockListener([this](uint64_t) {
        std::lock_guard lock(m_mutex);
        UpdateAll(ClockTicks());
        m_changed.notify_all();
    });
    std::thread([this] {
        std::unique_lock lock(m_mutex);
        WaitForHostDeadlines(lock, m_changed, {ClockTicks, 1}, [this] { return NextDue(); },
                             [this](uint64_t now) { UpdateAll(now); });
    }).detach();
}

void *WaveDevices::Add(std::unique_ptr<WaveDevice> device)
{
    // Handles count up and are not reused, so a handle kept after Remove finds nothing instead of
    // a newer device.
    uintptr_t key = m_nextHandle++;
    device->handle = reinterpret_cast<void *>(key);
    m_devices.emplace(key, std::move(device));
    return reinterpret_cast<void *>(key);
}

void WaveDevices::Remove(void *handle)
{
    m_devices.erase(reinterpret_cast<uintptr_t>(handle));
}

WaveDevice *WaveDevices::Find(void *handle, bool input)
{
    auto it = m_devices.find(reinterpret_cast<uintptr_t>(handle));
    return it != m_devices.end() && it->second->input == input ? it->second.get() : nullptr;
}

void WaveDevices::Post(const WaveDevice &device, UINT message, WAVEHDR *header)
{
    if (device.window)
        PostMessageW(device.window, message, reinterpret_cast<WPARAM>(device.handle),
                     reinterpret_cast<LPARAM>(header));
}

void WaveDevices::Complete(WaveDevice &device, WAVEHDR *header)
{
    // The flags change before the message is posted, so the window finds the header finished when
    // it handles the message.
    header->dwFlags = (header->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
    Post(device, device.input ? MM_WIM_DATA : MM_WOM_DONE, header);
}

void WaveDevices::Update(WaveDevice &device, uint64_t ticks)
{
    if (device.input)
        UpdateInput(device, ticks);
    else
        UpdateOutput(device, ticks);
}

// Buffers play one after the other without a gap; when the last one ends the
// clock stops there until the next write.
void WaveDevices::UpdateOutput(WaveDevice &d, uint64_t ticks)
{
    if (!d.clocking)
        return;
    uint64_t now = d.Position(ticks);
    while (!d.queue.empty()) {
        WAVEHDR *h = d.queue.front();
        // At 8000 Hz with 2-byte frames, 1600 bytes are 800 frames. From base 0 the position
        // reaches 800 after 100 ms, and the buffer completes on that tick.
        uint64_t end = d.headStart + d.Frames(h);
        if (now < end)
            break;
        // The take gets a buffer once it has played in full, and before Complete, after which its
        // owner may reuse the memory.
        d.take.Append(reinterpret_cast<const BYTE *>(h->lpData), size_t(d.Frames(h) * d.FrameBytes()));
        d.queue.pop_front();
        d.headStart = end;
        Complete(d, h);
    }
    if (d.queue.empty()) {
        // The clock stops at the last buffer's end, not at `now`, so a late update adds no gap.
        d.base = d.headStart;
        d.clocking = false;
    }
}

// The microphone runs on whether or not a buffer waits: frames that find no
// buffer are lost, as they would be on a real device.
void WaveDevices::UpdateInput(WaveDevice &d, uint64_t ticks)
{
    if (!d.clocking)
        return;
    uint64_t now = d.Position(ticks);
    while (!d.queue.empty()) {
        WAVEHDR *h = d.queue.front();
        uint64_t room = d.Frames(h) - h->dwBytesRecorded / 2;
        // The subtraction is unsigned, so `captured` must not be ahead of `now`.
        uint64_t count = std::min(room, now - d.captured);
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t at = d.captured + i;
            // Past the end of the microphone's sound the input records silence.
            int16_t sample = at < d.microphone.size() ? d.microphone[size_t(at)] : 0;
            std::memcpy(h->lpData + h->dwBytesRecorded + i * 2, &sample, 2);
        }
        h->dwBytesRecorded += DWORD(count * 2);
        d.captured += count;
        // A part-filled buffer stays at the front; its dwBytesRecorded tells the next update where
        // to go on.
        if (count < room)
            break;
        d.queue.pop_front();
        Complete(d, h);
    }
    if (d.queue.empty())
        d.captured = now;
}

void WaveDevices::UpdateAll(uint64_t ticks)
{
    for (auto &[key, device] : m_devices)
        Update(*device, ticks);
}

uint64_t WaveDevices::NextDue() const
{
    uint64_t due = UINT64_MAX;
    for (const auto &[key, device] : m_devices) {
        const WaveDevice &d = *device;
        if (!d.clocking || d.queue.empty())
            continue;
        const WAVEHDR *h = d.queue.front();
        // An input buffer is due when its remaining room fills: with 1000 frames captured and 200
        // of 800 recorded, at frame 1600. TickOf rounds up, so the clock has reached that frame on
        // waking.
        uint64_t end = d.input ? d.captured + (d.Frames(h) - h->dwBytesRecorded / 2) : d.headStart + d.Frames(h);
        due = std::min(due, d.TickOf(end));
    }
    return due;
}

}  // namespace plat::audio
