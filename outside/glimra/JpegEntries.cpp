// The library's JPEG calls.
#include "JpegDecoder.h"
#include "JpegEncoder.h"

using namespace glimra;

extern "C" {

// On success the new decoder is reached through *handle and belongs to the caller until
// JPEG_DecodeUninit.
int JPEG_DecodeInit(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle)
{
    return MakeCodec<JpegDecoder>(handle, stream);
}

// Decoding has no closing step to report on, so unlike JPEG_EncodeUninit this hands the handle
// straight to DestroyCodec.
int JPEG_DecodeUninit(GLIMRA_HANDLE handle)
{
    return DestroyCodec<JpegDecoder>(handle);
}

int JPEG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height)
{
    // A null from CodecFrom becomes GLIMRA_E_ARGUMENT and no decoder method runs. The calls below
    // that forward to a codec method use the same test.
    JpegDecoder *decoder = CodecFrom<JpegDecoder>(handle);
    return decoder ? decoder->SetDimension(width, height) : GLIMRA_E_ARGUMENT;
}

int JPEG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header)
{
    JpegDecoder *decoder = CodecFrom<JpegDecoder>(handle);
    return decoder ? decoder->GetInfoHeader(header) : GLIMRA_E_ARGUMENT;
}

int JPEG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines)
{
    JpegDecoder *decoder = CodecFrom<JpegDecoder>(handle);
    return decoder ? decoder->ScanLines(rows, lineCount, rowIndex, lines) : GLIMRA_E_ARGUMENT;
}

int JPEG_EncodeInit(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle)
{
    return MakeCodec<JpegEncoder>(handle, stream, header);
}

// Here rowIndex is an input and comes before the rows, while in JPEG_DecodeScanLines it is an
// output that follows them.
int JPEG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines)
{
    JpegEncoder *encoder = CodecFrom<JpegEncoder>(handle);
    return encoder ? encoder->ScanLines(rowIndex, lineCount, rows, lines) : GLIMRA_E_ARGUMENT;
}

int JPEG_EncodeSetQuality(GLIMRA_HANDLE handle, int quality)
{
    JpegEncoder *encoder = CodecFrom<JpegEncoder>(handle);
    return encoder ? encoder->SetQuality(quality) : GLIMRA_E_ARGUMENT;
}

int JPEG_EncodeUninit(GLIMRA_HANDLE handle)
{
    JpegEncoder *encoder = CodecFrom<JpegEncoder>(handle);
    if (!encoder)
        return GLIMRA_E_ARGUMENT;
    // Finish has to run while the encoder still exists, and its result is kept across the delete.
    // The encoder is destroyed even when Finish fails, so the handle is dead after this call and
    // cannot be used for a retry.
    int result = encoder->Finish();
    delete encoder;
    return result;
}

int JPEG_GetInfoFromFile(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel)
{
    if (!stream)
        return GLIMRA_E_ARGUMENT;
    // The decoder lives on this call's stack, so no handle is made and it is destroyed on return
    // whether or not Open succeeds.
    JpegDecoder decoder(stream);
    int result = decoder.Open();
    // The outputs are filled only after a successful Open; on failure they keep the values the
    // caller had in them.
    if (result == GLIMRA_OK)
        ReportInfo(width, height, bitsPerPixel, decoder.SourceWidth(), decoder.SourceHeight(), decoder.BitsPerPixel());
    return result;
}

int JPEG_EncodeSetExifData(GLIMRA_HANDLE handle, const BYTE *data, int length)
{
    JpegEncoder *encoder = CodecFrom<JpegEncoder>(handle);
    return encoder ? encoder->SetSegments(data, length) : GLIMRA_E_ARGUMENT;
}

}  // extern "C"
