/*
 * Lets FFmpeg demux and decode from an EngineSource through read and seek callbacks. Open wraps
 * the source, builds the I/O context and container, and gives up the whole object if either fails.
 * Callers then pick a stream with FindStream, open its decoder and call NextFrame until it returns
 * false. The read position and the m_flushed flag belong to the input, not to a decoder, so frames
 * come in one forward pass.
 */
#include "MediaInput.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kIoBufferSize = 32768;

// Demuxers of the sounds and videos a message carries. FFmpeg probes only
// these, so a crafted file cannot reach a demuxer that follows references.
constexpr const char *kFormatWhitelist =
    "amr,amrnb,amrwb,mp3,aac,mov,mp4,m4a,3gp,3g2,wav,asf,qcp,mpeg,mpegts,mpegvideo,h263,h264,m4v";

int ReadPacket(void *opaque, uint8_t *buffer, int size) {
    int n = static_cast<EngineSource *>(opaque)->Read(buffer, size);
    if (n < 0)
        return AVERROR(EIO);
    // FFmpeg expects an explicit end-of-file code from a read callback, not a count of 0.
    return n == 0 ? AVERROR_EOF : n;
}

int64_t SeekPacket(void *opaque, int64_t offset, int whence) {
    auto *source = static_cast<EngineSource *>(opaque);
    // With AVSEEK_SIZE FFmpeg asks for the total length, so the position must stay where it is.
    if (whence & AVSEEK_SIZE)
        return source->Size();
    int64_t position = source->Seek(offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(EIO) : position;
}

// Nothing a file names is ever opened: no second file, no URL.
int RefuseOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) {
    return AVERROR(EPERM);
}

}  // namespace

void Engine_QuietLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

std::unique_ptr<MediaInput> MediaInput::Open(std::unique_ptr<EngineSource> source) {
    if (!source)
        return nullptr;
    Engine_QuietLog();
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<MediaInput> input(new MediaInput(std::move(source)));
    return input->OpenContainer() ? std::move(input) : nullptr;
}

MediaInput::MediaInput(std::unique_ptr<EngineSource> source) : m_source(std::move(source)) {}

MediaInput::~MediaInput() {
    // The container goes first because it still refers to m_io; with custom I/O it leaves that
    // context for the code below to free.
    avformat_close_input(&m_format);
    if (m_io) {
        // FFmpeg may have replaced the buffer it was given.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

bool MediaInput::OpenContainer() {
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferSize));
    if (!buffer)
        return false;
    m_io = avio_alloc_context(buffer, kIoBufferSize, 0, m_source.get(), ReadPacket, nullptr, SeekPacket);
    // Until the I/O context exists nothing else owns the buffer, so it is freed by hand;
    // afterwards the destructor takes care of it.
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return false;
    format->pb = m_io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = RefuseOpen;
    format->format_whitelist = av_strdup(kFormatWhitelist);
    format->protocol_whitelist = av_strdup("");
    // On failure FFmpeg frees the context itself, but never our I/O.
    if (avformat_open_input(&format, "", nullptr, nullptr) < 0)
        return false;
    // Stored only once opening has succeeded, so the destructor never closes a context FFmpeg has
    // already freed. From here a failure is cleaned up by the destructor.
    m_format = format;
    return avformat_find_stream_info(m_format, nullptr) >= 0;
}

int MediaInput::FindStream(AVMediaType type) const {
    const AVCodec *codec = nullptr;
    int index = av_find_best_stream(m_format, type, -1, -1, &codec, 0);
    // Passing &codec makes FFmpeg consider decodable streams; the index alone is not accepted
    // without a codec.
    return index >= 0 && codec ? index : -1;
}

CodecContextPtr MediaInput::OpenDecoder(int stream) const {
    if (stream < 0 || stream >= static_cast<int>(m_format->nb_streams))
        return nullptr;
    const AVCodecParameters *parameters = m_format->streams[stream]->codecpar;
    const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return nullptr;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

bool MediaInput::NextFrame(AVCodecContext *decoder, int stream, AVFrame *frame) {
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    bool got = false;
    for (;;) {
        // Frames are drained before more input is read, since one packet can give several frames
        // and a decoder may need several packets for one.
        int rc = avcodec_receive_frame(decoder, frame);
        if (rc == 0) {
            got = true;
            break;
        }
        // EAGAIN means the decoder wants input. Once the file has ended there is none left to
        // give, so it ends the loop like any other error.
        if (rc != AVERROR(EAGAIN) || m_flushed)
            break;
        rc = av_read_frame(m_format, packet);
        if (rc < 0) {
            m_flushed = true;
            // A null packet puts the decoder into draining mode, and the loop goes on to collect
            // the frames it was holding back.
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        // A damaged packet is skipped; a stream with nothing decodable ends
        // without a frame.
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return got;
}

int64_t MediaInput::StreamDurationMs(int stream) const {
    if (m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return -1;
    const AVStream *s = m_format->streams[stream];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0) {
        // A stream that starts late (an MP3 encoder's delay, skipped when it
        // plays) is that much shorter than its time stamps span.
        int64_t skipped = s->start_time != AV_NOPTS_VALUE && s->start_time > 0 ? s->start_time : 0;
        // With a time base of 1/1000, a duration of 5000 and a start of 25 give 4975 ms; a start
        // beyond the duration gives 0.
        return av_rescale_q(std::max<int64_t>(0, s->duration - skipped), s->time_base, AVRational{1, 1000});
    }
    // The container's length is in microseconds, so 2500000 becomes 2500 ms.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        return av_rescale(m_format->duration, 1000, AV_TIME_BASE);
    return -1;
}

std::unique_ptr<EngineSource> MediaInput::Close(std::unique_ptr<MediaInput> input) {
    if (!input)
        return nullptr;
    // The source is taken out before the input is destroyed, or it would be destroyed with it. A
    // failed rewind returns null and the source is lost.
    std::unique_ptr<EngineSource> source = std::move(input->m_source);
    input.reset();
    if (source->Seek(0, SEEK_SET) != 0)
        return nullptr;
    return source;
}
