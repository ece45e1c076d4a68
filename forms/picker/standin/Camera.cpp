// Captures through the platform's camera dialog.
#include <cstring>
#include <memory>
#include <new>

#include "forms/picker/MediaPicker.h"
#include "forms/picker/standin/PickerJournal.h"
#include "platform/shell.h"

namespace {

// Both entry points share this path and differ only in journal name and mode. TRUE means the
// caller's buffer holds the full path.
BOOL Capture(LPCWSTR entry, CAMERACAPTURE_MODE mode, MEDIA_PICK_REQUEST *request)
{
    if (!request) {
        PickerJournal_Append(entry, nullptr, FALSE, u"");
        return FALSE;
    }
    // The empty braces zero the members that are not set below.
    std::unique_ptr<SHCAMERACAPTURE> record(new (std::nothrow) SHCAMERACAPTURE{});
    if (!record) {
        PickerJournal_Append(entry, request, FALSE, u"");
        return FALSE;
    }
    record->cbSize = sizeof(SHCAMERACAPTURE);
    record->hwndOwner = request->hwndOwner;
    record->pszInitialDir = request->pszFolder;
    record->pszTitle = request->pszTitle;
    record->Mode = mode;
    record->dwSizeBudget = request->dwSizeBudget;
    HRESULT result = SHCameraCapture(record.get());
    // S_FALSE is a capture left without a picture: no file to hand back.
    record->szFile[MAX_PATH - 1] = 0;
    size_t length = result == S_OK ? wcslen(record->szFile) : 0;
    BOOL copied = FALSE;
    // The terminating zero needs room too: a path of 9 characters fits a buffer of 10, not of 9.
    // When it does not fit, the buffer stays untouched.
    if (length > 0 && request->pszPathBuf && length < request->cchPathBuf) {
        memcpy(request->pszPathBuf, record->szFile, (length + 1) * sizeof(WCHAR));
        copied = TRUE;
    }
    // Logs the captured path even when it did not fit the caller's buffer.
    PickerJournal_Append(entry, request, copied, length > 0 ? record->szFile : u"");
    return copied;
}

}  // namespace

BOOL Camera_CapturePhoto(MEDIA_PICK_REQUEST *request)
{
    return Capture(PICKER_ENTRY_PHOTO, CAMERACAPTURE_MODE_STILL, request);
}

BOOL Camera_CaptureVideo(MEDIA_PICK_REQUEST *request)
{
    return Capture(PICKER_ENTRY_VIDEO, CAMERACAPTURE_MODE_VIDEOWITHAUDIO, request);
}
