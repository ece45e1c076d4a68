// Playback of an audio instance's loaded sound on the speaker, in buffers of
// 200 ms: the owner window hears the position after each buffer, the pause,
// and the end.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "EngineWindow.h"
#include "SoundDecoder.h"
#include "platform/audio.h"

class SoundPlayer final : public EngineWindowSink {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // A new sound is loaded (or none, loaded false): any playback ends
    // silently and the samples of the last one are dropped.
    void SetLoaded(bool loaded, HWND owner);
    bool Loaded() const { return m_loaded; }
    bool HasSamples() const { return m_pcm.Frames() > 0; }
    void SetSamples(PcmSound pcm) { m_pcm = std::move(pcm); }

    // From startMs, or from where it is when 0 (paused: resumes); repeats
    // above 1 play it that many times. False when nothing could start.
    bool Play(int startMs, int repeats, bool notify, int volume);
    bool Pause();
    // Stops and rewinds; the owner hears nothing of it.
    void Stop();
    int State() const;

private:
    struct Buffer {
        std::vector<int16_t> samples;
        WAVEHDR header{};
    };

    void OnWaveMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OpenDevice();
    void CloseDevice();
    void Queue(Buffer &buffer);
    void Tell(UINT message, WPARAM wParam, LPARAM lParam) const;
    int64_t DevicePosition() const;
    DWORD TotalMs() const { return static_cast<DWORD>(m_pcm.FramesToMs(m_pcm.Frames())); }

    bool m_loaded = false;
    HWND m_owner = nullptr;
    PcmSound m_pcm;
    int m_state = 0;  // ENGINE_AUDIO_*, while loaded
    std::unique_ptr<EngineWindow> m_window;
    HWAVEOUT m_device = nullptr;
    std::array<Buffer, 3> m_buffers;
    int m_queued = 0;
    int64_t m_cursor = 0;  // next frame of the sound to queue
    int64_t m_base = 0;    // frame of the sound at the device's position 0
    int m_repeatsLeft = 1;
    bool m_notify = true;
    int m_volume = 100;
};
