#include "forms/compose/CreationMode.h"

#include "core/files/PathUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FolderFilter.h"
#include "media/ImageDispatch.h"

namespace {

constexpr DWORD kFreeMode = 2;

// The largest picture of core content, either way up.
constexpr LONG kCoreLongSide = 640;
constexpr LONG kCoreShortSide = 480;

DWORD CreationMode()
{
    return Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE);
}

CString Lowered(CString text)
{
    LPWSTR chars = text.GetBuffer(text.GetLength());
    if (!chars)
        return CString();
    CharLowerW(chars);
    text.ReleaseBuffer();
    return text;
}

// The extension must be a whole entry of the filter: ".jp" is no part of
// ".jpg;", or any short ending would pass as the longer one it begins.
bool IsCreationExtension(const CString &extension)
{
    CString filter;
    Config_GetString(SETTING_STRING_CREATION_FILTER, &filter, CONFIG_STRING_CHARS);
    CString match;
    Filter_Intersect(Lowered(extension) + u";", Lowered(filter), &match);
    return !match.IsEmpty();
}

bool FitsCorePictureSize(LPCWSTR path, MEDIA_TYPE type)
{
    SIZE size{};
    if (!Image_GetFileInfo(path, &size, nullptr, type))
        return false;
    const bool landscape = size.cx <= kCoreLongSide && size.cy <= kCoreShortSide;
    const bool portrait = size.cx <= kCoreShortSide && size.cy <= kCoreLongSide;
    return landscape || portrait;
}

}  // namespace

BOOL CreationMode_IsCoreContentFile(LPCWSTR path, MEDIA_TYPE type)
{
    if (CreationMode() == kFreeMode)
        return TRUE;
    if (!path || !*path)
        return FALSE;
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
        return FALSE;
    CString name, extension;
    Path_Split(path, nullptr, &name, &extension);
    if (extension.GetLength() < 2 || !IsCreationExtension(extension))
        return FALSE;
    if (Media_Kind(type) == MEDIA_KIND_PICTURE && !FitsCorePictureSize(path, type))
        return FALSE;
    return TRUE;
}
