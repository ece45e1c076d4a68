/*
 * Connects the JPEG codec's entries to the shared picture roads. Two constant tables name the
 * entries, and the Image_ functions walk them to load, measure and write. Saving adds a settings
 * block that a callback unpacks to set the quality and attach the header segments. Resizing runs
 * through all of it: the source's depth is read, the picture is decoded into the box, the segments
 * are collected if the setting asks for them, and the result is written as 24-bit or as grey.
 */
#include "media/JpegFile.h"

#include <cstdlib>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "media/Exif.h"
#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"
#include "media/JpegSegments.h"

namespace {

// The first null is the colour-table slot, which the PNG driver's table fills: JPEG rows come
// without a palette.
constexpr DECODER_CALLS kJpegDecoder = {
    Codec_JPEG_GetInfoFromFile, Codec_JPEG_DecodeInit, Codec_JPEG_DecodeUninit, Codec_JPEG_DecodeSetDimension,
    Codec_JPEG_DecodeGetInfoHeader, nullptr, nullptr, Codec_JPEG_DecodeScanLines,
};

constexpr ENCODER_CALLS kJpegEncoder = {
    Codec_JPEG_EncodeInit, Codec_JPEG_EncodeUninit, nullptr, Codec_JPEG_EncodeScanLines,
};

struct JPEG_SETTINGS {
    int quality;
    const BYTE *exif;
    int exifLength;
};

// context must point to a JPEG_SETTINGS. A null or empty segment block counts as success, so a
// picture without header segments is still written, while a refused quality or block returns
// false.
bool SetQualityAndSegments(GLIMRA_HANDLE handle, const void *context)
{
    const auto *settings = static_cast<const JPEG_SETTINGS *>(context);
    if (Codec_JPEG_EncodeSetQuality(handle, settings->quality) != 0)
        return false;
    if (!settings->exif || settings->exifLength <= 0)
        return true;
    return Codec_JPEG_EncodeSetExifData(handle, settings->exif, settings->exifLength) == 0;
}

// The header segments of the source to carry over, with the EXIF pixel size
// made the copy's. Empty when there are none or they cannot be read.
struct SEGMENTS {
    BYTE *bytes = nullptr;
    int length = 0;
    // The buffer comes from malloc() in Jpeg_ReadAppSegments, hence free(). Pass this struct by
    // pointer or reference only: a copy would free the same buffer twice.
    ~SEGMENTS() { std::free(bytes); }
};

// Best effort: each failure leaves the segments empty and reports nothing, so the resize goes on
// without them.
void CollectSegments(LPCWSTR source, const SIZE &newSize, SEGMENTS *segments)
{
    StreamPtr stream(Image_OpenForInfo(source));
    if (!stream)
        return;
    if (Jpeg_ReadAppSegments(stream.get(), &segments->bytes, &segments->length) != JPEG_SEGMENTS_OK)
        return;
    // A successful read can still give a null buffer, when the source has no segments to carry
    // over.
    if (segments->bytes)
        Exif_SetPixelSize(segments->bytes, segments->length, newSize.cx, newSize.cy);
}

// A grey picture goes back as 8-bit grey: the decoded bitmap reduced over a
// table of the 256 grey levels.
BOOL SaveAsGrey(const PACKED_DIB *picture, LPCWSTR target, int quality, const SEGMENTS &segments)
{
    const int width = picture->header.biWidth;
    const int height = picture->header.biHeight;
    DibPtr grey(Image_AllocDib(width, height, 8));
    if (!grey)
        return FALSE;
    // The colour table lies directly behind the header. Entry i is the grey of level i, so an
    // index is also its brightness: index 128 shows as (128, 128, 128).
    auto *table = reinterpret_cast<RGBQUAD *>(&grey->header + 1);
    for (int i = 0; i < 256; ++i)
        table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // Height goes before width here, unlike in Image_AllocDib above.
    if (!Dib_ToIndexed8(Dib_GetBits(picture), height, width, table, Dib_GetBits(grey.get())))
        return FALSE;
    return Jpeg_SaveDib(grey.get(), target, quality, segments.bytes, segments.length);
}

}  // namespace

PACKED_DIB *Jpeg_LoadScaledDib(LPCWSTR path, SIZE *size)
{
    return Image_LoadStreamed(path, size, STREAMED_FORMAT{kJpegDecoder, true, false, true});
}

BOOL Jpeg_SaveDib(const PACKED_DIB *dib, LPCWSTR path, int quality, const BYTE *exif, int exifLength)
{
    // Other depths are refused here, before the writing road is entered.
    if (!Dib_IsUsable(dib) || (dib->header.biBitCount != 24 && dib->header.biBitCount != 8))
        return FALSE;
    // The request carries only the address of this block, so it has to stay alive until
    // Image_WriteDib returns.
    const JPEG_SETTINGS settings{quality, exif, exifLength};
    return Image_WriteDib(dib, path, WRITE_REQUEST{kJpegEncoder, ROWS_TOP_DOWN_INDEXED, false,
                                                   SetQualityAndSegments, &settings});
}

BOOL Jpeg_GetImageSize(LPCWSTR path, SIZE *size, int *bpp)
{
    return Image_ReadSize(path, size, bpp, kJpegDecoder);
}

BOOL Jpeg_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, int quality)
{
    if (!target || !*target || !source || !*source || !size)
        return FALSE;
    SIZE sourceSize{};
    int bpp = 0;
    // The depth is asked of the source because it chooses the writer at the end: 24 takes the
    // general encoder, and another depth, such as 8, is saved as grey.
    if (!Image_GetFileInfo(source, &sourceSize, &bpp, MEDIA_TYPE_JPEG))
        return FALSE;
    DibPtr picture(Image_DecodeFile(source, size, MEDIA_TYPE_JPEG, IMAGE_BACKGROUND_WHITE));
    if (!picture)
        return FALSE;
    SEGMENTS segments;
    if (Config_GetDword(SETTING_DWORD_SUPPORT_EXIF))
        CollectSegments(source, *size, &segments);
    if (bpp == 24)
        return Image_EncodeFile(picture.get(), target, MEDIA_TYPE_UNKNOWN, quality, segments.bytes,
                                segments.length);
    return SaveAsGrey(picture.get(), target, quality, segments);
}
