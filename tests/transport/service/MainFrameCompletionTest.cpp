// What the frame makes of a finished job: a sent message put away with its
// bubble, a retrieved one filed and listed once, an answered refusal
// deleted, cancelled jobs run again or dropped, and client programs' messages
// handed to their plug-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "MainFrameJobsFixture.h"
#include "core/settings/ClientList.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/TestPluginCalls.h"
#include "transport/service/MsgIdQueue.h"

namespace main_frame {
namespace {

// Runs sends and retrievals through the frame against a test message centre and looks at what is
// left once a job ends: the entry's folder and flags, the new-entry lists, the queue and the
// bubbles. Faults added to the centre make a request fail or stall, which keeps a job running long
// enough to be interrupted. One test skips the transfer and sends the done message itself. The
// client tests register a plug-in library and read the calls it recorded. Lists and journals carry
// over between the cases of a test, so counts are compared with running totals or snapshots.
constexpr const char *kCompletionAppId = "com.example.client";
constexpr const char16_t *kCompletionAppIdW = u"com.example.client";

// The search terms for CompletionIsEntry, which gets them through an untyped pointer. The state is
// part of the match because a notification and the message retrieved for it can bear the same
// subject.
struct CompletionEntry {
    std::u16string subject;
    int state;
};

BOOL CompletionIsEntry(CMMSMessage *candidate, void *wanted)
{
    // The pointer must be to a CompletionEntry, as WithSubject passes it; nothing here can tell if
    // it is not.
    const auto &entry = *static_cast<const CompletionEntry *>(wanted);
    CString subject;
    candidate->GetProps()->GetSubject(&subject);
    return candidate->GetProps()->GetState() == entry.state && std::u16string(subject) == entry.subject;
}

// The percentage a progress body shows, when it is the format's text with
// the given subject and address part (prefix); -1 otherwise.
int CompletionPercent(const std::u16string &html, const std::u16string &format, std::u16string *prefix)
{
    // Works from the end of the body, since the text before the number varies. With the format
    // "Sent %d%% of all" the suffix is "% of all", so "Sent 45% of all" yields 45 and the prefix
    // "Sent ".
    const size_t number = format.find(u"%d");
    if (number == std::u16string::npos)
        return -1;
    std::u16string suffix = format.substr(number + 2);
    // A doubled percent sign in the format prints as one, so one of each pair goes. The search
    // resumes one place further on, past the sign that stays, so "%%%%" becomes "%%" and not "%".
    for (size_t at = suffix.find(u"%%"); at != std::u16string::npos; at = suffix.find(u"%%", at + 1))
        suffix.erase(at, 1);
    if (html.size() < suffix.size() || html.compare(html.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    // Walks back over the digits in front of the suffix. If there are none, the body is not the
    // format's text and the answer is -1, which no real percentage can be.
    size_t digits = html.size() - suffix.size();
    size_t start = digits;
    while (start > 0 && html[start - 1] >= u'0' && html[start - 1] <= u'9')
        --start;
    if (start == digits)
        return -1;
    // All that stands before the number, the format's own opening words included. A caller can
    // compare it between updates to see that only the number changed.
    if (prefix)
        *prefix = html.substr(0, start);
    return std::stoi(std::string(html.begin() + long(start), html.begin() + long(digits)));
}

class MainFrameCompletionTest : public MainFrameJobsTest {
protected:
    // The entry of the folder with the subject in the state.
    std::unique_ptr<CMMSMessage> WithSubject(ULONG folder, const char16_t *subject, int state)
    {
        CStoreHelper helper(session.store);
        // The search terms live on the stack, which is enough because FindMessage is done with
        // them when it returns. The message found belongs to the caller; null means no entry
        // matched.
        CompletionEntry wanted{subject, state};
        return std::unique_ptr<CMMSMessage>(helper.FindMessage(folder, CompletionIsEntry, &wanted));
    }

    // The percentages of the progress bubble's updates while it showed the
    // format's texts, oldest first; empty when one update was not such a text.
    static std::vector<int> ProgressPercents(UINT formatId)
    {
        const std::u16string format(Res_LoadUiString(formatId));
        std::vector<int> percents;
        std::u16string shownPrefix;
        for (const AUTO_BUBBLE_EVENT &event : Auto_ReadBubbleJournal()) {
            if (event.id != kJobsProgressBubble)
                continue;
            std::u16string prefix;
            const int percent = CompletionPercent(event.html, format, &prefix);
            // A bubble added at 0 percent in this format starts a run, and its prefix is
            // remembered. One added with another text clears the prefix, so the updates that
            // follow it are ignored and not taken for errors.
            if (event.call == "add")
                shownPrefix = percent == 0 ? prefix : u"";
            else if (event.call == "update" && !shownPrefix.empty() && !event.html.empty()) {
                // An update within a run that has another text, or another prefix, spoils the
                // whole result. The empty list then fails the caller's check that there were
                // percentages.
                if (percent < 0 || prefix != shownPrefix)
                    return {};
                percents.push_back(percent);
            }
        }
        return percents;
    }
};

TEST_F(MainFrameCompletionTest, ASentMessageIsPutAwayAsTheSettingSaysAndItsBubbleTimesOut)
{
    StartJobsFrame();
    // Saving comes first, then deleting. The second case leaves the loop early because a deleted
    // message has no flags or sender left to read.
    for (DWORD saveSent : {1u, 0u}) {
        SCOPED_TRACE(testing::Message() << "SaveSent " << saveSent);
        Config_SetDword(SETTING_DWORD_SAVE_SENT, saveSent, TRUE);
        auto sent = OutgoingMessage(kJobsOtherPhoneW);
        // Set beforehand so that the check further down can see the frame take it away from the
        // message put in the sent folder.
        sent->Props()->SetReadReport(TRUE);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        ASSERT_TRUE(WaitIdle());

        ASSERT_TRUE(ShownBubble(kJobsSentBubble));
        EXPECT_FALSE(ShownBubble(kJobsProgressBubble));
        if (!saveSent) {
            EXPECT_EQ(FolderOf(*sent), 0u) << "deleted";
            continue;
        }
        EXPECT_EQ(FolderOf(*sent), ULONG(PR_IPM_SENTMAIL_ENTRYID));
        CMsgProps *props = sent->Props();
        const DWORD flags = props->GetFlags();
        // Both bits have to be set; testing for a result other than zero would pass with just one
        // of them.
        EXPECT_EQ(flags & 0x10001, 0x10001u);
        EXPECT_EQ(flags & MSGFLAG_UNSENT, 0u);
        EXPECT_EQ(flags & MSGFLAG_FROMME, DWORD(MSGFLAG_FROMME));
        EXPECT_FALSE(props->GetReadReport());
        CString sender;
        props->GetString(PR_SENDER_EMAIL_ADDRESS, &sender);
        // The sender address is a single space, not an empty string.
        EXPECT_EQ(std::u16string(sender), u" ");
    }
    // The frame's five-second tick counts the bubble's display time down.
    const int ticks = int(Config_GetDword(SETTING_DWORD_NOTIFICATION_DISPLAY_TIME) / 5000) + 1;
    // The timer messages are sent by hand, so the display time runs out without any waiting.
    for (int i = 0; i < ticks; ++i)
        jobs->SendMessage(WM_TIMER, jobs->FrameTimer(), 0);
    EXPECT_FALSE(ShownBubble(kJobsSentBubble));
}

// A message to the device's own number comes back as a notification. It is either downloaded at
// once or, when responses are delayed, listed for the user first and fetched when asked for.
TEST_F(MainFrameCompletionTest, AMessageSentToItselfIsRetrievedFiledAndListedOnce)
{
    struct Case {
        const char16_t *subject;
        DWORD delayed;  // kept for the user, who then asks for it
    };
    const Case cases[] = {{u"automatic", 0}, {u"asked for", 1}};
    StartJobsFrame();
    int received = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "delayed " << c.delayed);
        Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, c.delayed, TRUE);
        auto sent = OutgoingMessage(kJobsOwnPhoneW, PR_IPM_OUTBOX_ENTRYID, nullptr, c.subject);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        if (c.delayed) {
            // The notification has to be listed and the queue idle before it is asked for,
            // otherwise the request could meet a job that is still running.
            ASSERT_TRUE(PumpUntil([&] { return MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS) == 1 && jobs->Idle(); }));
            std::unique_ptr<CMMSMessage> notification = WithSubject(PR_STORE_INBOX_ENTRYID, c.subject, 3);
            ASSERT_NE(notification, nullptr);
            ASSERT_TRUE(jobs->QueueRetrieveById(notification.get()));
        }
        // Nothing clears the message list between the cases, so the expected count is a running
        // total: 1 after the first case, 2 after the second.
        ++received;
        ASSERT_TRUE(PumpUntil([&] { return jobs->Idle() && MsgIdQueue_GetCount(MSGID_LIST_MESSAGES) == received; }));
        SettleStore();

        std::unique_ptr<CMMSMessage> message = WithSubject(PR_STORE_INBOX_ENTRYID, c.subject, 1);
        ASSERT_NE(message, nullptr);
        // The mask takes in two bits and the expected value holds one of them: 0x10000 must be set
        // and the read flag must not.
        EXPECT_EQ(message->GetProps()->GetFlags() & (0x10000 | MSGFLAG_READ), 0x10000u);
        // Listed once, and no longer as a notification waiting for the user.
        EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES), received);
        EXPECT_EQ(MsgIdQueue_GetCount(MSGID_LIST_NOTIFICATIONS), 0);
        const std::pair<int, int> listed(MSGID_LIST_MESSAGES, message->GetProps()->GetKey());
        // The count in the list would not show an entry announced twice, so the announcements
        // themselves are counted for this key.
        EXPECT_EQ(std::count(jobs->announced.begin(), jobs->announced.end(), listed), 1);
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT), DWORD(received));
        EXPECT_TRUE(ShownBubble(kJobsNewMessageBubble));
    }
    // The automatic download woke the device (the retry thread's own wake
    // is forced; this one is not).
    const std::vector<TEST_POWER_REQUEST> wakes = Test_ReadPowerJournal();
    ASSERT_FALSE(wakes.empty());
    EXPECT_EQ(wakes.front().flags, DWORD(POWER_STATE_ON));
    EXPECT_EQ(wakes.front().options, 0u);
    // Both directions showed their progress, rising.
    for (UINT format : {UINT(IDS_BUBBLE_SENDING_TEXT), UINT(IDS_BUBBLE_RETRIEVING_TEXT)}) {
        const std::vector<int> percents = ProgressPercents(format);
        ASSERT_FALSE(percents.empty()) << format;
        // Repeated values are allowed, but a step back is not. The last value must be above 0, so
        // a bubble that stayed at its start fails.
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end())) << format;
        EXPECT_GT(percents.back(), 0) << format;
    }
}

TEST_F(MainFrameCompletionTest, ARetrievedMessageIsFiledByTheFolderRules)
{
    // A property tag has its id in the upper 16 bits and its type in the lower. Adding 0x10000
    // gives the next id with the same type, the tag of the first folder below the custom one.
    constexpr ULONG kWorkFolder = PR_MMS_CUSTOMFOLDER_ENTRYID + 0x10000;
    struct Case {
        const char *name;
        std::vector<std::pair<int, DWORD>> settings;
        const char16_t *subject;
        ULONG folder;
        int list;
        const char16_t *filedSubject;
    };
    const std::vector<Case> cases = {
        {"Inbox", {}, u"plain", PR_STORE_INBOX_ENTRYID, MSGID_LIST_MESSAGES, u"plain"},
        {"new box", {{SETTING_DWORD_CREATE_MESSAGE_FOLDER, 1}}, u"plain", PR_MMS_NEWBOX_ENTRYID, MSGID_LIST_MESSAGES,
         u"plain"},
        {"custom folder", {{SETTING_DWORD_CREATE_MESSAGE_FOLDER, 1}}, u"work plan", kWorkFolder,
         MSGID_LIST_MESSAGES, u"work plan"},
        {"voice mail",
         {{SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID, 1}, {SETTING_DWORD_IS_SIMULATE_VOICEMAIL, 1}},
         u"plain", PR_MMS_VOICEMAIL_ENTRYID, MSGID_LIST_VOICEMAIL, u"plain"},
        {"subject from the text", {{SETTING_DWORD_AUTO_APPEND_SUBJECT, 1}}, u"", PR_STORE_INBOX_ENTRYID,
         MSGID_LIST_MESSAGES, u"Hello"},
    };
    // The nested folder carries the filter "work". "work plan" matches it and goes to that folder,
    // while "plain" under the same setting stays in the new box.
    device.WriteFile("My Documents/folders.xml",
                     "<folders><foldername>Mine</foldername>"
                     "<folder><foldername>Work</foldername><folderfilter>work</folderfilter></folder></folders>");
    Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\My Documents\\folders.xml", TRUE);
    CStoreHelper helper(session.store);
    // These folders must exist before a message can be filed in them, and only the one with the
    // filter is named as the XML names it.
    for (ULONG tag : {PR_MMS_VOICEMAIL_ENTRYID, PR_MMS_CUSTOMFOLDER_ENTRYID, kWorkFolder}) {
        IMAPIFolder *folder = nullptr;
        ASSERT_TRUE(helper.CreateFolderForProp(&folder, tag, tag == kWorkFolder ? u"Work" : u"Other"));
        folder->Release();
    }
    StartJobsFrame();
    device.WriteFile("Photos/face.jpg", "jpeg");
    jobs->SetMessagePhoto(u"\\Photos\\face.jpg");
    // The settings that the cases switch on. All four go back to 0 before each case, so that, for
    // one, the voice mail setting does not reach the case after it; a case using a further setting
    // must add it here.
    const int switched[] = {SETTING_DWORD_CREATE_MESSAGE_FOLDER, SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID,
                            SETTING_DWORD_IS_SIMULATE_VOICEMAIL, SETTING_DWORD_AUTO_APPEND_SUBJECT};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int id : switched)
            Config_SetDword(id, 0, TRUE);
        for (const auto &[id, value] : c.settings)
            Config_SetDword(id, value, TRUE);
        // As the worker leaves it: the received message in its notification's place.
        auto received = OutgoingMessage(kJobsOwnPhoneW, PR_STORE_INBOX_ENTRYID, nullptr, c.subject);
        // The lists keep their entries from case to case, so a snapshot is taken before each one
        // and just the growth is compared.
        int counts[MSGID_LIST_COUNT];
        for (int list = 0; list < MSGID_LIST_COUNT; ++list)
            counts[list] = MsgIdQueue_GetCount(list);
        // No transfer takes place: the frame is told that this entry's retrieval is running, and
        // the message it returns is handed to the done handler as the finished one.
        CMMSMessage *running = jobs->PretendRunning(received->id, TRANSPORT_JOB_RETRIEVE);
        ASSERT_NE(running, nullptr);
        jobs->SendMessage(WM_MMS_RETRIEVE_DONE, 0, reinterpret_cast<LPARAM>(running));
        SettleStore();

        EXPECT_EQ(FolderOf(*received), c.folder);
        CString subject;
        received->Props()->GetSubject(&subject);
        EXPECT_EQ(std::u16string(subject), c.filedSubject);
        EXPECT_EQ(received->Props()->GetFlags() & MSGFLAG_READ, 0u);
        const bool voiceMail = c.list == MSGID_LIST_VOICEMAIL;
        // Voice mail is the one case whose state and flag change along with its folder; the other
        // messages keep state 1 and lack the flag.
        EXPECT_EQ(received->Props()->GetState(), voiceMail ? 8 : 1);
        EXPECT_EQ((received->Props()->GetFlags() & MSGFLAG_VOICEMAIL) != 0, voiceMail);
        // Exactly one list grows by one. A message listed both as voice mail and as an ordinary
        // message would fail on the second list.
        for (int list = 0; list < MSGID_LIST_COUNT; ++list)
            EXPECT_EQ(MsgIdQueue_GetCount(list), counts[list] + (list == c.list ? 1 : 0)) << "list " << list;
    }
    // The picture of the bubble that showed the last message went with it.
    EXPECT_FALSE(std::filesystem::exists(device.Host("Photos")));
}

// The answer is sent in both cases, but only an accepted one may delete the notification. After an
// HTTP error the entry stays in the wastebasket.
TEST_F(MainFrameCompletionTest, ARejectResponseDeletesTheNotificationOnlyWhenTheCentreTookIt)
{
    StartJobsFrame();
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "taken" : "refused");
        // A fault left from an earlier case would change the outcome, so each case starts without
        // any and adds its own.
        centre->ClearFaults();
        if (!taken)
            centre->AddFault(mmsc::RequestKind::NotifyResp, 1, mmsc_test::HttpFault(500));
        auto refused = UnknownNotification(PR_IPM_WASTEBASKET_ENTRYID);
        ASSERT_TRUE(jobs->QueueNotificationJob(&refused->id, TRANSPORT_JOB_REJECT));
        ASSERT_TRUE(WaitIdle());

        const std::vector<mmsc::JournalRecord> journal = mmsc_test::JournalOf(*centre);
        // Searched from the newest record back, because the journal still holds the answer from
        // the case before. The body is tested for being empty first, as only a request with
        // content can be decoded.
        const auto reject = std::find_if(journal.rbegin(), journal.rend(), [](const mmsc::JournalRecord &r) {
            return r.kind == mmsc::JournalRecord::Kind::Request && !r.body.empty() &&
                   mmsc_test::Decode(r.body).messageType == mms::kNotifyRespInd;
        });
        ASSERT_NE(reject, journal.rend());
        EXPECT_EQ(mmsc_test::Decode(reject->body).status, std::optional<uint8_t>(0x82)) << "rejected";
        // FolderOf gives 0 for an entry that is no longer in the store.
        EXPECT_EQ(FolderOf(*refused), taken ? 0u : ULONG(PR_IPM_WASTEBASKET_ENTRYID));
    }
}

// An interruption from the network is not the entry's fault, so the job returns to the head of the
// queue with no attempt counted. A stop by the user removes the job and files the notification.
TEST_F(MainFrameCompletionTest, ANetworkCancelRunsTheJobAgainFirstAndAUserCancelFilesIt)
{
    StartJobsFrame();
    // Two stalls, because the same download is caught in the middle twice: once when the radio
    // goes and once more after it is back.
    centre->AddFault(mmsc::RequestKind::Retrieve, 2, mmsc_test::StallFault(15000));
    // Kept out of sight while it is downloaded.
    auto interrupted = UnknownNotification(PR_IPM_SUBTREE_ENTRYID);
    auto waiting = UnknownNotification();
    ASSERT_TRUE(jobs->QueueRetrieveById(&interrupted->id));
    // Waits until this very job runs, so that the second one is queued behind it and the radio
    // change has a transfer to break off.
    ASSERT_TRUE(PumpUntil([&] { return jobs->RunningJob() && jobs->RunningJob()->key == DWORD(interrupted->key); }));
    ASSERT_TRUE(jobs->QueueRetrieveById(&waiting->id));

    // The radio goes: the transfer is tried again first, not counted.
    jobs->SendMessage(WM_MMS_RADIO_CHANGED, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !jobs->RunningJob(); }));
    std::vector<DWORD> keys;
    for (TRANSPORT_JOB *job : jobs->QueuedJobs())
        keys.push_back(job->key);
    // The order matters as much as the contents: the interrupted job stands before the one that
    // was already waiting.
    EXPECT_EQ(keys, (std::vector<DWORD>{DWORD(interrupted->key), DWORD(waiting->key)}));
    EXPECT_EQ(interrupted->Props()->GetRetryCount(), 0);
    EXPECT_EQ(interrupted->Props()->GetRetryCountdown(), 0);
    EXPECT_FALSE(ShownBubble(kJobsRetrieveFailedBubble));

    // Back on, the user stops the download: the notification waits where
    // the user sees it, and its job is gone.
    jobs->SendMessage(WM_MMS_RADIO_CHANGED, 1, 0);
    ASSERT_TRUE(PumpUntil([&] { return jobs->RunningJob() && jobs->RunningJob()->key == DWORD(interrupted->key); }));
    ASSERT_TRUE(jobs->StopJobOfMessage(&interrupted->id, FALSE, FALSE));
    // Either nothing runs or a different job does. The waiting download may start as soon as this
    // one stops, so an empty slot cannot be insisted on.
    ASSERT_TRUE(PumpUntil([&] { return !jobs->RunningJob() || jobs->RunningJob()->key != DWORD(interrupted->key); }));
    EXPECT_EQ(FolderOf(*interrupted), ULONG(PR_STORE_INBOX_ENTRYID));
    for (TRANSPORT_JOB *job : jobs->QueuedJobs())
        EXPECT_NE(job->key, DWORD(interrupted->key));
}

// The bubble's cancel ends a send for good in Drafts; its postpone counts
// an attempt and leaves the send waiting in the Outbox for its countdown.
TEST_F(MainFrameCompletionTest, ASendCancelledOrPostponedByTheUserEndsAsChosen)
{
    struct Case {
        const char *name;
        UINT command;
        ULONG folder;
        DWORD state;  // set afterwards, never with the failed bit
        bool queued;
        int retries;
        int countdown;
    };
    const Case cases[] = {
        {"cancel", ID_BUBBLE_CANCEL_TRANSFER, PR_STORE_DRAFTS_ENTRYID, 0x10000, false, 0, 0},
        {"postpone", ID_BUBBLE_POSTPONE, PR_IPM_OUTBOX_ENTRYID, 0x100000, true, 1, 60},
    };
    StartJobsFrame();
    // One stall for each case, so both sends are still running when their command arrives.
    centre->AddFault(mmsc::RequestKind::Send, 2, mmsc_test::StallFault(15000));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto sent = OutgoingMessage(kJobsOtherPhoneW);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        ASSERT_TRUE(PumpUntil([&] { return jobs->RunningJob() && jobs->RunningJob()->key == DWORD(sent->key); }));

        jobs->SendMessage(WM_COMMAND, c.command, 0);

        ASSERT_TRUE(PumpUntil([&] { return !jobs->RunningJob(); }));
        SettleStore();
        EXPECT_EQ(FolderOf(*sent), c.folder);
        // The mask adds 0x80000 to the wanted bit while the expected value leaves it out, so the
        // one must be set and the other clear. For the postponed send the mask is 0x180000 and the
        // result has to be 0x100000.
        EXPECT_EQ(sent->Props()->GetFlags() & (c.state | 0x80000), c.state);
        EXPECT_EQ(sent->Props()->GetRetryCount(), c.retries);
        EXPECT_EQ(sent->Props()->GetRetryCountdown(), c.countdown);
        bool queued = false;
        for (TRANSPORT_JOB *job : jobs->QueuedJobs())
            queued = queued || job->key == DWORD(sent->key);
        EXPECT_EQ(queued, c.queued);
    }
}

TEST_F(MainFrameCompletionTest, TheConnectionsPromptGoesOnceConnectedAndALostConnectionStopsTheJob)
{
    Config_SetDword(SETTING_DWORD_PROMPT_FOR_ACTIVE_CONNECTION, 1, TRUE);
    StartJobsFrame();
    jobs->SendMessage(WM_MMS_REQUEST_CONNECTION, 0, 0);
    ASSERT_TRUE(ShownBubble(kJobsConnectBubble));

    centre->AddFault(mmsc::RequestKind::Retrieve, 1, mmsc_test::StallFault(15000));
    auto notification = UnknownNotification();
    ASSERT_TRUE(jobs->QueueRetrieveById(&notification->id));
    // A running job stands for the connection being there, and by then the prompt must be gone.
    ASSERT_TRUE(PumpUntil([&] { return jobs->RunningJob() != nullptr; }));
    EXPECT_FALSE(ShownBubble(kJobsConnectBubble));

    // The link went: the transfer waits to be run again, first.
    jobs->SendMessage(WM_MMS_CONNECTION_STATE, CONNMGR_STATUS_DISCONNECTED, 0);
    ASSERT_TRUE(PumpUntil([&] { return !jobs->RunningJob(); }));
    const std::vector<TRANSPORT_JOB *> queued = jobs->QueuedJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->key, DWORD(notification->key));
    // Like the loss of the radio, a lost link does not count as an attempt.
    EXPECT_EQ(notification->Props()->GetRetryCount(), 0);
}

// Adds the plug-in folder to the completion fixture, so that a registered library can be found and
// its calls read back.
class MainFrameClientTest : public MainFrameCompletionTest {
protected:
    void SetUp() override
    {
        MainFrameCompletionTest::SetUp();
        // The variable is set for the whole process, so TearDown has to remove it again or later
        // tests would see it. It goes only after the base has taken the frame down, which may
        // still need the library until then.
        setenv("TESSALY_MODULE_PATH", TestPluginFolder().c_str(), 1);
    }
    void TearDown() override
    {
        MainFrameCompletionTest::TearDown();
        unsetenv("TESSALY_MODULE_PATH");
    }

    static void Register(LPCWSTR library)
    {
        // Removing the old registration first lets a test register another library under the same
        // id, as the one with two unusable libraries does.
        Config_UnregisterClient(kCompletionAppIdW);
        ASSERT_TRUE(Config_RegisterClient(library, kCompletionAppIdW));
    }
};

TEST_F(MainFrameClientTest, AClientProgramsSendIsHandedToItsPluginOnce)
{
    struct Case {
        const char *name;
        int result;
    };
    const Case cases[] = {{"sent", 0}, {"refused by the centre", 500}};
    Register(TEST_PLUGIN_PATH);
    StartJobsFrame();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        centre->ClearFaults();
        // The same number serves as the HTTP status of the fault and as the result expected in the
        // plug-in's call: 500 goes in and 500 must come out. For 0 no fault is added.
        if (c.result)
            centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::HttpFault(c.result));
        auto sent = OutgoingMessage(kJobsOtherPhoneW, PR_IPM_SUBTREE_ENTRYID, kCompletionAppId);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        // One attempt: the job is over at its first end.
        ASSERT_TRUE(WaitIdle());

        const std::vector<TestPluginCall> calls = ReadTestPluginCalls();
        ASSERT_FALSE(calls.empty());
        // The third value is 0 for this send; the retrieval test further down expects 1 in its
        // place.
        EXPECT_EQ(calls.back(), (TestPluginCall{kCompletionAppIdW, 16, 0, DWORD(sent->key), c.result}));
        // Sent or refused, the message stays where the client put it, and the zero countdown below
        // shows that no further attempt is planned.
        EXPECT_EQ(FolderOf(*sent), ULONG(PR_IPM_SUBTREE_ENTRYID));
        EXPECT_EQ(sent->Props()->GetRetryCountdown(), 0);
    }
    // The count covers both cases, one call for each. A retry of the refused send would have added
    // a third.
    EXPECT_EQ(ReadTestPluginCalls().size(), 2u);
    // The client tells its user itself.
    for (const AUTO_BUBBLE_EVENT &event : Auto_ReadBubbleJournal())
        EXPECT_TRUE(event.id != kJobsProgressBubble && event.id != kJobsSentBubble) << event.id;
}

// A client's message is the client's business: its end leaves the rest of
// the queue where it was.
TEST_F(MainFrameClientTest, TheEndOfAClientsMessageDoesNotRunTheQueue)
{
    Register(TEST_PLUGIN_PATH);
    StartJobsFrame();
    // Stalled just long enough to queue a second job behind the send. The send is meant to finish
    // by itself here, so the delay is far shorter than in the tests that cancel.
    centre->AddFault(mmsc::RequestKind::Send, 1, mmsc_test::StallFault(300));
    auto sent = OutgoingMessage(kJobsOtherPhoneW, PR_IPM_SUBTREE_ENTRYID, kCompletionAppId);
    ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
    ASSERT_TRUE(PumpUntil([&] { return jobs->RunningJob() && jobs->RunningJob()->key == DWORD(sent->key); }));
    auto waiting = UnknownNotification();
    ASSERT_TRUE(jobs->QueueRetrieveById(&waiting->id));

    ASSERT_TRUE(PumpUntil([&] { return !jobs->RunningJob(); }));

    EXPECT_EQ(ReadTestPluginCalls().size(), 1u);
    const std::vector<TRANSPORT_JOB *> queued = jobs->QueuedJobs();
    // The download is still queued after the send has ended, so that end did not start it.
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->key, DWORD(waiting->key));
}

TEST_F(MainFrameClientTest, ALibraryThatDoesNotLoadOrExportsNoCallIsSkipped)
{
    StartJobsFrame();
    // The library in the registration cannot deliver the call, yet the send must still come to its
    // end and leave the message in its folder.
    for (LPCWSTR library : {u"\\Windows\\Missing.dll", u"\\Windows\\Tarvik.dll"}) {
        Register(library);
        auto sent = OutgoingMessage(kJobsOtherPhoneW, PR_IPM_SUBTREE_ENTRYID, kCompletionAppId);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(FolderOf(*sent), ULONG(PR_IPM_SUBTREE_ENTRYID));
    }
    EXPECT_TRUE(ReadTestPluginCalls().empty());
}

TEST_F(MainFrameClientTest, ARetrievedPackageBelongsToAClientOnlyWhenTheClientIsRegistered)
{
    TestPluginHold hold;
    ASSERT_TRUE(hold.Loaded());
    StartJobsFrame();
    // The unregistered case has to come first: registration lasts to the end of the test, and the
    // check for no calls at all holds only before the first one.
    for (bool registered : {false, true}) {
        SCOPED_TRACE(registered ? "registered" : "not registered");
        if (registered)
            Register(TEST_PLUGIN_PATH);
        const char16_t *subject = registered ? u"for the client" : u"for the user";
        int keyFound = -1;
        // Runs inside the plug-in's call and looks the message up at that moment, since a search
        // afterwards could not show that it was already filed when the client was told.
        ASSERT_TRUE(hold.SetCheck([&](const WCHAR *, const MMSPLUGIN_NOTIFY &info) {
            CStoreHelper helper(session.store);
            std::unique_ptr<CMMSMessage> found(helper.FindMessage(
                PR_IPM_SUBTREE_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(uintptr_t(info.key))));
            keyFound = found ? found->GetProps()->GetKey() : -1;
            return 0;
        }));
        const size_t listed = MsgIdQueue_GetCount(MSGID_LIST_MESSAGES);
        auto sent = OutgoingMessage(kJobsOwnPhoneW, PR_IPM_OUTBOX_ENTRYID, kCompletionAppId, subject, false);
        ASSERT_TRUE(jobs->QueueSendChecked(&sent->id));
        std::unique_ptr<CMMSMessage> message;
        // Each round searches again and keeps the result in message, so once the wait succeeds it
        // holds the entry that is checked below.
        ASSERT_TRUE(PumpUntil([&] {
            message = WithSubject(registered ? PR_IPM_SUBTREE_ENTRYID : PR_STORE_INBOX_ENTRYID, subject, 1);
            return message && jobs->Idle();
        }));
        SettleStore();

        const std::vector<TestPluginCall> calls = ReadTestPluginCalls();
        const int key = message->GetProps()->GetKey();
        if (registered) {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0], (TestPluginCall{kCompletionAppIdW, 16, 1, DWORD(key), 0}));
            EXPECT_EQ(keyFound, key) << "in the subtree root when the client is told";
            // A client's message is not announced to the user, so the list keeps its earlier
            // length; in the unregistered case it grows by one.
            EXPECT_EQ(size_t(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES)), listed);
        } else {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(size_t(MsgIdQueue_GetCount(MSGID_LIST_MESSAGES)), listed + 1);
        }
    }
}

}  // namespace
}  // namespace main_frame
