/*
 * Decodes an audio stream from the input's current position and resamples it to interleaved 16-bit
 * samples in one growing vector. Pcm_Decode gets a first frame, settles the output rate and
 * channels, builds the resampler from the decoder's state, then passes each frame through Append.
 * A last Append without a frame empties the resampler, so it must follow all the others.
 */
#include "SoundDecoder.h"

#include <algorithm>

extern "C" {
#include <libswresample/swresample.h>
}

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;

struct ResamplerDeleter {
    void operator()(SwrContext *s) const { swr_free(&s); }
};
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerDeleter>;

ResamplerPtr MakeResampler(const AVCodecContext *decoder, AVChannelLayout &target, int targetRate) {
    SwrContext *context = nullptr;
    AVChannelLayout source;
    // Some streams give only a channel count, or none; the default layout for that count, at least
    // mono, stands in.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&source, std::max(1, decoder->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&source, &decoder->ch_layout) < 0)
        return nullptr;
    int rc = swr_alloc_set_opts2(&context, &target, AV_SAMPLE_FMT_S16, targetRate, &source, decoder->sample_fmt,
                                 decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&source);
    ResamplerPtr resampler(context);
    if (rc < 0 || swr_init(resampler.get()) < 0)
        return nullptr;
    return resampler;
}

// Converts `frame` (null drains what the resampler holds) and appends it.
bool Append(SwrContext *resampler, const AVFrame *frame, PcmSound *out) {
    int input = frame ? frame->nb_samples : 0;
    // An upper bound that includes samples held from earlier calls. The vector grows by it and is
    // trimmed below to what was really made.
    int room = swr_get_out_samples(resampler, input);
    if (room < 0)
        return false;
    if (room == 0)
        return true;
    size_t start = out->samples.size();
    out->samples.resize(start + static_cast<size_t>(room) * out->channels);
    uint8_t *target = reinterpret_cast<uint8_t *>(out->samples.data() + start);
    int made = swr_convert(resampler, &target, room, frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr,
                           input);
    if (made < 0)
        return false;
    out->samples.resize(start + static_cast<size_t>(made) * out->channels);
    return true;
}

}  // namespace

bool Pcm_Decode(MediaInput &input, int64_t maxFrames, PcmSound *out) {
    int stream = input.FindStream(AVMEDIA_TYPE_AUDIO);
    CodecContextPtr decoder = input.OpenDecoder(stream);
    FramePtr frame(av_frame_alloc());
    // A frame is decoded before the resampler is set up because some decoders learn their real
    // rate and layout only from the data.
    if (!decoder || !frame || !input.NextFrame(decoder.get(), stream, frame.get()))
        return false;
    *out = PcmSound();
    out->rate = std::clamp(decoder->sample_rate, kMinRate, kMaxRate);
    out->channels = decoder->ch_layout.nb_channels > 1 ? 2 : 1;
    AVChannelLayout target;
    av_channel_layout_default(&target, out->channels);
    ResamplerPtr resampler = MakeResampler(decoder.get(), target, out->rate);
    if (!resampler)
        return false;
    // The first frame is already in hand, so it is converted before another is asked for.
    do {
        if (!Append(resampler.get(), frame.get(), out))
            return false;
    } while (out->Frames() < maxFrames && input.NextFrame(decoder.get(), stream, frame.get()));
    if (!Append(resampler.get(), nullptr, out))
        return false;
    // The limit is checked between frames, so the last frame and the drained tail can overshoot
    // it.
    if (out->Frames() > maxFrames)
        out->samples.resize(static_cast<size_t>(maxFrames) * out->channels);
    return out->Frames() > 0;
}
