// What the settings sheet's tests share: an Inbox window to own the sheet,
// which keeps every message its own procedure hears, a transport window that
// keeps the black-list notices, and the sheet's road run with a responder
// that acts on the open modal window step by step.
#pragma once

#include <string>
#include <vector>

#include "core/framework/TransportMessages.h"
#include "forms/toolkit/FormDialogFixture.h"
#include "platform/commctrl.h"
#include "resources/tessaly_res.h"
#include "settings/SettingsCommand.h"

namespace settings_fixtures {

// The messages a recording window's own procedure got, by window.
inline std::vector<UINT> &Heard()
{
    static std::vector<UINT> heard;
    return heard;
}

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COPYDATA || msg == WM_GESTURE || msg == (WM_APP + 15) || msg == WM_MMS_BLACKLIST_CHANGED)
        Heard().push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline HWND MakeRecordingWindow(LPCWSTR className)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &RecordingProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, u"", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                           GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline std::u16string UiText(UINT id)
{
    const CString text = Res_LoadUiString(id);
    return std::u16string(static_cast<LPCWSTR>(text), size_t(text.GetLength()));
}

inline HWND Tabs(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}

inline HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

inline std::vector<std::u16string> TabTexts(HWND tabs)
{
    std::vector<std::u16string> texts;
    const int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
        texts.push_back(text);
    }
    return texts;
}

inline bool IsChecked(HWND page, int id)
{
    return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline int ComboSelection(HWND page, int id)
{
    return int(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}

inline int ComboCount(HWND page, int id)
{
    return int(SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0));
}

// The screens the sheet is shown on, portrait and landscape.
struct ScreenSize {
    int width, height;
};

}  // namespace settings_fixtures

// The sheet over an Inbox window, no form open: Lunkett runs without one.
class SettingsSheetTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        m_form.reset();
        settings_fixtures::Heard().clear();
        m_owner = settings_fixtures::MakeRecordingWindow(u"Inbox.MainWnd");
        m_ownerProc = GetWindowLongPtrW(m_owner, GWLP_WNDPROC);
    }
    void TearDown() override
    {
        if (m_transport)
            DestroyWindow(m_transport);
        DestroyWindow(m_owner);
        FormDialogTest::TearDown();
    }

    // The sheet's road as the reply extension takes it; the steps act on the
    // open modal window. Message boxes keep their texts in m_boxes and are
    // answered from m_answers (Yes when empty), OK alone with OK.
    using SheetStep = std::function<void(HWND)>;
    void RunSheet(std::vector<SheetStep> steps)
    {
        ActThenCancel(std::move(steps));
        EXPECT_EQ(SettingsCommand_Run(m_owner), S_OK);
        EXPECT_EQ(GetWindowLongPtrW(m_owner, GWLP_WNDPROC), m_ownerProc) << "the owner's procedure is back";
    }

    void MakeTransportWindow() { m_transport = settings_fixtures::MakeRecordingWindow(MMS_TRANSPORT_WND_CLASS); }

    HWND m_owner = nullptr;
    HWND m_transport = nullptr;
    LONG_PTR m_ownerProc = 0;
};
