// What the compose frame's slide tests share: a frame made by its Create
// over a window standing for the messaging host's, the stored draft of the
// compose fixture, slides put together through the fixture's model and
// saved into the package, and the store's signature choices.
#pragma once

#include <memory>
#include <string>

#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "core/framework/Global.h"
#include "core/media/SlideLayout.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposerFrame.h"
#include "forms/toolkit/FormsModule.h"
#include "store/MmsGlobal.h"
#include "store/MsgProps.h"

namespace frame_slides {

// Text files as the compose side writes them: FF FE and UTF-16.
inline std::string Ucs2Bytes(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

class FrameSlidesTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
        m_core = std::make_unique<CMMSGlobal>();
        Forms_SetMMSGlobal(m_core.get());
    }
    void TearDown() override
    {
        m_frame.reset();
        m_host.reset();
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::GetGlobal()->m_strFormsText.Empty();
        Forms_SetMMSGlobal(nullptr);
        ComposeModelTest::TearDown();
        // The process's object is gone by now: this finds nothing left.
        m_core.reset();
    }

    // A frame over the host for a message in this state, of the MMS class.
    CComposerFrame *MakeFrame(int messageState = 1, LPCWSTR messageClass = nullptr)
    {
        CString mmsClass;
        Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, CONFIG_STRING_CHARS);
        // A frame closes its host when it goes: each frame gets a host of
        // its own.
        m_frame.reset();
        m_host.reset();
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
        m_frame = std::make_unique<CComposerFrame>(nullptr, u"");
        EXPECT_TRUE(m_frame->Create(m_host->Hwnd(), nullptr, messageState, TRUE, STARTUP_ACTION_NONE,
                                    messageClass ? messageClass : static_cast<LPCWSTR>(mmsClass), FALSE));
        return m_frame.get();
    }
    // A fresh draft in place of the fixture's, its model and part folder
    // with it; the frame over the old one goes first.
    void NewMessage()
    {
        m_frame.reset();
        m_model.reset();
        m_message = NewDraft();
        ASSERT_TRUE(m_message);
        m_model = std::make_unique<CSlideModel>(m_message.get(), FALSE);
        m_model->GetPartFolder(m_folder);
    }
    // Answers a Yes/No box with the answer, any other box with OK.
    void AnswerQuestions(int answer)
    {
        Auto_ClearResponders();
        m_boxes.clear();
        Auto_AddResponder([this, answer](const AUTO_MODAL &modal) {
            m_boxes.push_back(modal);
            return AUTO_ANSWER{AUTO_REPLY::Answered, (modal.flags & 0xF) == MB_YESNO ? answer : IDOK};
        });
    }
    // The frame's slides of the stored message as the compose action sees
    // them; the model stays the frame's.
    CSlideModel *Load(int action, BOOL noAdd = FALSE)
    {
        m_frame->m_nComposeAction = action;
        m_frame->m_pMessage = m_message.get();
        EXPECT_TRUE(m_frame->LoadSlides(0, noAdd, 1, 1));
        return m_frame->m_pSlideModel;
    }
    // The fixture's slides written into the package, so that a later load
    // finds them.
    void SaveFixtureSlides()
    {
        // The presentation needs its regions, which a loaded message has.
        ASSERT_TRUE(Slide_LayoutRegions(0, 0, 240, 320, m_model->GetContent(), SLIDE_LAYOUT_TEXT_BELOW));
        ASSERT_TRUE(m_message->SaveContent());
    }

    void SetStoreBoolean(ULONG tag, BOOL set)
    {
        SPropValue value{};
        value.ulPropTag = tag;
        value.Value.b = set ? 1 : 0;
        ASSERT_EQ(m_session.store->SetProps(1, &value, nullptr), S_OK);
    }
    void UseSignature(const std::u16string &text, BOOL onReply)
    {
        SetStoreBoolean(PR_CE_USE_SIGNATURE, TRUE);
        SetStoreBoolean(PR_CE_USE_SIGNATURE_REPLY_FORWARD, onReply);
        SPropValue value{};
        value.ulPropTag = PR_CE_SIGNATURE;
        value.Value.lpszW = const_cast<LPWSTR>(text.c_str());
        ASSERT_EQ(m_session.store->SetProps(1, &value, nullptr), S_OK);
    }

    // The text of a slide's text part as the frame reads it; empty without.
    std::u16string SlideText(CSlideModel *model, int index)
    {
        const int saved = model->m_nCurrentSlide;
        model->m_nCurrentSlide = index;
        WCHAR *text = m_frame->ReadCurrentSlideText(nullptr);
        model->m_nCurrentSlide = saved;
        std::u16string out = text ? std::u16string(text) : std::u16string();
        delete[] text;
        return out;
    }
    static MMS_PART *Part(CSlideModel *model, int index, int slot)
    {
        MMS_SLIDE *slide = model->GetSlide(index);
        return slide && slide->media[slot] ? slide->media[slot]->part : nullptr;
    }
    // A device path's bytes, read through the host's view of the device.
    std::string DeviceBytes(const std::u16string &path)
    {
        std::string host;
        for (char16_t c : path.substr(1))
            host += c == u'\\' ? '/' : char(c);
        return device.ReadFile(host);
    }

    std::unique_ptr<slide_host::CSlideHostWindow> m_host;
    std::unique_ptr<CComposerFrame> m_frame;
    std::unique_ptr<CMMSGlobal> m_core;
};

}  // namespace frame_slides
