/*
 * Answers the forms' questions about media files and sizes by combining settings, the extension
 * table, the DRM checks and the image and video engines. A type or file passes cheap tests first,
 * and an engine or the user is asked when those leave the matter open. The functions call none of
 * each other and keep no state here, so their order is free. Media_LoadPreviewBitmap does set DRM
 * open options that lie outside this code.
 */
#include "forms/toolkit/MediaHelpers.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaFilters.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"
#include "forms/toolkit/CommonDialogs.h"
#include "forms/toolkit/FormSettings.h"
#include "media/ImageDispatch.h"
#include "media/MediaEngine.h"
#include "resources/tessaly_res.h"

namespace {

// With this value of the creation mode setting, Msg_FitsContentClass skips the class limits.
constexpr DWORD kFreeCreationMode = 2;

// The voice recorder's clips: a header, then frames of 20 ms.
constexpr DWORD kRecordHeaderBytes = 229;
constexpr DWORD kRecordFrameBytes = 35;
constexpr DWORD kRecordFrameMs = 20;

// Table order counts: when a type has several extensions, its first row alone decides. The result
// points into the table and is not to be freed.
const MEDIA_EXT_ROW *FirstRowOfType(MEDIA_TYPE type)
{
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE)
        if (row.type == type)
            return &row;
    return nullptr;
}

}  // namespace

BOOL Media_IsPlayableType(MEDIA_TYPE type)
{
    if (Media_Kind(type) == 0xFFFF)
        return FALSE;
    const MEDIA_EXT_ROW *row = FirstRowOfType(type);
    if (!row || row->supported.load(std::memory_order_relaxed) == 0)
        return FALSE;
    CString filter;
    Config_GetString(SETTING_STRING_MEDIA_PLAYER_FILTER, &filter, CONFIG_STRING_CHARS);
    // The semicolon closes the item searched for, so 3gp cannot match the beginning of 3gpp.
    CString item = CString(row->extension) + u";";
    return Str_Find(Filter_AsItemList(filter), item) != nullptr;
}

BOOL Media_ReclassifyAudioOnlyVideo(MEDIA_TYPE *type, LPCWSTR file, HWND parent)
{
    if (!type || Media_Kind(*type) != MEDIA_KIND_VIDEO)
        return FALSE;
    // TRUE does not by itself mean that *type was changed; a caller that needs to know must
    // compare the type.
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
        return TRUE;
    MEDIA_TYPE sound = 0;
    // The matching sound is settled before the engine is fetched, so a subtype without one costs
    // no file read.
    switch (*type) {
    case MEDIA_TYPE_MP4:
        sound = MEDIA_TYPE_MP4_SOUND;
        break;
    case MEDIA_TYPE_MPEG:
        sound = MEDIA_TYPE_MPEG4_SOUND;
        break;
    case MEDIA_TYPE_3GPP:
        sound = MEDIA_TYPE_3GPP_SOUND;
        break;
    case MEDIA_TYPE_3G2:
        sound = MEDIA_TYPE_3G2_SOUND;
        break;
    default:
        return FALSE;
    }
    QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
    int width = 0;
    int height = 0;
    int duration = 0;
    // A file the engine cannot read is left a video: nothing says it has no picture.
    if (!engine || !engine->GetVideoInfo(file, &width, &height, &duration, 0) || width != 0 || height != 0)
        return FALSE;
    if (Ui_ShowSimpleDialog(parent, IDD_SOUND_ONLY_VIDEO, IDC_SOUND_ONLY_VIDEO_YES) != IDC_SOUND_ONLY_VIDEO_YES)
        return FALSE;
    *type = sound;
    return TRUE;
}

PACKED_DIB *Media_LoadPreviewBitmap(LPCWSTR path, SIZE *size, BOOL consume, MEDIA_TYPE type, COLORREF background)
{
    // Image_DecodeFile takes no DRM argument, so the options must be set before it runs. The flag
    // passed is the inverse of consume; for an unprotected file the options stay as they were.
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
        Drm_SetOpenOptions(consume ? FALSE : TRUE, nullptr, FALSE);
    return Image_DecodeFile(path, size, type, background);
}

BOOL Image_ShrinkPictureFile(LPCWSTR source, LPCWSTR target, int maxWidth, int maxHeight, int quality)
{
    // One zero side is let through: with maxHeight 0 the test for a smaller picture below cannot
    // hold, and the resize gets the 0 as it is.
    if (!source || !*source || !target || !*target || (maxWidth == 0 && maxHeight == 0))
        return FALSE;
    if (Drm_CheckFile(source, FALSE, nullptr) != DRM_CHECK_NONE)
        return FALSE;
    SIZE picture{};
    if (!Image_GetFileInfo(source, &picture, nullptr, MEDIA_TYPE_UNKNOWN))
        return FALSE;
    // Both comparisons are strict: for a 320 x 240 box a 300 x 200 picture is turned down, while a
    // 320 x 200 one is still written.
    if (maxWidth > picture.cx && maxHeight > picture.cy)
        return FALSE;
    SIZE box{maxWidth, maxHeight};
    return Image_ResizeFile(target, source, &box, Media_TypeFromExtension(source, FALSE), quality);
}

BOOL Image_ExceedsSize(int width, int height, int maxWidth, int maxHeight)
{
    // For a 240 x 320 box, a 320 x 240 picture fails upright but fits turned, giving FALSE; 400 x
    // 200 fails both ways, giving TRUE.
    const bool upright = width > maxWidth || height > maxHeight;
    const bool turned = width > maxHeight || height > maxWidth;
    return upright && turned;
}

BOOL Msg_FitsContentClass(DWORD size, int contentClass)
{
    if (Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE) == kFreeCreationMode)
        return TRUE;
    if (contentClass < 1 || contentClass > 3)
        return FALSE;
    return size <= Config_GetContentClassLimit(contentClass);
}

DWORD Record_EstimateDuration(DWORD fileSize, BOOL format)
{
    // The product is taken in 64 bits because fileSize * 5 overflows a DWORD above 858,993,459
    // bytes. 320,000 bytes give 2000 ms; 100,000 give 625, raised to 1000.
    if (format)
        return std::max<DWORD>(DWORD(ULONGLONG(fileSize) * 5 / 800), 1000);
    // A recording cut off inside its header has no frames yet.
    if (fileSize < kRecordHeaderBytes)
        return 0;
    // Dividing first drops an unfinished last frame: 300 bytes leave 71 after the header, which is
    // 2 frames or 40 ms.
    return (fileSize - kRecordHeaderBytes) / kRecordFrameBytes * kRecordFrameMs;
}
