#include "VideoPlayer.h"

#include <algorithm>

#include "platform/gdi.h"
#include "platform/kernel.h"

namespace {

// How often the clock is looked at; a frame is never shown later than this.
constexpr UINT kFramePollMs = 10;

// The video stream's own length, 0 when the container does not give it.
int64_t VideoLengthMs(const MediaInput &input, int stream) {
    return std::max<int64_t>(0, input.StreamDurationMs(stream));
}

// The best video stream's decoder, and whether its first frame decodes.
bool OpenVideoStream(MediaInput &input, int *stream, CodecContextPtr *decoder, AVFrame *first) {
    *stream = input.FindStream(AVMEDIA_TYPE_VIDEO);
    *decoder = input.OpenDecoder(*stream);
    return *decoder && input.NextFrame(decoder->get(), *stream, first) && first->width > 0 && first->height > 0;
}

}  // namespace

VideoPlayer::VideoPlayer(const ENGINE_CALLBACKS &callbacks)
    : m_callbacks(callbacks), m_state(ENGINE_VIDEO_EMPTY), m_next(av_frame_alloc()), m_shown(av_frame_alloc()) {}

VideoPlayer::~VideoPlayer() {
    Rewind();
}

int VideoPlayer::Load(LPCWSTR path) {
    Unload();
    // Loading only looks: a protected file's play right is used when it plays.
    bool refused = false;
    std::unique_ptr<MediaInput> input =
        MediaInput::Open(EngineSource::Open(path, m_callbacks, ENGINE_USE_MEASURE, &refused));
    if (refused)
        return ENGINE_VIDEO_REFUSED;
    int stream = -1;
    CodecContextPtr decoder;
    FramePtr first(av_frame_alloc());
    if (!input || !first || !m_next || !m_shown || !OpenVideoStream(*input, &stream, &decoder, first.get()))
        return ENGINE_VIDEO_BAD_FILE;
    m_path = path;
    m_totalMs = VideoLengthMs(*input, stream);
    m_state = ENGINE_VIDEO_STOPPED;
    return ENGINE_VIDEO_LOADED;
}

void VideoPlayer::Unload() {
    Rewind();
    m_speaker.SetLoaded(false, nullptr);
    m_soundDecoded = false;
    m_path.clear();
    m_totalMs = 0;
    m_state = ENGINE_VIDEO_EMPTY;
}

void VideoPlayer::Bind(HWND window, const RECT &region) {
    m_target = window;
    m_region = region;
    if (m_state == ENGINE_VIDEO_PLAYING || m_state == ENGINE_VIDEO_PAUSED)
        Show();
}

bool VideoPlayer::Play(int volume) {
    switch (m_state) {
    case ENGINE_VIDEO_PLAYING:
        return true;
    case ENGINE_VIDEO_PAUSED:
        m_startTick = GetTickCount() - static_cast<DWORD>(m_pausedAt);
        // A sound track shorter than the picture may have ended already.
        if (m_speaker.State() == ENGINE_AUDIO_PAUSED)
            m_speaker.Play(0, 1, false, volume);
        break;
    case ENGINE_VIDEO_STOPPED:
        if (!OpenPlayback())
            return false;
        m_startTick = GetTickCount();
        m_toldAt = 0;
        m_speaker.Play(0, 1, false, volume);
        break;
    default:
        return false;
    }
    if (!m_clock)
        m_clock = std::make_unique<EngineWindow>(this);
    if (!m_clock->StartTimer(kFramePollMs)) {
        Rewind();
        return false;
    }
    m_state = ENGINE_VIDEO_PLAYING;
    Tick();
    return true;
}

// Opens the file again for this play-through, which uses a protected file's
// play right; the sound track is decoded whole the first time.
bool VideoPlayer::OpenPlayback() {
    std::unique_ptr<EngineSource> source = EngineSource::Open(m_path.c_str(), m_callbacks, ENGINE_USE_PLAY);
    if (source && !m_soundDecoded) {
        std::unique_ptr<MediaInput> sound = MediaInput::Open(std::move(source));
        PcmSound pcm;
        m_speaker.SetLoaded(true, nullptr);
        if (sound && Pcm_Decode(*sound, kPcmMaxPlayFrames, &pcm))
            m_speaker.SetSamples(std::move(pcm));
        m_soundDecoded = true;
        source = MediaInput::Close(std::move(sound));
    }
    m_input = MediaInput::Open(std::move(source));
    m_stream = m_input ? m_input->FindStream(AVMEDIA_TYPE_VIDEO) : -1;
    m_decoder = m_input ? m_input->OpenDecoder(m_stream) : nullptr;
    if (!m_decoder) {
        Rewind();
        return false;
    }
    return true;
}

bool VideoPlayer::Pause() {
    if (m_state != ENGINE_VIDEO_PLAYING)
        return false;
    m_pausedAt = Position();
    m_clock->StopTimer();
    m_speaker.Pause();
    m_state = ENGINE_VIDEO_PAUSED;
    return true;
}

bool VideoPlayer::Stop() {
    if (m_state == ENGINE_VIDEO_EMPTY)
        return false;
    Rewind();
    return true;
}

void VideoPlayer::OnEngineTimer() {
    Tick();
}

int64_t VideoPlayer::Position() const {
    return static_cast<DWORD>(GetTickCount() - m_startTick);
}

void VideoPlayer::Tick() {
    if (m_state != ENGINE_VIDEO_PLAYING)
        return;
    // Nothing is drawn into or posted to a window that is gone.
    if (TargetGone()) {
        Rewind();
        return;
    }
    const int64_t position = Position();
    if (TakeDueFrames(position))
        Show();
    if (m_totalMs > 0 ? position >= m_totalMs : m_exhausted) {
        if (m_totalMs <= 0)
            m_totalMs = position;
        Finish();
        return;
    }
    if (position - m_toldAt >= ENGINE_VIDEO_PROGRESS_MS) {
        m_toldAt = position;
        Tell(ENGINE_MSG_PLAY_PROGRESS, static_cast<WPARAM>(position), static_cast<LPARAM>(m_totalMs));
    }
}

// Decodes up to the last frame due at the position; frames it passes are
// never shown, so a late clock skips them instead of falling behind. True
// when a new frame is on show.
bool VideoPlayer::TakeDueFrames(int64_t position) {
    bool fresh = false;
    for (;;) {
        if (!m_nextReady) {
            if (m_exhausted || !m_input->NextFrame(m_decoder.get(), m_stream, m_next.get())) {
                m_exhausted = true;
                return fresh;
            }
            m_nextReady = true;
        }
        if (FrameMs(m_next.get()) > position)
            return fresh;
        av_frame_unref(m_shown.get());
        av_frame_move_ref(m_shown.get(), m_next.get());
        m_nextReady = false;
        fresh = true;
    }
}

int64_t VideoPlayer::FrameMs(const AVFrame *frame) const {
    int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // A frame without a time is due with the one before it.
    if (pts == AV_NOPTS_VALUE)
        return 0;
    const AVStream *stream = m_input->Format()->streams[m_stream];
    if (stream->start_time != AV_NOPTS_VALUE)
        pts -= stream->start_time;
    return av_rescale_q(pts, stream->time_base, AVRational{1, 1000});
}

void VideoPlayer::Show() {
    const int width = m_region.right - m_region.left;
    const int height = m_region.bottom - m_region.top;
    if (m_shown->width <= 0 || !m_fitter.Fit(m_shown.get(), m_callbacks, width, height, &m_picture))
        m_picture = FittedPicture();
    Draw();
}

// The picture in the middle of the region, the background around it.
void VideoPlayer::Draw() const {
    if (m_picture.Empty() || !m_target || TargetGone())
        return;
    HDC dc = GetDC(m_target);
    if (!dc)
        return;
    const int left = m_region.left + (m_region.right - m_region.left - m_picture.width) / 2;
    const int top = m_region.top + (m_region.bottom - m_region.top - m_picture.height) / 2;
    const RECT bands[] = {
        {m_region.left, m_region.top, m_region.right, top},
        {m_region.left, top + m_picture.height, m_region.right, m_region.bottom},
        {m_region.left, top, left, top + m_picture.height},
        {left + m_picture.width, top, m_region.right, top + m_picture.height},
    };
    HBRUSH brush = CreateSolidBrush(m_background);
    for (const RECT &band : bands) {
        if (band.right > band.left && band.bottom > band.top)
            FillRect(dc, &band, brush);
    }
    DeleteObject(brush);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_picture.width;
    info.bmiHeader.biHeight = m_picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, left, top, static_cast<DWORD>(m_picture.width), static_cast<DWORD>(m_picture.height), 0,
                      0, 0, static_cast<UINT>(m_picture.height), m_picture.rows.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(m_target, dc);
}

void VideoPlayer::Finish() {
    const DWORD total = static_cast<DWORD>(m_totalMs);
    Rewind();
    Tell(ENGINE_MSG_PLAY_PROGRESS, static_cast<WPARAM>(ENGINE_POSITION_END), total);
    Tell(ENGINE_MSG_PLAY_DONE, total, total);
}

// Stopped at position 0 with nothing open or shown; the file stays loaded.
void VideoPlayer::Rewind() {
    if (m_clock)
        m_clock->StopTimer();
    m_speaker.Stop();
    if (m_next)
        av_frame_unref(m_next.get());
    if (m_shown)
        av_frame_unref(m_shown.get());
    m_nextReady = false;
    m_exhausted = false;
    m_decoder.reset();
    m_input.reset();
    m_stream = -1;
    m_picture = FittedPicture();
    m_pausedAt = 0;
    if (m_state != ENGINE_VIDEO_EMPTY)
        m_state = ENGINE_VIDEO_STOPPED;
}

void VideoPlayer::Tell(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (m_target && !TargetGone())
        PostMessageW(m_target, message, wParam, lParam);
}
