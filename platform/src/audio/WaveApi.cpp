// The wave calls of the core module over the process's wave devices.
#include <memory>
#include <mutex>

#include "audio/WaveDevices.h"
#include "audio/WaveFile.h"
#include "internal/Clock.h"
#include "platform/audio.h"
#include "platform/user.h"

using plat::audio::kHighestRate;
using plat::audio::kLowestRate;
using plat::audio::kMicrophoneRate;
using plat::audio::WaveDevice;
using plat::audio::WaveDevices;

namespace {

// 16-bit PCM whose fields agree with each other; the input takes 8000 Hz mono
// only, the output one or two channels at 8000-48000 Hz.
bool FormatServed(const WAVEFORMATEX &f, bool input)
{
    // The derived fields must match exactly: 44100 Hz stereo passes only with a block align of 4
    // and 176400 bytes per second, 8000 Hz mono only with 2 and 16000.
    if (f.wFormatTag != WAVE_FORMAT_PCM || f.wBitsPerSample != 16 || f.nBlockAlign != f.nChannels * 2 ||
        f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign)
        return false;
    if (input)
        return f.nChannels == 1 && f.nSamplesPerSec == kMicrophoneRate;
    return (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= kLowestRate &&
           f.nSamplesPerSec <= kHighestRate;
}

// Checks the arguments, builds the device and hands it to the shared device list, whose handle
// goes to *out. Once both pointers have passed, *out is null, so a failed open leaves the caller
// no stale handle.
MMRESULT Open(bool input, void **out, UINT deviceId, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD flags)
{
    if (!out || !format)
        return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (deviceId != 0 && deviceId != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    // Agrees with waveInGetNumDevs, which counts no input device in this state.
    if (input && !plat::audio::MicrophonePresent())
        return MMSYSERR_NODRIVER;
    // The flags are compared whole, so a further bit combined with either value is refused too.
    if (flags != CALLBACK_NULL && flags != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    if (!FormatServed(*format, input))
        return WAVERR_BADFORMAT;
    HWND window = flags == CALLBACK_WINDOW ? reinterpret_cast<HWND>(callback) : nullptr;
    if (flags == CALLBACK_WINDOW && !IsWindow(window))
        return MMSYSERR_INVALPARAM;

    // Until it is added to the list the device belongs to this function alone, so a return on
    // failure frees it and needs no lock.
    auto device = std::make_unique<WaveDevice>();
    device->input = input;
    device->format = *format;
    // Only the fixed structure was copied, so the stored format must not claim extra bytes behind
    // it.
    device->format.cbSize = 0;
    device->window = window;
    if (!input && !device->take.Create(format->nSamplesPerSec, format->nChannels))
        return MMSYSERR_ERROR;

    WaveDevices &devices = WaveDevices::Get();
    std::lock_guard lock(devices.Lock());
    *out = devices.Add(std::move(device));
    // Add has taken the device over and left the local pointer empty, hence the lookup by handle.
    // The lock is still held, so no other call can close the device before its open message is
    // posted.
    devices.Post(*devices.Find(*out, input), input ? MM_WIM_OPEN : MM_WOM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
}

// A null data pointer is accepted only with a length of zero; a size larger than WAVEHDR passes.
bool HeaderUsable(const WAVEHDR *h, UINT size)
{
    return h && size >= sizeof(WAVEHDR) && (h->lpData || h->dwBufferLength == 0);
}

// Runs `body` on the open device of that direction under the devices' lock,
// its due buffers handed back first, so every call sees the device as of now.
template <typename Body>
MMRESULT WithDevice(void *handle, bool input, Body body)
{
    WaveDevices &devices = WaveDevices::Get();
    // Held until the body has returned, because the pointer from Find is good only while no other
    // thread can remove the device. The bodies therefore run with the lock already taken.
    std::lock_guard lock(devices.Lock());
    WaveDevice *device = devices.Find(handle, input);
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // Read after the lock is obtained, so time spent waiting for it counts. Update and the body
    // share this one instant.
    uint64_t now = plat::ClockTicks();
    devices.Update(*device, now);
    MMRESULT result = body(devices, *device, now);
    // Runs even when the body refused, since Update may have altered the device before it. It must
    // not touch the device, which Close has removed by now.
    devices.Changed();
    return result;
}

MMRESULT Close(void *handle, bool input)
{
    return WithDevice(handle, input, [&](WaveDevices &devices, WaveDevice &d, uint64_t) -> MMRESULT {
        // Buffers that were due have just been handed back, so this refuses only for those still
        // pending; a reset returns them and lets the close succeed.
        if (!d.queue.empty())
            return WAVERR_STILLPLAYING;
        d.take.Close();
        // Posted before Remove, as the message needs the device that Remove takes away.
        devices.Post(d, input ? MM_WIM_CLOSE : MM_WOM_CLOSE, nullptr);
        devices.Remove(handle);
        return MMSYSERR_NOERROR;
    });
}

MMRESULT Prepare(void *handle, bool input, LPWAVEHDR h, UINT size)
{
    return WithDevice(handle, input, [&](WaveDevices &, WaveDevice &, uint64_t) -> MMRESULT {
        if (!HeaderUsable(h, size))
            return MMSYSERR_INVALPARAM;
        // The flag in the header is the whole record of the preparation; the device serves only to
        // validate the handle. Preparing twice changes nothing.
        h->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    });
}

MMRESULT Unprepare(void *handle, bool input, LPWAVEHDR h, UINT size)
{
    return WithDevice(handle, input, [&](WaveDevices &, WaveDevice &, uint64_t) -> MMRESULT {
        if (!HeaderUsable(h, size))
            return MMSYSERR_INVALPARAM;
        // A queued header is still referenced by the device's queue, so it must stay prepared
        // until it is handed back.
        if (h->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        h->dwFlags &= ~DWORD(WHDR_PREPARED);
        return MMSYSERR_NOERROR;
    });
}

// What a buffer must be to join a queue.
MMRESULT Queueable(const WAVEHDR *h, UINT size)
{
    // Goes first, because the flags may be read only once the header is known to be non-null and
    // large enough.
    if (!HeaderUsable(h, size))
        return MMSYSERR_INVALPARAM;
    if (!(h->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (h->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    return MMSYSERR_NOERROR;
}

// Hands back every queued buffer in order.
void ReturnAll(WaveDevices &devices, WaveDevice &d)
{
    while (!d.queue.empty()) {
        WAVEHDR *h = d.queue.front();
        // Off the queue before Complete, so the queue never refers to a header already returned.
        d.queue.pop_front();
        devices.Complete(d, h);
    }
}

}  // namespace

extern "C" PLATFORM_API UINT waveInGetNumDevs()
{
    return plat::audio::MicrophonePresent() ? 1 : 0;
}

extern "C" PLATFORM_API UINT waveOutGetNumDevs()
{
    return 1;
}

extern "C" PLATFORM_API MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                                            DWORD_PTR, DWORD fdwOpen)
{
    // The unnamed instance argument is dropped; only a window can be notified.
    return Open(true, reinterpret_cast<void **>(phwi), uDeviceID, pwfx, dwCallback, fdwOpen);
}

extern "C" PLATFORM_API MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx,
                                             DWORD_PTR dwCallback, DWORD_PTR, DWORD fdwOpen)
{
    return Open(false, reinterpret_cast<void **>(phwo), uDeviceID, pwfx, dwCallback, fdwOpen);
}

extern "C" PLATFORM_API MMRESULT waveInClose(HWAVEIN hwi)
{
    return Close(hwi, true);
}

extern "C" PLATFORM_API MMRESULT waveOutClose(HWAVEOUT hwo)
{
    return Close(hwo, false);
}

extern "C" PLATFORM_API MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return Prepare(hwi, true, pwh, cbwh);
}

extern "C" PLATFORM_API MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return Prepare(hwo, false, pwh, cbwh);
}

extern "C" PLATFORM_API MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return Unprepare(hwi, true, pwh, cbwh);
}

extern "C" PLATFORM_API MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return Unprepare(hwo, false, pwh, cbwh);
}

extern "C" PLATFORM_API MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    return WithDevice(hwi, true, [&](WaveDevices &, WaveDevice &d, uint64_t) -> MMRESULT {
        // MMSYSERR_NOERROR is zero, so the branch is taken only for a refusal.
        if (MMRESULT refused = Queueable(pwh, cbwh))
            return refused;
        pwh->dwBytesRecorded = 0;
        // A reused header arrives prepared and done, and leaves prepared and queued.
        pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
        d.queue.push_back(pwh);
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveInStart(HWAVEIN hwi)
{
    return WithDevice(hwi, true, [&](WaveDevices &devices, WaveDevice &d, uint64_t now) -> MMRESULT {
        if (d.clocking)
            return MMSYSERR_NOERROR;
        // A microphone file of another format is no microphone.
        plat::audio::PcmSound sound;
        // The file is read again at each start. If it is unusable the start still succeeds, with
        // no samples, and both counters return to zero either way.
        bool usable = plat::audio::ReadPcmWave(plat::audio::MicrophonePath(), &sound) &&
                      sound.rate == kMicrophoneRate && sound.channels == 1;
        d.microphone = usable ? std::move(sound.samples) : std::vector<int16_t>();
        d.base = 0;
        d.captured = 0;
        d.StartClock(now);
        // The Update in WithDevice ran before the clock started; this one looks at the queue with
        // it running.
        devices.Update(d, now);
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveInStop(HWAVEIN hwi)
{
    return WithDevice(hwi, true, [&](WaveDevices &devices, WaveDevice &d, uint64_t now) -> MMRESULT {
        if (!d.clocking)
            return MMSYSERR_NOERROR;
        // Only a partly filled front buffer goes back. With three queued and the first half full,
        // that one is returned and two stay for the next start, so waveInClose still needs
        // waveInReset.
        if (!d.queue.empty() && d.queue.front()->dwBytesRecorded > 0) {
            WAVEHDR *h = d.queue.front();
            d.queue.pop_front();
            devices.Complete(d, h);
        }
        d.StopClock(now);
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveInReset(HWAVEIN hwi)
{
    return WithDevice(hwi, true, [&](WaveDevices &devices, WaveDevice &d, uint64_t now) -> MMRESULT {
        d.StopClock(now);
        // Empty and partly filled buffers alike are returned. The counters can stay as they are,
        // since waveInStart zeroes them.
        ReturnAll(devices, d);
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return WithDevice(hwo, false, [&](WaveDevices &devices, WaveDevice &d, uint64_t now) -> MMRESULT {
        if (MMRESULT refused = Queueable(pwh, cbwh))
            return refused;
        pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
        // An empty queue means a stopped clock: the buffer starts where the last one ended.
        if (d.queue.empty())
            d.headStart = d.base;
        d.queue.push_back(pwh);
        // While paused the buffer just waits for waveOutRestart. A clock already running is left
        // alone, so writing behind other buffers does not disturb the position.
        if (!d.paused && !d.clocking)
            d.StartClock(now);
        // A buffer without a whole frame is done at once.
        devices.Update(d, now);
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveOutPause(HWAVEOUT hwo)
{
    return WithDevice(hwo, false, [&](WaveDevices &, WaveDevice &d, uint64_t now) -> MMRESULT {
        if (d.clocking)
            d.StopClock(now);
        // Set even when nothing plays, so that later writes queue up without starting the clock.
        d.paused = true;
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    return WithDevice(hwo, false, [&](WaveDevices &, WaveDevice &d, uint64_t now) -> MMRESULT {
        // With an empty queue the clock stays stopped and the next waveOutWrite starts it. Without
        // a pause nothing is restarted.
        if (d.paused && !d.queue.empty())
            d.StartClock(now);
        d.paused = false;
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveOutReset(HWAVEOUT hwo)
{
    return WithDevice(hwo, false, [&](WaveDevices &devices, WaveDevice &d, uint64_t now) -> MMRESULT {
        // The speaker keeps what it played of the buffer it was in.
        if (!d.queue.empty()) {
            // Must precede ReturnAll, which empties the queue. At position 12000 with the head
            // buffer starting at 8000, 4000 frames were played, which is 8000 bytes in 16-bit
            // mono.
            uint64_t played = d.Position(now) - d.headStart;
            d.take.Append(reinterpret_cast<const BYTE *>(d.queue.front()->lpData), size_t(played * d.FrameBytes()));
        }
        ReturnAll(devices, d);
        d.clocking = false;
        // A reset also ends a pause, so the next write plays without waveOutRestart.
        d.paused = false;
        d.base = 0;
        d.headStart = 0;
        return MMSYSERR_NOERROR;
    });
}

extern "C" PLATFORM_API MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt)
{
    return WithDevice(hwo, false, [&](WaveDevices &, WaveDevice &d, uint64_t now) -> MMRESULT {
        if (!pmmt || cbmmt < sizeof(MMTIME))
            return MMSYSERR_INVALPARAM;
        uint64_t frames = d.Position(now);
        if (pmmt->wType == TIME_SAMPLES) {
            pmmt->u.sample = DWORD(frames);
        } else {
            // Any format other than samples is answered in milliseconds, and wType is rewritten to
            // say so; callers must read it back.
            pmmt->wType = TIME_MS;
            // Multiplied in 64 bits before narrowing: 32 bits would overflow after about 97
            // seconds at 44100 Hz. 12000 frames at 8000 Hz give 1500.
            pmmt->u.ms = DWORD(frames * 1000 / d.Rate());
        }
        return MMSYSERR_NOERROR;
    });
}
