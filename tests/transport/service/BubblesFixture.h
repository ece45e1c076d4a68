// The notification bubbles of a stand-in transport window on a logged-on
// device with the build's resource images, the clock driven and a 240x320
// screen; the shell stand-in's listing and journal tell what was shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"
#include "transport/service/NotifyBubbles.h"

namespace bubbles_test {

inline const SYSTEMTIME kBubblesClockStart = {2025, 6, 0, 2, 9, 0, 0, 0};

class NotifyBubbles : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Test_DriveClock(kBubblesClockStart);
        Auto_SetScreen(240, 320, 96);
        unsetenv("TESSALY_MODULE_PATH");
        resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &resources;
        window = std::make_unique<RecordingWindow>();
        bubbles = std::make_unique<CNotifyBubbles>(window->Handle());
    }
    void TearDown() override
    {
        bubbles.reset();
        window.reset();
        messages.clear();
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        Auto_SetScreen(240, 320, 96);
        Test_UseHostClock();
        StoreTest::TearDown();
    }

    std::u16string Ui(UINT id)
    {
        CString text;
        resources.LoadString(&text, id);
        return S(text);
    }

    static void Set(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, TRUE)); }

    // The device's bubble with the id; a bubble of id 0 when there is none.
    static AUTO_BUBBLE Listed(DWORD id)
    {
        for (const AUTO_BUBBLE &bubble : Auto_ListBubbles())
            if (bubble.id == id)
                return bubble;
        return {};
    }

    static std::vector<UINT> CommandIds(const AUTO_BUBBLE &bubble)
    {
        std::vector<UINT> ids;
        for (const AUTO_BUBBLE_COMMAND &command : bubble.commands)
            ids.push_back(command.id);
        return ids;
    }

    // The progress bubble shows the subject and the second line (addresses
    // or sender) in the body format, and keeps them as the last texts.
    void ExpectProgressTexts(UINT bodyFormat, UINT title, const std::u16string &subject,
                             const std::u16string &second, int percent)
    {
        CString lastSubject;
        CString lastSecond;
        bubbles->GetProgressTexts(&lastSubject, &lastSecond);
        EXPECT_EQ(S(lastSubject), subject);
        EXPECT_EQ(S(lastSecond), second);
        CString body;
        body.Format(Ui(bodyFormat).c_str(), subject.c_str(), second.c_str(), percent);
        AUTO_BUBBLE shown = Listed(4711);
        EXPECT_EQ(shown.html, S(body));
        EXPECT_EQ(shown.title, Ui(title));
        // Markup in a subject makes no command of the bubble.
        for (const AUTO_BUBBLE_COMMAND &command : shown.commands)
            EXPECT_FALSE(command.link) << command.id;
    }

    // A message of the folder with the fields set; it lives to the end of
    // the test.
    CMMSMessage *Message(LPCWSTR subject, LPCWSTR to, LPCWSTR from = nullptr, ULONG folder = PR_IPM_OUTBOX_ENTRYID)
    {
        CStoreHelper helper(m_session.store);
        IMessage *stored = nullptr;
        EXPECT_EQ(helper.CreateMessage(folder, &stored), S_OK);
        if (!stored)
            return nullptr;
        auto message = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(message->OpenFromMapi(stored, nullptr, 0));
        stored->Release();
        CMsgProps *props = message->GetProps();
        props->SetSubject(subject);
        if (to)
            props->SetRecipients(to, nullptr, nullptr);
        if (from)
            props->SetFrom(from);
        messages.push_back(std::move(message));
        return messages.back().get();
    }

    CResModule resources;
    std::unique_ptr<RecordingWindow> window;
    std::unique_ptr<CNotifyBubbles> bubbles;
    std::vector<std::unique_ptr<CMMSMessage>> messages;
};

}  // namespace bubbles_test
