// What the compose tests share: a logged-on device whose process-wide store
// is the session's, a new draft with the slide model over it, the form's
// resource module and a responder that answers message boxes and notes
// what they said.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/compose/ComposeConfig.h"
#include "store/MmsMessage.h"
#include "store/SlideModel.h"
#include "platform/shell.h"
#include "store/StoreSession.h"
#include "support/ComposeFixtures.h"
#include "../toolkit/FormDialogFixture.h"

class ComposeModelTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // The input panel is a screen-wide state: every test starts with it
        // down, as a freshly started device shows it.
        SipShowIM(SIPF_OFF);
        // New messages start without the template chooser unless a test
        // is about it.
        ASSERT_TRUE(Config_SetAlwaysChooseCustom(1));
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        m_message = NewDraft();
        ASSERT_TRUE(m_message);
        m_model = std::make_unique<CSlideModel>(m_message.get(), FALSE);
        ASSERT_NE(m_model->GetContent(), nullptr);
        m_model->GetPartFolder(m_folder);
    }
    void TearDown() override
    {
        m_model.reset();
        m_message.reset();
        FormDialogTest::TearDown();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        QVR_Global::DestroyGlobal();
    }

    std::unique_ptr<CMMSMessage> NewDraft()
    {
        CStoreHelper helper(m_session.store);
        IMessage *stored = nullptr;
        if (helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &stored) != S_OK || !stored)
            return nullptr;
        SBinary id{};
        const BOOL haveId = Mapi_GetEntryId(stored, &id);
        stored->Release();
        if (!haveId)
            return nullptr;
        auto message = std::make_unique<CMMSMessage>();
        const BOOL opened = message->Open(id.cb, id.lpb, nullptr, 0);
        SBinary_Free(&id);
        return opened ? std::move(message) : nullptr;
    }

    // A new slide at the end, made current.
    MMS_SLIDE *AddSlide()
    {
        MMS_SLIDE *slide = nullptr;
        EXPECT_EQ(m_model->InsertSlide(-1, 0, &slide), 1);
        m_model->m_nCurrentSlide = m_model->GetSlideCount() - 1;
        return slide;
    }
    void Put(MMS_SLIDE *slide, const std::u16string &path)
    {
        ASSERT_EQ(m_model->AddMediaToSlide(slide, path.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, 0, TRUE), 1);
    }

    // A JPEG of the given sides under "\My Documents\in\", of rows that
    // compress well; larger sides make a larger file.
    std::u16string Jpeg(const std::string &name, int width, int height)
    {
        return EncodeJpeg(PutInputFile(device, name, ""), width, height);
    }
    // The same in the part folder, where pictures lie before they go on a
    // slide.
    std::u16string PartJpeg(const std::string &name, int width, int height)
    {
        return EncodeJpeg(PartFile(name, ""), width, height);
    }
    std::u16string PartFile(const std::string &name, const std::string &bytes)
    {
        std::string host;
        for (char16_t c : std::u16string(m_folder))
            host += c == u'\\' ? '/' : char(c);
        device.WriteFile(host.substr(1) + name, bytes);
        return std::u16string(m_folder) + std::u16string(name.begin(), name.end());
    }
    static std::u16string EncodeJpeg(const std::u16string &path, int width, int height)
    {
        const int64_t rowBytes = int64_t(width) * 3;
        EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 90, [rowBytes](int64_t i) { return BYTE(i / rowBytes); });
        return path;
    }

    // Answers every box with the button, noting its text.
    void AnswerBoxes(int button)
    {
        Auto_ClearResponders();
        m_boxes.clear();
        Auto_AddResponder([this, button](const AUTO_MODAL &modal) {
            m_boxes.push_back(modal);
            return AUTO_ANSWER{AUTO_REPLY::Answered, button};
        });
    }
    static std::u16string Text(UINT id) { return std::u16string(Res_LoadUiString(id)); }

    STORE_SESSION m_session{};
    std::unique_ptr<CMMSMessage> m_message;
    std::unique_ptr<CSlideModel> m_model;
    CString m_folder;
    std::vector<AUTO_MODAL> m_boxes;
};
