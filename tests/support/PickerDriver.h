// Choosing in the media picker, the camera's stand-in aside: responders that
// answer a modal pick, by a path or by a recording made with the sound
// picker's record toolbar, calls that answer a picker left open (a modeless
// pick), and the picker's journal of every call.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/standin.h"

// One call as "picker.journal" holds it: the request's fields as the caller
// gave them, the result and the path chosen (empty when none).
struct PICKER_CALL {
    std::u16string entry;
    std::u16string ownerClass;
    std::u16string title;
    std::u16string folder;
    std::u16string filter;
    DWORD switches = 0;
    DWORD budget = 0;
    BOOL modal = FALSE;
    BOOL result = FALSE;
    std::u16string path;
};

inline std::vector<PICKER_CALL> Picker_ReadJournal()
{
    auto number = [](const std::u16string &text) {
        DWORD value = 0;
        for (char16_t c : text)
            if (c >= u'0' && c <= u'9')
                value = value * 10 + DWORD(c - u'0');
        return value;
    };
    std::vector<PICKER_CALL> calls;
    for (const std::vector<std::u16string> &f : StandIn_ReadJournal("picker.journal", 10))
        calls.push_back(PICKER_CALL{f[0], f[1], f[2], f[3], f[4], number(f[5]), number(f[6]), BOOL(number(f[7])),
                                    BOOL(number(f[8])), f[9]});
    return calls;
}

// The picker's path and flag fields.
constexpr int PICKER_DRIVER_PATH = 1001;
constexpr int PICKER_DRIVER_FLAG = 1002;

inline bool Picker_IsPicker(HWND dialog)
{
    return dialog && Auto_FindChild(dialog, PICKER_DRIVER_PATH, u"Edit", nullptr) &&
           Auto_FindChild(dialog, PICKER_DRIVER_FLAG, u"Edit", nullptr);
}

// Writes the path and the flag into the picker's fields.
inline void Picker_FillIn(HWND dialog, const std::u16string &path, DWORD flag)
{
    std::string digits = std::to_string(flag);
    std::u16string flagText(digits.begin(), digits.end());
    SetWindowTextW(GetDlgItem(dialog, PICKER_DRIVER_PATH), path.c_str());
    SetWindowTextW(GetDlgItem(dialog, PICKER_DRIVER_FLAG), flagText.c_str());
}

// "Pick this path with this flag": answers the next modal picker with OK.
// A path the picker refuses leaves it open for the next responder.
inline AUTO_RESPONDER Picker_Pick(std::u16string path, DWORD flag = 0)
{
    return [path, flag](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        Picker_FillIn(modal.hwnd, path, flag);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    };
}

inline AUTO_RESPONDER Picker_Cancel()
{
    return [](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    };
}

// The open, visible picker of this process with that title; null when none.
inline HWND Picker_FindOpen(LPCWSTR title)
{
    HWND found = Auto_FindWindow(nullptr, title);
    return Picker_IsPicker(found) && IsWindowVisible(found) ? found : nullptr;
}

// Answers a picker left open by a modeless pick as the user would: the
// fields, then a tap on OK or Cancel; the owner's message is delivered
// before these return. FALSE when no such picker is open.
inline BOOL Picker_PickOpen(LPCWSTR title, const std::u16string &path, DWORD flag = 0)
{
    HWND picker = Picker_FindOpen(title);
    if (!picker)
        return FALSE;
    Picker_FillIn(picker, path, flag);
    BOOL tapped = Auto_Click(GetDlgItem(picker, IDOK));
    Auto_RunUntilIdle();
    return tapped;
}

inline BOOL Picker_CancelOpen(LPCWSTR title)
{
    HWND picker = Picker_FindOpen(title);
    if (!picker)
        return FALSE;
    BOOL tapped = Auto_Click(GetDlgItem(picker, IDCANCEL));
    Auto_RunUntilIdle();
    return tapped;
}

// A sound picker's record toolbar, found by its class, its platform toolbar
// and the record button; the recorder it opens, with its main button
// (record, stop, play) and Done.
constexpr char16_t PICKER_DRIVER_RECORD_TOOLBAR[] = u"MMSRECORDTOOLBAR_CLASS";
constexpr int PICKER_DRIVER_RECORD_BUTTONS = 40499;
constexpr int PICKER_DRIVER_RECORD = 40016;
constexpr int PICKER_DRIVER_RECORDER_DONE = 1459;

// The platform toolbar of the picker's record toolbar; null without one.
inline HWND Picker_RecordButtons(HWND picker)
{
    HWND strip = picker ? Auto_FindChild(picker, -1, PICKER_DRIVER_RECORD_TOOLBAR, nullptr) : nullptr;
    return strip ? Auto_FindChild(strip, PICKER_DRIVER_RECORD_BUTTONS, nullptr, nullptr) : nullptr;
}

inline bool Picker_IsRecorder(HWND dialog)
{
    return dialog && GetDlgItem(dialog, PICKER_DRIVER_RECORD) && GetDlgItem(dialog, PICKER_DRIVER_RECORDER_DONE);
}

// "Record ms of the microphone": answers the next sound picker by tapping
// its record button, then in the recorder (also one opened by a tap of the
// test's own) presses record, lets ms of the driven clock pass, stops
// (unless the size limit stopped it first) and presses Done, or Cancel when
// the recording is not to be kept. The picker then takes a kept recording by
// itself; after a dropped one it is left to the next responder.
inline AUTO_RESPONDER Picker_Record(int ms, bool keep = true)
{
    auto tapped = std::make_shared<bool>(false);
    auto step = std::make_shared<int>(0);
    return [tapped, step, ms, keep](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (Picker_IsPicker(modal.hwnd)) {
            HWND buttons = Picker_RecordButtons(modal.hwnd);
            if (*tapped || !buttons || !Auto_ToolbarTap(buttons, PICKER_DRIVER_RECORD))
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            *tapped = true;
        } else if (!Picker_IsRecorder(modal.hwnd)) {
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        } else {
            HWND main = GetDlgItem(modal.hwnd, PICKER_DRIVER_RECORD);
            switch ((*step)++) {
            case 0:
                Auto_Click(main);
                break;
            case 1:
                for (int left = ms; left > 0; left -= 100)
                    Auto_AdvanceClock(ULONGLONG(std::min(left, 100)));
                // Done waits for the first stop, which the limit may have made.
                if (!IsWindowEnabled(GetDlgItem(modal.hwnd, PICKER_DRIVER_RECORDER_DONE)))
                    Auto_Click(main);
                break;
            default:
                return AUTO_ANSWER{AUTO_REPLY::Answered, keep ? PICKER_DRIVER_RECORDER_DONE : IDCANCEL};
            }
        }
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}
