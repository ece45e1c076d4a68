// An opened container over an EngineSource: FFmpeg reads through a custom
// I/O context, may open no other file or URL, and demuxes only the formats a
// phone's messages carry.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "EngineSource.h"

struct CodecContextDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

class MediaInput {
public:
    // Null when the container is not one of the accepted formats or does not
    // parse.
    static std::unique_ptr<MediaInput> Open(std::unique_ptr<EngineSource> source);
    ~MediaInput();
    MediaInput(const MediaInput &) = delete;
    MediaInput &operator=(const MediaInput &) = delete;

    AVFormatContext *Format() const { return m_format; }
    // Index of the best stream of the type that has a decoder, or -1.
    int FindStream(AVMediaType type) const;
    // An opened decoder for the stream, or null.
    CodecContextPtr OpenDecoder(int stream) const;
    // The next decoded frame of the stream into `frame`; false at the end or
    // on a decoding error.
    bool NextFrame(AVCodecContext *decoder, int stream, AVFrame *frame);
    // The stream's own length in ms, or -1 when only the bit rate estimates
    // it (that estimate is off for raw AAC and AMR).
    int64_t StreamDurationMs(int stream) const;
    // Closes the container and hands back the file it read, at its start.
    static std::unique_ptr<EngineSource> Close(std::unique_ptr<MediaInput> input);

private:
    explicit MediaInput(std::unique_ptr<EngineSource> source);
    bool OpenContainer();

    std::unique_ptr<EngineSource> m_source;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_format = nullptr;
    bool m_flushed = false;
};

// FFmpeg's own messages would reach the host's stderr; the engine is quiet.
void Engine_QuietLog();
