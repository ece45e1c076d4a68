/*
 * Checks the arguments, settles the media type through Image_ResolveType and passes the work to
 * the driver of that format, whose result is returned as it is. Videos leave before the format
 * switches, because three types share one engine. The two open functions work in the other
 * direction: the loading code calls back into them, and they decide how protected files are
 * opened. Decoding may use up a right, while reading a size or palette must not, so the two opens
 * are not interchangeable.
 */
#include "media/ImageDispatch.h"

#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "media/BmpFile.h"
#include "media/GifAnim.h"
#include "media/GifStill.h"
#include "media/ImageRoads.h"
#include "media/JpegFile.h"
#include "media/MediaEngine.h"
#include "media/PngFile.h"
#include "media/SvgFiles.h"
#include "media/WbmpFile.h"
#include "platform/windows.h"

namespace {

bool HasText(LPCWSTR text)
{
    return text && *text;
}

bool BoxUsable(const SIZE *size)
{
    return size && size->cx > 0 && size->cy > 0;
}

bool IsVideo(MEDIA_TYPE type)
{
    return type == MEDIA_TYPE_MP4 || type == MEDIA_TYPE_3GPP || type == MEDIA_TYPE_3G2;
}

// The video's first frame fitted into the box by the shared video engine.
PACKED_DIB *LoadVideoFirstFrame(LPCWSTR path, SIZE *size)
{
    // The engine is shared and is not released here.
    QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
    if (!engine)
        return nullptr;
    const int box[2] = {static_cast<int>(size->cx), static_cast<int>(size->cy)};
    PACKED_DIB *frame = engine->LoadFirstFrame(path, box);
    // The box is replaced only by a usable frame's size. A negative height marks a top-down bitmap
    // and is reported as positive, -480 as 480.
    if (Dib_IsUsable(frame))
        *size = SIZE{frame->header.biWidth, frame->header.biHeight < 0 ? -frame->header.biHeight
                                                                        : frame->header.biHeight};
    return frame;
}

// The pair is written only once the engine has answered, so a failure leaves the caller's size
// alone. The depth is a constant, not read from the file.
BOOL GetVideoSize(LPCWSTR path, SIZE *size, int *bpp)
{
    QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
    int width = 0, height = 0;
    if (!engine || !engine->GetVideoInfo(path, &width, &height, nullptr, 0))
        return FALSE;
    *size = SIZE{width, height};
    if (bpp)
        *bpp = 24;
    return TRUE;
}

// Svg_GetFileInfo reports into local variables first, so size and bpp stay untouched on failure.
BOOL GetSvgSize(LPCWSTR path, SIZE *size, int *bpp)
{
    int width = 0, height = 0;
    if (!Svg_GetFileInfo(path, &width, &height, nullptr, nullptr))
        return FALSE;
    *size = SIZE{width, height};
    if (bpp)
        *bpp = 24;
    return TRUE;
}

// Decodes into the box and encodes the result again; the loader updates size on the way. The
// quality of 90 has no effect, as the WBMP branch of Image_EncodeFile does not pass it on.
BOOL ResizeWbmp(LPCWSTR target, LPCWSTR source, SIZE *size)
{
    DibPtr picture(Wbmp_LoadScaledDib(source, size));
    return picture && Image_EncodeFile(picture.get(), target, MEDIA_TYPE_WBMP, 90, nullptr, 0);
}

}  // namespace

// A definite type wins over the file name: a path ending in .jpg with the PNG type is handled as
// PNG. The file itself is not opened to find out.
MEDIA_TYPE Image_ResolveType(LPCWSTR path, MEDIA_TYPE type)
{
    if (Media_Kind(type) == 0xFFFF || Media_Subtype(type) == MEDIA_SUBTYPE_ANY)
        return Media_TypeFromExtension(path, FALSE);
    return type;
}

IO_STREAM *Image_OpenForDecode(LPCWSTR path)
{
    if (!HasText(path))
        return nullptr;
    // A file with no protection skips the DRM options altogether and gets an ordinary read stream.
    if (Drm_CheckFile(path, FALSE, nullptr) == DRM_CHECK_NONE)
        return Stream_OpenFile(path, STREAM_MODE_READ);
    DRM_OPEN_OPTIONS options = Drm_GetOpenOptions(FDRRF_DISPLAY);
    // A pending consume of a picture that may be shown opens without asking.
    if (options.consume && Drm_CanUse(path))
        options.ownerWindow = nullptr;
    return Stream_OpenDrmFile(path, STREAM_MODE_DRM_READ, &options);
}

IO_STREAM *Image_OpenForInfo(LPCWSTR path)
{
    if (!HasText(path))
        return nullptr;
    // Fixed options instead of the process-wide ones: no consume and no owner window. Unprotected
    // files take this same open, with no check beforehand.
    const DRM_OPEN_OPTIONS options{FALSE, nullptr, FDRRF_DISPLAY};
    return Stream_OpenDrmFile(path, STREAM_MODE_DRM_READ, &options);
}

// The size pair is both the box going in and the result coming out, so callers that still need the
// box must keep a copy. Only the GIF and SVG drivers receive the background.
PACKED_DIB *Image_DecodeFile(LPCWSTR path, SIZE *size, MEDIA_TYPE type, COLORREF background)
{
    if (!HasText(path) || !BoxUsable(size))
        return nullptr;
    const MEDIA_TYPE resolved = Image_ResolveType(path, type);
    // Drawings and video frames are drawn into the box they are given, so
    // the box is kept within the decode budget.
    if (IsVideo(resolved) || resolved == MEDIA_TYPE_SVG)
        *size = Image_BoxWithinBudget(*size);
    if (IsVideo(resolved))
        return LoadVideoFirstFrame(path, size);
    switch (resolved) {
    case MEDIA_TYPE_JPEG:
        return Jpeg_LoadScaledDib(path, size);
    case MEDIA_TYPE_GIF:
        return Gif_LoadFirstFrame(path, size, background);
    case MEDIA_TYPE_PNG:
        return Png_LoadScaledDib(path, size);
    case MEDIA_TYPE_BMP:
        return Bmp_LoadScaledDib(path, size);
    case MEDIA_TYPE_WBMP:
        return Wbmp_LoadScaledDib(path, size);
    case MEDIA_TYPE_SVG:
        // The sides go in by value, so size keeps the box, perhaps shrunk above, which is also the
        // size of the drawing's bitmap.
        return Svg_RenderFirstFrame(path, size->cx, size->cy, background);
    default:
        return nullptr;
    }
}

BOOL Image_EncodeFile(const PACKED_DIB *dib, LPCWSTR path, MEDIA_TYPE type, int quality, const BYTE *exif,
                      int exifLength)
{
    if (!Dib_IsUsable(dib) || !HasText(path))
        return FALSE;
    // The type is resolved against the target path here, as there is no source file. Quality and
    // exif reach the JPEG driver alone; SVG and video types have no writer and end in the default
    // branch.
    switch (Image_ResolveType(path, type)) {
    case MEDIA_TYPE_JPEG:
        return Jpeg_SaveDib(dib, path, quality, exif, exifLength);
    case MEDIA_TYPE_GIF:
        return Gif_SaveDib(dib, path);
    case MEDIA_TYPE_PNG:
        return Png_SaveDib(dib, path);
    case MEDIA_TYPE_BMP:
        return Bmp_SaveDib(dib, path);
    case MEDIA_TYPE_WBMP:
        return Wbmp_SaveDib(dib, path);
    default:
        return FALSE;
    }
}

BOOL Image_GetFileInfo(LPCWSTR path, SIZE *size, int *bpp, MEDIA_TYPE type)
{
    if (!HasText(path) || !size)
        return FALSE;
    // Resolved the same way as in Image_DecodeFile, so for equal arguments the size comes from the
    // driver family that would decode the file.
    const MEDIA_TYPE resolved = Image_ResolveType(path, type);
    if (IsVideo(resolved))
        return GetVideoSize(path, size, bpp);
    switch (resolved) {
    case MEDIA_TYPE_JPEG:
        return Jpeg_GetImageSize(path, size, bpp);
    case MEDIA_TYPE_GIF:
        return Gif_GetImageSize(path, size, bpp);
    case MEDIA_TYPE_PNG:
        return Png_GetImageSize(path, size, bpp);
    case MEDIA_TYPE_BMP:
        return Bmp_GetImageSize(path, size, bpp);
    case MEDIA_TYPE_WBMP:
        return Wbmp_GetImageSize(path, size, bpp);
    case MEDIA_TYPE_SVG:
        return GetSvgSize(path, size, bpp);
    default:
        return FALSE;
    }
}

BOOL Image_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type, int quality)
{
    if (!HasText(target) || !HasText(source) || !BoxUsable(size))
        return FALSE;
    // Resolved from the source, so the target's extension has no say: a.jpg resized to b.png with
    // a type left open goes to the JPEG driver. Drawings and videos are refused by the default
    // branch.
    const MEDIA_TYPE sourceType = Image_ResolveType(source, type);
    switch (sourceType) {
    case MEDIA_TYPE_JPEG:
        return Jpeg_ResizeFile(target, source, size, quality);
    case MEDIA_TYPE_GIF:
        return Gif_ResizeFile(target, source, size);
    case MEDIA_TYPE_PNG:
        // PNG gets the resolved type, not the caller's, which may have been a wildcard.
        return Png_ResizeFile(target, source, size, sourceType);
    case MEDIA_TYPE_BMP:
        return Bmp_ResizeFile(target, source, size);
    case MEDIA_TYPE_WBMP:
        return ResizeWbmp(target, source, size);
    default:
        return FALSE;
    }
}
