// The three entries of the AMR-NB encoder, over opencore-amrnb's interface.
#include <cstring>
#include <new>

#include <opencore-amrnb/interf_enc.h>

#include "amrenc/AmrEnc.h"

namespace amrenc {

namespace {

// Bytes of a speech frame per mode, its table-of-contents byte included.
// A comfort-noise frame (6) or a no-data frame (1) is never longer, so a
// buffer that holds this holds whatever the encoder writes.
constexpr int kFrameBytes[] = {13, 14, 16, 18, 20, 21, 27, 32};

struct Encoder {
    void *state;
    Mode mode;
};

}  // namespace

}  // namespace amrenc

using namespace amrenc;

extern "C" AMRENC_API AMRENC_HANDLE AmrEnc_Open(int mode, int dtx)
{
    if (mode < AMRENC_MR475 || mode > AMRENC_MR122)
        return nullptr;
    Encoder *encoder = new (std::nothrow) Encoder{nullptr, static_cast<Mode>(mode)};
    if (!encoder)
        return nullptr;
    encoder->state = Encoder_Interface_init(dtx ? 1 : 0);
    if (!encoder->state) {
        delete encoder;
        return nullptr;
    }
    return encoder;
}

extern "C" AMRENC_API int AmrEnc_EncodeFrame(AMRENC_HANDLE handle, const int16_t *samples, uint8_t *out, int capacity)
{
    if (!handle || !samples || !out)
        return -1;
    Encoder *encoder = static_cast<Encoder *>(handle);
    // Refused before encoding, so that a caller who offers a larger buffer
    // next gets this frame, not the one after it.
    if (capacity < kFrameBytes[encoder->mode])
        return -1;
    // opencore writes without a bound; it gets a buffer of the largest frame.
    unsigned char frame[AMRENC_MAX_FRAME_BYTES + 1];
    int written = Encoder_Interface_Encode(encoder->state, encoder->mode, samples, frame, 0);
    if (written <= 0 || written > capacity)
        return -1;
    std::memcpy(out, frame, static_cast<size_t>(written));
    return written;
}

extern "C" AMRENC_API void AmrEnc_Close(AMRENC_HANDLE handle)
{
    if (!handle)
        return;
    Encoder *encoder = static_cast<Encoder *>(handle);
    Encoder_Interface_exit(encoder->state);
    delete encoder;
}
