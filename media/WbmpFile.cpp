/*
 * Loads, saves and measures WBMP images by giving the shared image routines a table of WBMP codec
 * functions. Loading and measuring pass the decoder table; saving first reduces a 24-bit DIB to
 * one bit per pixel and then writes it with the encoder table.
 */
#include "media/WbmpFile.h"

#include "media/ImageRoads.h"

namespace {

constexpr DECODER_CALLS kWbmpDecoder = {
    Codec_WBMP_GetInfoFromFile, Codec_WBMP_DecodeInit, Codec_WBMP_DecodeUninit, Codec_WBMP_DecodeSetDimension,
    Codec_WBMP_DecodeGetInfoHeader, Codec_WBMP_DecodeGetColorTab, nullptr, Codec_WBMP_DecodeScanLines,
};

constexpr ENCODER_CALLS kWbmpEncoder = {
    Codec_WBMP_EncodeInit, Codec_WBMP_EncodeUninit, nullptr, Codec_WBMP_EncodeScanLines,
};

}  // namespace

PACKED_DIB *Wbmp_LoadScaledDib(LPCWSTR path, SIZE *size)
{
    return Image_LoadStreamed(path, size, STREAMED_FORMAT{kWbmpDecoder, false, false, false});
}

BOOL Wbmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path)
{
    // The depth is checked before the file is created, so a refused save
    // leaves an existing file as it was.
    if (!Dib_IsUsable(dib) || dib->header.biBitCount != 24 || !path || !*path)
        return FALSE;
    // DibPtr owns the one-bit copy and frees it on each return; the caller's DIB is only read.
    DibPtr mono(Image_AllocDib(dib->header.biWidth, dib->header.biHeight, 1));
    if (!mono || !Dib_To1Bit(dib, mono.get()))
        return FALSE;
    return Image_WriteDib(mono.get(), path, WRITE_REQUEST{kWbmpEncoder, ROWS_TOP_DOWN_ZERO, true, nullptr, nullptr});
}

BOOL Wbmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp)
{
    return Image_ReadSize(path, size, bpp, kWbmpDecoder);
}
