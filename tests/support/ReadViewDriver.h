// Answering the read view of this process (captioned with UI string 40913)
// as a person who looks at it and leaves it: what it showed is noted, its
// player bar's buttons, the time bar's text and the number of slides, and
// the view is left with a button (IDOK or IDCANCEL). Header only: it uses
// the forms, which test_support does not link.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/framework/ResModule.h"
#include "forms/read/ReadView.h"
#include "forms/toolkit/Toolbar.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"

struct READVIEW_SEEN {
    int shown = 0;
    HWND view = nullptr;
    RECT place{};  // on the screen
    // Empty without player bar.
    std::vector<AUTO_TOOLBAR_BUTTON> buttons;
    // "00:00 / 00:15", as the time bar reads.
    std::u16string progress;
    int slides = 0;
};

inline HWND ReadView_Toolbar(HWND view)
{
    return Auto_FindChild(view, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
}

inline std::u16string ReadView_Progress(HWND view)
{
    HWND toolbar = ReadView_Toolbar(view);
    HWND bar = toolbar ? Auto_FindChild(toolbar, -1, TOOLBAR_PROGRESSBAR_CLASS, nullptr) : nullptr;
    return bar ? Auto_GetText(bar) : u"";
}

// The button of the command, or a zeroed one when the bar has none.
inline AUTO_TOOLBAR_BUTTON ReadView_Button(HWND view, int command)
{
    for (const AUTO_TOOLBAR_BUTTON &button : Auto_ToolbarGetButtons(ReadView_Toolbar(view)))
        if (button.command == command)
            return button;
    return AUTO_TOOLBAR_BUTTON{};
}

inline bool ReadView_Enabled(HWND view, int command)
{
    return (ReadView_Button(view, command).state & TBSTATE_ENABLED) != 0;
}

// Whether the modal window is the read view.
inline bool ReadView_Is(const AUTO_MODAL &modal)
{
    return modal.kind == AUTO_MODAL_DIALOG && modal.caption == std::u16string(Res_LoadUiString(IDS_READVIEW_TITLE));
}

// The view object behind its window.
inline CReadView *ReadView_Object(HWND view)
{
    return dynamic_cast<CReadView *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(view, GWLP_USERDATA)));
}

inline void ReadView_Note(HWND view, READVIEW_SEEN *seen)
{
    ++seen->shown;
    seen->view = view;
    seen->place = Auto_GetRect(view);
    seen->buttons = Auto_ToolbarGetButtons(ReadView_Toolbar(view));
    seen->progress = ReadView_Progress(view);
    CReadView *object = ReadView_Object(view);
    seen->slides = object ? object->m_nSlideCount : 0;
}

// Presses button (IDOK or IDCANCEL) in the next read view, noting what it
// showed in *seen when given.
inline AUTO_RESPONDER ReadView_Answer(int button, std::shared_ptr<READVIEW_SEEN> seen = nullptr)
{
    return [button, seen](const AUTO_MODAL &modal) {
        if (!ReadView_Is(modal))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (seen)
            ReadView_Note(modal.hwnd, seen.get());
        return AUTO_ANSWER{AUTO_REPLY::Answered, button};
    };
}
