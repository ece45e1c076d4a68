// One device, one process, the whole road: a message built from a file and
// moved into the Outbox is sent through the local MMS centre to the
// device's own number; the centre's push reaches the push listener, the
// notification is taken in, retrieved by the worker and filed in the Inbox,
// where the user is told of it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Mmsc.h"
#include "MmsPdu.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/Settings.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/automation.h"
#include "platform/connmgr.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/NoUiBuilder.h"
#include "store/StoreSession.h"
#include "support/ComposeFixtures.h"
#include "support/MessagePump.h"
#include "support/MmscTestSupport.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"

namespace {

constexpr const char *kOwnNumber = "+15550001";
// The id the new-message bubble is shown with.
constexpr DWORD kNewMessageBubbleId = 4717;

BOOL EndToEndAnyMessage(CMMSMessage *candidate, void *)
{
    return candidate != nullptr;
}

class TransportEndToEndTest : public DeviceTest {
protected:
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        // The frame's sleeps pass at once; the network runs in real time.
        const SYSTEMTIME start = {2026, 3, 2, 10, 9, 0, 0, 0};
        Test_DriveClock(start);
        resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_pResModule = &resources;
        ASSERT_TRUE(StoreSession_Logon(&session));
        global->m_pMsgStore = session.store;
        centre = std::make_unique<mmsc::Centre>(data.Path());
        centre->AddDevice(kOwnNumber, device.Root());
        ASSERT_TRUE(centre->Start(0));
        ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(kOwnNumber)), 1);
        ASSERT_TRUE(Reg_WriteDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0, FALSE, HKEY_LOCAL_MACHINE));
        Config_SetDword(SETTING_DWORD_SAVE_SENT, 1, TRUE);
        frame = new CMainFrame;
        global->m_pMainFrame = frame;
        ASSERT_TRUE(frame->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                  reinterpret_cast<HBRUSH>(-1)));
        ASSERT_TRUE(frame->Init(session.store));
        ASSERT_EQ(frame->SendMessage(WM_MMS_START_PUSH, 0, 0), 1);
    }

    void TearDown() override
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        delete frame;
        global->m_pMainFrame = nullptr;
        centre->Stop();
        global->m_pMsgStore = nullptr;
        global->m_pResModule = nullptr;
        StoreSession_Logoff(&session);
        QVR_Global::DestroyGlobal();
        Test_UseHostClock();
    }

    static bool PumpUntil(const std::function<bool()> &done, std::chrono::seconds limit)
    {
        return PumpMessagesUntil(done, limit);
    }

    static std::optional<AUTO_BUBBLE> NewMessageBubble()
    {
        for (const AUTO_BUBBLE &bubble : Auto_ListBubbles())
            if (bubble.id == kNewMessageBubbleId)
                return bubble;
        return std::nullopt;
    }

    std::unique_ptr<CMMSMessage> First(ULONG folder)
    {
        CStoreHelper helper(session.store);
        return std::unique_ptr<CMMSMessage>(helper.FindMessage(folder, EndToEndAnyMessage, nullptr));
    }

    // The text as the builder's single-file road sends it.
    int SendText(const std::string &text)
    {
        const std::u16string path = PutInputFile(device, "note.txt", text);
        CNoUiBuilder builder;
        int result = builder.InitForFile(path.c_str(), 0);
        if (result >= 0)
            result = builder.CreateDraft();
        if (result >= 0)
            result = builder.SetSubject(u"Road test");
        if (result >= 0)
            result = builder.SetRecipients(u"+15550001");
        if (result >= 0)
            result = builder.BuildFromFile();
        if (result >= 0)
            result = builder.ApplySendOptionDefaults();
        if (result >= 0)
            result = int(builder.MoveToOutbox());
        if (result < 0)
            builder.DeleteDraft();
        return result;
    }

    CResModule resources;
    STORE_SESSION session = {};
    TempFolder data{"tessaly-road"};
    std::unique_ptr<mmsc::Centre> centre;
    CMainFrame *frame = nullptr;
};

TEST_F(TransportEndToEndTest, AMessageToTheOwnNumberIsSentPushedRetrievedAndAnnounced)
{
    ASSERT_GE(SendText("See you at eight"), 0);

    // Sent: in Sent Items with the identifier the centre gave it.
    ASSERT_TRUE(PumpUntil([&] { return First(PR_IPM_SENTMAIL_ENTRYID) != nullptr; }, std::chrono::seconds(30)));
    std::unique_ptr<CMMSMessage> sent = First(PR_IPM_SENTMAIL_ENTRYID);
    CString messageId;
    sent->GetProps()->GetMessageId(&messageId);
    EXPECT_FALSE(messageId.IsEmpty());
    EXPECT_EQ(First(PR_IPM_OUTBOX_ENTRYID), nullptr);

    // Received: the retrieved message in the Inbox, announced once.
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::unique_ptr<CMMSMessage> inbox = First(PR_STORE_INBOX_ENTRYID);
            return inbox && inbox->GetProps()->GetState() == 1;
        },
        std::chrono::seconds(30)));
    ASSERT_TRUE(PumpUntil([&] { return Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT) == 1; },
                          std::chrono::seconds(10)));
    std::unique_ptr<CMMSMessage> received = First(PR_STORE_INBOX_ENTRYID);
    CString subject;
    received->GetProps()->GetSubject(&subject);
    EXPECT_EQ(std::u16string(subject), u"Road test");

    // The announcement follows the store's own notice, in no fixed order with
    // the unread count.
    ASSERT_TRUE(PumpUntil([] { return NewMessageBubble().has_value(); }, std::chrono::seconds(10)));
    EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES), 1);
    EXPECT_NE(NewMessageBubble()->html.find(u"Road test"), std::u16string::npos);

    // The centre saw the send and gave the identifier the sent copy keeps.
    std::optional<mms::Pdu> request;
    std::optional<mms::Pdu> confirmation;
    for (const mmsc::JournalRecord &record : mmsc_test::JournalOf(*centre)) {
        if (record.body.empty() || record.kind == mmsc::JournalRecord::Kind::Push)
            continue;
        mms::Pdu pdu = mmsc_test::Decode(record.body);
        if (pdu.messageType == mms::kSendReq)
            request = pdu;
        else if (pdu.messageType == mms::kSendConf)
            confirmation = pdu;
    }
    ASSERT_TRUE(request.has_value());
    ASSERT_TRUE(confirmation.has_value() && confirmation->messageId.has_value());
    const std::string &given = *confirmation->messageId;
    EXPECT_EQ(std::u16string(messageId), std::u16string(given.begin(), given.end()));
}

}  // namespace
