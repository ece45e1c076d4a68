// Sounds the tests feed the device's microphone and how they judge what came
// back: a pure tone, a sound file's samples as FFmpeg decodes them, and the
// strongest frequency of 8000 Hz samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TestDevice.h"

// A sine wave of 8000 Hz mono samples.
inline std::vector<int16_t> Tone(double hz, int ms, int amplitude = 8000)
{
    std::vector<int16_t> samples(static_cast<size_t>(ms) * 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 8000));
    return samples;
}

// The strongest frequency of 8000 Hz samples between 100 and 3900 Hz, to 5 Hz
// (Goertzel's power at each step).
inline double StrongestFrequency(const std::vector<int16_t> &samples)
{
    double best = 0, bestPower = -1;
    for (double hz = 100; hz <= 3900; hz += 5) {
        const double coeff = 2 * std::cos(2 * M_PI * hz / 8000);
        double s1 = 0, s2 = 0;
        for (int16_t x : samples) {
            const double s0 = x + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

// The samples of a sound file of the host, decoded by the ffmpeg program to
// 8000 Hz mono; empty when it cannot be decoded.
inline std::vector<int16_t> DecodedSamples(const std::string &hostFile)
{
    const std::string raw = hostFile + ".s16";
    HostOutput("ffmpeg -nostdin -v error -y -i '" + hostFile + "' -f s16le -ac 1 -ar 8000 '" + raw + "'");
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return samples;
}
