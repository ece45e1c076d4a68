// A sound file as the microphone: any PCM WAVE sound a person would have at
// hand, brought to the microphone's 8000 Hz mono.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/WaveFile.h"
#include "files/WholeFile.h"
#include "platform/testing.h"

namespace plat::audio {
namespace {

// Zero crossings of the filter on each side of a sample: enough to keep what
// lies below the new Nyquist frequency and drop what would fold into it.
constexpr double kFilterZeros = 8;

std::vector<int16_t> MixToMono(const PcmSound &sound)
{
    if (sound.channels == 1)
        return sound.samples;
    std::vector<int16_t> mono(sound.samples.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = int16_t((int(sound.samples[2 * i]) + int(sound.samples[2 * i + 1])) / 2);
    return mono;
}

double Sinc(double x)
{
    return x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
}

// Band-limited resampling: each new sample is the old ones weighed by a
// Hann-windowed sinc whose cut-off is the new rate's Nyquist frequency.
std::vector<int16_t> ResampleDown(const std::vector<int16_t> &in, DWORD rate)
{
    if (rate == kMicrophoneRate)
        return in;
    const double step = double(rate) / kMicrophoneRate;  // old samples per new one
    const double cutoff = 1 / step;                       // of the old Nyquist frequency
    const double reach = kFilterZeros / cutoff;
    const size_t count = size_t((uint64_t(in.size()) * kMicrophoneRate + rate / 2) / rate);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double center = double(i) * step;
        const long first = std::max(0L, long(std::ceil(center - reach)));
        const long last = std::min(long(in.size()) - 1, long(std::floor(center + reach)));
        double sum = 0;
        for (long j = first; j <= last; ++j) {
            const double x = double(j) - center;
            const double window = 0.5 + 0.5 * std::cos(M_PI * x / reach);
            sum += in[size_t(j)] * cutoff * Sinc(cutoff * x) * window;
        }
        out[i] = int16_t(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

}  // namespace
}  // namespace plat::audio

PLATFORM_API BOOL Test_SetMicrophoneFromWave(LPCWSTR path)
{
    using namespace plat::audio;
    std::string bytes;
    if (!path || !plat::files::ReadWholeFile(path, DWORD(kMaxWaveBytes), &bytes))
        return FALSE;
    PcmSound sound;
    WORD bits = 0;
    if (!ParsePcmWave({reinterpret_cast<const BYTE *>(bytes.data()), bytes.size()}, &sound, &bits) ||
        sound.channels > 2 || sound.rate < kLowestRate || sound.rate > kHighestRate)
        return FALSE;
    std::vector<int16_t> microphone = ResampleDown(MixToMono(sound), sound.rate);
    return WriteMicrophone(microphone.data(), microphone.size()) ? TRUE : FALSE;
}
