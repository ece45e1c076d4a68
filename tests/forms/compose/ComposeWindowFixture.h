// A compose form made as the host makes one, its window over a stand-in
// host window, a host that notes how the form closed, and the few steps the
// window tests share: typing into the header, answering boxes, and reading
// what reached the host.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "FrameSlidesFixture.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeWindow.h"
#include "resources/tessaly_res.h"
#include "platform/shell.h"
#include "store/StoreSession.h"
#include "support/RecordingHost.h"

namespace compose_window_fixture {

class ComposeWindowTest : public frame_slides::FrameSlidesTest {
protected:
    void TearDown() override
    {
        CloseForm();
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        frame_slides::FrameSlidesTest::TearDown();
    }

    // A form over a new stored draft, loaded for the action; the stored
    // message's entry id is kept for tests that take the draft away.
    void OpenForm(int action = COMPOSE_MODE_NEW, LPCWSTR body = nullptr)
    {
        CloseForm();
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
        m_form = new CComposeForm(&m_recorder);
        COMPOSE_FIELDS fields{nullptr, nullptr, nullptr, nullptr, const_cast<LPWSTR>(body), 0};
        HWND window = reinterpret_cast<HWND>(1);
        ASSERT_EQ(m_form->CreateWindow(m_host->Hwnd(), &window, &fields, 1, TRUE, -1, u"IPM.MMS", FALSE), S_OK);
        ASSERT_NE(m_form->m_pWindow, nullptr);

        CStoreHelper helper(m_session.store);
        IMessage *created = nullptr;
        ASSERT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &created), S_OK);
        SBinary_Free(&m_storedId);
        ASSERT_TRUE(Mapi_GetEntryId(created, &m_storedId));
        auto *message = new CMMSMessage;
        EXPECT_TRUE(message->OpenFromMapi(created, nullptr, 0));
        created->Release();
        ASSERT_EQ(m_form->LoadMessage(action, message), S_OK);
        Auto_RunUntilIdle();
        // The form hands the focus back to its field a moment after it is
        // shown; a test that places the focus itself does so after that, as
        // a person does, or the hand-back may take it away under load.
        ASSERT_TRUE(Auto_WaitFor([this] { return Window()->m_nFocusTimer == 0; }, 10000));
        ASSERT_NE(Window()->m_pSlideModel, nullptr);
        ASSERT_NE(Window()->m_pHeader, nullptr);
        Window()->m_nComposeAction = action;
    }
    void CloseForm()
    {
        if (m_form) {
            // A field that had the focus raised the input panel, which
            // outlives the form; the next test starts with it down.
            if (m_form->m_pWindow)
                SHSipPreference(m_form->m_pWindow->m_hWnd, SIP_DOWN);
            m_form->CloseForm(FALSE);
            m_form->Release();
        }
        m_form = nullptr;
        Auto_RunUntilIdle();
        SBinary_Free(&m_storedId);
    }

    CComposeWindow *Window() const { return m_form->m_pWindow; }
    void Type(int edit, LPCWSTR text)
    {
        const HWND field = GetDlgItem(Window()->m_pHeader->m_hWnd, edit);
        ASSERT_NE(field, nullptr);
        SetFocus(field);
        Auto_RunUntilIdle();
        const int end = GetWindowTextLengthW(field);
        SendMessageW(field, EM_SETSEL, end, end);
        Auto_TypeText(text);
        Auto_RunUntilIdle();
    }
    void Command(int id, LPARAM lParam = 0)
    {
        SendMessageW(Window()->m_hWnd, WM_COMMAND, WPARAM(id), lParam);
        Auto_RunUntilIdle();
    }
    // The message's bytes made exactly `bytes` by counting the current
    // slide's text part as larger than it is.
    void MakeMessageSize(int bytes)
    {
        CSlideModel *model = Window()->m_pSlideModel;
        const int index = model->m_nCurrentSlide;
        MMS_PART *text = Part(model, index, SLIDE_SLOT_TEXT);
        ASSERT_NE(text, nullptr);
        const int grown = text->originalSize + bytes - model->GetMessageSize();
        model->UpdateTextPartSize(index, grown, grown);
        ASSERT_EQ(model->GetMessageSize(), bytes);
    }
    bool HostTold() const
    {
        const std::vector<int> ids = m_host->Commands();
        return std::find(ids.begin(), ids.end(), IDOK) != ids.end();
    }
    std::u16string StoredSubject() const
    {
        CString subject;
        m_form->m_pMessage->GetProps()->GetSubject(&subject);
        return std::u16string(subject);
    }
    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL &box : m_boxes)
            texts.push_back(box.text);
        return texts;
    }
    static std::u16string Formatted(UINT id, int a, int b = 0)
    {
        CString text;
        text.Format(Res_LoadUiString(id), a, b);
        return std::u16string(text);
    }

    RecordingHost m_recorder;
    CComposeForm *m_form = nullptr;
    SBinary m_storedId{};
};

}  // namespace compose_window_fixture
