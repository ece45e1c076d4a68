// A record instance: the microphone encoded by the "amr.enc" module into a
// raw AMR-NB file at 12.2 kbit/s, up to a size limit, the owner window
// hearing the bytes and time after each 200 ms buffer and the end.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <vector>

#include "EngineWindow.h"
#include "amrenc/AmrEnc.h"
#include "platform/audio.h"
#include "platform/holders.h"

class AmrRecorder final : public EngineWindowSink {
public:
    // Null when the encoder module cannot be loaded or lacks an entry.
    static std::unique_ptr<AmrRecorder> Create();
    ~AmrRecorder();
    AmrRecorder(const AmrRecorder &) = delete;
    AmrRecorder &operator=(const AmrRecorder &) = delete;

    // False, leaving no file, when it cannot record into path.
    bool Start(LPCWSTR path, HWND owner, int limit);
    // Ends a recording with what it has heard so far, silently.
    void Stop();

private:
    struct Buffer {
        std::vector<int16_t> samples;
        WAVEHDR header{};
    };

    AmrRecorder(HMODULE module, AMRENC_OPEN_PROC open, AMRENC_ENCODE_FRAME_PROC encode, AMRENC_CLOSE_PROC close);
    void OnWaveMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OpenMicrophone();
    // Encodes and appends the heard samples; false once the recording must end.
    bool Take(const WAVEHDR &header);
    bool AppendFrame(const int16_t *samples);
    void Close();
    void Tell(UINT message, WPARAM wParam, LPARAM lParam) const;

    HMODULE m_module;
    AMRENC_OPEN_PROC m_open;
    AMRENC_ENCODE_FRAME_PROC m_encode;
    AMRENC_CLOSE_PROC m_close;

    std::unique_ptr<EngineWindow> m_window;
    HWAVEIN m_device = nullptr;
    std::array<Buffer, 3> m_buffers;
    std::deque<Buffer *> m_queue;  // in the order the device fills them
    AMRENC_HANDLE m_encoder = nullptr;
    FileHandle m_file;
    HWND m_owner = nullptr;
    int m_limit = 0;
    int m_bytes = 0;
    int m_frames = 0;
    std::vector<int16_t> m_pending;  // heard samples short of a frame
};
