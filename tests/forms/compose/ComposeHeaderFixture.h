// The header pane's tests share: a window standing for the compose window
// that owns the pane and notes what the pane sends and posts it, a stored
// draft whose header the test writes first, people in the contacts store,
// and the pane made over them as the compose window makes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeModelFixture.h"
#include "core/framework/BaseWnd.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeMessages.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"

namespace compose_header {

// One message the owner heard; rect is the pane's rectangle WM_MMS_HEADER_MOVED
// carried.
struct HEARD {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    RECT rect;
};

inline bool IsNoted(UINT msg, WPARAM wParam)
{
    switch (msg) {
    case WM_MMS_HEADER_RECIPIENTS_PRESENT:
    case WM_MMS_ATTACHMENTS_CHANGED:
    case WM_MMS_RECIPIENT_FOCUS:
    case WM_MMS_KIND_CHOSEN:
    case WM_MMS_SHOW_CARET:
    case WM_MMS_HEADER_READY:
    case WM_MMS_HEADER_RESIZED:
    case WM_MMS_HEADER_MOVED:
    case WM_MMS_SLIDEITEM_KEY:
        return true;
    case WM_SETTINGCHANGE:
        return wParam == SPI_SETSIPINFO;
    default:
        return false;
    }
}

// A window in the compose window's place: below the navigation bar, the
// screen's width.
class CPaneOwnerWnd : public CBaseWnd {
public:
    CPaneOwnerWnd()
    {
        Ui_InitScreenDpi();
        const int band = Ui_ScaleY(26);
        Create(u"PaneOwnerWnd", u"Compose", WS_POPUP | WS_VISIBLE, 0, band, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN) - 2 * band, GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    }

    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (IsNoted(msg, wParam)) {
            HEARD heard{msg, wParam, lParam, RECT{}};
            if (msg == WM_MMS_HEADER_MOVED && lParam)
                heard.rect = *reinterpret_cast<const RECT *>(lParam);
            m_heard.push_back(heard);
            return 0;
        }
        return CBaseWnd::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    LRESULT OnCommand(WPARAM wParam, LPARAM) override
    {
        m_commands.push_back(LOWORD(wParam));
        return 0;
    }

    std::vector<HEARD> Heard(UINT msg) const
    {
        std::vector<HEARD> found;
        for (const HEARD &heard : m_heard)
            if (heard.msg == msg)
                found.push_back(heard);
        return found;
    }
    // Where the message first is among everything heard; -1 when not.
    int IndexOf(UINT msg, WPARAM wParam) const
    {
        for (size_t i = 0; i < m_heard.size(); ++i)
            if (m_heard[i].msg == msg && m_heard[i].wParam == wParam)
                return int(i);
        return -1;
    }

    std::vector<HEARD> m_heard;
    std::vector<int> m_commands;
};

inline RECT ScreenRect(HWND hwnd)
{
    return Auto_GetRect(hwnd);
}

inline POINT Centre(const RECT &r)
{
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace compose_header

class ComposeHeaderTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_people.Open());
        m_ann = m_people.Add({.fileAs = u"Ann", .mobile = u"+15550001"});
        ASSERT_NE(m_ann, 0);
        m_people.StartFinder();
        m_messagePtr = m_message.get();
        m_modelPtr = m_model.get();
    }
    void TearDown() override
    {
        m_pane.reset();
        m_owner.reset();
        Auto_ClearResponders();
        m_people.Close();
        ComposeModelTest::TearDown();
    }

    CMsgProps *Props() { return m_message->GetProps(); }

    // The header of the stored draft, as display lists.
    void StoreHeader(LPCWSTR to, LPCWSTR cc, LPCWSTR bcc, LPCWSTR subject)
    {
        ASSERT_TRUE(Props()->SetRecipients(to, cc, bcc));
        ASSERT_TRUE(Props()->SetSubject(subject));
    }

    // The pane over the draft, as the compose window makes it: owner first,
    // then the window, placed at the top of the owner's full width.
    void OpenPane()
    {
        m_owner = std::make_unique<compose_header::CPaneOwnerWnd>();
        ASSERT_TRUE(m_owner->m_hWnd);
        m_pane = std::make_unique<CComposeHeaderDlg>();
        const COMPOSE_PANE_OWNER owner{m_owner->m_hWnd, &m_messagePtr, &m_modelPtr, &m_editMode, &m_class};
        ASSERT_TRUE(m_pane->SetOwner(&owner, WM_MMS_HEADER_READY));
        const RECT placement{0, 0, GetSystemMetrics(SM_CXSCREEN), 80};
        ASSERT_TRUE(m_pane->Create(m_owner->m_hWnd, placement));
        Auto_RunUntilIdle();
    }

    HWND Item(int id) const { return GetDlgItem(m_pane->m_hWnd, id); }
    std::u16string TextOf(int id) const { return Auto_GetText(Item(id)); }
    // A control's rectangle in the pane's client area.
    RECT PaneRect(int id) const
    {
        RECT r = Auto_GetRect(Item(id));
        MapWindowPoints(nullptr, m_pane->m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }
    int Lines(int id) const { return int(SendMessageW(Item(id), EM_GETLINECOUNT, 0, 0)); }

    void Focus(int id)
    {
        SetFocus(Item(id));
        Auto_RunUntilIdle();
    }
    // Types at the end of a field.
    void TypeAtEnd(int id, LPCWSTR text)
    {
        Focus(id);
        const int end = GetWindowTextLengthW(Item(id));
        SendMessageW(Item(id), EM_SETSEL, end, end);
        Auto_TypeText(text);
    }

    // Message boxes are answered with the button and noted; the contact
    // chooser is answered with the row of that label, or cancelled, and
    // counted.
    void Answer(int boxButton, const std::u16string &row = u"")
    {
        Auto_ClearResponders();
        m_boxes.clear();
        m_choosers = 0;
        Auto_AddResponder([this, boxButton, row](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_CONTACTS) {
                ++m_choosers;
                for (const AUTO_BUTTON &button : modal.buttons)
                    if (!row.empty() && button.label == row)
                        return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
                return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
            }
            m_boxes.push_back(modal);
            return AUTO_ANSWER{AUTO_REPLY::Answered, boxButton};
        });
    }
    static std::u16string Formatted(UINT id, int value)
    {
        CString text;
        text.Format(Res_LoadUiString(id), value);
        return std::u16string(LPCWSTR(text));
    }

    ComposeContacts m_people;
    LONG m_ann = 0;
    CMMSMessage *m_messagePtr = nullptr;
    CSlideModel *m_modelPtr = nullptr;
    BOOL m_editMode = TRUE;
    CString m_class;
    std::unique_ptr<compose_header::CPaneOwnerWnd> m_owner;
    std::unique_ptr<CComposeHeaderDlg> m_pane;
    int m_choosers = 0;
};
