// The read form that shows nothing yet: its hidden frame takes the message,
// keeps what it found and has the host close the form; its form interface
// answers the host as the compose form's does.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "../compose/ComposeModelFixture.h"
#include "forms/read/ReadForm.h"
#include "support/MessagePump.h"
#include "support/RecordingHost.h"

namespace read_form_test {

std::map<UINT, std::vector<WPARAM>> g_hostReceived;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND || msg == WM_CLOSE) {
        g_hostReceived[msg].push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ReadFormTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        g_hostReceived.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"ReadFormTestHost";
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, u"ReadFormTestHost", u"Host", WS_POPUP | WS_VISIBLE, 10, 20, 240, 294, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &m_stored), S_OK);
    }
    void TearDown() override
    {
        if (m_stored)
            m_stored->Release();
        DestroyWindow(m_host);
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        ComposeModelTest::TearDown();
    }

    static bool Pump(const std::function<bool()> &done)
    {
        return PumpMessagesUntil(done, std::chrono::seconds(10));
    }
    static size_t Received(UINT msg) { return g_hostReceived[msg].size(); }

    RecordingHost m_recorder;
    HWND m_host = nullptr;
    IMessage *m_stored = nullptr;
};

TEST_F(ReadFormTest, FrameTakesTheMessageAndHasTheHostCloseTheForm)
{
    auto *form = new CReadForm(&m_recorder, m_stored, m_host);
    HWND body = nullptr;
    ASSERT_EQ(form->Show(&body), S_OK);
    CReadFrame *frame = form->m_pFrame;
    ASSERT_NE(frame, nullptr);
    const HWND frameWnd = frame->m_hWnd;
    EXPECT_EQ(body, frameWnd);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, frameWnd);
    EXPECT_EQ(FindWindowW(READ_FRAME_CLASS, READ_FRAME_TITLE), frameWnd);
    EXPECT_FALSE(IsWindowVisible(frameWnd));
    EXPECT_EQ(GetParent(frameWnd), m_host);

    // A second show keeps the one frame.
    HWND again = nullptr;
    EXPECT_EQ(form->Show(&again), S_OK);
    EXPECT_EQ(form->m_pFrame->m_hWnd, frameWnd);

    ASSERT_EQ(form->SetMessage(FORMTYPE_LOAD, m_stored), S_OK);
    // The host gets control back before the message is dealt with.
    EXPECT_EQ(Received(WM_COMMAND), 0u);
    ASSERT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
    EXPECT_EQ(g_hostReceived[WM_COMMAND][0], WPARAM(IDOK));
    EXPECT_EQ(frame->m_nMode, int(FORMTYPE_LOAD));
    CMMSMessage opened;
    SBinary id{};
    ASSERT_TRUE(Mapi_GetEntryId(m_stored, &id));
    ASSERT_TRUE(opened.Open(id.cb, id.lpb, nullptr, MMSMSG_OPEN_ATTACH));
    SBinary_Free(&id);
    EXPECT_EQ(frame->m_nKey, opened.GetProps()->GetKey());
    EXPECT_EQ(frame->m_nState, opened.GetProps()->GetState());

    // The host closes the form: told once, asked to close, the frame gone.
    EXPECT_EQ(form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{0});
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, nullptr);
    EXPECT_FALSE(IsWindow(frameWnd));
    ASSERT_TRUE(Pump([] { return Received(WM_CLOSE) == 1; }));
    EXPECT_EQ(form->Release(), 0u);
}

TEST_F(ReadFormTest, FormInterfaceAnswersTheHost)
{
    auto *form = new CReadForm(&m_recorder, m_stored, m_host);
    void *out = this;
    EXPECT_EQ(form->QueryInterface(IID_IFormProviderEx, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(form->QueryInterface(IID_IMessageFormEx, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMessageFormEx *>(form));
    EXPECT_EQ(form->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(form->Release(), 2u);
    EXPECT_EQ(form->Release(), 1u);

    DWORD kind = 0;
    EXPECT_EQ(form->GetMenuCapabilities(0, &kind), S_OK);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(form->SetMessage(FORMTYPE_LOAD, nullptr), HRESULT(ERROR_INVALID_PARAMETER));
    // Before the frame exists nothing is opened.
    EXPECT_EQ(form->SetMessage(FORMTYPE_LOAD, m_stored), S_OK);
    EXPECT_EQ(form->m_pFrame, nullptr);

    EXPECT_EQ(form->DoAction(2, 0, nullptr), S_OK);
    EXPECT_TRUE(m_recorder.actions.empty());
    EXPECT_TRUE(m_recorder.closing.empty());
    EXPECT_EQ(form->DoAction(MSGFORM_ACTION_POSTPONE, 0, nullptr), S_OK);
    EXPECT_EQ(m_recorder.actions, std::vector<DWORD>{MSGFORMHOST_ACTION_CLOSE});
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{0});
    form->CloseForm(FALSE);
    EXPECT_EQ(m_recorder.closing.size(), 1u);
    EXPECT_EQ(form->Release(), 0u);
}

}  // namespace read_form_test
