/*
 * Keeps one process-wide record of the media picker's last choices and decides whether a capture
 * fits the message. Folder and file slots are looked up by kind and handed out as pointers into
 * that record, so a write through them is seen by later callers. Reading or setting the current
 * path takes the kind from the record's type, which therefore has to be set first.
 */
#include "forms/picker/MediaPickerState.h"

#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/OperatorProfile.h"

MEDIA_PICKER_STATE *MediaPicker_GetState()
{
    static MEDIA_PICKER_STATE state;
    return &state;
}

CString *MediaPickerState_Folder(int kind)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    switch (kind) {
    case MEDIA_KIND_PICTURE:
        return &state->pictureFolder;
    case MEDIA_KIND_SOUND:
        return &state->soundFolder;
    case MEDIA_KIND_VIDEO:
        return &state->videoFolder;
    default:
        return &state->otherFolder;
    }
}

CString *MediaPickerState_File(int kind)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    switch (kind) {
    case MEDIA_KIND_PICTURE:
        return &state->pictureFile;
    case MEDIA_KIND_SOUND:
        return &state->soundFile;
    case MEDIA_KIND_VIDEO:
        return &state->videoFile;
    default:
        return &state->otherFile;
    }
}

void MediaPickerState_GetCurrentPath(CString *out)
{
    if (!out)
        return;
    // Plain concatenation is enough because the folder keeps its trailing backslash; with an empty
    // file name the result is the bare folder.
    const int kind = Media_Kind(MediaPicker_GetState()->type);
    *out = *MediaPickerState_Folder(kind) + *MediaPickerState_File(kind);
}

void MediaPickerState_SetCurrentPath(LPCWSTR path)
{
    const int kind = Media_Kind(MediaPicker_GetState()->type);
    if (!path || !*path) {
        MediaPickerState_File(kind)->Empty();
        return;
    }
    CString folder, file;
    Path_SplitDirAndFile(path, &folder, &file);
    *MediaPickerState_Folder(kind) = folder;
    *MediaPickerState_File(kind) = file;
}

BOOL MediaPicker_CanCapture(DWORD sizeBudget, BOOL video)
{
    if (Config_GetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS) != 0)
        return FALSE;
    if (sizeBudget > Config_GetMaxSendSize())
        return FALSE;
    const DWORD least = Config_GetDword(video ? SETTING_DWORD_MIN_CAPTURE_VIDEO_SIZE : SETTING_DWORD_MIN_CAPTURE_PHOTO_SIZE);
    // A budget equal to the minimum passes: with a minimum of 1000, 1000 is accepted and 999
    // refused.
    return sizeBudget >= least;
}
