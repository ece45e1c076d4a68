/*
 * Plays decoded PCM through waveOut with a small set of buffers that are refilled as the device
 * returns them. Play opens the device and queues the first buffers; each MM_WOM_DONE then reaches
 * OnWaveMessage, which reports progress and queues more, starts a repeat, or closes the device at
 * the end. m_cursor is the next frame to queue, m_queued the number of buffers the device holds,
 * and m_base relates the device's sample count to the sound. Playback advances only while the
 * thread owning the window pumps messages.
 */
#include "SoundPlayer.h"

#include <algorithm>

#include "engine/Engine.h"

namespace {

constexpr int kPlayBufferMs = 200;

}  // namespace

SoundPlayer::~SoundPlayer() {
    CloseDevice();
}

void SoundPlayer::SetLoaded(bool loaded, HWND owner) {
    // The device must be closed before m_pcm is replaced, as its format and buffers belong to the
    // old sound.
    CloseDevice();
    m_loaded = loaded;
    m_owner = loaded ? owner : nullptr;
    m_pcm = PcmSound();
    m_state = ENGINE_AUDIO_LOADED;
}

int SoundPlayer::State() const {
    return m_loaded ? m_state : ENGINE_AUDIO_EMPTY;
}

bool SoundPlayer::Play(int startMs, int repeats, bool notify, int volume) {
    if (!m_loaded || !HasSamples())
        return false;
    m_notify = notify;
    // Volume is applied while a buffer is filled, so a change during playback is heard from the
    // next buffer queued.
    m_volume = std::clamp(volume, 0, 100);
    if (startMs <= 0 && m_state == ENGINE_AUDIO_PLAYING)
        return true;
    // Resuming keeps the buffers already queued and the repeats left from the earlier call; a
    // start above 0 reopens the device instead.
    if (startMs <= 0 && m_state == ENGINE_AUDIO_PAUSED) {
        if (waveOutRestart(m_device) != MMSYSERR_NOERROR)
            return false;
        m_state = ENGINE_AUDIO_PLAYING;
        return true;
    }
    CloseDevice();
    m_state = ENGINE_AUDIO_LOADED;
    // At 8000 Hz a start of 1500 ms is frame 12000. Widening to 64 bits first keeps the product
    // from overflowing.
    const int64_t from = startMs > 0 ? static_cast<int64_t>(startMs) * m_pcm.rate / 1000 : 0;
    if (from >= m_pcm.Frames() || !OpenDevice())
        return false;
    m_repeatsLeft = std::max(repeats, 1);
    // The device counts from 0 after opening, so m_base plus its position is the frame being
    // heard.
    m_cursor = m_base = from;
    // A short sound may not need every buffer, and Queue must not be called with nothing left.
    for (Buffer &buffer : m_buffers) {
        if (m_cursor >= m_pcm.Frames())
            break;
        Queue(buffer);
    }
    m_state = ENGINE_AUDIO_PLAYING;
    return true;
}

bool SoundPlayer::Pause() {
    if (m_state != ENGINE_AUDIO_PLAYING || waveOutPause(m_device) != MMSYSERR_NOERROR)
        return false;
    m_state = ENGINE_AUDIO_PAUSED;
    const int64_t position = std::clamp<int64_t>(m_base + DevicePosition(), 0, m_pcm.Frames());
    Tell(ENGINE_MSG_PLAY_PAUSED, static_cast<WPARAM>(m_pcm.FramesToMs(position)), TotalMs());
    return true;
}

void SoundPlayer::Stop() {
    CloseDevice();
    m_state = ENGINE_AUDIO_LOADED;
}

bool SoundPlayer::OpenDevice() {
    if (!m_window)
        m_window = std::make_unique<EngineWindow>(this);
    if (!m_window->Get())
        return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(m_pcm.channels);
    format.nSamplesPerSec = static_cast<DWORD>(m_pcm.rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(2 * m_pcm.channels);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(m_window->Get()), 0,
                    CALLBACK_WINDOW) != MMSYSERR_NOERROR)
        return false;
    m_device = device;
    m_queued = 0;
    // Sized in whole frames: 44100 Hz stereo gives 44100 * 200 / 1000 * 2 = 17640 samples a
    // buffer.
    for (Buffer &buffer : m_buffers)
        buffer.samples.assign(static_cast<size_t>(m_pcm.rate) * kPlayBufferMs / 1000 * m_pcm.channels, 0);
    return true;
}

void SoundPlayer::CloseDevice() {
    // Past this test m_window exists, because OpenDevice makes the window before it sets m_device.
    if (!m_device)
        return;
    // The reset makes the device give up all its buffers; a header still queued cannot be
    // unprepared, nor the device closed.
    waveOutReset(m_device);
    for (Buffer &buffer : m_buffers) {
        if (buffer.header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
    }
    waveOutClose(m_device);
    m_device = nullptr;
    m_queued = 0;
    // The buffers the reset handed back must not be seen again as played.
    m_window->DropWaveMessages();
}

// Fills a buffer from m_cursor and hands it to the device. The caller makes sure that frames are
// left and that the device does not hold this buffer.
void SoundPlayer::Queue(Buffer &buffer) {
    const int channels = m_pcm.channels;
    const int64_t frames = std::min<int64_t>(static_cast<int64_t>(buffer.samples.size()) / channels,
                                             m_pcm.Frames() - m_cursor);
    const int16_t *from = m_pcm.samples.data() + m_cursor * channels;
    for (int64_t i = 0; i < frames * channels; ++i)
        buffer.samples[static_cast<size_t>(i)] = static_cast<int16_t>(from[i] * m_volume / 100);
    // Unpreparing needs the header as the device knows it, so it comes before the header is
    // cleared for reuse.
    if (buffer.header.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
    buffer.header = WAVEHDR{};
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
    buffer.header.dwBufferLength = static_cast<DWORD>(frames * channels * 2);
    m_cursor += frames;
    // The sound's frame where this buffer ends, told when it has played.
    buffer.header.dwUser = static_cast<DWORD_PTR>(m_cursor);
    if (waveOutPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR &&
        waveOutWrite(m_device, &buffer.header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
        ++m_queued;
}

void SoundPlayer::OnWaveMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Only finished buffers of the device now open count; other wave messages are ignored.
    if (message != MM_WOM_DONE || !m_device || wParam != reinterpret_cast<WPARAM>(m_device))
        return;
    auto *header = reinterpret_cast<WAVEHDR *>(lParam);
    Buffer *buffer = nullptr;
    for (Buffer &b : m_buffers) {
        if (&b.header == header)
            buffer = &b;
    }
    if (!buffer)
        return;
    --m_queued;
    const DWORD total = TotalMs();
    // The position comes from the returned header, as m_cursor has already run ahead by the
    // buffers still queued.
    Tell(ENGINE_MSG_PLAY_PROGRESS, static_cast<WPARAM>(m_pcm.FramesToMs(static_cast<int64_t>(header->dwUser))),
         total);
    if (m_cursor < m_pcm.Frames()) {
        Queue(*buffer);
        return;
    }
    // Everything has been queued but some of it is still playing; the last buffer to return
    // decides what follows.
    if (m_queued > 0)
        return;
    // The count includes the pass just finished, so 3 means two restarts. Each begins at frame 0,
    // even if the first pass started later.
    if (m_repeatsLeft > 1) {
        --m_repeatsLeft;
        m_cursor = 0;
        // The device stays open and its count runs on. If it stands at 8000 here, m_base becomes
        // -8000 and the sum starts again from 0.
        m_base = -DevicePosition();
        for (Buffer &b : m_buffers) {
            if (m_cursor >= m_pcm.Frames())
                break;
            Queue(b);
        }
        return;
    }
    CloseDevice();
    m_state = ENGINE_AUDIO_LOADED;
    Tell(ENGINE_MSG_PLAY_PROGRESS, static_cast<WPARAM>(ENGINE_POSITION_END), total);
    Tell(ENGINE_MSG_PLAY_DONE, total, total);
}

void SoundPlayer::Tell(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Posted rather than sent, so the owner handles it later and cannot call back into the player
    // in the middle of an update.
    if (m_notify && m_owner)
        PostMessageW(m_owner, message, wParam, lParam);
}

int64_t SoundPlayer::DevicePosition() const {
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    // Falling back to 0 makes Pause report m_base, clamped to the sound's range.
    if (!m_device || waveOutGetPosition(m_device, &time, sizeof(time)) != MMSYSERR_NOERROR)
        return 0;
    return time.u.sample;
}
