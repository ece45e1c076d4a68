// The AMR-NB encoder module called through the loader as the engine binds
// it, its frames read back by opencore's own decoder.
#include <cmath>
#include <cstring>
#include <vector>

#include <opencore-amrnb/interf_dec.h>

#include "amrenc/AmrEnc.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace amrenc_test {

constexpr int kRate = 8000;
constexpr double kPi = 3.14159265358979323846;

// One frame of a sine wave, continuing from frame index.
std::vector<int16_t> ToneFrame(double hz, int index)
{
    std::vector<int16_t> samples(AMRENC_FRAME_SAMPLES);
    for (int i = 0; i < AMRENC_FRAME_SAMPLES; ++i) {
        const double t = double(index * AMRENC_FRAME_SAMPLES + i) / kRate;
        samples[i] = int16_t(8000 * std::sin(2 * kPi * hz * t));
    }
    return samples;
}

// The power of one frequency in the samples (Goertzel).
double PowerAt(const std::vector<int16_t> &samples, double hz)
{
    const double coeff = 2 * std::cos(2 * kPi * hz / kRate);
    double s1 = 0, s2 = 0;
    for (int16_t x : samples) {
        const double s0 = x + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The strongest frequency of the speech band, to 5 Hz.
double StrongestFrequency(const std::vector<int16_t> &samples)
{
    double best = 0, bestPower = -1;
    for (double hz = 100; hz <= 3900; hz += 5) {
        const double power = PowerAt(samples, hz);
        if (power > bestPower) {
            bestPower = power;
            best = hz;
        }
    }
    return best;
}

class AmrEncoderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryW(u"amr.enc");
        ASSERT_NE(m_module, nullptr);
        m_open = ProcAs<AMRENC_OPEN_PROC>(GetProcAddressA(m_module, "AmrEnc_Open"));
        m_encode = ProcAs<AMRENC_ENCODE_FRAME_PROC>(GetProcAddressA(m_module, "AmrEnc_EncodeFrame"));
        m_close = ProcAs<AMRENC_CLOSE_PROC>(GetProcAddressA(m_module, "AmrEnc_Close"));
        ASSERT_TRUE(m_open && m_encode && m_close);
    }
    void TearDown() override
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    // The frames of the given input frames, each as written.
    std::vector<std::vector<uint8_t>> EncodeAll(AMRENC_HANDLE encoder, const std::vector<std::vector<int16_t>> &input)
    {
        std::vector<std::vector<uint8_t>> frames;
        for (const std::vector<int16_t> &samples : input) {
            uint8_t out[AMRENC_MAX_FRAME_BYTES];
            const int written = m_encode(encoder, samples.data(), out, sizeof(out));
            EXPECT_GT(written, 0);
            frames.emplace_back(out, out + std::max(written, 0));
        }
        return frames;
    }

    HINSTANCE m_module = nullptr;
    AMRENC_OPEN_PROC m_open = nullptr;
    AMRENC_ENCODE_FRAME_PROC m_encode = nullptr;
    AMRENC_CLOSE_PROC m_close = nullptr;
};

TEST_F(AmrEncoderTest, SilenceAtTheHighestRateIsAFullSpeechFrameWithoutDtx)
{
    const std::vector<int16_t> silence(AMRENC_FRAME_SAMPLES, 0);
    const std::vector<std::vector<int16_t>> second(50, silence);

    AMRENC_HANDLE plain = m_open(AMRENC_MR122, 0);
    ASSERT_NE(plain, nullptr);
    for (const std::vector<uint8_t> &frame : EncodeAll(plain, second)) {
        ASSERT_EQ(frame.size(), 32u);
        EXPECT_EQ(frame[0], 0x3C);
    }
    m_close(plain);

    // With DTX the silence soon goes as comfort noise (6 bytes, type 8) and
    // no-data frames (1 byte, type 15).
    AMRENC_HANDLE dtx = m_open(AMRENC_MR122, 1);
    ASSERT_NE(dtx, nullptr);
    std::vector<std::vector<uint8_t>> frames = EncodeAll(dtx, second);
    m_close(dtx);
    ASSERT_EQ(frames.size(), 50u);
    const std::vector<uint8_t> &last = frames.back();
    ASSERT_FALSE(last.empty());
    const int type = (last[0] >> 3) & 0x0F;
    EXPECT_TRUE((type == 8 && last.size() == 6u) || (type == 15 && last.size() == 1u))
        << "type " << type << ", " << last.size() << " bytes";
}

TEST_F(AmrEncoderTest, EachModeWritesItsFrameSize)
{
    const int sizes[] = {13, 14, 16, 18, 20, 21, 27, 32};
    for (int mode = AMRENC_MR475; mode <= AMRENC_MR122; ++mode) {
        SCOPED_TRACE(mode);
        AMRENC_HANDLE encoder = m_open(mode, 0);
        ASSERT_NE(encoder, nullptr);
        std::vector<std::vector<uint8_t>> frames = EncodeAll(encoder, {ToneFrame(440, 0), ToneFrame(440, 1)});
        m_close(encoder);
        for (const std::vector<uint8_t> &frame : frames) {
            ASSERT_EQ(frame.size(), size_t(sizes[mode]));
            EXPECT_EQ(frame[0], (mode << 3) | 0x04);
        }
    }
    for (int mode : {-1, 8, 15})
        EXPECT_EQ(m_open(mode, 0), nullptr) << mode;
}

TEST_F(AmrEncoderTest, AShortBufferIsRefusedUntouched)
{
    // Two opencore encoders do not write the same bits for the same speech,
    // so each call is judged on its own, not against another encoder's.
    const std::vector<int16_t> tone = ToneFrame(440, 0);
    AMRENC_HANDLE encoder = m_open(AMRENC_MR122, 0);
    ASSERT_NE(encoder, nullptr);
    uint8_t out[AMRENC_MAX_FRAME_BYTES + 1];
    for (int capacity : {-1, 0, 1, 6, 31}) {
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(m_encode(encoder, tone.data(), out, capacity), -1) << capacity;
        EXPECT_EQ(out[0], 0xEE) << capacity;
    }
    // A larger buffer takes the frame and nothing past it.
    ASSERT_EQ(m_encode(encoder, tone.data(), out, sizeof(out)), 32);
    EXPECT_EQ(out[0], 0x3C);
    EXPECT_EQ(out[32], 0xEE);

    EXPECT_EQ(m_encode(encoder, nullptr, out, sizeof(out)), -1);
    EXPECT_EQ(m_encode(encoder, tone.data(), nullptr, sizeof(out)), -1);
    EXPECT_EQ(m_encode(nullptr, tone.data(), out, sizeof(out)), -1);
    m_close(encoder);
    m_close(nullptr);
}

TEST_F(AmrEncoderTest, OpencoresDecoderHearsTheTone)
{
    AMRENC_HANDLE encoder = m_open(AMRENC_MR122, 0);
    ASSERT_NE(encoder, nullptr);
    std::vector<std::vector<int16_t>> input;
    for (int i = 0; i < 50; ++i)
        input.push_back(ToneFrame(440, i));
    const std::vector<std::vector<uint8_t>> frames = EncodeAll(encoder, input);
    m_close(encoder);

    void *decoder = Decoder_Interface_init();
    ASSERT_NE(decoder, nullptr);
    std::vector<int16_t> decoded;
    for (size_t i = 0; i < frames.size(); ++i) {
        short pcm[AMRENC_FRAME_SAMPLES];
        Decoder_Interface_Decode(decoder, frames[i].data(), pcm, 0);
        // The first frames are the codec settling.
        if (i >= 5)
            decoded.insert(decoded.end(), pcm, pcm + AMRENC_FRAME_SAMPLES);
    }
    Decoder_Interface_exit(decoder);

    EXPECT_NEAR(StrongestFrequency(decoded), 440, 20);
    // And it is the tone, not a trace of it.
    double energy = 0;
    for (int16_t x : decoded)
        energy += double(x) * x;
    EXPECT_GT(std::sqrt(energy / decoded.size()), 1000);
}

}  // namespace amrenc_test
