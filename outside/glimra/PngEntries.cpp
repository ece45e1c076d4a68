// The library's PNG calls.
#include "PngDecoder.h"
#include "PngEncoder.h"

using namespace glimra;

extern "C" {

int PNG_DecodeInit(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return MakeDecoder<PngDecoder>(handle, stream);
}

int PNG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    PngDecoder *decoder = CodecFrom<PngDecoder>(handle);
    return decoder ? decoder->GetInfoHeader(header) : GLIMRA_E_ARGUMENT;
}

int PNG_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size)
{
    PngDecoder *decoder = CodecFrom<PngDecoder>(handle);
    return decoder ? decoder->GetColorTab(table, size) : GLIMRA_E_ARGUMENT;
}

// Tells the caller how many rows to expect from PNG_DecodeScanLines in all: passes times rows.
int PNG_DecodeGetPngInfo(GLIMRA_HANDLE handle, PNG_DECODE_INFO *info)
{
    PngDecoder *decoder = CodecFrom<PngDecoder>(handle);
    return decoder ? decoder->GetPngInfo(info) : GLIMRA_E_ARGUMENT;
}

// For an interlaced picture the rows come round once per pass, and rowIndex says which picture row
// the first one belongs to. A call that reaches the end returns fewer lines than asked; the next
// one gets GLIMRA_E_STATE.
int PNG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    PngDecoder *decoder = CodecFrom<PngDecoder>(handle);
    return decoder ? decoder->ScanLines(rows, lineCount, rowIndex, lines) : GLIMRA_E_ARGUMENT;
}

int PNG_DecodeUninit(GLIMRA_HANDLE handle)
{
    return DestroyCodec<PngDecoder>(handle);
}

int PNG_EncodeInit(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return MakeCodec<PngEncoder>(handle, stream, header);
}

int PNG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    PngEncoder *encoder = CodecFrom<PngEncoder>(handle);
    return encoder ? encoder->ScanLines(rowIndex, lineCount, rows, lines) : GLIMRA_E_ARGUMENT;
}

int PNG_EncodeUninit(GLIMRA_HANDLE handle)
{
    PngEncoder *encoder = CodecFrom<PngEncoder>(handle);
    if (!encoder)
        return GLIMRA_E_ARGUMENT;
    // Finish writes the closing PNG data, so it must precede the delete. Its result shows whether
    // the file is complete, but the encoder is gone either way.
    int result = encoder->Finish();
    delete encoder;
    return result;
}

// Rows always come at the picture's full size.
int PNG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    PngDecoder *decoder = CodecFrom<PngDecoder>(handle);
    // Both pointers are checked before either is written. The sizes passed in are not read, so a
    // request for another size is simply answered with the real one.
    if (!decoder || !width || !height)
        return GLIMRA_E_ARGUMENT;
    *width = static_cast<int>(decoder->Width());
    *height = static_cast<int>(decoder->Height());
    return GLIMRA_OK;
}

int PNG_GetInfoFromFile(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    if (!stream)
        return GLIMRA_E_ARGUMENT;
    PngDecoder decoder(stream);
    int result = decoder.Open();
    // The depth reported is that of the decoded rows, not of the file: 16-bit-per-channel RGB
    // gives 24, and a 2-bit palette gives 8.
    if (result == GLIMRA_OK)
        ReportInfo(width, height, bitsPerPixel, decoder.Width(), decoder.Height(), decoder.BitsPerPixel());
    return result;
}

// Works between PNG_EncodeInit and the first PNG_EncodeScanLines, and only for pictures of up to 8
// bits; without it such pictures are written as grey.
int PNG_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table)
{
    PngEncoder *encoder = CodecFrom<PngEncoder>(handle);
    return encoder ? encoder->SetColorTab(table) : GLIMRA_E_ARGUMENT;
}

}  // extern "C"
