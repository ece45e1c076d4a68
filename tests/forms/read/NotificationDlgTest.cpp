// The notification dialog over notifications filed as the transport files
// them: the fields it shows, when Download may be pressed (asked of the
// device's real transport), what Download and Reject do and what they post,
// the menu, the policy watch, and the page's layout at two densities, in
// landscape, turned and on a square screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "NotificationFixture.h"
#include "viewers/ViewerFixtures.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/net/EventHub.h"
#include "forms/compose/MessageTexts.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "platform/comms.h"
#include "core/files/RegUtils.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "support/ClassWindow.h"
#include "transport/service/RecordingWindow.h"

namespace notification_dlg_test {

using notification::Filed;
using notification::kDay;
using notification::kSent;
using notification::MenuCommands;
using notification::PageOf;
using notification::Read;
using notification::Shown;
using notification::StallingCentre;

// The base of the fixtures further down: NotificationOffer and NotificationDownload derive from
// it, and NotificationLayout from the latter. Show runs the dialog modally and works through a
// list of acts, each a test for the window to wait for and a step to do on it. It returns when the
// dialog has closed, so the steps may capture locals of the calling test by reference.
class NotificationDlg : public NotificationTest {
protected:
    // Shows the notification and reads the page once it is up.
    Shown ShowAndRead(CMMSMessage *message)
    {
        Shown shown;
        EXPECT_EQ(Show(message, {{Dialog, [&](const AUTO_MODAL &modal) {
                                      shown = Read(modal);
                                      return Done();
                                  }}}),
                  IDOK);
        return shown;
    }
    // The posts of the delete, expire and reject requests that reached the
    // recording transport window, each as its message and key; each names
    // the Inbox as the notification's folder.
    static std::vector<std::pair<UINT, int>> Requests(RecordingWindow &transport)
    {
        // The pairs keep the order in which the window recorded them, and other messages are left
        // out. A test can therefore compare the whole list, which catches a request sent twice or
        // one of the wrong kind as well as one that is absent.
        std::vector<std::pair<UINT, int>> seen;
        for (const RecordedMessage &m : transport.Take())
            if (m.msg == WM_MMS_DELETE_NOTIFICATION || m.msg == WM_MMS_EXPIRE_NOTIFICATION ||
                m.msg == WM_MMS_REJECT_MESSAGE) {
                seen.emplace_back(m.msg, int(m.wParam));
                // Both sides are cut to ULONG so that the folder identifier is compared in 32
                // bits, however wide LPARAM is and whatever its upper half holds.
                EXPECT_EQ(ULONG(m.lParam), ULONG(PR_STORE_INBOX_ENTRYID));
            }
        return seen;
    }
};

// ---- Fields ----

TEST_F(NotificationDlg, ShowsTheNotificationsFields)
{
    // The contact has the number that a default Filed carries as its sender, which is why most
    // cases expect the name with the number after it. The finder is started once the contact is
    // in, and the contacts stay open until the last case has been shown.
    ComposeContacts contacts;
    contacts.Open();
    ASSERT_NE(contacts.Add({u"Ann Lee", u"+15551234567"}), 0);
    contacts.StartFinder();
    // The second case files a notification from exactly this number. The page must then show the
    // display text, Operator, in place of the number and without the sender's marker, although
    // that marker still counts as enabled. With no sender at all both flags are false, hence two
    // flags for each marker.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"+15559999", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"Operator", TRUE));

    struct Case {
        const char *name;
        Filed filed;
        std::u16string from, subject, mmsClass, expiry;
        bool fromMark, fromMarkEnabled, subjectMark, subjectMarkEnabled;
    };
    const std::u16string none = u"None";
    // kSent is 8 March 2026, 20:00. A relative expiry counts from there and not from the arrival
    // time set below: one day gives 9 March 20:00, although the page dates the message 21:00. The
    // absolute one is the time itself, three days and an hour after kSent, so 11 March 21:00.
    // Class 132 has no name and leaves its field empty.
    const Case cases[] = {
        {"a sender with a contact name", {}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures",
         Ui(IDS_SENDOPT_CLASS_PERSONAL), none, true, true, true, true},
        {"the device's own alpha tag", {u"+15559999"}, u"Operator", u"Holiday pictures",
         Ui(IDS_SENDOPT_CLASS_PERSONAL), none, false, true, true, true},
        {"no sender", {nullptr}, Ui(IDS_READ_NO_SENDER), u"Holiday pictures", Ui(IDS_SENDOPT_CLASS_PERSONAL), none,
         false, false, true, true},
        {"no subject", {u"+15551234567", nullptr}, u"\"Ann Lee\"<+15551234567>", u"",
         Ui(IDS_SENDOPT_CLASS_PERSONAL), none, true, true, false, false},
        {"advertisement", {.mmsClass = 129}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures",
         Ui(IDS_SENDOPT_CLASS_ADVERTISEMENT), none, true, true, true, true},
        {"informational", {.mmsClass = 130}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures",
         Ui(IDS_SENDOPT_CLASS_INFORMATIONAL), none, true, true, true, true},
        {"auto", {.mmsClass = 131}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures", Ui(IDS_SENDOPT_CLASS_AUTO),
         none, true, true, true, true},
        {"an unknown class", {.mmsClass = 132}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures", u"", none, true,
         true, true, true},
        {"a relative expiry of one day", {.expiry = kDay}, u"\"Ann Lee\"<+15551234567>", u"Holiday pictures",
         Ui(IDS_SENDOPT_CLASS_PERSONAL), DateText(2026, 3, 9, 20, 0, 0), true, true, true, true},
        {"an absolute expiry", {.expiry = kSent + 3 * kDay + 3600, .absolute = TRUE}, u"\"Ann Lee\"<+15551234567>",
         u"Holiday pictures", Ui(IDS_SENDOPT_CLASS_PERSONAL), DateText(2026, 3, 11, 21, 0, 0), true, true, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case files a notification of its own in the Inbox, so nothing an earlier showing
        // did to a message can colour the next one.
        std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, c.filed);
        ASSERT_TRUE(message);
        // The date shown is the one it came, not the one it was sent.
        message->GetProps()->SetTimestamp(kSent + 3600);
        // The page is read once while it is open and checked after it has closed, so a failed
        // expectation cannot leave the dialog standing.
        const Shown shown = ShowAndRead(message.get());
        EXPECT_EQ(shown.title, Ui(IDS_READ_TITLE_MESSAGE));
        EXPECT_EQ(shown.from, c.from);
        EXPECT_EQ(shown.subject, c.subject);
        EXPECT_EQ(shown.mmsClass, c.mmsClass);
        EXPECT_EQ(shown.size, u"30 KB");
        EXPECT_EQ(shown.date, DateText(2026, 3, 8, 21, 0, 0));
        EXPECT_EQ(shown.expiry, c.expiry);
        EXPECT_EQ(shown.fromMark, c.fromMark);
        EXPECT_EQ(shown.fromMarkEnabled, c.fromMarkEnabled);
        EXPECT_EQ(shown.subjectMark, c.subjectMark);
        EXPECT_EQ(shown.subjectMarkEnabled, c.subjectMarkEnabled);
    }
    contacts.Close();

    // With the voice-mail class set up the title is voice mail's.
    ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", u"Voice Mail", TRUE,
                                HKEY_CURRENT_USER));
    // The setting is read back before the dialog is shown. If the registered type were not
    // recognised, the test would stop here instead of blaming the dialog for a wrong title.
    ASSERT_EQ(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED), 1u);
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID);
    EXPECT_EQ(ShowAndRead(message.get()).title, Ui(IDS_READ_TITLE_VOICEMAIL));
    // Without a message there is nothing to show: the call returns 0, and no act is needed because
    // no dialog opens.
    EXPECT_EQ(NotificationDlg_Show(nullptr, Form()), 0);
}

// ---- Download state ----

// What the page offers for a notification, read as a person reads it: the
// fields, then the soft-key menu's enabled commands.
struct Offer {
    Shown shown;
    std::vector<int> menu;
};

class NotificationOffer : public NotificationDlg {
protected:
    // Works in three acts because the menu is a modal window of its own. The first reads the page
    // and presses the second soft key, the next reads the menu that came up, and the last finds
    // the dialog again and closes it. Reading the page first keeps the menu from affecting what is
    // read.
    Offer Open(CMMSMessage *message)
    {
        Offer offer;
        EXPECT_EQ(Show(message, {{Dialog,
                                  [&](const AUTO_MODAL &modal) {
                                      offer.shown = Read(modal);
                                      EXPECT_TRUE(Auto_PressSoftKey(PageOf(modal.hwnd), 1));
                                      return Wait();
                                  }},
                                 {Menu,
                                  [&](const AUTO_MODAL &modal) {
                                      offer.menu = MenuCommands(modal);
                                      return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                                  }},
                                 {Dialog, [](const AUTO_MODAL &) { return Done(); }}}),
                  IDOK);
        return offer;
    }
};

// The two lists are compared whole, so they fix the order of the enabled commands as well as their
// presence. Download and Reject come and go together, while Message text and Done are there in
// either state.
const std::vector<int> kAllowed = {IDM_NOTIFY_DOWNLOAD, IDM_NOTIFY_REJECT, IDM_NOTIFY_MESSAGE_TEXT, IDM_NOTIFY_DONE};
const std::vector<int> kRefused = {IDM_NOTIFY_MESSAGE_TEXT, IDM_NOTIFY_DONE};

TEST_F(NotificationOffer, DownloadAndRejectOnlyWhenTheTransportMayTakeThem)
{
    KeepNewBox();
    // With the radio off the transport keeps its jobs queued and runs
    // none, so a queued job stays queued while the dialog looks.
    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE));
    // The radio-off state is written before the transport starts, so there is no moment in which
    // it runs with the radio on and could work off a job.
    const HWND transport = StartTransport();
    ASSERT_NE(transport, nullptr);
    struct Case {
        const char *name;
        ULONG folder;
        // Zero stands for no job. Otherwise the job must be seen in the transport's queue before
        // the dialog opens.
        int queued;  // a job of this type is queued for the notification first
        bool policyOff;
        // The hint does not simply follow the offer. In the wrong folder or with a job queued both
        // are gone, but with the policy off Download is refused while the hint stays.
        bool offered, hint;
    };
    const Case cases[] = {
        {"Inbox", PR_STORE_INBOX_ENTRYID, 0, false, true, true},
        {"new-message box", PR_MMS_NEWBOX_ENTRYID, 0, false, true, true},
        {"Drafts", PR_STORE_DRAFTS_ENTRYID, 0, false, false, false},
        {"Sent Items", PR_IPM_SENTMAIL_ENTRYID, 0, false, false, false},
        {"retrieve queued", PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_RETRIEVE, false, false, false},
        {"reject queued", PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_REJECT, false, false, false},
        {"expiry queued", PR_STORE_INBOX_ENTRYID, TRANSPORT_JOB_EXPIRED, false, false, false},
        // Last: the transport drops every job when it hears the policy go
        // off, whenever that reaches it.
        {"policy off", PR_STORE_INBOX_ENTRYID, 0, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMMSMessage> message = File(c.folder);
        ASSERT_TRUE(message);
        // The requests name a notification by its key in wParam and its folder in lParam, the same
        // layout that Requests reads back from the recording window.
        const WPARAM key = WPARAM(message->GetProps()->GetKey());
        // A retrieve has no request message here. Setting the download mark is enough, as the
        // transport watches the store and queues the job when it finds the mark; reject and expiry
        // are posted to its window instead.
        if (c.queued == TRANSPORT_JOB_RETRIEVE)
            message->GetProps()->SetInitFlag(TRUE);
        else if (c.queued == TRANSPORT_JOB_REJECT)
            PostMessageW(transport, WM_MMS_REJECT_MESSAGE, key, LPARAM(c.folder));
        else if (c.queued == TRANSPORT_JOB_EXPIRED)
            PostMessageW(transport, WM_MMS_EXPIRE_NOTIFICATION, key, LPARAM(c.folder));
        if (c.queued) {
            // A posted message or a mark in the store takes effect some time after the call has
            // returned. Without this wait the dialog could ask the transport before the job exists
            // and still offer Download.
            ASSERT_TRUE(WaitQueued(transport, c.queued, message.get()));
        }
        // Written in every case, also where it stays on, so that no case depends on what the one
        // before it left behind.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, c.policyOff ? 0 : 1, TRUE));
        const Offer offer = Open(message.get());
        EXPECT_EQ(offer.shown.download, c.offered);
        // The button on the page and the menu are checked against the same expectation: a state
        // that greyed one and left the other enabled would fail here.
        EXPECT_EQ(offer.menu, c.offered ? kAllowed : kRefused);
        EXPECT_EQ(offer.shown.hint, c.hint);
    }

    // A transport that the device cannot start: nothing is offered.
    ASSERT_EQ(RunTool(device.Root(), "tessaly transport stop"), 0);
    // Stopping the transport is not enough, since it could be started again from its configured
    // path. The path is therefore pointed at a program that does not exist.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"\\Windows\\NoTransport.exe", FALSE));
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID);
    const Offer offer = Open(message.get());
    EXPECT_FALSE(offer.shown.download);
    EXPECT_EQ(offer.menu, kRefused);
    // The policy is still off from the last case, and there the hint was shown. Its absence is
    // what tells an unreachable transport from a policy that is off.
    EXPECT_FALSE(offer.shown.hint);
}

// Against the device's transport: the download mark and the reject reach
// it as jobs for the notification; a transport stopped under the open
// dialog leaves the reject refused with a word, and the dialog open.
TEST_F(NotificationOffer, TheTransportTakesTheDownloadAndTheReject)
{
    // The centre never answers: the reject stays the transport's running
    // job while the test looks.
    StallingCentre centre;
    // The centre is set up first, so whatever the transport sends from its start on meets the one
    // that never answers.
    const HWND transport = StartTransport();
    ASSERT_NE(transport, nullptr);
    // Expired long ago, kept until 2033.
    const Filed expired{.expiry = kSent + 1800, .absolute = TRUE};
    const Filed kept{.expiry = 2000000000, .absolute = TRUE};

    std::unique_ptr<CMMSMessage> expiredOne = File(PR_STORE_INBOX_ENTRYID, expired);
    // An expired notification puts the choice dialog between the command and the download, so the
    // command takes two acts. No act follows to press Done: taking the download closes the
    // notification dialog by itself.
    const Act download{Dialog, [](const AUTO_MODAL &modal) { return Choose(modal, IDM_NOTIFY_DOWNLOAD); }};
    const Act retrieve{Choice, [](const AUTO_MODAL &) { return Press(IDC_CHOICE_RETRIEVE); }};
    EXPECT_EQ(Show(expiredOne.get(), {download, retrieve}), IDOK);
    // The transport's store watcher takes the mark back as it queues the
    // download, so the queued download is what shows the mark was made.
    EXPECT_TRUE(WaitQueued(transport, TRANSPORT_JOB_RETRIEVE, expiredOne.get()));

    const Act reject{Dialog, [](const AUTO_MODAL &modal) { return Choose(modal, IDM_NOTIFY_REJECT); }};
    const Act yes{Question, [](const AUTO_MODAL &) { return Press(IDYES); }};
    std::unique_ptr<CMMSMessage> rejected = File(PR_STORE_INBOX_ENTRYID, kept);
    EXPECT_EQ(Show(rejected.get(), {reject, yes}), 1);
    EXPECT_TRUE(WaitQueued(transport, TRANSPORT_JOB_REJECT, rejected.get()));

    std::unique_ptr<CMMSMessage> stopped = File(PR_STORE_INBOX_ENTRYID, kept);
    // Boxes reads from the modal journal, so it is emptied here to leave just what the next
    // showing brings. The reject question does not count among the boxes, which is why a single
    // text is expected below although two prompts were answered.
    Auto_ClearModalJournal();
    EXPECT_EQ(Show(stopped.get(), {{Dialog,
                                    [root = device.Root()](const AUTO_MODAL &modal) {
                                        std::string out;
                                        EXPECT_EQ(RunTool(root, "tessaly transport stop", &out), 0) << out;
                                        // The page was laid out while the transport still ran, so
                                        // Reject is still on offer after the stop. The request
                                        // itself is then what finds nobody there.
                                        return Choose(modal, IDM_NOTIFY_REJECT);
                                    }},
                                   yes,
                                   {Box, [](const AUTO_MODAL &) { return Press(IDOK); }},
                                   {Dialog, [](const AUTO_MODAL &) { return Done(); }}}),
              IDOK);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Ui(IDS_NOTIFY_SERVICE_DOWN)});
}

// ---- Download ----

// What a press of Download came to.
struct Outcome {
    // Starts at a value that is neither 0, the result without a message, nor 1, the result of a
    // closed dialog, so an outcome that was never filled in cannot pass for either.
    int result = -1;
    BOOL downloadMark = FALSE;
    std::vector<std::pair<UINT, int>> requests;
    std::vector<std::u16string> boxes;
};

// Here a recording window stands in for the transport: requests arrive and are noted, but nothing
// carries them out. A download mark therefore stays on the message and can be checked, where the
// real transport would take it back when it queues the job.
class NotificationDownload : public NotificationDlg {
protected:
    // The clock stands at 21:00 on 8 March, an hour after kSent. An expiry of kSent + 1800 is then
    // half an hour past, and one of 7 * kDay runs until 15 March, 20:00. The third field of
    // SYSTEMTIME is the weekday, 0 for Sunday.
    void SetUp() override
    {
        NotificationDlg::SetUp();
        // After the notifications were sent and before they expire, unless
        // a test makes them expired.
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 8, 21, 0, 0, 0});
    }
    // Presses Download, then the choice's button when one is given
    // (VK_ESCAPE: the Escape key), then the answers, and Done when the
    // dialog is still there.
    Outcome Download(CMMSMessage *message, int choice, std::vector<Act> answers = {})
    {
        Outcome outcome;
        // Emptied before each press, so that the boxes in the outcome belong to this download even
        // when a test calls this in a loop.
        Auto_ClearModalJournal();
        std::vector<Act> acts = {{Dialog, [](const AUTO_MODAL &modal) { return Choose(modal, IDM_NOTIFY_DOWNLOAD); }}};
        // Escape is a key press and not a button's answer, so the step sends the key and waits for
        // the dialog to deal with it. A choice of 0 adds no act, which is right where the choice
        // dialog is not expected.
        if (choice == VK_ESCAPE)
            acts.push_back({Choice, [](const AUTO_MODAL &) {
                                Auto_KeyPress(VK_ESCAPE);
                                return Wait();
                            }});
        else if (choice)
            acts.push_back({Choice, [choice](const AUTO_MODAL &) { return Press(choice); }});
        // The order of the acts is the order in which the windows come: the choice about expiry or
        // size, then the caller's answers to notices and questions, then Done.
        acts.insert(acts.end(), answers.begin(), answers.end());
        acts.push_back({Dialog, [](const AUTO_MODAL &) { return Done(); }});
        outcome.result = Show(message, std::move(acts));
        // Read after the dialog has closed, from the same message object the dialog was given.
        outcome.downloadMark = message->GetProps()->GetInitFlag();
        // A test may have destroyed the window to play a transport that is gone. The outcome then
        // has an empty list of requests.
        outcome.requests = m_transport ? Requests(*m_transport) : decltype(outcome.requests){};
        outcome.boxes = Boxes();
        return outcome;
    }

    // Made with the fixture, so it exists before SetUp and before a test opens its first dialog.
    // Resetting the pointer destroys the window.
    std::unique_ptr<RecordingWindow> m_transport = std::make_unique<RecordingWindow>();
};

TEST_F(NotificationDownload, TheChoiceBeforeAnExpiredOrTooLargeDownload)
{
    // Expired on 8 March at 20:30; kept a week; larger than any receive
    // limit. A notification without expiry counts as expired.
    const Filed expired{.expiry = kSent + 1800, .absolute = TRUE};
    const Filed week{.expiry = 7 * kDay};
    const Filed tooLarge{.size = 0x7FFFFFFF, .expiry = 7 * kDay};
    struct Case {
        const char *name;
        Filed filed;
        // Decides how the deletion of an expired notification is passed on: with 1 the expiry
        // request goes out, with 0 the plain delete. The last case has it set to 1 with a
        // notification that is merely too large, and there the plain delete must still be used.
        DWORD sendExpiredPdu;
        int choice;
        int result;
        BOOL downloadMark;
        UINT request;
    };
    // Each way out leaves a different trace. Retrieve sets the mark and posts nothing, Delete
    // posts one request and sets no mark, and Escape does neither and leaves the dialog for Done
    // to close. The first case has no choice act, as a notification within its week and of
    // ordinary size goes straight to the download.
    const Case cases[] = {
        {"neither", week, 0, 0, IDOK, TRUE, 0},
        {"expired, downloaded all the same", expired, 0, IDC_CHOICE_RETRIEVE, IDOK, TRUE, 0},
        {"expired, deleted, the centre told", expired, 1, IDC_CHOICE_DELETE, 1, FALSE, WM_MMS_EXPIRE_NOTIFICATION},
        {"expired, deleted", expired, 0, IDC_CHOICE_DELETE, 1, FALSE, WM_MMS_DELETE_NOTIFICATION},
        {"expired, Escape", expired, 1, VK_ESCAPE, IDOK, FALSE, 0},
        {"too large, downloaded all the same", tooLarge, 1, IDC_CHOICE_RETRIEVE, IDOK, TRUE, 0},
        {"too large, deleted", tooLarge, 1, IDC_CHOICE_DELETE, 1, FALSE, WM_MMS_DELETE_NOTIFICATION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, c.sendExpiredPdu, TRUE));
        std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, c.filed);
        ASSERT_TRUE(message);
        const Outcome outcome = Download(message.get(), c.choice);
        // IDOK has the value 1, so the result cannot tell a close by Done from one by a deletion.
        // The mark and the requests checked next are what separate the cases.
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.downloadMark, c.downloadMark);
        // The expected list is built here and not in the table because the key is known only once
        // the notification has been filed. A case without a request expects an empty list.
        std::vector<std::pair<UINT, int>> requests;
        if (c.request)
            requests.emplace_back(c.request, message->GetProps()->GetKey());
        EXPECT_EQ(outcome.requests, requests);
        EXPECT_TRUE(outcome.boxes.empty());
    }
}

// The notice informs and does not stop the download: once it is dismissed the mark is set all the
// same.
TEST_F(NotificationDownload, WithTheRadioOffTheNoticeComesFirst)
{
    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE));
    CEventHub hub;
    QVR_Global::GetGlobal()->m_pEventHub = &hub;
    // The week's expiry keeps the choice dialog away, since a notification without one would count
    // as expired. The choice passed below is therefore 0, and the notice is the one window to
    // answer.
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    const Outcome outcome = Download(message.get(), 0, {{Box, [](const AUTO_MODAL &) { return Press(IDOK); }}});
    // The hub is a local of this test, so the global pointer must be cleared before it goes out of
    // scope. That happens ahead of the checks, as soon as the dialog is done with it.
    QVR_Global::GetGlobal()->m_pEventHub = nullptr;
    EXPECT_EQ(outcome.boxes, std::vector<std::u16string>{Ui(IDS_RETRIEVE_RADIO_OFF)});
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_TRUE(outcome.downloadMark);
}

// A phone on two networks asks before it downloads a notification of the
// other one.
TEST_F(NotificationDownload, TheOtherNetworksNotificationIsAskedAbout)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE));
    struct Case {
        const char *name;
        DWORD scanned;  // setting 203: 1 CDMA
        DWORD network;  // the notification's flag
        int answer;     // 0: no question
        UINT question;
        BOOL downloadMark;
    };
    // The question depends on the two values together. It comes when the network last scanned and
    // the notification's flag differ, its text names the side the phone is on, and No leaves the
    // message unmarked. Where they agree, no box may appear and the download is marked at once.
    const Case cases[] = {
        {"on CDMA, GSM's, No", 1, MSGFLAG_GSM, IDNO, IDS_OTHER_NETWORK_ON_CDMA, FALSE},
        {"on CDMA, GSM's, Yes", 1, MSGFLAG_GSM, IDYES, IDS_OTHER_NETWORK_ON_CDMA, TRUE},
        {"on GSM, CDMA's, No", 0, MSGFLAG_CDMA, IDNO, IDS_OTHER_NETWORK_ON_GSM, FALSE},
        {"on GSM, GSM's", 0, MSGFLAG_GSM, 0, 0, TRUE},
        {"on CDMA, CDMA's", 1, MSGFLAG_CDMA, 0, 0, TRUE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, c.scanned, TRUE));
        std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
        CMsgProps *props = message->GetProps();
        // The network bit is added to the flags the message was filed with, so whatever else they
        // say about it is kept.
        props->SetFlags(props->GetFlags() | c.network, FALSE, FALSE);
        std::vector<Act> answers;
        if (c.answer)
            answers.push_back({Box, [&](const AUTO_MODAL &modal) {
                                   // The low four bits of the flags hold the button set. Masking
                                   // them checks for Yes and No without tying the test to the icon
                                   // or the default button, which sit in higher bits.
                                   EXPECT_EQ(modal.flags & 0xF, UINT(MB_YESNO));
                                   return Press(c.answer);
                               }});
        const Outcome outcome = Download(message.get(), 0, answers);
        EXPECT_EQ(outcome.result, IDOK);
        EXPECT_EQ(outcome.downloadMark, c.downloadMark);
        const std::vector<std::u16string> question = {Ui(c.question)};
        // The text is looked up even where the question is 0, but it is compared only in the cases
        // that name one. The others expect no box at all.
        EXPECT_EQ(outcome.boxes, c.question ? question : std::vector<std::u16string>{});
    }
}

// Reject asks first; Yes posts the request and closes.
TEST_F(NotificationDownload, RejectAsksThenPostsTheRequest)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    std::vector<std::u16string> questions;
    // Makes the act that answers the question with a given button. The list is captured by
    // reference so that both answers write to it, and the button by value, because the parameter
    // is gone by the time the act runs.
    const auto answer = [&](int button) {
        return Act{Question, [&questions, button](const AUTO_MODAL &modal) {
                       questions.push_back(modal.text);
                       return Press(button);
                   }};
    };
    const auto reject = Act{Dialog, [](const AUTO_MODAL &modal) { return Choose(modal, IDM_NOTIFY_REJECT); }};
    // The second reject can be chosen only if No has left the dialog open. Two questions and a
    // single request together show that No posts nothing.
    EXPECT_EQ(Show(message.get(), {reject, answer(IDNO), reject, answer(IDYES)}), 1);
    EXPECT_EQ(questions, std::vector<std::u16string>(2, Ui(IDS_ASK_REJECT)));
    EXPECT_EQ(Requests(*m_transport),
              (std::vector<std::pair<UINT, int>>{{WM_MMS_REJECT_MESSAGE, message->GetProps()->GetKey()}}));
}

// Mend: a request the transport window cannot take says so and leaves the
// dialog open, for the delete and the expiry as for the reject.
TEST_F(NotificationDownload, ARequestNobodyTakesIsSaidAndTheDialogStays)
{
    // With this setting on, deleting the expired notification takes the expiry request. The
    // too-large one takes the delete, so the table covers all three requests that Requests looks
    // for.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRED_PDU, 1, TRUE));
    struct Case {
        const char *name;
        Filed filed;
        int command;
        Act answer;
    };
    const Case cases[] = {
        {"delete", {.size = 0x7FFFFFFF, .expiry = 7 * kDay}, IDM_NOTIFY_DOWNLOAD,
         {Choice, [](const AUTO_MODAL &) { return Press(IDC_CHOICE_DELETE); }}},
        {"expire", {.expiry = kSent + 1800, .absolute = TRUE}, IDM_NOTIFY_DOWNLOAD,
         {Choice, [](const AUTO_MODAL &) { return Press(IDC_CHOICE_DELETE); }}},
        {"reject", {.expiry = 7 * kDay}, IDM_NOTIFY_REJECT,
         {Question, [](const AUTO_MODAL &) { return Press(IDYES); }}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, as the step in the case before destroyed it. The dialog must
        // find a transport when it opens, or the command would not be on offer.
        m_transport = std::make_unique<RecordingWindow>();
        std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, c.filed);
        Auto_ClearModalJournal();
        bool stayed = false;
        const int result =
            Show(message.get(), {{Dialog,
                                  [&](const AUTO_MODAL &modal) {
                                      // The transport goes while the dialog is open.
                                      m_transport.reset();
                                      return Choose(modal, c.command);
                                  }},
                                 c.answer,
                                 {Box, [](const AUTO_MODAL &) { return Press(IDOK); }},
                                 {Dialog, [&](const AUTO_MODAL &) {
                                      // The result alone cannot show that the dialog stayed open,
                                      // because a close after a successful request returns 1 as
                                      // well, the value of IDOK. This flag is set only if the
                                      // dialog was found again after the box.
                                      stayed = true;
                                      return Done();
                                  }}});
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{Ui(IDS_NOTIFY_SERVICE_DOWN)});
        // A request that failed must not turn into a download: the message has to come out of the
        // dialog unmarked.
        EXPECT_FALSE(message->GetProps()->GetInitFlag());
    }
}

// Message text shows the notification's details as the message text
// dialog shows a message's, over the page; the notification stays.
TEST_F(NotificationDownload, MessageTextShowsTheNotificationsText)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    std::u16string caption, text;
    HWND owner = nullptr, container = nullptr;
    EXPECT_EQ(Show(message.get(), {{Dialog,
                                    [&](const AUTO_MODAL &modal) {
                                        container = modal.hwnd;
                                        return Choose(modal, IDM_NOTIFY_MESSAGE_TEXT);
                                    }},
                                   {[](const AUTO_MODAL &m) { return m.kind == AUTO_MODAL_DIALOG && !Dialog(m); },
                                    [&](const AUTO_MODAL &modal) {
                                        caption = modal.caption;
                                        owner = GetWindow(modal.hwnd, GW_OWNER);
                                        HWND view = Auto_FindChild(modal.hwnd, -1, HYPERTEXT_CLASS, nullptr);
                                        // Without a text view a readable placeholder is compared,
                                        // so the test fails with a clear difference instead of
                                        // reading from a null window.
                                        text = view ? Auto_GetText(view) : u"<no view>";
                                        return Press(IDOK);
                                    }},
                                   {Dialog, [](const AUTO_MODAL &) { return Done(); }}}),
              IDOK);
    EXPECT_EQ(caption, Ui(IDS_MSGTEXT_TITLE));
    EXPECT_EQ(owner, container) << "over the notification dialog";
    CString expected;
    // The expected text comes from the function that builds a message's details, so equality shows
    // that nothing was lost or added on the way to the view. The search for the sender's number is
    // separate from that function and shows the text has real content.
    ASSERT_TRUE(Msg_BuildDetailsText(message.get(), &expected));
    EXPECT_EQ(text, S(expected));
    EXPECT_NE(text.find(u"+15551234567"), std::u16string::npos) << "the sender";
}

// ---- Menu and policy ----

TEST_F(NotificationDownload, Setting188TrimsTheMenuOnceForGood)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    for (DWORD trimmed : {0u, 1u}) {
        SCOPED_TRACE(trimmed);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION, trimmed, TRUE));
        std::vector<std::vector<int>> menus;
        // The menu is opened twice on the same open dialog, as trimming it could go wrong the
        // second time, by taking away further items or bringing the removed ones back. Both
        // readings must give the same list.
        const Act open{Dialog, [](const AUTO_MODAL &modal) {
                           EXPECT_TRUE(Auto_PressSoftKey(PageOf(modal.hwnd), 1));
                           return Wait();
                       }};
        // The act is copied into the list twice. Both copies refer to the one vector, so the
        // readings end up in it in the order the menu was opened.
        const Act read{Menu, [&menus](const AUTO_MODAL &modal) {
                           menus.push_back(MenuCommands(modal));
                           return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                       }};
        EXPECT_EQ(Show(message.get(), {open, read, open, read, {Dialog, [](const AUTO_MODAL &) { return Done(); }}}),
                  IDOK);
        const std::vector<int> expected = trimmed ? std::vector<int>{IDM_NOTIFY_MESSAGE_TEXT, IDM_NOTIFY_DONE}
                                                  : std::vector<int>{IDM_NOTIFY_DOWNLOAD, IDM_NOTIFY_REJECT,
                                                                     IDM_NOTIFY_MESSAGE_TEXT, IDM_NOTIFY_DONE};
        EXPECT_EQ(menus, std::vector<std::vector<int>>(2, expected));
    }
}

// Another program turns the policy off while another window is active: the
// dialog greys Download at once and says so once it is activated as a
// whole, not when a tap activates it; turned on again while the dialog is
// active, it says so at once.
TEST_F(NotificationDownload, APolicyChangeIsToldAtTheNextActivation)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    // Another program's window in a corner of the screen.
    ClassWindow corner(u"NotificationTestCorner");
    const HWND other = corner.Get();
    // Kept to a small corner, so the field that is tapped later is not hidden under it.
    SetWindowPos(other, HWND_TOP, 0, 0, 60, 40, SWP_SHOWWINDOW);
    const std::string root = device.Root();
    // The value is written by a separate tool process, so the dialog has to learn of it from the
    // registry and cannot be helped by any state of this process.
    const auto setPolicy = [root](int value) {
        std::string err;
        EXPECT_EQ(RunTool(root, "tessaly reg set 'HKLM\\Security\\Policies\\Policies' 00001033 dword " +
                                    std::to_string(value),
                          nullptr, &err),
                  0)
            << err;
    };
    std::vector<std::u16string> told;
    std::vector<bool> offered;
    const auto tell = [&told](const AUTO_MODAL &modal) {
        // The flags are compared whole here. The plain OK button is 0, so the exclamation icon
        // alone also means that the notice has no other buttons.
        EXPECT_EQ(modal.flags, UINT(MB_ICONEXCLAMATION));
        told.push_back(modal.caption + u"|" + modal.text);
        return Press(IDOK);
    };
    // The change reaches the dialog some time after the tool has finished. This test for the
    // window holds the next act back until the page shows Download in the wanted state, so the act
    // cannot run on the old one.
    const auto downloadIs = [](bool enabled) {
        return [enabled](const AUTO_MODAL &modal) { return Dialog(modal) && Read(modal).download == enabled; };
    };
    const int result = Show(
        message.get(),
        {{Dialog,
          [&](const AUTO_MODAL &) {
              // The other window is made active before the policy is changed. If the dialog were
              // still active, it would give its notice at once and the delayed case would go
              // untested.
              EXPECT_TRUE(Auto_Activate(other));
              setPolicy(0);
              return Wait();
          }},
         {downloadIs(false),
          [&](const AUTO_MODAL &modal) {
              EXPECT_TRUE(told.empty());
              // A tap on the dialog brings it back without the notice.
              EXPECT_TRUE(Auto_Click(GetDlgItem(PageOf(modal.hwnd), IDC_NOTIFY_SIZE)));
              return Wait();
          }},
         {[](const AUTO_MODAL &modal) { return Dialog(modal) && GetActiveWindow() == modal.hwnd; },
          [&](const AUTO_MODAL &modal) {
              // The tap has made the dialog active and nothing was said. Going to the other window
              // and back without a tap is the activation that must bring the notice, and the next
              // act waits for that box.
              EXPECT_TRUE(told.empty());
              EXPECT_TRUE(Auto_Activate(other));
              EXPECT_TRUE(Auto_Activate(modal.hwnd));
              return Wait();
          }},
         {Box, tell},
         {Dialog,
          [&](const AUTO_MODAL &modal) {
              // Told once.
              EXPECT_TRUE(Auto_Activate(other));
              // A second return to the dialog must stay silent, as the notice for this change has
              // been given. A repeat would put an extra entry between the two texts compared at
              // the end. The policy is then switched on with the dialog active, so the second
              // notice needs no further activation.
              EXPECT_TRUE(Auto_Activate(modal.hwnd));
              setPolicy(1);
              return Wait();
          }},
         {Box, tell},
         {downloadIs(true), [](const AUTO_MODAL &) { return Done(); }}});
    EXPECT_EQ(result, IDOK);
    const std::u16string caption = Ui(IDS_POLICY_CAPTION) + u"|";
    EXPECT_EQ(told, (std::vector<std::u16string>{caption + Ui(IDS_POLICY_OFF), caption + Ui(IDS_POLICY_ON)}));
}

// ---- Layout ----


// Where a control of the page is, in the page's client area.
RECT PlaceOf(HWND page, int id)
{
    // The rectangle comes in screen coordinates and is mapped as two points, its corners, into the
    // page. Positions are therefore independent of where the page lies on the screen, but they do
    // move when the page is scrolled.
    RECT r = Auto_GetRect(GetDlgItem(page, id));
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

SCROLLINFO PageScroll(HWND page)
{
    SCROLLINFO info{};
    // GetScrollInfo needs the size and the mask filled in before the call; without them it fails
    // and the structure keeps its zeros.
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(page, SB_VERT, &info);
    return info;
}

// Adds changes of screen size and density to the download fixture. Set the screen with Screen
// before a dialog is opened, since the dialog is built for the screen it finds.
class NotificationLayout : public NotificationDownload {
protected:
    void TearDown() override
    {
        // The screen and the two density globals outlive a test, so they are put back for
        // whichever test runs next, even after this one has failed halfway.
        Auto_SetScreen(240, 320, 96);
        g_nDpiX = g_nDpiY = 0;
        NotificationDownload::TearDown();
    }
    void Screen(int width, int height, int dpi)
    {
        Auto_SetScreen(width, height, dpi);
        // The globals are cleared before the density is set up again, so nothing of the former
        // screen is left when the dialog scales its controls. The width and height passed in are
        // real pixels, already scaled by the caller.
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }
    // Shows the notification and hands the open page to look.
    void Look(CMMSMessage *message, const std::function<void(HWND container, HWND page)> &look)
    {
        // The callback runs inside the modal call, while the windows exist. Whatever a test wants
        // to check later must be copied out of them there.
        EXPECT_EQ(Show(message, {{Dialog,
                                  [&](const AUTO_MODAL &modal) {
                                      look(modal.hwnd, PageOf(modal.hwnd));
                                      return Done();
                                  }}}),
                  IDOK);
    }
    // Brings the roaming note on or takes it away. Both roaming settings change together, while
    // the other two get the same values either way, so the note depends on the argument alone. An
    // ASSERT that fails in here leaves this helper, not the test that called it.
    void Roaming(bool on)
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, on, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_ROAMING, on, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, TRUE));
    }
};

// The roaming note and the download hint each close up when they are not
// shown: the rows below move up by the hidden one's height and 5 units, at
// both densities.
TEST_F(NotificationLayout, HiddenNotesCloseUp)
{
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Screen(240 * dpi / 96, 320 * dpi / 96, dpi);
        // The 5 units of spacing scaled like the screen: 5 pixels at 96 dots per inch and 10 at
        // 192, where the screen is 480 by 640.
        const int gap = 5 * dpi / 96;
        struct Seen {
            bool roaming, hint;
            RECT note, hintRect, row, lastRow;
        };
        std::vector<Seen> seen;
        // The loops run true before false and the hint varies faster, so the entries are both, no
        // hint, no note, neither. The names given to them below rely on this order.
        for (bool roaming : {true, false})
            for (bool hint : {true, false}) {
                Roaming(roaming);
                // In Drafts nothing is offered and the hint goes.
                std::unique_ptr<CMMSMessage> message =
                    File(hint ? PR_STORE_INBOX_ENTRYID : PR_STORE_DRAFTS_ENTRYID, {.expiry = 7 * kDay});
                Look(message.get(), [&](HWND container, HWND page) {
                    // Read takes a modal window as the acts receive it. Here there is just the
                    // window handle, so an empty structure is filled with that.
                    AUTO_MODAL modal{};
                    modal.hwnd = container;
                    const Shown shown = Read(modal);
                    EXPECT_EQ(shown.roaming, roaming);
                    EXPECT_EQ(shown.hint, hint);
                    seen.push_back({roaming, hint, PlaceOf(page, IDC_NOTIFY_ROAMING), PlaceOf(page, IDC_NOTIFY_HINT),
                                    PlaceOf(page, IDC_NOTIFY_FROM_LABEL), PlaceOf(page, IDC_NOTIFY_EXPIRY)});
                    EXPECT_FALSE(GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL) << "portrait never scrolls";
                    RECT client{};
                    GetClientRect(page, &client);
                    EXPECT_LE(PlaceOf(page, IDC_NOTIFY_EXPIRY).bottom, client.bottom) << "every row shows";
                });
            }
        ASSERT_EQ(seen.size(), 4u);
        const Seen &both = seen[0], &noHint = seen[1], &noNote = seen[2], &neither = seen[3];
        // How far the rows move when the note goes: its own height and the gap under it. If the
        // note were 26 pixels high at 96 dots per inch, that would be 26 + 5 = 31. The heights are
        // measured and not written down, so the test holds whatever font is used.
        const int noteStep = both.note.bottom - both.note.top + gap;
        const int hintStep = both.hintRect.bottom - both.hintRect.top + gap;
        EXPECT_EQ(noHint.note.top, both.note.top) << "the note stays above";
        EXPECT_EQ(noHint.row.top, both.row.top - hintStep);
        // The note stands above the hint and the hint above the rows. Hiding the note therefore
        // moves the hint and the rows alike, while hiding the hint leaves the note where it is.
        EXPECT_EQ(noNote.hintRect.top, both.hintRect.top - noteStep);
        EXPECT_EQ(noNote.row.top, both.row.top - noteStep);
        EXPECT_EQ(neither.row.top, both.row.top - noteStep - hintStep);
        EXPECT_EQ(neither.lastRow.top - neither.row.top, both.lastRow.top - both.row.top)
            << "the rows keep their spacing";
    }
}

// In landscape the page scrolls: the last field taken by the keys scrolls
// it to its end, the first to its top. A screenshot at each end.
TEST_F(NotificationLayout, InLandscapeTheFieldsScrollTheFocusIntoView)
{
    Screen(320, 240, 96);
    Roaming(true);
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    SCROLLINFO start{}, end{}, back{};
    RECT lastField{}, pageRect{};
    std::string shotTop, shotEnd;
    const auto page = [](const AUTO_MODAL &modal) { return PageOf(modal.hwnd); };
    // Waits until the focus has arrived at the given field. The key presses are handled after the
    // step has returned, so sending the next Tab without this would lose track of which field is
    // reached.
    const auto focused = [](int id) {
        return [id](const AUTO_MODAL &modal) { return Dialog(modal) && GetDlgCtrlID(GetFocus()) == id; };
    };
    EXPECT_EQ(Show(message.get(),
                   {{Dialog,
                     [&](const AUTO_MODAL &modal) {
                         start = PageScroll(page(modal));
                         EXPECT_TRUE(GetWindowLongW(page(modal), GWL_STYLE) & WS_VSCROLL);
                         shotTop = viewers::SaveScreen("notification_top");
                         // Puts the focus on the first field directly, so the walk with Tab starts
                         // from a known place whatever field the dialog chose when it opened.
                         SetFocus(GetDlgItem(page(modal), IDC_NOTIFY_FROM));
                         return Wait();
                     }},
                    // Down the fields with the Tab key to the last one.
                    {focused(IDC_NOTIFY_FROM), [](const AUTO_MODAL &) { Auto_KeyPress(VK_TAB); return Wait(); }},
                    {focused(IDC_NOTIFY_SUBJECT), [](const AUTO_MODAL &) { Auto_KeyPress(VK_TAB); return Wait(); }},
                    {focused(IDC_NOTIFY_CLASS), [](const AUTO_MODAL &) { Auto_KeyPress(VK_TAB); return Wait(); }},
                    {focused(IDC_NOTIFY_SIZE), [](const AUTO_MODAL &) { Auto_KeyPress(VK_TAB); return Wait(); }},
                    {focused(IDC_NOTIFY_DATE), [](const AUTO_MODAL &) { Auto_KeyPress(VK_TAB); return Wait(); }},
                    {[&](const AUTO_MODAL &m) { return focused(IDC_NOTIFY_EXPIRY)(m) && PageScroll(page(m)).nPos > 0; },
                     [&](const AUTO_MODAL &modal) {
                         // By now both the focus and the scroll position have changed: the act
                         // waits for a position above 0 as well, so that it does not measure a
                         // page that has the focus but has yet to scroll.
                         end = PageScroll(page(modal));
                         lastField = Auto_GetRect(GetDlgItem(page(modal), IDC_NOTIFY_EXPIRY));
                         pageRect = Auto_GetRect(page(modal));
                         shotEnd = viewers::SaveScreen("notification_end");
                         // Round to the first field again.
                         Auto_KeyPress(VK_TAB);
                         return Wait();
                     }},
                    {[&](const AUTO_MODAL &m) { return focused(IDC_NOTIFY_FROM)(m) && PageScroll(page(m)).nPos == 0; },
                     [&](const AUTO_MODAL &modal) {
                         back = PageScroll(page(modal));
                         return Done();
                     }}}),
              IDOK);
    EXPECT_EQ(start.nPos, 0);
    EXPECT_GT(start.nMax, 0);
    // The highest position a scroll bar can reach is nMax less its page size, plus one. That the
    // end is nMax itself means the range is expressed as the distance to scroll, with no page size
    // to subtract.
    EXPECT_EQ(end.nPos, start.nMax) << "the last field scrolls to the end";
    EXPECT_LE(lastField.bottom, pageRect.bottom);
    EXPECT_GE(lastField.top, pageRect.top);
    EXPECT_EQ(back.nPos, 0);
    EXPECT_EQ(shotTop, "PNG 320x240");
    EXPECT_EQ(shotEnd, "PNG 320x240");
}

// Turning the screen keeps every field and its text: the page fills the
// new width below a strip made again, scrolls in landscape and not in
// portrait, and its controls go back where they were.
TEST_F(NotificationLayout, TurningKeepsEveryField)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    struct Seen {
        Shown shown;
        RECT page{}, strip{}, band{};
        std::vector<RECT> places;
        bool scrolls = false;
    };
    const auto see = [](const AUTO_MODAL &modal) {
        Seen seen;
        const HWND page = PageOf(modal.hwnd);
        seen.shown = Read(modal);
        // In the dialog's client area, below the navigation bar.
        seen.page = Auto_GetRect(page);
        // Turned into the dialog's client area so that the top edge can be compared with the fixed
        // 20 below. The strip is left in screen coordinates, as just its width is used.
        MapWindowPoints(nullptr, modal.hwnd, reinterpret_cast<POINT *>(&seen.page), 2);
        seen.strip = Auto_GetRect(Auto_FindChild(modal.hwnd, -1, u"CPTopMenu", nullptr));
        seen.band = PlaceOf(page, IDC_NOTIFY_BAND);
        for (int id : {IDC_NOTIFY_FROM, IDC_NOTIFY_SUBJECT, IDC_NOTIFY_CLASS, IDC_NOTIFY_SIZE, IDC_NOTIFY_DATE,
                       IDC_NOTIFY_EXPIRY, IDC_NOTIFY_HINT})
            seen.places.push_back(PlaceOf(page, id));
        seen.scrolls = GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL;
        return seen;
    };
    std::vector<Seen> seen;
    std::string portraitShot;
    // Records the page and then turns the screen, in that order, so each entry shows the state
    // before the turn. The first act calls this step itself after taking its screenshot, the
    // second is this act unchanged, and the third records without turning: portrait, landscape,
    // portrait.
    const Act turn{Dialog, [&](const AUTO_MODAL &modal) {
                       seen.push_back(see(modal));
                       Auto_Rotate();
                       return Wait();
                   }};
    EXPECT_EQ(Show(message.get(), {{Dialog,
                                    [&](const AUTO_MODAL &modal) {
                                        portraitShot = viewers::SaveScreen("notification");
                                        return turn.step(modal);
                                    }},
                                   turn,
                                   {Dialog,
                                    [&](const AUTO_MODAL &modal) {
                                        seen.push_back(see(modal));
                                        return Done();
                                    }}}),
              IDOK);
    EXPECT_EQ(portraitShot, "PNG 240x320");
    ASSERT_EQ(seen.size(), 3u);
    const Seen &portrait = seen[0], &landscape = seen[1], &again = seen[2];
    for (const Seen *s : {&landscape, &again}) {
        EXPECT_EQ(s->shown.from, portrait.shown.from);
        EXPECT_EQ(s->shown.subject, portrait.shown.subject);
        EXPECT_EQ(s->shown.size, portrait.shown.size);
        EXPECT_EQ(s->shown.date, portrait.shown.date);
        EXPECT_EQ(s->shown.expiry, portrait.shown.expiry);
        EXPECT_TRUE(s->shown.hint);
        EXPECT_TRUE(s->shown.download);
    }
    EXPECT_EQ(landscape.page.right - landscape.page.left, 320);
    EXPECT_EQ(landscape.page.top, 20);
    // In landscape this leaves 168 of the 240 pixels for the page, and back in portrait 248 of the
    // 320. The same fields fit the second and not the first, which is why the page must scroll in
    // one and not in the other.
    EXPECT_EQ(landscape.page.bottom - landscape.page.top, 240 - 20 - 52);
    EXPECT_EQ(landscape.strip.right - landscape.strip.left, 320);
    EXPECT_EQ(landscape.band.right - landscape.band.left, 320) << "the band spans the turned screen";
    EXPECT_TRUE(landscape.scrolls);
    // The places are relative to the page's client area, so they match only while the page stands
    // at its top after the turn. A page laid out afresh for landscape, or left scrolled, would
    // fail here.
    EXPECT_EQ(landscape.places, portrait.places) << "the fields where they were made";
    EXPECT_EQ(again.page.right - again.page.left, 240);
    EXPECT_EQ(again.page.bottom - again.page.top, 320 - 20 - 52);
    EXPECT_EQ(again.strip.right - again.strip.left, 240);
    EXPECT_FALSE(again.scrolls);
    EXPECT_FALSE(portrait.scrolls);
    EXPECT_EQ(again.places, portrait.places);
}

// On a square screen the markers go to the right edge, clear of the scroll
// bar, and the sender and subject end where their markers begin; the hint
// moves 2 units left.
TEST_F(NotificationLayout, OnASquareScreenTheMarkersKeepToTheRightEdge)
{
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * kDay});
    RECT portraitHint{};
    // Measured on the portrait screen before the size changes, as the shift of the hint is checked
    // against it.
    Look(message.get(), [&](HWND, HWND page) { portraitHint = PlaceOf(page, IDC_NOTIFY_HINT); });
    Screen(240, 240, 96);
    std::string shot;
    Look(message.get(), [&](HWND, HWND page) {
        shot = viewers::SaveScreen("notification_square");
        RECT client{};
        GetClientRect(page, &client);
        // The edge lies one pixel and the width of a scroll bar inside the client area. With a
        // client width of 240 and a bar of 13, for example, the markers would end at 226.
        const int right = client.right - 1 - GetSystemMetrics(SM_CXVSCROLL);
        for (auto [mark, value] : {std::pair{IDC_NOTIFY_FROM_MARK, IDC_NOTIFY_FROM},
                                   std::pair{IDC_NOTIFY_SUBJECT_MARK, IDC_NOTIFY_SUBJECT}}) {
            EXPECT_EQ(PlaceOf(page, mark).right, right) << mark;
            EXPECT_EQ(PlaceOf(page, value).right, PlaceOf(page, IDC_NOTIFY_FROM_MARK).left) << value;
        }
        const RECT hint = PlaceOf(page, IDC_NOTIFY_HINT);
        // Both edges move by the same 2 pixels, so the hint is shifted and not made narrower. At
        // 96 dots per inch a unit is one pixel, so no scaling is needed.
        EXPECT_EQ(hint.left, portraitHint.left - 2);
        EXPECT_EQ(hint.right, portraitHint.right - 2);
        EXPECT_TRUE(GetWindowLongW(page, GWL_STYLE) & WS_VSCROLL) << "a square screen is not portrait";
    });
    EXPECT_EQ(shot, "PNG 240x240");
}

}  // namespace notification_dlg_test
