// CBaseDialog over the dialog manager: the modal count, the form window's
// notices, the pushed button's text colour, WM_MMS_CLOSE and the object
// binding of WM_INITDIALOG.
#include <vector>

#include "core/framework/BaseDialog.h"
#include "core/framework/FrameworkDialogs.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "platform/automation.h"
#include "support/TestDevice.h"

namespace {

// A plain dialog of the message template that records what it saw.
class ProbeDialog : public CBaseDialog {
public:
    const MSGMAP *GetMessageMap() const override { return &s_probeMap; }

    // Runs while the dialog is being set up, the moment at which the binding and the count must
    // already be in place. The results are kept in members, because the test can look at them only
    // after DoModal has returned.
    LRESULT OnInitDialog(WPARAM, LPARAM)
    {
        boundAtInit = m_hWnd != nullptr &&
                      GetWindowLongPtrW(m_hWnd, GWLP_USERDATA) == LONG_PTR(static_cast<CBaseWnd *>(this));
        countAtInit = QVR_Global::GetGlobal()->m_nModalDialogs;
        attached = AttachToForm();
        return 0;
    }

    // The starting values are ones a good run does not leave, so a handler that was never called
    // fails the checks.
    bool boundAtInit = false;
    LONG countAtInit = -1;
    BOOL attached = FALSE;

private:
    static const MSGMAP_ENTRY s_entries[];
    static const MSGMAP s_probeMap;
};

const MSGMAP_ENTRY ProbeDialog::s_entries[] = {
    MsgMap_First(),
    MsgMap_Message<&ProbeDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};
// The link to CBaseDialog's map keeps the inherited handlers working: WM_MMS_CLOSE has no entry
// here and still ends the dialog in a test below.
const MSGMAP ProbeDialog::s_probeMap = {&CBaseDialog::s_messageMap, ProbeDialog::s_entries};

struct Notice {
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Notice> g_notices;

// Stands in for the form window. It notes the dialog notices in the order they come and passes
// every message on, which also lets the window be created normally.
LRESULT FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_DIALOG_ACTIVE)
        g_notices.push_back({wParam, lParam});
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class BaseDialog : public DeviceTest {
protected:
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        Auto_ClearResponders();
        g_notices.clear();
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        // The global object outlives the test, and a form window left in it would receive notices
        // from the next test's dialogs.
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    }

    HMODULE Strings() { return m_resources.GetStringModule(); }

    CResModule m_resources;
};

// The count goes up before WM_INITDIALOG and comes back down when DoModal returns, also when no
// dialog could be made: template 9999 does not exist, the result is -1, and the count is as
// before.
TEST_F(BaseDialog, TheModalCountIsOneHigherWhileItRunsOnEveryPath)
{
    LONG before = QVR_Global::GetGlobal()->m_nModalDialogs;
    ProbeDialog dialog;
    // DoModal blocks until the dialog ends, so the answer has to be arranged beforehand. The
    // responder gives IDOK in place of a user.
    Auto_AddResponder([](const AUTO_MODAL &) { return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK}; });
    EXPECT_EQ(dialog.DoModal(Strings(), IDD_MESSAGE_OK, nullptr), IDOK);
    EXPECT_TRUE(dialog.boundAtInit);
    EXPECT_EQ(dialog.countAtInit, before + 1);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, before);
    EXPECT_NE(dialog.m_hBrush, nullptr);

    ProbeDialog missing;
    EXPECT_EQ(missing.DoModal(Strings(), 9999, nullptr), -1);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, before);
}

TEST_F(BaseDialog, TheFormWindowHearsTheDialogComeAndGo)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = FormProc;
    wc.lpszClassName = u"ProbeForm";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND form = CreateWindowExW(0, u"ProbeForm", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Set before DoModal, because the probe attaches to the form during WM_INITDIALOG.
    QVR_Global::GetGlobal()->m_hFormWnd = form;

    HWND dialogWindow = nullptr;
    // Added once but used for both dialogs of this test; a responder stays until it is cleared.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        dialogWindow = modal.hwnd;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    {
        ProbeDialog dialog;
        EXPECT_EQ(dialog.DoModal(Strings(), IDD_MESSAGE_OK, form), IDOK);
        EXPECT_TRUE(dialog.attached);
        // One notice after the run has ended: the return of DoModal does not tell the form that
        // the dialog is gone. That takes DetachFromForm, which sends a window of 0 and a flag of
        // 0.
        ASSERT_EQ(g_notices.size(), 1u);
        EXPECT_EQ(g_notices[0].wParam, WPARAM(dialogWindow));
        EXPECT_EQ(g_notices[0].lParam, 1);
        dialog.DetachFromForm();
    }
    // Counted after the dialog's destructor as well, which must not send a third notice following
    // the explicit detach.
    ASSERT_EQ(g_notices.size(), 2u);
    EXPECT_EQ(g_notices[1].wParam, 0u);
    EXPECT_EQ(g_notices[1].lParam, 0);

    // Without a form window nobody is told.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    ProbeDialog quiet;
    EXPECT_EQ(quiet.DoModal(Strings(), IDD_MESSAGE_OK, nullptr), IDOK);
    EXPECT_FALSE(quiet.attached);
    EXPECT_EQ(g_notices.size(), 2u);
    DestroyWindow(form);
}

TEST_F(BaseDialog, APushedButtonGetsWhiteTextOnTheDialogsBrush)
{
    COLORREF released = 0, pushed = 0;
    HBRUSH brush = nullptr;
    ProbeDialog dialog;
    // The colours are taken inside the responder, since the button exists only while the dialog
    // runs. OnCtlColorBtn is called directly, with a device context whose text colour is known to
    // be black.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        HWND button = GetDlgItem(modal.hwnd, IDOK);
        HDC dc = GetDC(button);
        SetTextColor(dc, RGB(0, 0, 0));
        brush = dialog.OnCtlColorBtn(dc, button);
        released = SetTextColor(dc, RGB(0, 0, 0));  // what the call left
        // The pushed state is set by message, without a mouse. The second call must then turn the
        // text white, and the SetTextColor after it both reads that colour and puts black back.
        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        dialog.OnCtlColorBtn(dc, button);
        pushed = SetTextColor(dc, RGB(0, 0, 0));
        SendMessageW(button, BM_SETSTATE, FALSE, 0);
        ReleaseDC(button, dc);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_EQ(dialog.DoModal(Strings(), IDD_MESSAGE_OK, nullptr), IDOK);
    EXPECT_EQ(released, RGB(0, 0, 0));
    EXPECT_EQ(pushed, RGB(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(brush, dialog.m_hBrush);
}

TEST_F(BaseDialog, CloseRequestEndsTheRunWithZero)
{
    ProbeDialog dialog;
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        // Wait gives no answer, so the result 0 can come only from the close message sent just
        // before.
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    EXPECT_EQ(dialog.DoModal(Strings(), IDD_MESSAGE_OK, nullptr), 0);
    // A dialog object lets go of its window handle when the run ends.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(BaseDialog, InitDialogWithoutAnObjectBindsNothing)
{
    // A dialog run with a null parameter: the framework procedure leaves it
    // to the default procedure, and the window never gets an object.
    HRSRC found = FindResourceW(Strings(), MAKEINTRESOURCEW(IDD_MESSAGE_OK), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    auto *dialogTemplate = static_cast<const DLGTEMPLATE *>(LockResource(LoadResource(Strings(), found)));
    // Starts at -1 so that the expected 0 proves the responder ran and read the window's data.
    LONG_PTR bound = -1;
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        bound = GetWindowLongPtrW(modal.hwnd, GWLP_USERDATA);
        // No object takes its buttons: end it directly.
        EndDialog(modal.hwnd, IDOK);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    // Narrows the framework's LRESULT to the INT_PTR a dialog procedure returns. The lambda
    // captures nothing, which is what lets it turn into a plain function pointer.
    auto proc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        return CBaseWnd::WindowProc(hwnd, msg, wParam, lParam);
    };
    // Calls the dialog manager directly, since DoModal would pass its own object; the last
    // argument 0 is the missing one.
    EXPECT_EQ(DialogBoxIndirectParamW(Strings(), dialogTemplate, nullptr, proc, 0), IDOK);
    EXPECT_EQ(bound, 0);
}

}  // namespace
