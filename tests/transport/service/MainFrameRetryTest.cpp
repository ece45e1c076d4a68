// Failed jobs: how often they are tried again and after how long, where the
// message ends when no attempt is left, which error text the user is shown
// at which level, the failure bubbles, and the CDMA retry question.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MainFrameJobsFixture.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "ferrow/Ferrow.h"
#include "platform/automation.h"
#include "platform/comms.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"
#include "transport/service/TransportWnd.h"

namespace main_frame {
namespace {

constexpr int kRetryFaults = 10;

class MainFrameRetryTest : public MainFrameJobsTest {
protected:
    // Runs the job of the message until no attempt is left: after each
    // failed one, the countdown it waits, then as many retry ticks. The
    // countdowns seen, oldest first.
    std::vector<int> RunAttempts(const StoredMessage &stored)
    {
        std::vector<int> countdowns;
        for (int attempt = 0; attempt <= 6; ++attempt) {
            const bool ended = PumpUntil([&] {
                const std::vector<TRANSPORT_JOB *> queued = jobs->QueuedJobs();
                return !jobs->RunningJob() &&
                       (queued.empty() || queued.front()->message->GetProps()->GetRetryCountdown() > 0);
            });
            EXPECT_TRUE(ended);
            if (!ended || jobs->Idle())
                break;
            const int countdown = stored.Props()->GetRetryCountdown();
            countdowns.push_back(countdown);
            for (int tick = 0; tick < countdown; ++tick)
                jobs->SendMessage(WM_TRANSPORT_RETRY_TICK, 0, 0);
        }
        return countdowns;
    }

    static void SetIntervals(const std::vector<DWORD> &intervals)
    {
        const SETTING_NUMBERED_LIST *list = Setting_FindNumberedList(SETTING_NUMBERED_RETRY_INTERVAL);
        ASSERT_NE(list, nullptr);
        for (size_t i = 0; i < intervals.size(); ++i) {
            const std::u16string name = u"Interval" + std::u16string(1, char16_t(u'1' + i));
            ASSERT_TRUE(Reg_WriteDword(list->keyPath, name.c_str(), intervals[i], TRUE, HKEY_LOCAL_MACHINE));
        }
    }

    static std::u16string BubbleText(DWORD id)
    {
        const std::optional<AUTO_BUBBLE> bubble = ShownBubble(id);
        return bubble ? bubble->html : u"(none)";
    }
};

TEST_F(MainFrameRetryTest, AttemptsAndCountdownsFollowTheLimitAndIntervals)
{
    struct Case {
        const char *name;
        DWORD tryDefault;
        bool send;
        std::vector<DWORD> intervals;
        std::vector<int> countdowns;
        DWORD failedBubble;
    };
    const std::vector<Case> cases = {
        {"built-in default: five attempts", DWORD(-1), false, {}, {60, 60, 60, 60}, kJobsRetrieveFailedBubble},
        {"no retries", 0, false, {}, {}, kJobsRetrieveFailedBubble},
        {"three attempts", 3, true, {60, 120, 240}, {60, 120}, kJobsSendFailedBubble},
    };
    StartJobsFrame();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config_SetDword(SETTING_DWORD_TRY_DEFAULT, c.tryDefault, TRUE);
        SetIntervals(c.intervals);
        centre->ClearFaults();
        centre->AddFault(c.send ? mmsc::RequestKind::Send : mmsc::RequestKind::Retrieve, kRetryFaults,
                         mmsc_test::HttpFault(210));
        auto stored = c.send ? OutgoingMessage(kJobsOtherPhoneW) : UnknownNotification();
        ASSERT_TRUE(c.send ? jobs->QueueSendChecked(&stored->id) : jobs->QueueRetrieveById(&stored->id));

        EXPECT_EQ(RunAttempts(*stored), c.countdowns);

        const DWORD flags = stored->Props()->GetFlags();
        if (c.send) {
            EXPECT_EQ(FolderOf(*stored), ULONG(PR_STORE_DRAFTS_ENTRYID));
            EXPECT_EQ(flags & 0xFFFF0000, 0x80000u);
        } else {
            EXPECT_EQ(FolderOf(*stored), ULONG(PR_STORE_INBOX_ENTRYID));
            EXPECT_EQ(flags & 0xFFFF0000, 0x1080000u);
        }
        EXPECT_TRUE(ShownBubble(c.failedBubble));
        EXPECT_FALSE(ShownBubble(kJobsErrorBubble)) << "no text below level 1";
        // Dismissed, so that the next case's failure shows its own.
        jobs->SendMessage(WM_COMMAND, c.send ? ID_BUBBLE_DISMISS_SEND_FAILED : ID_BUBBLE_DISMISS_RETRIEVE_FAILED, 0);
        ASSERT_FALSE(ShownBubble(c.failedBubble));
    }
}

// A send the link went from under is run again first without counting that
// run, but with the attempts it had made: one that keeps failing ends in
// Drafts after its three, however often the link goes meanwhile.
TEST_F(MainFrameRetryTest, ALostConnectionKeepsTheAttemptsASendHasMade)
{
    Config_SetDword(SETTING_DWORD_TRY_DEFAULT, 3, TRUE);
    StartJobsFrame();
    auto send = OutgoingMessage(kJobsOtherPhoneW);
    ASSERT_TRUE(send->Props()->SetRetryCount(1));
    CMMSMessage *running = jobs->PretendRunning(send->id, TRANSPORT_JOB_SEND);
    ASSERT_NE(running, nullptr);

    // The radio goes: the job is stopped to run again, and the worker says
    // it was cancelled.
    jobs->SendMessage(WM_MMS_RADIO_CHANGED, 0, 0);
    jobs->SendMessage(WM_MMS_SEND_DONE, WPARAM(TRANSPORT_RESULT_CANCELLED), reinterpret_cast<LPARAM>(running));
    ASSERT_EQ(jobs->QueuedJobs().size(), 1u);
    EXPECT_EQ(send->Props()->GetRetryCount(), 1);
    EXPECT_EQ(send->Props()->GetRetryCountdown(), 0);

    centre->AddFault(mmsc::RequestKind::Send, kRetryFaults, mmsc_test::HttpFault(210));
    jobs->SendMessage(WM_MMS_RADIO_CHANGED, 1, 0);
    EXPECT_EQ(RunAttempts(*send), std::vector<int>{60});
    EXPECT_EQ(FolderOf(*send), ULONG(PR_STORE_DRAFTS_ENTRYID));
}

TEST_F(MainFrameRetryTest, AFinalFailureWithoutRetriesFilesTheHiddenNotificationAndShowsWhy)
{
    Config_SetDword(SETTING_DWORD_TRY_DEFAULT, 0, TRUE);
    Config_SetDword(SETTING_DWORD_HIDE_NOTIFICATION, 1, TRUE);
    Config_SetDword(SETTING_DWORD_ERROR_HANDLE_LEVEL, 3, TRUE);
    centre->AddFault(mmsc::RequestKind::Retrieve, 1, mmsc_test::HttpFault(210));
    StartJobsFrame();
    auto notification = UnknownNotification(PR_IPM_SUBTREE_ENTRYID);
    ASSERT_TRUE(jobs->QueueRetrieveById(&notification->id));
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(FolderOf(*notification), ULONG(PR_STORE_INBOX_ENTRYID));
    EXPECT_EQ(notification->Props()->GetFlags() & 0xFFFF0000, 0x1080000u);
    EXPECT_EQ(BubbleText(kJobsErrorBubble), std::u16string(Res_LoadUiString(IDS_ERROR_STATUS_210)));
}

TEST_F(MainFrameRetryTest, TheErrorLevelChoosesTheTextAndNeverWhetherToRetry)
{
    constexpr const char16_t *kServerText = u"Quota exceeded";
    struct Case {
        const char *name;
        DWORD level;
        bool send;
        bool noSpace;            // the device reports no free storage
        bool serverRefuses;      // for good, with kServerText
        std::u16string bubble;   // the error bubble's text; empty: none
    };
    // Once shown, the error bubble stays (only its dismiss command, which
    // the user gives, takes it away) and takes each new text.
    const std::vector<Case> cases = {
        {"no space to send, level 1", 1, true, true, false, u""},
        {"server text at level 0", 0, true, false, true, u""},
        {"no space to send, level 2", 2, true, true, false, std::u16string(Res_LoadUiString(IDS_ERROR_SEND_NO_SPACE))},
        {"no space to download, level 2", 2, false, true, false,
         std::u16string(Res_LoadUiString(IDS_ERROR_RETRIEVE_NO_SPACE))},
        {"server text at level 3", 3, true, false, true, kServerText},
    };
    Config_SetDword(SETTING_DWORD_TRY_DEFAULT, 3, TRUE);
    Config_SetDword(SETTING_DWORD_NEED_DISPLAY_MMSC_STATUS_TEXT, 1, TRUE);
    StartJobsFrame();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config_SetDword(SETTING_DWORD_ERROR_HANDLE_LEVEL, c.level, TRUE);
        ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", c.noSpace ? 0 : 1000000, TRUE,
                                   HKEY_LOCAL_MACHINE));
        centre->ClearFaults();
        if (c.serverRefuses)
            centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StatusFault(0xE1, "Quota exceeded"));
        auto stored = c.send ? OutgoingMessage(kJobsOtherPhoneW) : UnknownNotification();
        ASSERT_TRUE(c.send ? jobs->QueueSendChecked(&stored->id) : jobs->QueueRetrieveById(&stored->id));

        // Not one of these failures is worth another attempt.
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(stored->Props()->GetRetryCountdown(), 0);
        if (!c.bubble.empty())
            EXPECT_EQ(BubbleText(kJobsErrorBubble), c.bubble);
        else
            EXPECT_FALSE(ShownBubble(kJobsErrorBubble));
    }
}

TEST_F(MainFrameRetryTest, ARefusalOfTheRecipientCheckShowsNoFailureBubble)
{
    Config_SetDword(SETTING_DWORD_ERROR_HANDLE_LEVEL, 2, TRUE);
    StartJobsFrame();
    auto send = OutgoingMessage(kJobsOtherPhoneW);
    CMMSMessage *running = jobs->PretendRunning(send->id, TRANSPORT_JOB_SEND);
    ASSERT_NE(running, nullptr);
    jobs->SendMessage(WM_MMS_SEND_DONE, WPARAM(-203), reinterpret_cast<LPARAM>(running));

    EXPECT_TRUE(jobs->Idle());
    EXPECT_EQ(FolderOf(*send), ULONG(PR_STORE_DRAFTS_ENTRYID));
    EXPECT_EQ(BubbleText(kJobsErrorBubble), std::u16string(Res_LoadUiString(IDS_BUBBLE_WARNING_REFUSED)));
    EXPECT_FALSE(ShownBubble(kJobsSendFailedBubble));
}

// A failed job of the type and what it shows.
struct CdmaFailureCase {
    const char *name;
    int type;
    int error;
    DWORD bubble;
    UINT text;
};

// A phone serving GSM and CDMA, on its CDMA network.
class MainFrameCdmaTest : public MainFrameRetryTest {
protected:
    void SetUp() override
    {
        MainFrameRetryTest::SetUp();
        Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, TRUE);
        Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE);
        Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, 1, TRUE);
        Config_SetDword(SETTING_DWORD_ERROR_HANDLE_LEVEL, 2, TRUE);
        // Not on 3G: a voice call takes the 1x radio from data.
        ASSERT_TRUE(Reg_WriteDword(RSSI_STATE_KEY, RSSI_CSAF_VALUE, 0, TRUE, HKEY_LOCAL_MACHINE));
    }

    // The end of a job of the message with error, as the worker reports it.
    void Fail(const StoredMessage &stored, int type, int error)
    {
        CMMSMessage *running = jobs->PretendRunning(stored.id, type);
        ASSERT_NE(running, nullptr);
        const UINT done = type == TRANSPORT_JOB_SEND ? WM_MMS_SEND_DONE : WM_MMS_RETRIEVE_DONE;
        jobs->SendMessage(done, WPARAM(error), reinterpret_cast<LPARAM>(running));
    }

    void SetVoiceCall(bool on)
    {
        ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, on ? PHONE_STATUS_VOICE_CALL : 0, TRUE,
                                   HKEY_LOCAL_MACHINE));
        // The monitor reports the end of a call after its settling time.
        ASSERT_TRUE(PumpUntil([&] {
            Test_AdvanceClock(50);
            return bool(jobs->DataBlocked()) == on;
        }));
    }
};

TEST_F(MainFrameCdmaTest, TheNetworksServiceErrorDecidesOverTheCentresAnswer)
{
    MM1_CONFIG config;
    Mm1_GetDefaultConfig(MM1_NETWORK_CDMA, &config);
    std::memcpy(config.profileName, u"Local", sizeof(u"Local"));
    const std::string uri = centre->DeviceUrl(kJobsOwnPhone);
    std::strncpy(config.mmscUri, uri.c_str(), sizeof(config.mmscUri) - 1);
    config.network = MM1_NETWORK_CDMA;
    ASSERT_EQ(Mm1_SaveProfile(&config, 1), 1);
    // The network's helper is loaded on an edition that stamps CDMA time.
    // Its data service is not subscribed (kind 0, code 8): nothing to retry.
    Config_SetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP, 1, TRUE);
    ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, FERROW_ERROR_KIND, 0, TRUE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, FERROW_ERROR_CODE, 8, TRUE, HKEY_LOCAL_MACHINE));
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::HttpFault(500));
    StartJobsFrame();
    auto send = OutgoingMessage(kJobsOtherPhoneW);
    ASSERT_TRUE(jobs->QueueSendChecked(&send->id));

    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(BubbleText(kJobsErrorBubble), std::u16string(Res_LoadUiString(IDS_ERROR_CDMA_NOT_SUBSCRIBED)));
    EXPECT_EQ(FolderOf(*send), ULONG(PR_STORE_DRAFTS_ENTRYID));
    EXPECT_FALSE(ShownBubble(kJobsRetryBubble));
    EXPECT_FALSE(ShownBubble(kJobsSendFailedBubble));
}

TEST_F(MainFrameCdmaTest, FailuresAreAnsweredByTheirKind)
{
    const CdmaFailureCase cases[] = {
        {"send without a text", TRANSPORT_JOB_SEND, 500, kJobsRetryBubble, IDS_ERROR_CDMA_RETRY},
        {"download with its attempts used", TRANSPORT_JOB_RETRIEVE, -301, kJobsErrorBubble,
         IDS_ERROR_CDMA_ATTEMPTS_USED},
        {"download never worth retrying", TRANSPORT_JOB_RETRIEVE, -307, kJobsErrorBubble,
         IDS_ERROR_CDMA_NOT_SUBSCRIBED},
    };
    Config_SetDword(SETTING_DWORD_TRY_DEFAULT, 1, TRUE);
    StartJobsFrame();
    for (const CdmaFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = c.type == TRANSPORT_JOB_SEND ? OutgoingMessage(kJobsOtherPhoneW)
                                                   : UnknownNotification(PR_IPM_SUBTREE_ENTRYID);
        Fail(*stored, c.type, c.error);
        EXPECT_EQ(BubbleText(c.bubble), std::u16string(Res_LoadUiString(c.text)));
        if (c.type == TRANSPORT_JOB_RETRIEVE) {
            EXPECT_EQ(FolderOf(*stored), ULONG(PR_STORE_INBOX_ENTRYID));
        }
    }
    EXPECT_FALSE(ShownBubble(kJobsRetrieveFailedBubble));
}

TEST_F(MainFrameCdmaTest, WhatAFailureShowsDuringACallWaitsForItsEnd)
{
    const CdmaFailureCase cases[] = {
        {"the retry question", TRANSPORT_JOB_SEND, 500, kJobsRetryBubble, IDS_ERROR_CDMA_RETRY},
        {"an error text", TRANSPORT_JOB_RETRIEVE, -307, kJobsErrorBubble, IDS_ERROR_CDMA_NOT_SUBSCRIBED},
    };
    StartJobsFrame(true);
    for (const CdmaFailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = c.type == TRANSPORT_JOB_SEND ? OutgoingMessage(kJobsOtherPhoneW) : UnknownNotification();
        SetVoiceCall(true);
        Fail(*stored, c.type, c.error);
        EXPECT_FALSE(ShownBubble(c.bubble));

        SetVoiceCall(false);
        EXPECT_EQ(BubbleText(c.bubble), std::u16string(Res_LoadUiString(c.text)));
    }
}

// The call is over when the frame hears of it, but a new one holds the
// link by the time the question would show: it waits again, for the end of
// that call.
TEST_F(MainFrameCdmaTest, TheRetryQuestionWaitsAgainForACallThatBeganMeanwhile)
{
    StartJobsFrame(true);
    auto stored = OutgoingMessage(kJobsOtherPhoneW);
    SetVoiceCall(true);
    Fail(*stored, TRANSPORT_JOB_SEND, 500);

    jobs->ShowPendingAfterCall();
    EXPECT_FALSE(ShownBubble(kJobsRetryBubble));

    SetVoiceCall(false);
    EXPECT_EQ(BubbleText(kJobsRetryBubble), std::u16string(Res_LoadUiString(IDS_ERROR_CDMA_RETRY)));
}

}  // namespace
}  // namespace main_frame
