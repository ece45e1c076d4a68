// The main frame taking requests and sweeping its folders on a driven clock
// (the delete requests' waits pass at once), with its queue held so that
// every job stays where the test can see it. Notifications are made ready
// for their download: neither expired nor over the receive limit.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MainFrameFixture.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/OperatorProfile.h"
#include "store/StoreSession.h"

namespace main_frame {

using RequestJobs = std::vector<std::pair<int, DWORD>>;

class MainFrameRequestsTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        SYSTEMTIME start = {2026, 3, 2, 10, 14, 25, 30, 0};
        Test_DriveClock(start);
        Config_SetDword(SETTING_DWORD_SEND_REJECT_PDU, 1, TRUE);
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 1, TRUE);
    }

    void TearDown() override
    {
        MainFrameTest::TearDown();
        Test_UseHostClock();
    }

    // The frame with its queue held, after its start-up sweep.
    void StartHeld()
    {
        ASSERT_TRUE(StartFrame());
        frame->Hold(TRUE);
        Pump();
    }

    std::unique_ptr<StoredMessage> NewNotification(ULONG folder, DWORD size = 1000)
    {
        auto notification = NewMessage(folder, 3, false);
        CMsgProps *props = notification->Props();
        props->SetSize(int(size));
        props->SetExpiryAbsolute(TRUE);
        props->SetExpiry(0x7FFF0000);
        return notification;
    }

    static DWORD OverReceiveLimit() { return Config_GetMaxRecvSize() + 1; }

    static bool Exists(const StoredMessage &stored)
    {
        IMessage *message = Store_OpenMessage(stored.id.cb, stored.id.lpb);
        if (message)
            message->Release();
        return message != nullptr;
    }

    static ULONG FolderOf(const StoredMessage &stored)
    {
        ULONG tag = 0;
        stored.message->GetParentFolderTag(&tag);
        return tag;
    }

    // The texts of the modal dialogs shown since the last look, taken.
    static std::vector<std::u16string> TakeModalTexts()
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
            texts.push_back(event.text);
        Auto_ClearModalJournal();
        return texts;
    }

    static std::u16string UiText(UINT id) { return std::u16string(Res_LoadUiString(id)); }

    RequestJobs JobsOfKey(int key) const
    {
        RequestJobs jobs;
        for (const auto &job : Queue())
            if (job.second == DWORD(key))
                jobs.push_back(job);
        return jobs;
    }
};

}  // namespace main_frame
