// The bubbles that announce new messages, notifications, reports and voice
// mail, read where the user sees them (the device's bubbles, the mail
// application's calls, the message boxes), and what their buttons, menus
// and links make the frame do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainFrameFixture.h"
#include "core/address/ContactFinder.h"
#include "core/files/RegUtils.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Network.h"
#include "core/pim/Poom.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/comms.h"
#include "platform/testing.h"
#include "support/LaunchJournal.h"
#include "resources/tessaly_res.h"
#include "store/MessageText.h"
#include "store/session/ContactsFixture.h"
#include "transport/service/MsgIdQueue.h"

namespace main_frame {
namespace {

// Puts entries into the store, adds their ids to a new-entry list and pumps the window, then reads
// which bubble came up and with what body. Entry creates, Announce lists, Press acts on a command,
// and Bubble, BodyOf and HasCommand look at the result. The ids here are how the checks pick one
// bubble out of those shown. Frame, store and device are shared by the steps of a test, so tests
// that loop over cases stop the jobs or clear the lists they used before the next case.
constexpr DWORD kNotificationBubbleId = 4712;
constexpr DWORD kMessageBubbleId = 4717;
constexpr DWORD kReportBubbleId = 4721;
constexpr DWORD kVoiceMailBubbleId = 4722;

// The default sender in Entry carries this same number, which is how a message finds the contact's
// name and picture. Tests that want a sender without a contact pass another number.
constexpr LPCWSTR kContactNumber = u"+15550001";
constexpr int kPictureHeight = 40;
// The driven clock's start, 2026-03-10 14:25:30 UTC, in seconds from 1970.
constexpr DWORD kBubblesNow = 1773152730;

// An 8 x kPictureHeight 24-bit bitmap, enough for a picture's header.
std::string BubblePictureBitmap()
{
    // Bitmap rows are padded to a multiple of four bytes. Eight pixels of three bytes make 24,
    // which needs no padding; another width would have to round up here.
    const uint32_t rowBytes = 8 * 3;
    const uint32_t pixels = rowBytes * kPictureHeight;
    // 14 bytes of file header, 40 of info header and 24 * 40 = 960 of pixels make 1014. The zero
    // fill also supplies the header fields not written below, among them the compression field,
    // where 0 means uncompressed.
    std::string bmp(54 + pixels, '\0');
    // Writes the lowest byte first, as the bitmap format wants it whatever the host's byte order.
    // The file size 1014 is 0x3F6, so put(2, 1014, 4) stores F6 03 00 00.
    auto put = [&bmp](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, uint32_t(bmp.size()), 4);
    // The pixels start right after the two headers, 14 + 40 bytes in.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 8, 4);
    // The height is what the first test looks for in the bubble's markup, so it comes from the
    // constant and not from a second literal.
    put(22, kPictureHeight, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    return bmp;
}

bool Contains(const std::u16string &text, const std::u16string &part)
{
    return text.find(part) != std::u16string::npos;
}

// Builds the expected text from the same resource the bubble should use, so the checks compare
// whole bodies without fixing the wording in the test.
std::u16string Formatted(UINT id, int number)
{
    CString text;
    text.Format(Res_LoadUiString(id), number);
    return std::u16string(static_cast<LPCWSTR>(text));
}

// Fixture with a started, held frame, the three extra folders and the driven clock. The contacts
// are opened only by tests that call AddContact.
class MainFrameBubblesTest : public MainFrameTest {
protected:
    // The view commands' Mail* calls reach no messaging host.
    JournalHostMap noMessagingHost{device.Root(), JournalHostMap::kNoMessagingHost};

    void SetUp() override
    {
        // The base comes first, and the settings below are written before StartFrame so that the
        // frame finds them from its start.
        MainFrameTest::SetUp();
        // Sleeps and the progress bubble's lingering pass at once.
        Test_DriveClock({2026, 3, 2, 10, 14, 25, 30, 0});
        // Reports are kept in the report box, voice mail in its own folder.
        Config_SetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER, 2, TRUE);
        Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_TYPE_VALID, 1, TRUE);
        ASSERT_TRUE(StartFrame());
        // The new, report and voice mail entries need their folders in the store before a test
        // files anything there. CreateFolderForProp hands back a folder reference that has to be
        // released here.
        CStoreHelper helper(session.store);
        const std::pair<ULONG, LPCWSTR> folders[] = {{PR_MMS_NEWBOX_ENTRYID, u"New"},
                                                     {PR_MMS_REPORTBOX_ENTRYID, u"Reports"},
                                                     {PR_MMS_VOICEMAIL_ENTRYID, u"Voice Mail"}};
        for (const auto &[tag, name] : folders) {
            IMAPIFolder *folder = nullptr;
            ASSERT_TRUE(helper.CreateFolderForProp(&folder, tag, name));
            folder->Release();
        }
        // Entry starts from this class and adds a suffix for reports, so an empty value would give
        // entries the wrong class and is stopped here.
        Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, 64);
        ASSERT_FALSE(mmsClass.IsEmpty());
        // Held before any entry is made: the tests compare Queue() with exact jobs, which must
        // still be waiting when they look.
        frame->Hold(TRUE);
        SettleStore();
    }

    void TearDown() override
    {
        // Whatever is still posted is handled while the frame exists. The contacts close before
        // the base takes its part down, and the host clock returns last, undoing Test_DriveClock.
        Pump();
        contacts.Close();
        MainFrameTest::TearDown();
        Test_UseHostClock();
    }

    // A contact for kContactNumber, with the test bitmap as picture when
    // asked.
    void AddContact(bool withPicture)
    {
        // A fatal assertion inside a helper only leaves that helper. The wrapper makes the caller
        // stop too, here and wherever the tests call Announce or Press through it.
        ASSERT_NO_FATAL_FAILURE(contacts.Open());
        ASSERT_NO_FATAL_FAILURE(contacts.Add(u"Lind, Ann", kContactNumber));
        ASSERT_NO_FATAL_FAILURE(contacts.StartFinder());
        if (!withPicture)
            return;
        CONTACT_INFO info;
        // The picture is saved by the contact's object id, and looking the number up is how that
        // id is obtained. The lookup also shows that the finder already knows the new contact.
        ASSERT_TRUE(Contact_Lookup(kContactNumber, CONTACT_KIND_PHONE, &info));
        // The file is written under the device's root, the place the device path \picture.bmp
        // names in the call below.
        device.WriteFile("picture.bmp", BubblePictureBitmap());
        QVR_Poom poom(POOM_CONTACTS);
        ASSERT_EQ(poom.Initialize(), 1);
        ASSERT_EQ(poom.SavePhotoToContact(info.oid, CString(u"\\picture.bmp")), 1);
    }

    // An unread entry of the kind in the folder, with its subject and
    // sender, the class of its kind and, for a report, a delivered status.
    std::unique_ptr<StoredMessage> Entry(ULONG folder, int kind, LPCWSTR subject,
                                         LPCWSTR sender = u"\"Ann Lind\"<+15550001>;")
    {
        CString messageClass = mmsClass;
        if (kind == 4)
            messageClass += u".DR";
        auto stored = NewMessage(folder, kind, false, messageClass);
        // A failed creation is returned as it is, before the property calls below would need the
        // message.
        if (!stored->message)
            return stored;
        stored->Props()->SetSubject(subject);
        stored->Props()->SetFrom(sender);
        // Dated now and good for a day: a notification that has not expired.
        stored->Props()->SetDate(kBubblesNow);
        stored->Props()->SetExpiry(24 * 3600);
        if (kind == 4) {
            stored->Props()->SetRecipients(u"+15550002", u"", u"");
            stored->Props()->SetReportStatus(129);
        }
        return stored;
    }

    // The entry joins its new-entry list as the frame's own steps add it,
    // and the window handles the announcement.
    void Announce(const StoredMessage &stored, int list)
    {
        // The store settles first, so that what the creation itself set off is over before the
        // entry is listed. The pump afterwards lets the window handle the announcement, and
        // callers can look at the bubble as soon as this returns.
        SettleStore();
        ASSERT_TRUE(MsgIdQueue_Add(&stored.id, list, TRUE));
        Pump();
    }

    // Returns a copy of the first shown bubble with the id, or nothing. The copy is a snapshot:
    // after a further announcement or a press it has to be asked for again.
    static std::optional<AUTO_BUBBLE> Bubble(DWORD id)
    {
        for (AUTO_BUBBLE &bubble : Auto_ListBubbles())
            if (bubble.id == id)
                return bubble;
        return std::nullopt;
    }

    static std::u16string BodyOf(DWORD id)
    {
        std::optional<AUTO_BUBBLE> bubble = Bubble(id);
        return bubble ? bubble->html : u"<none>";
    }

    // The id alone is not enough: a command offered by a button or menu does not count when a link
    // is asked for, and the other way round.
    static bool HasCommand(const AUTO_BUBBLE &bubble, UINT command, bool link)
    {
        for (const AUTO_BUBBLE_COMMAND &c : bubble.commands)
            if (c.id == command && c.link == link)
                return true;
        return false;
    }

    // Presses the command of the shown bubble and lets the frame act on it.
    void Press(DWORD id, UINT command)
    {
        // The class id comes from the bubble actually on show, so a command cannot be pressed on a
        // bubble that has already gone.
        std::optional<AUTO_BUBBLE> bubble = Bubble(id);
        ASSERT_TRUE(bubble) << "bubble " << id;
        ASSERT_TRUE(Auto_PressBubbleCommand(bubble->clsid, id, command)) << "command " << command;
        // The press reaches the frame as a message, and the frame's work may change the store;
        // both are finished before the caller checks anything.
        Pump();
        SettleStore();
    }

    // The mail application's calls after the first `from`, each as its name
    // and what it showed.
    static std::vector<std::string> MailCallsAfter(size_t from)
    {
        std::vector<std::string> calls;
        std::vector<TEST_MAIL_CALL> all = Test_ReadMailCalls();
        // The first word of the arguments is cut off, leaving what was shown. Only the first space
        // counts, so "folder=Voice Mail" keeps its own. Without a space, find gives npos, npos + 1
        // wraps to 0, and the whole text stays.
        for (size_t i = from; i < all.size(); ++i)
            calls.push_back(all[i].call + " " + all[i].arguments.substr(all[i].arguments.find(' ') + 1));
        return calls;
    }

    // Returns the boxes journalled so far in order, not just the latest, so a test with several
    // cases clears the journal before each.
    static std::vector<std::u16string> BoxTexts()
    {
        std::vector<std::u16string> texts;
        for (const TEST_MESSAGE_BOX &box : Test_ReadMessageBoxJournal())
            texts.push_back(box.text);
        return texts;
    }

    bool InFolder(const StoredMessage &stored, ULONG folder)
    {
        // The lookup fills in an entry id that is of no interest here. It is freed whether or not
        // the entry was found; only the answer is passed on.
        SBinary id = {};
        const bool found = frame->FindEntryId(DWORD(stored.key), folder, &id);
        SBinary_Free(&id);
        return found;
    }

    CString mmsClass;
    TestContacts contacts;
};

// One message gets a body of its own with name, subject and picture; a second turns the same
// bubble into a plain count. The picture file has to outlive its bubble's display but not its
// dismissal.
TEST_F(MainFrameBubblesTest, TwoMessagesOneAfterTheOtherShowTheSendersPictureThenTheCount)
{
    ASSERT_NO_FATAL_FAILURE(AddContact(true));
    auto first = Entry(PR_STORE_INBOX_ENTRYID, 1, u"Holiday");
    ASSERT_NO_FATAL_FAILURE(Announce(*first, MSGID_LIST_MESSAGES));

    std::optional<AUTO_BUBBLE> shown = Bubble(kMessageBubbleId);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Contains(shown->html, u"Holiday")) << std::string(shown->html.begin(), shown->html.end());
    EXPECT_TRUE(Contains(shown->html, u"Lind, Ann")) << "the sender by the contact's name";
    EXPECT_TRUE(Contains(shown->html, u"height=" + std::u16string(u"40"))) << "the picture's own height";
    EXPECT_TRUE(HasCommand(*shown, ID_BUBBLE_LINK_VIEW_MESSAGES, true));
    EXPECT_TRUE(HasCommand(*shown, ID_BUBBLE_LINK_DISMISS_MESSAGES, true));
    // The picture's file lies in the received-message photo folder.
    const size_t from = shown->html.find(u"file:");
    ASSERT_NE(from, std::u16string::npos);
    // Takes the path out of the markup: it starts five characters after the "file:" and ends
    // before the next quote. With the marker at 100 and the quote at 140, that is 35 characters
    // from 105.
    const std::u16string photo = shown->html.substr(from + 5, shown->html.find(u'"', from) - from - 5);
    CString folder;
    Path_GetNotifyTempFile(&folder, FALSE);
    // The call yields a file path; cutting it at the last backslash leaves the folder, which is
    // all the check needs.
    const std::u16string photoFolder(static_cast<LPCWSTR>(folder), size_t(folder.ReverseFind(u'\\')));
    // rfind limited to position 0 asks whether the path begins with the folder, not whether it
    // merely contains it.
    EXPECT_EQ(photo.rfind(photoFolder, 0), 0u) << std::string(photo.begin(), photo.end());
    EXPECT_NE(GetFileAttributesW(photo.c_str()), INVALID_FILE_ATTRIBUTES);

    auto second = Entry(PR_STORE_INBOX_ENTRYID, 1, u"Later");
    ASSERT_NO_FATAL_FAILURE(Announce(*second, MSGID_LIST_MESSAGES));
    // The whole body is compared, so nothing of the single message's layout may be left beside the
    // count.
    EXPECT_EQ(BodyOf(kMessageBubbleId), Formatted(IDS_BUBBLE_MESSAGES_COUNT, 2));

    // Dismissed: the bubble and its picture go.
    ASSERT_NO_FATAL_FAILURE(Press(kMessageBubbleId, ID_BUBBLE_LINK_DISMISS_MESSAGES));
    EXPECT_FALSE(Bubble(kMessageBubbleId));
    EXPECT_EQ(GetFileAttributesW(photo.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The unread count kept in the registry is removed, and the bubble must still choose rightly
// between one message's own body and the count.
TEST_F(MainFrameBubblesTest, WithoutThePlatformsUnreadCountTheQueueCountDecides)
{
    auto first = Entry(PR_STORE_INBOX_ENTRYID, 1, u"One", u"+15550009;");
    ASSERT_NO_FATAL_FAILURE(Announce(*first, MSGID_LIST_MESSAGES));
    ASSERT_TRUE(Reg_DeleteValue(SMS_UNREAD_KEY, SMS_UNREAD_VALUE, TRUE, HKEY_CURRENT_USER));

    // One listed message: its own body.
    frame->SendMessage(WM_MMS_REPOST_NEW_MESSAGE, WPARAM(first->key), LPARAM(PR_STORE_INBOX_ENTRYID));
    Pump();
    const std::u16string body = BodyOf(kMessageBubbleId);
    EXPECT_TRUE(Contains(body, u"One")) << std::string(body.begin(), body.end());
    EXPECT_FALSE(Contains(body, u"<img")) << "a sender without a contact has no picture";
    EXPECT_TRUE(Contains(body, u"cmd:140"));

    // Two listed: the count, although the platform keeps none.
    auto second = Entry(PR_STORE_INBOX_ENTRYID, 1, u"Two", u"+15550009;");
    // Deleted a second time, after the new entry was made and before it is announced, so that the
    // announcement finds no value even if one was written in between.
    ASSERT_TRUE(Reg_DeleteValue(SMS_UNREAD_KEY, SMS_UNREAD_VALUE, TRUE, HKEY_CURRENT_USER));
    ASSERT_NO_FATAL_FAILURE(Announce(*second, MSGID_LIST_MESSAGES));
    EXPECT_EQ(BodyOf(kMessageBubbleId), Formatted(IDS_BUBBLE_MESSAGES_COUNT, 2));
}

// Dismissing removes the bubble, not the message, and a repost with the right folder brings it
// back. The wrong folder is tried first, while no bubble is up, so an unwanted one would be
// noticed.
TEST_F(MainFrameBubblesTest, ARepostAnnouncesADismissedMessageAgain)
{
    auto message = Entry(PR_STORE_INBOX_ENTRYID, 1, u"Again", u"+15550009;");
    ASSERT_NO_FATAL_FAILURE(Announce(*message, MSGID_LIST_MESSAGES));
    ASSERT_NO_FATAL_FAILURE(Press(kMessageBubbleId, ID_BUBBLE_DISMISS_MESSAGES));
    ASSERT_FALSE(Bubble(kMessageBubbleId));

    // A key that names nothing in the folder announces nothing.
    frame->PostMessage(WM_MMS_REPOST_NEW_MESSAGE, WPARAM(message->key), LPARAM(PR_IPM_OUTBOX_ENTRYID));
    Pump();
    EXPECT_FALSE(Bubble(kMessageBubbleId));

    frame->PostMessage(WM_MMS_REPOST_NEW_MESSAGE, WPARAM(message->key), LPARAM(PR_STORE_INBOX_ENTRYID));
    Pump();
    EXPECT_TRUE(Contains(BodyOf(kMessageBubbleId), u"Again"));
}

TEST_F(MainFrameBubblesTest, ATurnOfTheScreenRebuildsTheShownMessageBubbleFromItsKeptTexts)
{
    auto message = Entry(PR_STORE_INBOX_ENTRYID, 1, u"Turned", u"+15550009;");
    ASSERT_NO_FATAL_FAILURE(Announce(*message, MSGID_LIST_MESSAGES));
    // The journal keeps growing, so its length here marks where the events of this test's turns
    // begin.
    const size_t before = Auto_ReadBubbleJournal().size();

    // A setting change that is no turn lays nothing out again.
    frame->SendMessage(WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
    EXPECT_EQ(Auto_ReadBubbleJournal().size(), before);

    // Landscape and back again, with a pump after each, so the two changes are handled one by one
    // and cannot merge into a single layout.
    Auto_SetScreen(320, 240, 96);
    Pump();
    Auto_SetScreen(240, 320, 96);
    Pump();
    std::vector<AUTO_BUBBLE_EVENT> journal = Auto_ReadBubbleJournal();
    int updates = 0;
    for (size_t i = before; i < journal.size(); ++i) {
        // Events of other bubbles and other kinds of call are left out; only updates of the
        // message bubble count towards the two.
        if (journal[i].id != kMessageBubbleId || journal[i].call != "update")
            continue;
        ++updates;
        // The subject has to survive each turn, which shows that the rebuilt body still has its
        // text.
        EXPECT_TRUE(Contains(journal[i].html, u"Turned"));
    }
    EXPECT_EQ(updates, 2) << "one update for each turn";
}

// The same command is tried with the radio off, where it may only tell the user, and then with the
// radio on, where it has to queue the job.
TEST_F(MainFrameBubblesTest, RetrieveNowQueuesThePendingNotificationsUnlessTheRadioIsOff)
{
    auto notification = Entry(PR_STORE_INBOX_ENTRYID, 3, u"Waiting");
    ASSERT_NO_FATAL_FAILURE(Announce(*notification, MSGID_LIST_NOTIFICATIONS));
    ASSERT_TRUE(Bubble(kNotificationBubbleId));

    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE);
    // The written registry value takes effect through the message loop, so the test pumps until
    // the network code reports the radio off before it presses.
    ASSERT_TRUE(PumpUntil([] { return Net_IsPhoneRadioOff() != FALSE; }));
    Press(kNotificationBubbleId, ID_BUBBLE_LINK_RETRIEVE_NOW);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{std::u16string(Res_LoadUiString(IDS_RETRIEVE_RADIO_OFF))});
    EXPECT_TRUE(Queue().empty());
    EXPECT_FALSE(Bubble(kNotificationBubbleId)) << "the single notification's bubble goes all the same";

    Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, 0, TRUE, HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(PumpUntil([] { return !Net_IsPhoneRadioOff(); }));
    // Sent straight to the window because the bubble is already gone. The refused attempt must
    // have left the notification listed, or there would be nothing to queue now.
    frame->SendMessage(WM_COMMAND, ID_BUBBLE_RETRIEVE_NOW, 0);
    // One retrieve job with the notification's key, and no second one left over from the refused
    // attempt.
    EXPECT_EQ(Queue(), (std::vector<std::pair<int, DWORD>>{{TRANSPORT_JOB_RETRIEVE, DWORD(notification->key)}}));
    EXPECT_TRUE(notification->Props()->GetFlags() & MSGFLAG_READ);
}

TEST_F(MainFrameBubblesTest, TheBodyLinksActAsTheirCommands)
{
    struct Case {
        const char *name;
        int list;
        int kind;
        DWORD bubble;
        // The links are written as the bare numbers that stand in the markup, not as the resource
        // names, so that a changed number is noticed.
        UINT link;
        size_t jobs;
        bool markedRead;
        std::vector<std::string> mailCalls;
    };
    const Case cases[] = {
        {"retrieve now", MSGID_LIST_NOTIFICATIONS, 3, kNotificationBubbleId, 110, 1, true, {}},
        {"retrieve later", MSGID_LIST_NOTIFICATIONS, 3, kNotificationBubbleId, 111, 0, true, {}},
        {"view", MSGID_LIST_MESSAGES, 1, kMessageBubbleId, 140, 0, false, {"MailDisplayMessage key="}},
        {"dismiss", MSGID_LIST_MESSAGES, 1, kMessageBubbleId, 141, 0, false, {}},
    };
    // Copied, not referenced, because the expected mail calls are completed with the entry's key,
    // which is known only once the entry exists.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        auto stored = Entry(PR_STORE_INBOX_ENTRYID, c.kind, u"Link");
        const StoredMessage &entry = *stored;
        for (std::string &call : c.mailCalls)
            call += std::to_string(entry.key);
        ASSERT_NO_FATAL_FAILURE(Announce(entry, c.list));
        std::optional<AUTO_BUBBLE> shown = Bubble(c.bubble);
        ASSERT_TRUE(shown);
        ASSERT_TRUE(HasCommand(*shown, c.link, true));
        // Calls made before the press, including those of earlier cases, lie before this index and
        // are left out of the comparison.
        const size_t calls = Test_ReadMailCalls().size();

        ASSERT_NO_FATAL_FAILURE(Press(c.bubble, c.link));
        EXPECT_EQ(Queue().size(), c.jobs);
        EXPECT_EQ((entry.Props()->GetFlags() & MSGFLAG_READ) != 0, c.markedRead);
        EXPECT_EQ(MailCallsAfter(calls), c.mailCalls);
        EXPECT_FALSE(Bubble(c.bubble));
        // Done with: no job, read, out of the lists.
        frame->StopJobOfMessage(entry.message.get(), FALSE, FALSE);
        entry.Props()->SetFlags(0, FALSE, TRUE);
        ASSERT_TRUE(MsgIdQueue_Clear(c.list));
        SettleStore();
    }
}

// A single message or notification opens itself, while several open their folder. Reports go to
// their folder even when there is just one.
TEST_F(MainFrameBubblesTest, ViewCommandsOpenTheSingleEntryOrItsFolder)
{
    struct Case {
        const char *name;
        int list;
        ULONG folder;
        int kind;
        int entries;
        UINT command;
        std::string call;
    };
    const Case cases[] = {
        {"one message", MSGID_LIST_MESSAGES, PR_STORE_INBOX_ENTRYID, 1, 1, ID_BUBBLE_VIEW_MESSAGES,
         "MailDisplayMessage key="},
        {"two messages", MSGID_LIST_MESSAGES, PR_STORE_INBOX_ENTRYID, 1, 2, ID_BUBBLE_VIEW_MESSAGES,
         "MailSwitchToFolder folder=Inbox"},
        {"one notification", MSGID_LIST_NOTIFICATIONS, PR_STORE_INBOX_ENTRYID, 3, 1, ID_BUBBLE_VIEW_NOTIFICATIONS,
         "MailDisplayMessage key="},
        {"reports", MSGID_LIST_REPORTS, PR_MMS_REPORTBOX_ENTRYID, 4, 1, ID_BUBBLE_VIEW_REPORT,
         "MailSwitchToFolder folder=Reports"},
        {"two voice mails", MSGID_LIST_VOICEMAIL, PR_MMS_VOICEMAIL_ENTRYID, 8, 2, ID_BUBBLE_VIEW_VOICEMAIL,
         "MailSwitchToFolder folder=Voice Mail"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<StoredMessage>> entries;
        for (int i = 0; i < c.entries; ++i) {
            // The entries stay in the vector until the case ends, as the key of the last one is
            // needed below and all of them are marked read afterwards.
            entries.push_back(Entry(c.folder, c.kind, u"View"));
            ASSERT_NO_FATAL_FAILURE(Announce(*entries.back(), c.list));
        }
        const size_t calls = Test_ReadMailCalls().size();
        frame->SendMessage(WM_COMMAND, c.command, 0);
        std::string expected = c.call;
        // A call ending in "=" still lacks its key: for key 7, "MailDisplayMessage key=" becomes
        // "MailDisplayMessage key=7". Calls that name a folder are complete as written.
        if (expected.back() == '=')
            expected += std::to_string(entries.back()->key);
        EXPECT_EQ(MailCallsAfter(calls), std::vector<std::string>{expected});
        // Read, they leave the lists, and their bubbles with them.
        for (auto &entry : entries)
            entry->Props()->SetFlags(0, FALSE, TRUE);
        ASSERT_TRUE(MsgIdQueue_Clear(c.list));
        SettleStore();
    }
}

TEST_F(MainFrameBubblesTest, DeleteReportDeletesTheAnnouncedReport)
{
    auto report = Entry(PR_MMS_REPORTBOX_ENTRYID, 4, u"Sent one");
    ASSERT_NO_FATAL_FAILURE(Announce(*report, MSGID_LIST_REPORTS));
    std::optional<AUTO_BUBBLE> shown = Bubble(kReportBubbleId);
    ASSERT_TRUE(shown);
    // The quotes around the subject are escaped in the body, so they appear as entities and not as
    // plain characters.
    EXPECT_TRUE(Contains(shown->html, u"&quot;Sent one&quot;")) << std::string(shown->html.begin(), shown->html.end());

    ASSERT_NO_FATAL_FAILURE(Press(kReportBubbleId, ID_BUBBLE_DELETE_REPORT));
    // The entry must have left the report folder as well; a bubble that merely closed would not be
    // enough.
    EXPECT_FALSE(InFolder(*report, PR_MMS_REPORTBOX_ENTRYID));
    EXPECT_FALSE(Bubble(kReportBubbleId));
}

TEST_F(MainFrameBubblesTest, ASubjectFromTheNetworkIsEscapedInEveryNewEntryBody)
{
    // Holds the four characters that matter in markup: both angle brackets, the ampersand and the
    // double quote.
    const LPCWSTR subject = u"<b>&\"x\"";
    // The message first: alone among the Inbox's unread ones, it shows its
    // subject rather than a count.
    const std::pair<int, DWORD> lists[] = {{MSGID_LIST_MESSAGES, kMessageBubbleId},
                                           {MSGID_LIST_NOTIFICATIONS, kNotificationBubbleId},
                                           {MSGID_LIST_REPORTS, kReportBubbleId},
                                           {MSGID_LIST_VOICEMAIL, kVoiceMailBubbleId}};
    const std::pair<ULONG, int> places[] = {{PR_STORE_INBOX_ENTRYID, 1},
                                            {PR_STORE_INBOX_ENTRYID, 3},
                                            {PR_MMS_REPORTBOX_ENTRYID, 4},
                                            {PR_MMS_VOICEMAIL_ENTRYID, 8}};
    std::vector<std::unique_ptr<StoredMessage>> entries;
    // lists and places run in step: entry i is filed in places[i] and announced on lists[i], so
    // the two arrays must keep the same order and length.
    for (size_t i = 0; i < std::size(lists); ++i) {
        entries.push_back(Entry(places[i].first, places[i].second, subject));
        ASSERT_NO_FATAL_FAILURE(Announce(*entries.back(), lists[i].first));
    }
    for (const auto &[list, id] : lists) {
        SCOPED_TRACE(id);
        int bodies = 0;
        // The journal is read instead of the bubbles on show, because a later announcement may
        // have replaced a body that was wrong for a moment. Removals are passed over, as they show
        // no body.
        for (const AUTO_BUBBLE_EVENT &event : Auto_ReadBubbleJournal()) {
            if (event.id != id || event.call == "remove")
                continue;
            ++bodies;
            EXPECT_TRUE(Contains(event.html, u"&lt;b&gt;&amp;&quot;x&quot;"))
                << std::string(event.html.begin(), event.html.end());
            EXPECT_FALSE(Contains(event.html, subject)) << "the subject never becomes markup";
        }
        // Without this, a list whose bubble never appeared would pass, since the loop above would
        // have checked nothing.
        EXPECT_GT(bodies, 0);
    }
    // The single voice mail's links act on the voice mail (its menu's
    // commands), not on the messages.
    const std::u16string voiceMail = BodyOf(kVoiceMailBubbleId);
    EXPECT_TRUE(Contains(voiceMail, u"\"cmd:1490\"")) << std::string(voiceMail.begin(), voiceMail.end());
    EXPECT_TRUE(Contains(voiceMail, u"\"cmd:1491\""));
    std::optional<AUTO_BUBBLE> shown = Bubble(kVoiceMailBubbleId);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(HasCommand(*shown, ID_BUBBLE_LINK_VIEW_MESSAGES, true));
}

// Warnings share one bubble. A second warning replaces the first one's text in place, and after a
// dismissal the next warning brings the bubble up again.
TEST_F(MainFrameBubblesTest, TheWarningBubbleShowsItsCodeAndUpdatesUntilDismissed)
{
    constexpr DWORD kWarningBubbleId = 4719;
    frame->OnWarning(NOTIFY_WARNING_ROAMING, 0);
    EXPECT_EQ(BodyOf(kWarningBubbleId), std::u16string(Res_LoadUiString(IDS_BUBBLE_WARNING_ROAMING)));
    frame->OnWarning(NOTIFY_WARNING_LOW_STORAGE, 0);
    EXPECT_EQ(BodyOf(kWarningBubbleId), std::u16string(Res_LoadUiString(IDS_BUBBLE_WARNING_LOW_STORAGE)));
    EXPECT_EQ(Auto_ListBubbles().size(), 1u) << "the shown bubble is updated, not shown twice";

    ASSERT_NO_FATAL_FAILURE(Press(kWarningBubbleId, ID_BUBBLE_DISMISS_WARNING));
    EXPECT_FALSE(Bubble(kWarningBubbleId));
    frame->OnWarning(NOTIFY_WARNING_REFUSED, 0);
    EXPECT_EQ(BodyOf(kWarningBubbleId), std::u16string(Res_LoadUiString(IDS_BUBBLE_WARNING_REFUSED)));
}

// The same command leads to a retrieve, a send, a message box or nothing, depending on the entry's
// kind, size and folder. In all four cases the retry bubble's entry is used up.
TEST_F(MainFrameBubblesTest, TheRetryCommandQueuesTheRetryBubblesEntryAgain)
{
    struct Case {
        const char *name;
        ULONG folder;
        int kind;
        int size;
        std::vector<int> jobs;
        std::vector<UINT> boxes;
    };
    const Case cases[] = {
        {"notification", PR_STORE_INBOX_ENTRYID, 3, 1000, {TRANSPORT_JOB_RETRIEVE}, {}},
        {"too large", PR_STORE_INBOX_ENTRYID, 3, 100 * 1024 * 1024, {}, {IDS_RETRY_TOO_LARGE}},
        {"outbox message", PR_IPM_OUTBOX_ENTRYID, 1, 1000, {TRANSPORT_JOB_SEND}, {}},
        {"message elsewhere", PR_STORE_DRAFTS_ENTRYID, 1, 1000, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = Entry(c.folder, c.kind, u"Again");
        entry->Props()->SetSize(c.size);
        // A countdown still running shows the difference: a retry that queues a job has to set it
        // back to 0.
        entry->Props()->SetRetryCountdown(30);
        // The entry is placed in the retry bubble directly, so no transfer has to fail first.
        ASSERT_TRUE(frame->Bubbles()->SetPendingEntry(NOTIFY_KIND_RETRY, &entry->id));
        // BoxTexts returns the whole journal; the box from "too large" would otherwise show up in
        // the cases after it.
        Test_ClearMessageBoxJournal();

        frame->SendMessage(WM_COMMAND, ID_BUBBLE_RETRY, 0);

        std::vector<std::pair<int, DWORD>> jobs;
        for (int type : c.jobs)
            jobs.emplace_back(type, DWORD(entry->key));
        EXPECT_EQ(Queue(), jobs);
        if (!c.jobs.empty()) {
            EXPECT_EQ(entry->Props()->GetRetryCountdown(), 0);
        }
        std::vector<std::u16string> boxes;
        for (UINT id : c.boxes)
            boxes.push_back(std::u16string(static_cast<LPCWSTR>(Res_LoadUiString(id))));
        EXPECT_EQ(BoxTexts(), boxes);
        EXPECT_EQ(frame->Bubbles()->GetPendingEntry(NOTIFY_KIND_RETRY)->cb, 0u) << "the bubble is gone";
        // The job goes before the next case, which compares the entire queue with its own expected
        // jobs.
        frame->StopJobOfMessage(entry->message.get(), FALSE, FALSE);
    }
}

TEST_F(MainFrameBubblesTest, ANotificationFromAContactShowsItsPictureAndTheRoamingNoteUntilLater)
{
    ASSERT_NO_FATAL_FAILURE(AddContact(true));
    // The device is made to count as roaming while downloads are limited to the home network,
    // which is what the note in the body tells the user about.
    Config_SetDword(SETTING_DWORD_IS_TEST_ROAM, 1, TRUE);
    Config_SetDword(SETTING_DWORD_IS_ROAMING, 1, TRUE);
    Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE);
    auto notification = Entry(PR_STORE_INBOX_ENTRYID, 3, u"Abroad");
    ASSERT_NO_FATAL_FAILURE(Announce(*notification, MSGID_LIST_NOTIFICATIONS));

    const std::u16string body = BodyOf(kNotificationBubbleId);
    const std::string text(body.begin(), body.end());
    EXPECT_TRUE(Contains(body, u"Abroad")) << text;
    EXPECT_TRUE(Contains(body, std::u16string(Res_LoadUiString(IDS_BUBBLE_ROAMING_NOTE)))) << text;
    const size_t from = body.find(u"file:");
    ASSERT_NE(from, std::u16string::npos) << text;
    // The path is cut out as in the first test: from behind "file:" to just before the closing
    // quote.
    const std::u16string photo = body.substr(from + 5, body.find(u'"', from) - from - 5);
    EXPECT_TRUE(Contains(photo, u"NotifyTempNewMsg\\temp_")) << text;
    EXPECT_NE(GetFileAttributesW(photo.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_NO_FATAL_FAILURE(Press(kNotificationBubbleId, ID_BUBBLE_LINK_RETRIEVE_LATER));
    EXPECT_FALSE(Bubble(kNotificationBubbleId));
    EXPECT_EQ(GetFileAttributesW(photo.c_str()), INVALID_FILE_ATTRIBUTES);
    // Putting the retrieval off closes the bubble and removes its picture, but must not queue a
    // download.
    EXPECT_TRUE(Queue().empty());
}

}  // namespace
}  // namespace main_frame
