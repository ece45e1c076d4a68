/*
 * Hooks BMP pictures up to the shared picture-file routines: two constant tables hold the codec
 * wrappers, and each function passes one of them on with the settings BMP needs. Loading, saving,
 * measuring and resizing all run in those routines; nothing is decoded here.
 */
#include "media/BmpFile.h"

#include "media/ImageResize.h"
#include "media/ImageRoads.h"

namespace {

constexpr DECODER_CALLS kBmpDecoder = {
    Codec_BMP_GetInfoFromFile, Codec_BMP_DecodeInit, Codec_BMP_DecodeUninit, Codec_BMP_DecodeSetDimension,
    Codec_BMP_DecodeGetInfoHeader, Codec_BMP_DecodeGetColorTab, Codec_BMP_DecodeGetMask, Codec_BMP_DecodeScanLines,
};

constexpr ENCODER_CALLS kBmpEncoder = {
    Codec_BMP_EncodeInit, Codec_BMP_EncodeUninit, Codec_BMP_EncodeSetColorTab, Codec_BMP_EncodeScanLines,
};

}  // namespace

PACKED_DIB *Bmp_LoadScaledDib(LPCWSTR path, SIZE *size)
{
    // BMP delivers its bottom row first.
    return Image_LoadStreamed(path, size, STREAMED_FORMAT{kBmpDecoder, false, true, false});
}

BOOL Bmp_SaveDib(const PACKED_DIB *dib, LPCWSTR path)
{
    return Image_WriteDib(dib, path, WRITE_REQUEST{kBmpEncoder, ROWS_BOTTOM_UP_ZERO, false, nullptr, nullptr});
}

BOOL Bmp_GetImageSize(LPCWSTR path, SIZE *size, int *bpp)
{
    return Image_ReadSize(path, size, bpp, kBmpDecoder);
}

BOOL Bmp_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size)
{
    // Bmp_SaveDib goes along as the writer, so a resized picture takes the same saving path as any
    // bitmap.
    return Image_ResizeKeepingDepth(target, source, size, MEDIA_TYPE_BMP, kBmpDecoder, Bmp_SaveDib);
}
