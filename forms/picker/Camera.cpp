// Photos and clips from the platform's camera dialog, asked for as the
// device's capture settings say.
#include <cstring>
#include <memory>
#include <new>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/FormSettings.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "platform/wstring.h"

namespace {

// Capture settings hold -1 until the device says otherwise.
constexpr DWORD kUnset = DWORD(-1);

// A size of -1 is the screen's as it is now, turned or not.
DWORD SizeSetting(int id, int screenMetric)
{
    const DWORD size = Config_GetDword(id);
    return size == kUnset ? DWORD(GetSystemMetrics(screenMetric)) : size;
}

CAMERACAPTURE_STILLQUALITY StillQuality()
{
    const DWORD quality = Config_GetDword(SETTING_DWORD_PHOTO_QUALITY);
    return quality >= CAMERACAPTURE_STILLQUALITY_LOW && quality <= CAMERACAPTURE_STILLQUALITY_HIGH
               ? CAMERACAPTURE_STILLQUALITY(quality)
               : CAMERACAPTURE_STILLQUALITY_DEFAULT;
}

CAMERACAPTURE_VIDEOTYPES VideoTypes()
{
    switch (Config_GetDword(SETTING_DWORD_VIDEO_MODE)) {
    case 1:
    case kUnset:
        return CAMERACAPTURE_VIDEOTYPE_STANDARD;
    case 2:
        return CAMERACAPTURE_VIDEOTYPE_MESSAGING;
    default:
        return CAMERACAPTURE_VIDEOTYPE_ALL;
    }
}

void FillPhoto(SHCAMERACAPTURE *record)
{
    record->StillQuality = StillQuality();
    record->nResolutionWidth = SizeSetting(SETTING_DWORD_PHOTO_RESOLUTION_WIDTH, SM_CXSCREEN);
    record->nResolutionHeight = SizeSetting(SETTING_DWORD_PHOTO_RESOLUTION_HEIGHT, SM_CYSCREEN);
    record->Mode = CAMERACAPTURE_MODE_STILL;
}

void FillVideo(SHCAMERACAPTURE *record)
{
    record->VideoTypes = VideoTypes();
    record->nResolutionWidth = SizeSetting(SETTING_DWORD_VIDEO_RESOLUTION_WIDTH, SM_CXSCREEN);
    record->nResolutionHeight = SizeSetting(SETTING_DWORD_VIDEO_RESOLUTION_HEIGHT, SM_CYSCREEN);
    // Only a standard clip is held to the time the message has room for.
    if (record->VideoTypes == CAMERACAPTURE_VIDEOTYPE_STANDARD)
        record->nVideoTimeLimit = Camera_GetMaxVideoSeconds();
    record->Mode = CAMERACAPTURE_MODE_VIDEOWITHAUDIO;
}

BOOL Capture(MEDIA_PICK_REQUEST *request, void (*fill)(SHCAMERACAPTURE *))
{
    if (!request)
        return FALSE;
    std::unique_ptr<SHCAMERACAPTURE> record(new (std::nothrow) SHCAMERACAPTURE{});
    if (!record)
        return FALSE;
    record->cbSize = sizeof(SHCAMERACAPTURE);
    record->hwndOwner = request->hwndOwner;
    record->pszInitialDir = request->pszFolder;
    record->pszTitle = request->pszTitle;
    record->dwSizeBudget = request->dwSizeBudget;
    fill(record.get());
    // S_FALSE is the person leaving the camera without a picture: only
    // S_OK made a file.
    if (SHCameraCapture(record.get()) != S_OK)
        return FALSE;
    record->szFile[MAX_PATH - 1] = u'\0';
    const size_t length = wcslen(record->szFile);
    if (length == 0 || !request->pszPathBuf || length >= request->cchPathBuf)
        return FALSE;
    memcpy(request->pszPathBuf, record->szFile, (length + 1) * sizeof(WCHAR));
    return TRUE;
}

}  // namespace

BOOL Camera_CapturePhoto(MEDIA_PICK_REQUEST *request)
{
    return Capture(request, FillPhoto);
}

BOOL Camera_CaptureVideo(MEDIA_PICK_REQUEST *request)
{
    return Capture(request, FillVideo);
}
