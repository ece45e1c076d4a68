// A whole sound decoded to 16-bit PCM the speaker takes: its own rate held to
// 8000-48000 Hz, mono kept mono and anything wider mixed to stereo.
#pragma once

#include <cstdint>
#include <vector>

#include "MediaInput.h"

// Playback decodes a sound whole; longer ones are cut here (at 48 kHz).
constexpr int64_t kPcmMaxPlayFrames = 48000LL * 60 * 30;

struct PcmSound {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved

    int64_t Frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
    int64_t FramesToMs(int64_t frames) const { return rate ? frames * 1000 / rate : 0; }
};

// False when the input has no sound stream that decodes, or it decodes to
// nothing; a sound longer than maxFrames is cut there.
bool Pcm_Decode(MediaInput &input, int64_t maxFrames, PcmSound *out);
