// The AMR-NB speech encoder's calls, as the system binds them by name at run
// time ("amr.enc"). Each call to the encode entry takes one 20 ms frame of
// 8000 Hz 16-bit mono speech (160 samples) and writes one frame in the
// storage format of an "#!AMR\n" file: a table-of-contents byte (the mode in
// bits 3-6, the quality bit 0x04) followed by the speech bits.
//
// An encoder keeps the state of the speech it has seen: one handle per
// stream, used from one thread at a time.
#pragma once

#include <cstdint>

#define AMRENC_API __attribute__((visibility("default")))

// The bit rates, lowest first.
enum {
    AMRENC_MR475 = 0,  // 4.75 kbit/s, 13-byte frames
    AMRENC_MR515,      // 5.15 kbit/s, 14
    AMRENC_MR59,       // 5.90 kbit/s, 16
    AMRENC_MR67,       // 6.70 kbit/s, 18
    AMRENC_MR74,       // 7.40 kbit/s, 20
    AMRENC_MR795,      // 7.95 kbit/s, 21
    AMRENC_MR102,      // 10.2 kbit/s, 27
    AMRENC_MR122,      // 12.2 kbit/s, 32
};

// Samples in one frame, and the bytes of the largest frame of any mode.
#define AMRENC_FRAME_SAMPLES 160
#define AMRENC_MAX_FRAME_BYTES 32

typedef void *AMRENC_HANDLE;

extern "C" {
// A new encoder at mode (AMRENC_MR475 .. AMRENC_MR122); with dtx non-zero
// silence is sent as comfort-noise (6 bytes) and no-data (1 byte) frames.
// 0 for a mode out of range or when the encoder cannot be made.
AMRENC_API AMRENC_HANDLE AmrEnc_Open(int mode, int dtx);
// Encodes AMRENC_FRAME_SAMPLES samples into out; the bytes written, or -1
// when capacity cannot hold a full frame of the encoder's mode (nothing is
// written and the encoder's state is left as it was) or an argument is null.
AMRENC_API int AmrEnc_EncodeFrame(AMRENC_HANDLE handle, const int16_t *samples, uint8_t *out, int capacity);
// Frees the encoder; a null handle is ignored.
AMRENC_API void AmrEnc_Close(AMRENC_HANDLE handle);
}

typedef AMRENC_HANDLE (*AMRENC_OPEN_PROC)(int mode, int dtx);
typedef int (*AMRENC_ENCODE_FRAME_PROC)(AMRENC_HANDLE handle, const int16_t *samples, uint8_t *out, int capacity);
typedef void (*AMRENC_CLOSE_PROC)(AMRENC_HANDLE handle);
