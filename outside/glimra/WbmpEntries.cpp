// The library's WBMP calls.
#include "Wbmp.h"

using namespace glimra;

extern "C" {

int WBMP_DecodeInit(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return MakeDecoder<WbmpDecoder>(handle, stream);
}

int WBMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    WbmpDecoder *decoder = CodecFrom<WbmpDecoder>(handle);
    return decoder ? decoder->GetInfoHeader(header) : GLIMRA_E_ARGUMENT;
}

// The table is the same for each picture: entry 0 black, entry 1 white.
int WBMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    WbmpDecoder *decoder = CodecFrom<WbmpDecoder>(handle);
    return decoder ? decoder->GetColorTab(table, size) : GLIMRA_E_ARGUMENT;
}

// Rows come in picture order, and rowIndex receives the index of the first one delivered. Near the
// end fewer lines than asked may come back; once the last row is out, a further call gets
// GLIMRA_E_STATE.
int WBMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    WbmpDecoder *decoder = CodecFrom<WbmpDecoder>(handle);
    return decoder ? decoder->ScanLines(rows, lineCount, rowIndex, lines) : GLIMRA_E_ARGUMENT;
}

int WBMP_DecodeUninit(GLIMRA_HANDLE handle)
{
    return DestroyCodec<WbmpDecoder>(handle);
}

int WBMP_EncodeInit(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return MakeCodec<WbmpEncoder>(handle, stream, header);
}

int WBMP_EncodeUninit(GLIMRA_HANDLE handle)
{
    WbmpEncoder *encoder = CodecFrom<WbmpEncoder>(handle);
    if (!encoder)
        return GLIMRA_E_ARGUMENT;
    // Finish writes nothing here; it only tells whether the full height was written. The encoder
    // is deleted whatever it says, so the handle must not be used again.
    int result = encoder->Finish();
    delete encoder;
    return result;
}

// The row index is accepted but ignored: rows are appended in the order of the calls, so the
// caller has to send them from the top down.
int WBMP_EncodeScanLines(GLIMRA_HANDLE handle, int, int lineCount, const BYTE *rows, int *lines)
{
    WbmpEncoder *encoder = CodecFrom<WbmpEncoder>(handle);
    return encoder ? encoder->ScanLines(lineCount, rows, lines) : GLIMRA_E_ARGUMENT;
}

int WBMP_GetInfoFromFile(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    if (!stream)
        return GLIMRA_E_ARGUMENT;
    WbmpDecoder decoder(stream);
    int result = decoder.Open();
    // The depth is a constant 1, as the format handled here has no other. On failure the outputs
    // stay untouched.
    if (result == GLIMRA_OK)
        ReportInfo(width, height, bitsPerPixel, decoder.Width(), decoder.Height(), 1);
    return result;
}

// Rows always come at the picture's full size.
int WBMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    WbmpDecoder *decoder = CodecFrom<WbmpDecoder>(handle);
    // Both pointers are checked before either is written, and the sizes passed in are not read.
    if (!decoder || !width || !height)
        return GLIMRA_E_ARGUMENT;
    *width = static_cast<int>(decoder->Width());
    *height = static_cast<int>(decoder->Height());
    return GLIMRA_OK;
}

}  // extern "C"
