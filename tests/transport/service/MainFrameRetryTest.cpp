// Failed jobs: how often they are tried again and after how long, where the
// message ends when no attempt is left, which error text the user is shown
// at which level, the failure bubbles, and the CDMA retry question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainFrameJobsFixture.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "ferrow/Ferrow.h"
#include "platform/automation.h"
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
    }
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

}  // namespace
}  // namespace main_frame
