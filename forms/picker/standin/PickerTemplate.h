// The stand-in picker's controls and its template, built at run time.
#pragma once

#include "core/framework/DialogTemplate.h"

#define PICKER_PATH_EDIT 1001
#define PICKER_FLAG_EDIT 1002
// A sound pick's recording row below the buttons: dialog units of the
// template, and its height in pixels at 96 DPI (the record toolbar's).
#define PICKER_RECORDING_ROW 18
#define PICKER_RECORDING_UNITS 24

// Captioned with the title, narrow enough for a portrait screen; the path
// field, the flag field, OK and Cancel, and room for the recording row when
// asked.
inline CDialogTemplate PickerTemplate_Build(LPCWSTR title, BOOL recording = FALSE)
{
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_BORDER | WS_VISIBLE | DS_MODALFRAME, title, 2, 30, 114,
                           short(58 + (recording ? PICKER_RECORDING_ROW : 0)));
    const DWORD field = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    dialog.AddControl(PICKER_PATH_EDIT, DIALOG_CLASS_EDIT, u"", field, 4, 4, 106, 12);
    dialog.AddControl(PICKER_FLAG_EDIT, DIALOG_CLASS_EDIT, u"0", field, 4, 20, 40, 12);
    dialog.AddControl(IDOK, DIALOG_CLASS_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, 38, 46, 14);
    dialog.AddControl(IDCANCEL, DIALOG_CLASS_BUTTON, u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, 38, 46,
                      14);
    return dialog;
}
