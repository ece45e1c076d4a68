// The sound device's files in the device folder: the microphone it records
// from and the speaker takes it plays into, 16-bit PCM RIFF WAVE files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "internal/HostFd.h"
#include "platform/types.h"

namespace plat::audio {

// The microphone records 8000 Hz mono; the speaker plays 8000-48000 Hz.
constexpr DWORD kMicrophoneRate = 8000;
constexpr DWORD kLowestRate = 8000;
constexpr DWORD kHighestRate = 48000;

struct PcmSound {
    DWORD rate = 0;
    WORD channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// D/audio, made when missing; empty when it cannot be made.
std::string AudioFolder();
std::string MicrophonePath();
// Whether the device has a microphone at all: not while the marker file
// "audio/no-microphone" stands in the device folder.
bool MicrophonePresent();
std::string NoMicrophoneMarker();

// Ten minutes of 48 kHz stereo is far more than any sound here.
constexpr size_t kMaxWaveBytes = size_t(256) << 20;

// The bytes of an 8- or 16-bit PCM WAVE file, its samples widened to 16
// bits; bits receives the file's. False for anything else. A data chunk
// longer than the bytes keeps the samples that are there.
bool ParsePcmWave(std::span<const BYTE> bytes, PcmSound *sound, WORD *bits);
// A 16-bit PCM WAVE file; false for anything else or a file that cannot be
// read.
bool ReadPcmWave(const std::string &path, PcmSound *sound);
// Makes these 8000 Hz mono samples the microphone, in one step for readers
// in any process.
bool WriteMicrophone(const int16_t *samples, size_t count);
// The RIFF bytes of a 16-bit PCM sound.
std::string PcmWaveBytes(DWORD rate, WORD channels, const int16_t *samples, size_t count);

// Host path of every take in the folder, in the order of their numbers.
std::vector<std::string> SpeakerTakePaths();

// One speaker take: made with the next free number when the output opens,
// grown as buffers play. The header is brought up to date with every append,
// so another process may read the take while it grows.
class TakeWriter {
public:
    bool Create(DWORD rate, WORD channels);
    void Append(const BYTE *bytes, size_t count);
    void Close() { m_fd = HostFd(); }

private:
    void WriteSizes();

    HostFd m_fd;
    uint64_t m_dataBytes = 0;
};

}  // namespace plat::audio
