// A window in the compose window's place for the slide side's tests: a
// top-level window below the navigation bar, the current form while it
// lives (so dialogs attach to it), the parent of panels and the owner of
// dialogs. It keeps every message it hears, in order.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "platform/automation.h"
#include "platform/windows.h"

namespace slide_host {

struct HEARD {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class CSlideHostWindow {
public:
    CSlideHostWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CSlideHostWindow::Proc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
        const RECT place = Place();
        m_hWnd = CreateWindowExW(0, kClassName, u"Compose", WS_POPUP | WS_VISIBLE, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, nullptr, nullptr, nullptr, this);
        m_previousForm = QVR_Global::GetGlobal()->m_hFormWnd;
        QVR_Global::GetGlobal()->m_hFormWnd = m_hWnd;
    }
    ~CSlideHostWindow()
    {
        QVR_Global::GetGlobal()->m_hFormWnd = m_previousForm;
        if (m_hWnd && IsWindow(m_hWnd))
            DestroyWindow(m_hWnd);
    }
    CSlideHostWindow(const CSlideHostWindow &) = delete;
    CSlideHostWindow &operator=(const CSlideHostWindow &) = delete;

    HWND Hwnd() const { return m_hWnd; }

    // What it heard of one message, in order.
    std::vector<HEARD> Heard(UINT msg) const
    {
        std::vector<HEARD> found;
        for (const HEARD &heard : m_heard)
            if (heard.msg == msg)
                found.push_back(heard);
        return found;
    }
    // The ids of the commands it heard, in order.
    std::vector<int> Commands() const
    {
        std::vector<int> ids;
        for (const HEARD &heard : m_heard)
            if (heard.msg == WM_COMMAND)
                ids.push_back(LOWORD(heard.wParam));
        return ids;
    }
    void Forget() { m_heard.clear(); }

    std::vector<HEARD> m_heard;

private:
    static constexpr LPCWSTR kClassName = u"SlideHostWindow";

    // Below the navigation bar, above the soft-key bar, the screen's width.
    static RECT Place()
    {
        Ui_InitScreenDpi();
        const int band = Ui_ScaleY(26);
        return RECT{0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - band};
    }

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_CREATE) {
            auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto *self = reinterpret_cast<CSlideHostWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self) {
            self->m_heard.push_back(HEARD{msg, wParam, lParam});
            // The screen turned: the window keeps its place in the new one.
            if (msg == WM_SETTINGCHANGE && wParam == 0x3002) {
                const RECT place = Place();
                MoveWindow(hwnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
            }
            if (msg == WM_DESTROY)
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    HWND m_hWnd = nullptr;
    HWND m_previousForm = nullptr;
};

using DialogStep = std::function<AUTO_ANSWER(const AUTO_MODAL &)>;

// Runs the steps on the open dialog in turn, the next each time its modal
// loop runs dry after the previous one answered Wait. Popups (a soft key's
// menu) and message boxes pass to the other responders and use no step.
inline DWORD AddDialogSteps(std::vector<DialogStep> steps)
{
    auto next = std::make_shared<size_t>(0);
    auto all = std::make_shared<std::vector<DialogStep>>(std::move(steps));
    return Auto_AddResponder([next, all](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || *next >= all->size())
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        const AUTO_ANSWER answer = (*all)[(*next)++](modal);
        // Wakes the loop, so that it runs dry and asks once more.
        if (answer.reply == AUTO_REPLY::Wait)
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return answer;
    });
}

// Choosing an item of a drop-down list in an open dialog, as two steps: a
// tap on the field, then on the item in the list that dropped.
inline std::vector<DialogStep> ComboChoiceSteps(int comboId, int index)
{
    return {
        [comboId](const AUTO_MODAL &modal) {
            Auto_Click(GetDlgItem(modal.hwnd, comboId));
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        },
        [index](const AUTO_MODAL &) {
            HWND dropped = Auto_FindWindow(u"ComboLBox", nullptr);
            EXPECT_NE(dropped, nullptr) << "the list dropped";
            EXPECT_TRUE(Auto_ListTapItem(dropped, index));
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        },
    };
}

}  // namespace slide_host
