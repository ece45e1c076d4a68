/*
 * Records 8000 Hz mono speech into an AMR file, encoding it through a module bound at run time.
 * Three buffers circulate: the device fills one, a window message hands it back, its samples are
 * cut into frames and written, and it is queued again. The message handler and Stop both rely on
 * the queue's front being the buffer due next. An open device marks a running recording, and Close
 * is the shared cleanup for failed starts, full files and stops.
 */
#include "AmrRecorder.h"

#include <cstring>
#include <string_view>

#include "engine/Engine.h"
#include "platform/loader.h"

namespace {

constexpr std::string_view kAmrMagic = "#!AMR\n";
constexpr int kRate = 8000;
constexpr int kRecordBufferMs = 200;
constexpr int kFrameMs = 20;
constexpr int kFrameBytes = 32;  // MR122 with its table-of-contents byte

template <typename Fn>
Fn Bind(HMODULE module, const char *name) {
    return ProcAs<Fn>(GetProcAddressA(module, name));
}

// Recording time that fits the limit, counting whole frames after the magic. A limit of 102400
// leaves 102394 bytes, so 3199 frames or 63980 ms.
int LimitMs(int limit) {
    return (limit - static_cast<int>(kAmrMagic.size())) / kFrameBytes * kFrameMs;
}

}  // namespace

std::unique_ptr<AmrRecorder> AmrRecorder::Create() {
    HMODULE module = LoadLibraryW(u"amr.enc");
    if (!module)
        return nullptr;
    auto open = Bind<AMRENC_OPEN_PROC>(module, "AmrEnc_Open");
    auto encode = Bind<AMRENC_ENCODE_FRAME_PROC>(module, "AmrEnc_EncodeFrame");
    auto close = Bind<AMRENC_CLOSE_PROC>(module, "AmrEnc_Close");
    // All three entries are needed. On success the recorder takes over the module reference and
    // its destructor releases it.
    if (!open || !encode || !close) {
        FreeLibrary(module);
        return nullptr;
    }
    return std::unique_ptr<AmrRecorder>(new AmrRecorder(module, open, encode, close));
}

AmrRecorder::AmrRecorder(HMODULE module, AMRENC_OPEN_PROC open, AMRENC_ENCODE_FRAME_PROC encode,
                         AMRENC_CLOSE_PROC close)
    : m_module(module), m_open(open), m_encode(encode), m_close(close) {}

AmrRecorder::~AmrRecorder() {
    // Stop may still call the encoder and the window, so the window goes after it and the module
    // holding the encoder's code goes last.
    Stop();
    m_window.reset();
    FreeLibrary(m_module);
}

bool AmrRecorder::Start(LPCWSTR path, HWND owner, int limit) {
    Stop();
    // The smallest limit accepted is 38 bytes: the 6-byte magic and one full frame.
    if (!path || !*path || limit < static_cast<int>(kAmrMagic.size()) + kFrameBytes)
        return false;
    // The microphone first, so that a device without one loses no file.
    if (!OpenMicrophone())
        return false;
    m_file.Reset(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    bool ready = static_cast<bool>(m_file);
    if (ready && (!WriteFile(m_file.Get(), kAmrMagic.data(), static_cast<DWORD>(kAmrMagic.size()), &written,
                             nullptr) ||
                  written != kAmrMagic.size())) {
        m_file.Reset();
        DeleteFileW(path);
        ready = false;
    }
    m_encoder = ready ? m_open(AMRENC_MR122, 0) : nullptr;
    if (m_encoder) {
        for (Buffer &buffer : m_buffers) {
            buffer.header = WAVEHDR{};
            buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples.data());
            buffer.header.dwBufferLength = static_cast<DWORD>(buffer.samples.size() * sizeof(int16_t));
            if (waveInPrepareHeader(m_device, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
                waveInAddBuffer(m_device, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
                break;
            m_queue.push_back(&buffer);
        }
    }
    // CREATE_ALWAYS has already emptied the file, so a failure in any later step deletes it. Close
    // then gives back whatever was acquired, including the microphone.
    if (!m_encoder || m_queue.size() != m_buffers.size() || waveInStart(m_device) != MMSYSERR_NOERROR) {
        if (m_file) {
            m_file.Reset();
            DeleteFileW(path);
        }
        Close();
        return false;
    }
    m_owner = owner;
    m_limit = limit;
    m_bytes = static_cast<int>(kAmrMagic.size());
    m_frames = 0;
    m_pending.clear();
    return true;
}

void AmrRecorder::Stop() {
    if (!m_device)
        return;
    // What the microphone heard up to now is kept: the reset hands back the
    // buffer being filled with its samples.
    waveInReset(m_device);
    // Finished buffers whose messages were not yet handled are still queued, so they are encoded
    // here, oldest first. A tail shorter than one frame is dropped by Close.
    while (!m_queue.empty()) {
        Buffer *buffer = m_queue.front();
        m_queue.pop_front();
        if (!(buffer->header.dwFlags & WHDR_DONE) || !Take(buffer->header))
            break;
    }
    Close();
}

bool AmrRecorder::OpenMicrophone() {
    if (!m_window)
        m_window = std::make_unique<EngineWindow>(this);
    if (!m_window->Get() || waveInGetNumDevs() == 0)
        return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
    HWAVEIN device = nullptr;
    if (waveInOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(m_window->Get()), 0,
                   CALLBACK_WINDOW) != MMSYSERR_NOERROR)
        return false;
    m_device = device;
    // 200 ms is 1600 samples, exactly ten encoder frames, so a full buffer adds no remainder.
    for (Buffer &buffer : m_buffers)
        buffer.samples.assign(kRate * kRecordBufferMs / 1000, 0);
    return true;
}

// Acts only on a message that names the open device and the front buffer; one that arrives after
// Close has cleared the device is ignored.
void AmrRecorder::OnWaveMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MM_WIM_DATA || !m_device || wParam != reinterpret_cast<WPARAM>(m_device) ||
        m_queue.empty() || &m_queue.front()->header != reinterpret_cast<WAVEHDR *>(lParam))
        return;
    Buffer *buffer = m_queue.front();
    m_queue.pop_front();
    if (!Take(buffer->header)) {
        const int limit = m_limit;
        // Closed before the owner is told, so the file is no longer held open when the end message
        // arrives.
        Close();
        Tell(ENGINE_MSG_RECORD_SIZE, static_cast<WPARAM>(limit), limit);
        Tell(ENGINE_MSG_RECORD_DONE, 0, 0);
        return;
    }
    Tell(ENGINE_MSG_RECORD_SIZE, static_cast<WPARAM>(m_bytes), m_limit);
    Tell(ENGINE_MSG_RECORD_TIME, static_cast<WPARAM>(m_frames * kFrameMs), LimitMs(m_limit));
    buffer->header.dwBytesRecorded = 0;
    if (waveInAddBuffer(m_device, &buffer->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR)
        m_queue.push_back(buffer);
}

bool AmrRecorder::Take(const WAVEHDR &header) {
    const auto *samples = reinterpret_cast<const int16_t *>(header.lpData);
    m_pending.insert(m_pending.end(), samples, samples + header.dwBytesRecorded / sizeof(int16_t));
    size_t used = 0;
    bool going = true;
    while (going && m_pending.size() - used >= AMRENC_FRAME_SAMPLES) {
        // Recording ends once another full frame would not fit. With a limit of 70, the first
        // frame makes 38 bytes and 38 + 32 still fits; the second makes 70 and ends it.
        going = AppendFrame(m_pending.data() + used) && m_bytes + kFrameBytes <= m_limit;
        used += AMRENC_FRAME_SAMPLES;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
    return going;
}

bool AmrRecorder::AppendFrame(const int16_t *samples) {
    uint8_t frame[AMRENC_MAX_FRAME_BYTES];
    const int size = m_encode(m_encoder, samples, frame, sizeof(frame));
    if (size <= 0 || m_bytes + size > m_limit)
        return false;
    DWORD written = 0;
    if (!WriteFile(m_file.Get(), frame, static_cast<DWORD>(size), &written, nullptr) ||
        written != static_cast<DWORD>(size)) {
        // A frame cut short would spoil every frame after it for a reader.
        if (written > 0) {
            // m_bytes still marks the end of the last whole frame, so the file is cut back to
            // there.
            SetFilePointer(m_file.Get(), m_bytes, nullptr, FILE_BEGIN);
            SetEndOfFile(m_file.Get());
        }
        return false;
    }
    m_bytes += size;
    ++m_frames;
    return true;
}

void AmrRecorder::Close() {
    if (m_device) {
        // The device must return its buffers first, since a queued header cannot be unprepared.
        // The flag check also catches a buffer that was prepared but not accepted by the device.
        waveInReset(m_device);
        for (Buffer &buffer : m_buffers) {
            if (buffer.header.dwFlags & WHDR_PREPARED)
                waveInUnprepareHeader(m_device, &buffer.header, sizeof(WAVEHDR));
        }
        waveInClose(m_device);
        m_device = nullptr;
        m_window->DropWaveMessages();
    }
    m_queue.clear();
    if (m_encoder) {
        m_close(m_encoder);
        m_encoder = nullptr;
    }
    m_file.Reset();
    m_pending.clear();
}

void AmrRecorder::Tell(UINT message, WPARAM wParam, LPARAM lParam) const {
    if (m_owner)
        PostMessageW(m_owner, message, wParam, lParam);
}
