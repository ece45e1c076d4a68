// Answering the read view that shows a message being composed: its caption
// is the subject and its text one line per slide ("<n>: <part files>").
#pragma once

#include <memory>
#include <string>

#include "platform/automation.h"

struct READVIEW_SEEN {
    int shown = 0;
    std::u16string caption;
    std::u16string text;
    RECT place{};  // on the screen
};

// Presses button (IDOK or IDCANCEL) in the next read view captioned with
// the subject, noting what it showed in *seen when given.
inline AUTO_RESPONDER ReadView_Answer(std::u16string subject, int button, std::shared_ptr<READVIEW_SEEN> seen = nullptr)
{
    return [subject, button, seen](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || modal.caption != subject ||
            !Auto_FindChild(modal.hwnd, IDOK, u"Button", nullptr))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (seen) {
            ++seen->shown;
            seen->caption = modal.caption;
            seen->text = modal.text;
            seen->place = Auto_GetRect(modal.hwnd);
        }
        return AUTO_ANSWER{AUTO_REPLY::Answered, button};
    };
}
