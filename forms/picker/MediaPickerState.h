// What the media picker keeps between picks in one process: the kind being
// picked, how pictures and videos are shown, and for each kind the folder
// and file last chosen. Also the one rule for whether a capture may be
// offered, which the list, the grid and the picker dialog share.
#pragma once

#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "platform/windows.h"

// The picker's view modes.
#define MEDIA_VIEW_MODE_LIST 0
#define MEDIA_VIEW_MODE_THUMBNAILS 1

struct MEDIA_PICKER_STATE {
    // The current pick's media type word; its high half is the kind.
    MEDIA_TYPE type = 0x1FFFF;
    DWORD videoViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    DWORD pictureViewMode = MEDIA_VIEW_MODE_THUMBNAILS;
    // Each folder ends with a backslash.
    CString videoFolder, videoFile;
    CString soundFolder, soundFile;
    CString pictureFolder, pictureFile;
    CString otherFolder, otherFile;
};

// The process's state, made on first use.
MEDIA_PICKER_STATE *MediaPicker_GetState();

// The remembered item of the current kind: its folder and file name.
void MediaPickerState_GetCurrentPath(CString *out);
// Splits the path into the current kind's folder (to its last backslash)
// and file name; an empty path clears only the file name.
void MediaPickerState_SetCurrentPath(LPCWSTR path);

// The folder and file name of the kind (1 picture, 2 sound, 4 video, any
// other the other files); null for neither.
CString *MediaPickerState_Folder(int kind);
CString *MediaPickerState_File(int kind);

// Whether the camera may be offered for a photo (or a video) when the
// message has sizeBudget bytes left: the camera is not disabled (setting
// 182), the budget is within the message size limit, and it holds the
// smallest capture (setting 175 for a photo, 176 for a video).
// MEDIA_VIEW_NO_BUDGET is no budget, and gives FALSE.
BOOL MediaPicker_CanCapture(DWORD sizeBudget, BOOL video);
