// Playback of a video instance's file into a region of a window: frames
// shown as the platform clock reaches them, on a timer of the engine's
// window on the thread that started playing; the sound track on the
// speaker; the bound window hears the position and the end.
#pragma once

#include <memory>
#include <string>

#include "EngineWindow.h"
#include "FittedFrame.h"
#include "SoundPlayer.h"

class VideoPlayer final : public EngineWindowSink {
public:
    // The instance's table, read at every use: the instance may be
    // initialised again.
    explicit VideoPlayer(const ENGINE_CALLBACKS &callbacks);
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer &) = delete;
    VideoPlayer &operator=(const VideoPlayer &) = delete;

    // ENGINE_VIDEO_LOADED, _BAD_FILE or _REFUSED; any file before is unloaded.
    int Load(LPCWSTR path);
    void Unload();
    // The window drawn into and told, and the picture's region in its client
    // area; while a frame is shown it is drawn there again.
    void Bind(HWND window, const RECT &region);
    HWND Window() const { return m_target; }
    void SetBackground(COLORREF colour) { m_background = colour; }

    // From the start when stopped, else from the pause. False without a
    // file, or when the file's play right is refused or it no longer opens.
    bool Play(int volume);
    bool Pause();
    // Back to the start; false without a file.
    bool Stop();
    int State() const { return m_state; }
    // The frame last shown, at its fitted size; null before any.
    PACKED_DIB *Capture() const { return FittedPicture_ToDib(m_picture, m_callbacks); }

private:
    void OnEngineTimer() override;
    bool OpenPlayback();
    void Tick();
    bool TakeDueFrames(int64_t position);
    int64_t FrameMs(const AVFrame *frame) const;
    void Show();
    void Draw() const;
    void Finish();
    void Rewind();
    void Tell(UINT message, WPARAM wParam, LPARAM lParam) const;
    bool TargetGone() const { return m_target && !IsWindow(m_target); }
    int64_t Position() const;

    const ENGINE_CALLBACKS &m_callbacks;
    std::u16string m_path;
    int m_state;                // ENGINE_VIDEO_*
    int64_t m_totalMs = 0;      // the video stream's length, 0 when unknown
    bool m_soundDecoded = false;

    HWND m_target = nullptr;
    RECT m_region = {};
    COLORREF m_background = RGB(255, 255, 255);

    // While playing or paused: the container read from the start, the next
    // frame decoded ahead, and the frame on show.
    std::unique_ptr<MediaInput> m_input;
    CodecContextPtr m_decoder;
    int m_stream = -1;
    FramePtr m_next;
    bool m_nextReady = false;
    bool m_exhausted = false;
    FramePtr m_shown;
    FrameFitter m_fitter;
    FittedPicture m_picture;

    DWORD m_startTick = 0;    // platform clock at position 0, while playing
    int64_t m_pausedAt = 0;   // position, while paused
    int64_t m_toldAt = 0;     // position of the last progress notice

    std::unique_ptr<EngineWindow> m_clock;
    SoundPlayer m_speaker;
};
