// Leaving the compose window: what each road writes, which question it asks,
// what the host is told, and the checks that keep the window open.
#include <gtest/gtest.h>

#include "ComposeWindowFixture.h"
#include "support/ComposeFixtures.h"
#include "core/settings/SettingIds.h"
#include "platform/comms.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "platform/testing.h"

namespace compose_leave_test {

using compose_window_fixture::ComposeWindowTest;

// Ending the form with this command writes nothing by itself. With changes made it asks first, and
// the answer picks between saving, dropping and staying in the window.
constexpr int kCloseDiscard = 1143;
constexpr int kSend = 40020;
// Id of the setting that brings the size check into a plain save. A send checks the size whatever
// this holds, as the last row of the refusal table shows.
constexpr int kNeedCheckMsgSize = 147;

class ComposeLeaveTest : public ComposeWindowTest {
protected:
    // A message that may be sent: a recipient and a text.
    void Sendable()
    {
        // A recipient without slide text would not do: such a send brings up the no-content
        // question, and the box list a test compares would hold that text instead of the expected
        // one.
        Type(IDC_HEADER_TO, u"+15550001");
        ASSERT_TRUE(Window()->SetSlideText(u"Hello"));
    }
    // A failed ASSERT returns from this helper and not from the test, so the test is marked as
    // failed but runs on with the old value.
    static void Set(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }
    // Tests compare this count before and after a command instead of expecting a fixed number,
    // because earlier rounds of the same test may have left messages in the outbox.
    static int Outbox() { return StoreFolderCount(PR_IPM_OUTBOX_ENTRYID); }
};

TEST_F(ComposeLeaveTest, CloseAsksOnlyAboutChangesAndReportsWhatItKept)
{
    // Each row is one way out of the form. In the reply row the subject "Gone" is typed and the
    // box answered with No: the keep-message question comes up, the code is COMPOSE_CLOSE_DISCARD,
    // the stored subject stays empty and the host is told. Editing an existing draft asks about
    // changes instead of the message.
    const struct {
        int command;
        int action;
        LPCWSTR subject;  // typed before closing; null: untouched
        int answer;
        UINT question;    // 0: none asked
        DWORD closeCode;
        std::u16string stored;
        // The close code cannot stand in for this: COMPOSE_CLOSE_NOTHING is the result both of
        // closing an untouched form, which ends it, and of Cancel, which keeps it open.
        bool hostTold;
    } cases[] = {
        {IDOK, COMPOSE_MODE_NEW, u"Kept", IDOK, 0, COMPOSE_CLOSE_SAVED, u"Kept", true},
        {kCloseDiscard, COMPOSE_MODE_NEW, nullptr, IDOK, 0, COMPOSE_CLOSE_NOTHING, u"", true},
        {kCloseDiscard, COMPOSE_MODE_NEW, u"Kept", IDYES, IDS_COMPOSE_KEEP_MESSAGE, COMPOSE_CLOSE_SAVED, u"Kept", true},
        {kCloseDiscard, COMPOSE_MODE_REPLY, u"Gone", IDNO, IDS_COMPOSE_KEEP_MESSAGE, COMPOSE_CLOSE_DISCARD, u"", true},
        {kCloseDiscard, COMPOSE_MODE_FORWARD, u"Gone", IDNO, IDS_COMPOSE_KEEP_MESSAGE, COMPOSE_CLOSE_DISCARD, u"",
         true},
        {kCloseDiscard, COMPOSE_MODE_EDIT, u"Kept", IDYES, IDS_COMPOSE_KEEP_CHANGES, COMPOSE_CLOSE_SAVED, u"Kept", true},
        {kCloseDiscard, COMPOSE_MODE_NEW, u"Stays", IDCANCEL, IDS_COMPOSE_KEEP_MESSAGE, COMPOSE_CLOSE_NOTHING, u"",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " action " << c.action << " answer " << c.answer);
        OpenForm(c.action);
        if (c.subject)
            Type(IDC_HEADER_SUBJECT, c.subject);
        // The answer has to be in place before the command, since the box comes up while the
        // command runs.
        AnswerBoxes(c.answer);
        Command(c.command);
        // The whole list is compared, so a second box, or one where none belongs, fails the row as
        // well.
        EXPECT_EQ(BoxTexts(), c.question ? std::vector<std::u16string>{Text(c.question)}
                                         : std::vector<std::u16string>{});
        EXPECT_EQ(m_form->m_nCloseAction, c.closeCode);
        EXPECT_EQ(StoredSubject(), c.stored);
        EXPECT_EQ(HostTold(), c.hostTold);
        // Only a road that ended gave up the slides.
        EXPECT_EQ(Window()->m_pSlideModel == nullptr, c.hostTold);
    }
}

// Each refusal shows its own message and leaves the window as it was.
TEST_F(ComposeLeaveTest, ChecksBeforeSavingAndSendingKeepTheWindowOpen)
{
    const struct {
        const char *name;
        int command;
        // needSize goes into setting 147, and maxSend is the limit in bytes. The slide rows leave
        // 307200 so that the size cannot be what refuses them.
        DWORD marbek, needSize, maxSend;
        int slides, bytes;
        // The expected text is built when the row runs. For 150000 bytes, (150000 + 1023) / 1024
        // gives 147, and the limit of 102400 bytes gives 100. The lambdas capture nothing, so they
        // convert to plain function pointers.
        std::u16string (*message)(int bytes);
    } cases[] = {
        {"ten slides, save", IDOK, 1, 0, 307200, 10, 0,
         [](int) { return Formatted(IDS_COMPOSE_TOO_MANY_SLIDES, 10, 9); }},
        {"ten slides, send", kSend, 1, 0, 307200, 10, 0,
         [](int) { return Formatted(IDS_COMPOSE_TOO_MANY_SLIDES, 10, 9); }},
        {"too large, save checks it", IDOK, 0, 1, 102400, 1, 150000,
         [](int bytes) { return Formatted(IDS_SEND_TOO_LARGE, (bytes + 1023) / 1024, 100); }},
        {"too large, send always checks it", kSend, 0, 0, 102400, 1, 150000,
         [](int bytes) { return Formatted(IDS_SEND_TOO_LARGE, (bytes + 1023) / 1024, 100); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All the settings are written anew in each round and before the form opens, so no row
        // depends on what the row before it left.
        Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, c.marbek);
        Set(kNeedCheckMsgSize, c.needSize);
        Set(SETTING_DWORD_MAX_SLIDES, 9);
        // The helper may fail an ASSERT of its own, which would leave just the helper; the macro
        // ends this test too.
        ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(c.maxSend));
        OpenForm();
        Sendable();
        // The count starts at 1 because the new form already has a slide. Nine insertions make
        // ten, one above the limit of 9.
        for (int i = 1; i < c.slides; ++i)
            ASSERT_EQ(Window()->m_pSlideModel->InsertSlide(-1, 0, nullptr), 1);
        if (c.bytes)
            MakeMessageSize(c.bytes);
        const int outbox = Outbox();
        AnswerBoxes(IDOK);
        Command(c.command);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{c.message(c.bytes)});
        EXPECT_FALSE(HostTold());
        EXPECT_NE(Window()->m_pSlideModel, nullptr);
        EXPECT_EQ(Outbox(), outbox);
    }

    // Without setting 147 the same message is saved.
    Set(kNeedCheckMsgSize, 0);
    // The limit of 102400 bytes is still in force from the last row, so 150000 bytes stay too
    // large and the switched-off setting is what lets the save through.
    OpenForm();
    Sendable();
    MakeMessageSize(150000);
    AnswerBoxes(IDOK);
    Command(IDOK);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(HostTold());
    EXPECT_EQ(m_form->m_nCloseAction, DWORD(COMPOSE_CLOSE_SAVED));
}

TEST_F(ComposeLeaveTest, SendAsksWithTheSizeInKilobytesRoundedUp)
{
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 1);
    ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(307200));
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        OpenForm();
        Sendable();
        // The size is below the limit of 307200, so the send gets as far as the question. The
        // expected 201 is one more than 204800 / 1024 = 200, and the refusal's formula would give
        // 200, so the number is written out here.
        MakeMessageSize(204800);
        const int outbox = Outbox();
        AnswerBoxes(answer);
        Command(kSend);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Formatted(IDS_COMPOSE_CONFIRM_SIZE, 201)});
        // The comparison adds 1 for Yes and 0 for No.
        EXPECT_EQ(Outbox(), outbox + (answer == IDYES));
        EXPECT_EQ(HostTold(), answer == IDYES);
        EXPECT_EQ(m_form->m_nCloseAction, DWORD(answer == IDYES ? COMPOSE_CLOSE_SENT : COMPOSE_CLOSE_NOTHING));
    }
}

// Yes hands the text to a text-message form without a second question and
// gives up the MMS, but only once a composer took it; No sends the MMS.
// The messaging host a hand-off started ends as a user closes it, so that
// it outlives neither the case nor the test.
void EndMessagingHost()
{
    HWND host = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr);
    if (!host)
        return;
    // Posting returns before the window has handled the message, so the loop below waits for the
    // window to go, for about five seconds at most (250 times 20 ms).
    PostMessageW(host, WM_CLOSE, 0, 0);
    for (int i = 0; i < 250 && IsWindow(host); ++i)
        Sleep(20);
    EXPECT_FALSE(IsWindow(host)) << "the messaging host ended";
}

TEST_F(ComposeLeaveTest, AMessageWithoutContentMayGoAsATextMessage)
{
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 0);
    const struct {
        int answer;
        // handedOver is read from the form's m_bDiscardOnClose, sent from the outbox and the
        // host's notice. A hand-off sets the first and leaves the other two alone.
        bool composer, handedOver, sent;
    } cases[] = {
        {IDYES, true, true, false},
        {IDYES, false, true, false},
        {IDNO, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << (c.composer ? " with" : " without") << " composer");
        // The file's presence decides the road, so an empty one is enough.
        if (c.composer)
            device.WriteFile("Windows/Quiller.exe", "");
        else
            File_Delete(u"\\Windows\\Quiller.exe");
        OpenForm();
        Type(IDC_HEADER_TO, u"+15550001");
        // The subject is the text that gets handed over. No slide text is set, which is what makes
        // the message count as one without content.
        Type(IDC_HEADER_SUBJECT, u"Short");
        const int outbox = Outbox();
        // The record of mail calls grows over the rounds, so the count before the command is the
        // base for the comparison.
        const size_t calls = Test_ReadMailCalls().size();
        AnswerBoxes(c.answer);
        Command(kSend);
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_COMPOSE_NO_CONTENT)});
        const std::vector<TEST_MAIL_CALL> mail = Test_ReadMailCalls();
        if (c.answer == IDYES && !c.composer) {
            // Without the composer the request goes to the messaging host,
            // which takes it over.
            ASSERT_EQ(mail.size(), calls + 1);
            EXPECT_EQ(mail.back().call, "MailComposeMessage");
            EXPECT_NE(mail.back().arguments.find("IPM.SMStext"), std::string::npos);
            EXPECT_NE(mail.back().arguments.find("+15550001"), std::string::npos);
            EXPECT_NE(mail.back().arguments.find("Short"), std::string::npos);
        } else {
            EXPECT_EQ(mail.size(), calls);
        }
        EXPECT_EQ(bool(Window()->m_bDiscardOnClose), c.handedOver);
        EXPECT_EQ(Outbox(), outbox + int(c.sent));
        EXPECT_EQ(HostTold(), c.sent);
        EndMessagingHost();
    }
}

TEST_F(ComposeLeaveTest, AnUndownloadedForwardGoesWithoutTheChecks)
{
    // Every check would refuse this message: ten slides, far too large.
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 1);
    Set(SETTING_DWORD_MAX_SLIDES, 9);
    ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(1024));
    OpenForm(COMPOSE_MODE_FORWARD);
    // PrepareTest gives its source this same state for a message not yet retrieved.
    Window()->m_nMessageState = 3;
    Type(IDC_HEADER_TO, u"+15550001");
    for (int i = 1; i < 10; ++i)
        ASSERT_EQ(Window()->m_pSlideModel->InsertSlide(-1, 0, nullptr), 1);
    const int outbox = Outbox();
    // With No as the answer, a size question that came up by mistake would stop the send and fail
    // the test instead of being waved through.
    AnswerBoxes(IDNO);
    Command(kSend);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Outbox(), outbox + 1);
    EXPECT_EQ(m_form->m_nCloseAction, DWORD(COMPOSE_CLOSE_SENT));
    CMsgProps *props = m_form->m_pMessage->GetProps();
    EXPECT_EQ(props->GetState(), 6);
    EXPECT_EQ(props->GetFlags() & 0x20, 0x20u);
}

TEST_F(ComposeLeaveTest, FixedDiallingRefusesAnotherNumber)
{
    Set(SETTING_DWORD_SUPPORT_FDN, 1);
    // The SIM is described by registry values: present, fixed dialling active, and a list of one
    // entry named "1". The recipient +15550001 is not that entry.
    ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"Present", 1, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"FdnActive", 1, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteDword(SIM_STATE_KEY, u"FdnTotal", 1, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteString(SIM_FDN_KEY, u"1", u"5551234567", FALSE, HKEY_LOCAL_MACHINE));
    OpenForm();
    Sendable();
    const int outbox = Outbox();
    AnswerBoxes(IDOK);
    Command(kSend);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Text(IDS_BUBBLE_WARNING_REFUSED)});
    EXPECT_EQ(Outbox(), outbox);
    EXPECT_FALSE(HostTold());
}

// A send the store did not take is not reported as sent: the draft stays,
// the user is told, and the host hears that the form is done.
TEST_F(ComposeLeaveTest, AFailedSubmitKeepsTheDraftAndSaysSo)
{
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 0);
    for (const char *road : {"draft deleted behind the form", "outbox id names nothing"}) {
        SCOPED_TRACE(road);
        OpenForm();
        Sendable();
        // The first letter of the road's name picks the branch, so a renamed or added road has to
        // keep to this. Both breakages come after the form is open and filled, so that it is the
        // send that fails.
        if (road[0] == 'd') {
            ENTRYLIST list{1, &m_storedId};
            CStoreHelper helper(m_session.store);
            ASSERT_EQ(helper.DeleteMessages(PR_STORE_DRAFTS_ENTRYID, &list), S_OK);
        } else {
            BYTE nowhere[] = {0, 0, 0, 0, 9, 9, 9, 9};
            SPropValue value{};
            value.ulPropTag = PR_IPM_OUTBOX_ENTRYID;
            value.Value.bin = {sizeof nowhere, nowhere};
            // Nothing restores the outbox id afterwards. This road therefore has to come last, or
            // the next one would start with a broken outbox.
            ASSERT_EQ(m_session.store->SetProps(1, &value, nullptr), S_OK);
        }
        AnswerBoxes(IDOK);
        Command(kSend);
        ASSERT_FALSE(BoxTexts().empty());
        // Another box may come before this one, so just the last text is checked. The ASSERT above
        // guards back() against an empty list.
        EXPECT_EQ(BoxTexts().back(), Text(IDS_COMPOSE_SEND_FAILED_KEPT));
        EXPECT_EQ(m_form->m_nCloseAction, DWORD(COMPOSE_CLOSE_SAVED));
        EXPECT_TRUE(HostTold());
    }
}

}  // namespace compose_leave_test
