// "picker.journal": every call of the picker stands here, so that tests
// and tools see what the compose side asked for.
#pragma once

#include "core/text/CString.h"
#include "forms/picker/MediaPicker.h"

// The calls as the journal names them.
#define PICKER_ENTRY_PICTURE_OR_VIDEO u"MediaPicker_PickImageOrVideo"
#define PICKER_ENTRY_SOUND u"MediaPicker_PickSound"
#define PICKER_ENTRY_FILE u"MediaPicker_PickFile"
#define PICKER_ENTRY_SELECTED_PATH u"CMediaPickerDlg::GetSelectedPath"

// One line: entry, owner's class, title, folder, filter, switches and budget
// as the caller gave them, modal flag, result and the chosen path (empty
// when nothing was chosen). A null request leaves the request's fields empty.
void PickerJournal_Append(LPCWSTR entry, const MEDIA_PICK_REQUEST *request, BOOL result, LPCWSTR path);
// The same for calls that take an owner and a title rather than a request.
void PickerJournal_AppendCall(LPCWSTR entry, HWND owner, LPCWSTR title, BOOL modal, BOOL result, LPCWSTR path);
