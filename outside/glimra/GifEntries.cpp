// The library's GIF calls.
#include "GifDecoder.h"
#include "GifEncoder.h"

using namespace glimra;

extern "C" {

int GIF_DecodeInit(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return MakeCodec<GifDecoder>(handle, stream);
}

int GIF_DecodeGetGlobInfo(GLIMRA_HANDLE handle, GIF_GLOBAL_INFO *info)
{
    // Each call in this file that takes a handle turns it into a typed object first, and a null
    // result becomes GLIMRA_E_ARGUMENT before any member is touched.
    GifDecoder *decoder = CodecFrom<GifDecoder>(handle);
    return decoder ? decoder->GetGlobInfo(info) : GLIMRA_E_ARGUMENT;
}

int GIF_DecodeSetFrameIndex(GLIMRA_HANDLE handle, int frameIndex)
{
    GifDecoder *decoder = CodecFrom<GifDecoder>(handle);
    return decoder ? decoder->SetFrameIndex(frameIndex) : GLIMRA_E_ARGUMENT;
}

int GIF_DecodeGetFrameInfo(GLIMRA_HANDLE handle, GIF_FRAME_INFO *info, int frameIndex)
{
    GifDecoder *decoder = CodecFrom<GifDecoder>(handle);
    return decoder ? decoder->GetFrameInfo(info, frameIndex) : GLIMRA_E_ARGUMENT;
}

int GIF_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    GifDecoder *decoder = CodecFrom<GifDecoder>(handle);
    return decoder ? decoder->GetColorTab(table, size) : GLIMRA_E_ARGUMENT;
}

// No frame number is passed: the decoder itself remembers which frame and row come next.
int GIF_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    GifDecoder *decoder = CodecFrom<GifDecoder>(handle);
    return decoder ? decoder->ScanLines(rows, lineCount, rowIndex, lines) : GLIMRA_E_ARGUMENT;
}

int GIF_DecodeUninit(GLIMRA_HANDLE handle)
{
    return DestroyCodec<GifDecoder>(handle);
}

int GIF_EncodeInit(GLIMRA_STREAM *stream, const GIF_ENCODE_PARAMS *params, GLIMRA_HANDLE *handle)
{
    return MakeCodec<GifEncoder>(handle, stream, params);
}

// Has to come before the first GIF_EncodeSetFrameInfo, which writes the screen from these values
// and fails without them.
int GIF_EncodeSetGlobalInfo(GLIMRA_HANDLE handle, const GIF_GLOBAL_INFO *info)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    return encoder ? encoder->SetGlobalInfo(info) : GLIMRA_E_ARGUMENT;
}

// Also ends the frame before it, so an error returned here may concern that frame's remaining
// rows.
int GIF_EncodeSetFrameInfo(GLIMRA_HANDLE handle, const GIF_FRAME_INFO *info)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    return encoder ? encoder->SetFrameInfo(info) : GLIMRA_E_ARGUMENT;
}

// Sets the global table before the first frame, and the current frame's local table after
// GIF_EncodeSetFrameInfo.
int GIF_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table, int entries)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    return encoder ? encoder->SetColorTab(table, entries) : GLIMRA_E_ARGUMENT;
}

int GIF_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    return encoder ? encoder->ScanLines(rowIndex, lineCount, rows, lines) : GLIMRA_E_ARGUMENT;
}

int GIF_EncodeUninit(GLIMRA_HANDLE handle)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    if (!encoder)
        return GLIMRA_E_ARGUMENT;
    // Finish has to run before the delete, because the destructor has no way to report an error.
    // The encoder is gone whatever the result, so the handle must not be used again.
    int result = encoder->Finish();
    delete encoder;
    return result;
}

int GIF_GetDuration(GLIMRA_STREAM *stream, int *total)
{
    if (!stream || !total)
        return GLIMRA_E_ARGUMENT;
    GifDecoder decoder(stream);
    // Passing false reads the frame structure without decoding pixels. On failure *total keeps its
    // old value.
    int result = decoder.Open(false);
    if (result == GLIMRA_OK)
        *total = static_cast<int>(decoder.TotalDelay());
    return result;
}

int GIF_GetGifInfo(GLIMRA_STREAM *stream, DWORD *values)
{
    if (!stream || !values)
        return GLIMRA_E_ARGUMENT;
    GifDecoder decoder(stream);
    int result = decoder.Open(false);
    if (result != GLIMRA_OK)
        return result;
    // The caller's array needs room for three values, filled only on success. values[1] tells a
    // file without a loop from one whose loop count is 0.
    values[0] = static_cast<DWORD>(decoder.FrameCount());
    values[1] = decoder.HasLoop() ? 1 : 0;
    values[2] = decoder.LoopCount();
    return GLIMRA_OK;
}

// Works only until the first frame is announced, since the loop block is written together with the
// screen.
int GIF_EncodeSetLoop(GLIMRA_HANDLE handle, int loopPresent, int loopCount)
{
    GifEncoder *encoder = CodecFrom<GifEncoder>(handle);
    return encoder ? encoder->SetLoop(loopPresent, loopCount) : GLIMRA_E_ARGUMENT;
}

}  // extern "C"
