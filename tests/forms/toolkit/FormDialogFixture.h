// What the tests of the forms' dialogs, sheets and bars share: the test
// program's own image as the process's resource module, a window standing
// for the current form that records what dialogs tell it, and a responder
// that acts on an open modal window step by step.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/framework/BaseWnd.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "ToolkitFixtures.h"

namespace form_dialogs {

using ActiveEvent = std::pair<WPARAM, LPARAM>;

inline RECT WindowRectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

inline int Width(const RECT &r)
{
    return r.right - r.left;
}

inline int Height(const RECT &r)
{
    return r.bottom - r.top;
}

// A top-level window covering the screen, set as the current form; it keeps
// every WM_MMS_DIALOG_ACTIVE and command it hears.
class CTestFormWnd : public CBaseWnd {
public:
    CTestFormWnd()
    {
        Create(u"TestFormWnd", u"Form", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
        QVR_Global::GetGlobal()->m_hFormWnd = m_hWnd;
    }
    ~CTestFormWnd() override { QVR_Global::GetGlobal()->m_hFormWnd = nullptr; }

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }

    LRESULT OnDialogActive(WPARAM wParam, LPARAM lParam)
    {
        m_events.emplace_back(wParam, lParam);
        return 0;
    }

    std::vector<ActiveEvent> m_events;
    std::vector<int> m_commands;
};

inline const MSGMAP *CTestFormWnd::GetMessageMap() const
{
    static const MSGMAP_ENTRY entries[] = {
        MsgMap_First(),
        MsgMap_Message<&CTestFormWnd::OnDialogActive>(WM_MMS_DIALOG_ACTIVE),
        MsgMap_End(),
    };
    static const MSGMAP map = {&s_messageMap, entries};
    return &map;
}

}  // namespace form_dialogs

class FormDialogTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_nDpiX = g_nDpiY = 0;
        // A null string module is the test program's own image.
        m_resources.Attach(nullptr, u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        Auto_ClearResponders();
        Auto_ClearModalJournal();
        m_form = std::make_unique<form_dialogs::CTestFormWnd>();
    }
    void TearDown() override
    {
        m_form.reset();
        Auto_ClearResponders();
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        g_nDpiX = g_nDpiY = 0;
        ToolkitTest::TearDown();
    }

    // Runs the steps in turn each time the open modal window's loop runs
    // dry, the next one after the previous returned true; a step that
    // answers ends the window. Steps that change the screen post WM_NULL to
    // the window, so that its loop asks once more.
    using Step = std::function<AUTO_ANSWER(const AUTO_MODAL &)>;
    void Steps(std::vector<Step> steps)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Step>>(std::move(steps));
        Auto_AddResponder([next, all](const AUTO_MODAL &modal) {
            if (*next >= all->size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            AUTO_ANSWER answer = (*all)[(*next)++](modal);
            if (answer.reply == AUTO_REPLY::Wait)
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return answer;
        });
    }

    // Runs the actions on the open modal window, each once its loop is idle
    // and the next at the next idle; after the last the window is cancelled
    // unless it ended. Message boxes the actions raise keep their texts in
    // m_boxes; a question is answered from m_answers (Yes when it is empty),
    // a box with OK alone with OK. Menus are left to whoever shows them.
    using Action = std::function<void(HWND)>;
    void ActThenCancel(std::vector<Action> actions)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Action>>(std::move(actions));
        Auto_ClearResponders();
        m_boxes.clear();
        Auto_AddResponder([this, next, all](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            if (modal.kind == AUTO_MODAL_MESSAGEBOX) {
                m_boxes.push_back(modal.text);
                if ((modal.flags & 0xF) == MB_OK)
                    return Press(IDOK);
                int answer = IDYES;
                if (!m_answers.empty()) {
                    answer = m_answers.front();
                    m_answers.erase(m_answers.begin());
                }
                return Press(answer);
            }
            if (*next >= all->size())
                return Press(IDCANCEL);
            (*all)[(*next)++](modal.hwnd);
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
    }

    static AUTO_ANSWER Wait() { return AUTO_ANSWER{AUTO_REPLY::Wait, 0}; }
    static AUTO_ANSWER Press(int id) { return AUTO_ANSWER{AUTO_REPLY::Answered, id}; }

    HWND Form() const { return m_form->m_hWnd; }
    std::vector<form_dialogs::ActiveEvent> &FormEvents() { return m_form->m_events; }

    CResModule m_resources;
    std::unique_ptr<form_dialogs::CTestFormWnd> m_form;
    std::vector<std::u16string> m_boxes;
    std::vector<int> m_answers;
};
