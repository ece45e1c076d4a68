// The library's BMP calls.
#include "BmpDecoder.h"
#include "BmpEncoder.h"

using namespace glimra;

extern "C" {

// Besides opening the decoder, MakeDecoder refuses a picture over the pixel budget and leaves the
// handle null in that case.
int BMP_DecodeInit(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return MakeDecoder<BmpDecoder>(handle, stream);
}

int BMP_DecodeUninit(GLIMRA_HANDLE handle)
{
    return DestroyCodec<BmpDecoder>(handle);
}

int BMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    // CodecFrom compares the kind tag stored in the object, so a null handle or one from another
    // format gives null here and GLIMRA_E_ARGUMENT below.
    BmpDecoder *decoder = CodecFrom<BmpDecoder>(handle);
    return decoder ? decoder->GetInfoHeader(header) : GLIMRA_E_ARGUMENT;
}

int BMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    BmpDecoder *decoder = CodecFrom<BmpDecoder>(handle);
    return decoder ? decoder->GetColorTab(table, size) : GLIMRA_E_ARGUMENT;
}

int BMP_DecodeGetMask(GLIMRA_HANDLE handle, DWORD *masks)
{
    BmpDecoder *decoder = CodecFrom<BmpDecoder>(handle);
    return decoder ? decoder->GetMask(masks) : GLIMRA_E_ARGUMENT;
}

int BMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    BmpDecoder *decoder = CodecFrom<BmpDecoder>(handle);
    return decoder ? decoder->ScanLines(rows, lineCount, rowIndex, lines) : GLIMRA_E_ARGUMENT;
}

int BMP_EncodeInit(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return MakeCodec<BmpEncoder>(handle, stream, header);
}

int BMP_EncodeUninit(GLIMRA_HANDLE handle)
{
    BmpEncoder *encoder = CodecFrom<BmpEncoder>(handle);
    if (!encoder)
        return GLIMRA_E_ARGUMENT;
    // Finish must run before the delete. The encoder is destroyed whatever it returns, so the
    // handle is dead even when the result is an error such as GLIMRA_E_STATE for missing rows.
    int result = encoder->Finish();
    delete encoder;
    return result;
}

int BMP_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table)
{
    BmpEncoder *encoder = CodecFrom<BmpEncoder>(handle);
    return encoder ? encoder->SetColorTab(table) : GLIMRA_E_ARGUMENT;
}

// The unnamed second argument is ignored: rows are written in the order of the calls and cannot be
// placed by index.
int BMP_EncodeScanLines(GLIMRA_HANDLE handle, int, int lineCount, const BYTE *rows, int *lines)
{
    BmpEncoder *encoder = CodecFrom<BmpEncoder>(handle);
    return encoder ? encoder->ScanLines(lineCount, rows, lines) : GLIMRA_E_ARGUMENT;
}

int BMP_GetInfoFromFile(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    if (!stream)
        return GLIMRA_E_ARGUMENT;
    // A temporary decoder on the stack, opened directly instead of through MakeDecoder, so that
    // function's budget check does not apply. The three outputs are written only on success, and
    // each may be null.
    BmpDecoder decoder(stream);
    int result = decoder.Open();
    if (result == GLIMRA_OK)
        ReportInfo(width, height, bitsPerPixel, decoder.Width(), decoder.Height(), decoder.BitsPerPixel());
    return result;
}

// Rows always come at the picture's full size.
int BMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    BmpDecoder *decoder = CodecFrom<BmpDecoder>(handle);
    // Both sizes are pure outputs. Whatever the caller put there is overwritten with the real size
    // without being read.
    if (!decoder || !width || !height)
        return GLIMRA_E_ARGUMENT;
    *width = static_cast<int>(decoder->Width());
    *height = static_cast<int>(decoder->Height());
    return GLIMRA_OK;
}

}  // extern "C"
