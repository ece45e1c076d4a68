// What the tests of the dialogs a message's links open (dial, save contact)
// share: the form's resources and window, the screen set for a test, how a
// dialog's run ended, what its input panel and scroll bar look like, and its
// screenshots.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "forms/toolkit/UiHelpers.h"
#include "viewers/ViewerFixtures.h"
#include "platform/automation.h"
#include "platform/shell.h"

namespace link_dialogs {

inline bool HasScrollBar(HWND dialog)
{
    return (GetWindowLongW(dialog, GWL_STYLE) & WS_VSCROLL) != 0;
}

inline SCROLLINFO ScrollOf(HWND dialog)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(dialog, SB_VERT, &info);
    return info;
}

// The panel's height, up or down.
inline int InputPanelHeight()
{
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
    return sip.rcSipRect.bottom - sip.rcSipRect.top;
}

// A full-screen dialog's height on this screen.
inline int FullHeight()
{
    return GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYMENU);
}

// What a person sees of a dialog: its height, its scroll bar, and where a
// control stands in its client area.
struct Look {
    int height = 0;
    bool bar = false;
    SCROLLINFO scroll{};
    RECT place{};
    RECT client{};
};

inline Look LookAt(HWND dialog, int control)
{
    Look look;
    look.height = form_dialogs::Height(form_dialogs::WindowRectOf(dialog));
    look.bar = HasScrollBar(dialog);
    look.scroll = ScrollOf(dialog);
    look.place = Ui_GetDlgItemClientRect(dialog, control);
    GetClientRect(dialog, &look.client);
    return look;
}

}  // namespace link_dialogs

class LinkDialogTest : public FormDialogTest {
protected:
    // How the last dialog run ended, from the modal journal, which is then
    // cleared; -100 when no dialog ended.
    INT_PTR Ended()
    {
        const std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
        Auto_ClearModalJournal();
        for (const AUTO_MODAL_EVENT &event : journal)
            if (event.kind == AUTO_MODAL_DIALOG)
                return event.answer;
        return -100;
    }

    void SetScreen(int width, int height, int dpi = 96)
    {
        Auto_SetScreen(width, height, dpi);
        g_nDpiX = g_nDpiY = 0;
        MoveWindow(Form(), 0, 0, width, height, TRUE);
    }

    // Above the input panel the dialog is shorter by the panel's height. Its
    // content fits a portrait screen without the panel, where the scroll bar
    // comes with the panel and goes with it; a landscape screen has the bar
    // from the start. Each look at the dialog (watching control) as it opens,
    // with the panel raised and lowered again, goes to checkBar, which checks
    // the bar against what the dialog shows. show runs the dialog.
    void ExpectInputPanelFit(int control, const std::function<void()> &show,
                             const std::function<void(const link_dialogs::Look &)> &checkBar)
    {
        const struct {
            int width, height;
            bool barOpened, barDown;
        } screens[] = {{240, 320, false, false}, {320, 240, true, true}};
        for (const auto &screen : screens) {
            SCOPED_TRACE(screen.width);
            SetScreen(screen.width, screen.height);
            link_dialogs::Look opened, up, down;
            Steps({
                [&](const AUTO_MODAL &modal) {
                    opened = link_dialogs::LookAt(modal.hwnd, control);
                    Auto_SetInputPanel(TRUE);
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    up = link_dialogs::LookAt(modal.hwnd, control);
                    Auto_SetInputPanel(FALSE);
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    down = link_dialogs::LookAt(modal.hwnd, control);
                    return Press(IDCANCEL);
                },
            });
            show();
            const int full = link_dialogs::FullHeight();
            EXPECT_EQ(opened.height, full);
            EXPECT_EQ(up.height, full - link_dialogs::InputPanelHeight());
            EXPECT_EQ(down.height, full);
            EXPECT_EQ(opened.bar, screen.barOpened);
            EXPECT_TRUE(up.bar);
            EXPECT_EQ(down.bar, screen.barDown);
            for (const link_dialogs::Look *look : {&opened, &up, &down}) {
                if (look->bar) {
                    EXPECT_EQ(look->scroll.nPos, 0) << "at the top";
                }
                checkBar(*look);
            }
        }
    }

    // A turned screen is laid out again when the dialog is next active:
    // until then its scroll bar and its controls (watched by control) stay as
    // they were, scrolled down a line; then the bar follows the new screen
    // and the controls are back at their places. A landscape screen opens
    // with the bar, a portrait one without. show runs the dialog.
    void ExpectTurnLaidOutAtNextActivation(int control, const std::function<void()> &show)
    {
        const struct {
            int width, height;
            bool barActive;
        } turns[] = {{320, 240, false}, {240, 320, true}};
        for (const auto &turn : turns) {
            SCOPED_TRACE(turn.width);
            SetScreen(turn.width, turn.height);
            link_dialogs::Look opened, turned, active;
            Steps({
                [&](const AUTO_MODAL &modal) {
                    opened = link_dialogs::LookAt(modal.hwnd, control);
                    SendMessageW(modal.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
                    Auto_Rotate();
                    Auto_RunUntilIdle();
                    turned = link_dialogs::LookAt(modal.hwnd, control);
                    HWND other = Auto_ShowForeignWindow(u"Other");
                    EXPECT_TRUE(Auto_CloseForeignWindow(other));
                    EXPECT_TRUE(Auto_Activate(modal.hwnd));
                    return Wait();
                },
                [&](const AUTO_MODAL &modal) {
                    active = link_dialogs::LookAt(modal.hwnd, control);
                    return Press(IDCANCEL);
                },
            });
            show();
            EXPECT_EQ(opened.bar, !turn.barActive);
            EXPECT_EQ(turned.height, link_dialogs::FullHeight()) << "the turned screen filled at once";
            EXPECT_EQ(turned.bar, opened.bar);
            EXPECT_EQ(turned.place.top, opened.place.top - (opened.bar ? 10 : 0)) << "still scrolled";
            EXPECT_EQ(active.bar, turn.barActive);
            EXPECT_EQ(active.place.top, opened.place.top) << "back at its place";
        }
    }

    // The dialog on a portrait and a landscape screen, saved as a PNG named
    // after it and the screen, which ImageMagick reads back at the screen's
    // size. ready runs first on the open dialog; show runs the dialog.
    void ExpectScreenshots(const std::string &name, const std::function<void()> &show,
                           const std::function<void()> &ready = [] {})
    {
        for (int width : {240, 320}) {
            SCOPED_TRACE(width);
            const int height = width == 240 ? 320 : 240;
            SetScreen(width, height);
            std::string shot;
            Steps({[&](const AUTO_MODAL &) {
                ready();
                Auto_RunUntilIdle();
                shot = viewers::SaveScreen(name);
                return Press(IDCANCEL);
            }});
            show();
            EXPECT_EQ(shot, "PNG " + std::to_string(width) + "x" + std::to_string(height));
        }
    }

    // Message boxes are answered with OK, their texts kept in m_boxes.
    void KeepBoxes()
    {
        m_boxes.clear();
        Auto_AddResponder([this](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MESSAGEBOX)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            m_boxes.push_back(modal.text);
            return Press(IDOK);
        });
    }
};
