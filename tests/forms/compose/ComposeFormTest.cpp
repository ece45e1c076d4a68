// The compose form object the host holds: its form interface, one close that
// tells the host once what became of the message (a refused request as
// refused), the host's "put it aside" and a new message bound under a live
// window.
#include <gtest/gtest.h>

#include <vector>

#include "FrameSlidesFixture.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeWindow.h"
#include "store/StoreSession.h"
#include "support/RecordingHost.h"

namespace compose_form_test {

constexpr int kSubjectEdit = 1280;

class ComposeFormTest : public frame_slides::FrameSlidesTest {
protected:
    void TearDown() override
    {
        if (m_form)
            m_form->Release();
        m_form = nullptr;
        Auto_RunUntilIdle();
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        frame_slides::FrameSlidesTest::TearDown();
    }

    // A message object of its own over a new stored draft.
    CMMSMessage *BoundDraft(IMessage **stored = nullptr)
    {
        CStoreHelper helper(m_session.store);
        IMessage *created = nullptr;
        EXPECT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &created), S_OK);
        auto *message = new CMMSMessage;
        EXPECT_TRUE(message->OpenFromMapi(created, nullptr, 0));
        if (stored)
            *stored = created;
        else
            created->Release();
        return message;
    }
    // A form with its window over the slide host and a draft loaded.
    void OpenForm(DWORD flags = 0, int action = COMPOSE_MODE_NEW)
    {
        m_form = new CComposeForm(&m_recorder);
        COMPOSE_FIELDS fields{nullptr, nullptr, nullptr, nullptr, nullptr, flags};
        HWND body = reinterpret_cast<HWND>(1);
        ASSERT_EQ(m_form->CreateWindow(m_host->Hwnd(), &body, &fields, 1, TRUE, -1, u"IPM.MMS", FALSE), S_OK);
        ASSERT_NE(m_form->m_pWindow, nullptr);
        EXPECT_EQ(body, nullptr);
        EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, m_form->m_pWindow->m_hWnd);
        ASSERT_EQ(m_form->LoadMessage(action, BoundDraft()), S_OK);
    }

    RecordingHost m_recorder;
    CComposeForm *m_form = nullptr;
};

TEST_F(ComposeFormTest, FormInterfaceAnswersTheHost)
{
    m_form = new CComposeForm(&m_recorder);
    void *out = this;
    EXPECT_EQ(m_form->QueryInterface(IID_IFormProviderEx, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_form->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMessageFormEx *>(m_form));
    EXPECT_EQ(m_form->Release(), 1u);

    DWORD kind = 0;
    EXPECT_EQ(m_form->GetMenuCapabilities(0, &kind), S_OK);
    EXPECT_EQ(kind, 2u);
    EXPECT_EQ(m_form->SetMessage(FORMTYPE_LOAD, nullptr), HRESULT(ERROR_INVALID_PARAMETER));
    CMMSMessage *kept = BoundDraft();
    EXPECT_EQ(m_form->LoadMessage(0, kept), S_OK);
    // A null message leaves the form with the one it has.
    EXPECT_EQ(m_form->LoadMessage(0, nullptr), HRESULT(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(m_form->m_pMessage, kept);
    EXPECT_EQ(m_form->DoAction(2, 0, nullptr), S_OK);
    EXPECT_TRUE(m_recorder.actions.empty());
    EXPECT_TRUE(m_recorder.closing.empty());
}

TEST_F(ComposeFormTest, OneCloseTellsTheHostOnceAndEndsTheWindow)
{
    OpenForm(MESSAGEFIELDS_DISCARDUNSAVED);
    EXPECT_EQ(m_form->m_nCloseAction, DWORD(COMPOSE_CLOSE_DISCARD));
    const HWND window = m_form->m_pWindow->m_hWnd;
    EXPECT_EQ(m_form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(m_form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{COMPOSE_CLOSE_DISCARD});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, nullptr);
    Auto_RunUntilIdle();
    EXPECT_FALSE(m_host->Heard(WM_CLOSE).empty());
}

TEST_F(ComposeFormTest, PuttingAsideAsksTheHostToCloseAndClosesOnce)
{
    OpenForm();
    ASSERT_NE(m_form->m_pWindow->m_pHeader, nullptr);
    const HWND subject = GetDlgItem(m_form->m_pWindow->m_pHeader->m_hWnd, kSubjectEdit);
    ASSERT_NE(subject, nullptr);
    SetWindowTextW(subject, u"Put aside");
    EXPECT_EQ(m_form->DoAction(MSGFORM_ACTION_POSTPONE, 0, nullptr), S_OK);
    EXPECT_EQ(m_recorder.actions, std::vector<DWORD>{MSGFORMHOST_ACTION_CLOSE});
    EXPECT_FALSE(m_form->m_bKeepChanges);
    // The quiet finish still writes the header into the message, but leaves
    // the close action code as it was.
    CString written;
    m_form->m_pMessage->GetProps()->GetSubject(&written);
    EXPECT_EQ(std::u16string(written), u"Put aside");
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{COMPOSE_CLOSE_NOTHING});
    m_form->CloseForm(FALSE);
    EXPECT_EQ(m_recorder.closing.size(), 1u);
}

TEST_F(ComposeFormTest, ARefusedRequestReportsNothingComposed)
{
    struct Case {
        int action;
        CLOSINGMSGSTATUS reported;
    } cases[] = {{COMPOSE_MODE_EDIT, 0}, {COMPOSE_MODE_NEW, COMPOSE_CLOSE_DISCARD},
                 {COMPOSE_MODE_REPLY, COMPOSE_CLOSE_DISCARD}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        m_recorder.closing.clear();
        OpenForm(0, c.action);
        m_form->m_pWindow->m_nComposeAction = c.action;
        m_form->m_nCloseAction = COMPOSE_CLOSE_SAVED;
        m_core->m_bRefuseForm = TRUE;
        m_core->m_pRefusedForm = m_form;
        m_form->CloseForm(FALSE);
        EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{c.reported});
        EXPECT_FALSE(m_core->m_bRefuseForm);
        EXPECT_EQ(m_core->m_pRefusedForm, nullptr);
        m_form->Release();
        m_form = nullptr;
        Auto_RunUntilIdle();
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
    }
}

// Binding another message under a live window: a message that cannot be
// bound leaves everything as it was; one that can replaces the old one only
// after the window let go of it.
TEST_F(ComposeFormTest, AnotherMessageIsBoundBeforeTheOldOneGoes)
{
    OpenForm();
    CMMSMessage *first = m_form->m_pMessage;
    ASSERT_EQ(m_form->m_pWindow->m_pMessage, first);

    IMessage *gone = nullptr;
    delete BoundDraft(&gone);
    SBinary id{};
    ASSERT_TRUE(Mapi_GetEntryId(gone, &id));
    ENTRYLIST list{1, &id};
    CStoreHelper helper(m_session.store);
    ASSERT_EQ(helper.DeleteMessages(PR_STORE_DRAFTS_ENTRYID, &list), S_OK);
    SBinary_Free(&id);
    EXPECT_EQ(m_form->SetMessage(FORMTYPE_NEW, gone), E_OUTOFMEMORY);
    gone->Release();
    EXPECT_EQ(m_form->m_pMessage, first);
    EXPECT_EQ(m_form->m_pWindow->m_pMessage, first);
    EXPECT_NE(m_form->m_pWindow->m_pSlideModel, nullptr);

    IMessage *next = nullptr;
    delete BoundDraft(&next);
    EXPECT_EQ(m_form->SetMessage(FORMTYPE_LOAD, next), S_OK);
    next->Release();
    ASSERT_NE(m_form->m_pMessage, nullptr);
    EXPECT_EQ(m_form->m_pWindow->m_pMessage, m_form->m_pMessage);
    ASSERT_NE(m_form->m_pWindow->m_pSlideModel, nullptr);
    // The window works on the new message's slides.
    EXPECT_GE(m_form->m_pWindow->m_pSlideModel->GetSlideCount(), 1);
    m_form->CloseForm(FALSE);
}

}  // namespace compose_form_test
