// The send calls without a user interface: what they refuse, in which
// order, and the one message a successful call leaves in the Outbox.
#include <string>
#include <vector>

#include "core/settings/SettingIds.h"
#include "platform/testing.h"
#include "store/builder/BuilderFixture.h"
#include "support/LaunchJournal.h"
#include "transport/service/SendExports.h"

namespace {

using builder_test::BuilderTest;

// What the Outbox's one message carries.
struct OutboxMessage {
    std::u16string subject, to, toNames, messageClass;
    DWORD flags = 0;
    BOOL favourite = FALSE;
};

// Expected classes are read from the configuration, so the tests follow the setting instead of
// repeating its text.
std::u16string SendExportsClass(int id)
{
    CString value;
    return S(*Config_GetString(id, &value, 260));
}

class SendExports : public BuilderTest {
protected:
    void SetUp() override
    {
        text = Put("hello.txt", "\xEF\xBB\xBFHello");
        slides = {Slide(0, nullptr, nullptr, nullptr, text.c_str())};
        // The record keeps raw pointers into text and slides, which is why both are members. A
        // test that assigns new slides has to set info.slides again, since the assignment may move
        // the vector's storage.
        info = MMS_NOUI_INFO{sizeof(MMS_NOUI_INFO), slides.data(), 1, nullptr, 0, 0, u"Hi", u"+15550002"};
    }

    // Reads the Outbox's message and deletes it.
    static OutboxMessage TakeSent()
    {
        // The values are copied into plain strings while the message is still open, so the result
        // stays usable after the message has been deleted.
        OutboxMessage read;
        TakeOutboxMessage([&](CMMSMessage &message) {
            CMsgProps *props = message.GetProps();
            CString subject, to, names, messageClass;
            read.subject = S(*props->GetSubject(&subject));
            props->GetRecipients(&to, nullptr, nullptr);
            props->GetRecipientNames(&names, nullptr, nullptr);
            read.to = S(to);
            read.toNames = S(names);
            read.messageClass = S(*props->GetMessageClass(&messageClass));
            read.flags = props->GetFlags();
            read.favourite = props->GetKindral();
        });
        return read;
    }

    std::u16string text;
    std::vector<MMS_NOUI_SLIDE> slides;
    MMS_NOUI_INFO info{};
};

TEST_F(SendExports, SwitchedOffRefusesBeforeTheRecordButAfterTheShapeChecks)
{
    // With the switch off, the error code shows which check came first. The plain message calls
    // answer SEND_E_SWITCHED_OFF even for a null record, so they never look at it. The voice mail
    // and Vidra record calls report a null record or a bad shape before the switch.
    SetDword(SETTING_DWORD_PUSH_POLICY, 0);
    // A single slide is expected to have index 0; this one has index 1 and so fails the shape
    // check although the count is right.
    const MMS_NOUI_SLIDE second[] = {Slide(1, nullptr, nullptr, nullptr, text.c_str())};
    MMS_NOUI_INFO wrongIndex = info;
    wrongIndex.slides = second;
    MMS_NOUI_INFO twoSlides = info;
    const MMS_NOUI_SLIDE both[] = {slides[0], Slide(1, nullptr, nullptr, nullptr, text.c_str())};
    twoSlides.slides = both;
    twoSlides.slideCount = 2;
    const MMS_NOUI_FILE_INFO file{u"Hi", u"+15550002", text.c_str(), 0};

    EXPECT_EQ(SendMessageNoUIEx(nullptr), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendMessageForKindralEx(nullptr, u"Ann"), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendMessageNoUI(nullptr), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendVoicemailNoUI(&file), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendVoicemailNoUIEx(&info), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendVidraNoUIEx(&info), SEND_E_SWITCHED_OFF);
    EXPECT_EQ(SendVoicemailNoUIEx(nullptr), SEND_E_ARGUMENT);
    EXPECT_EQ(SendVidraNoUIEx(nullptr), SEND_E_ARGUMENT);
    EXPECT_EQ(SendVoicemailNoUIEx(&wrongIndex), SEND_E_SHAPE);
    EXPECT_EQ(SendVidraNoUIEx(&twoSlides), SEND_E_SHAPE);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID) + Count(PR_IPM_OUTBOX_ENTRYID), 0);
}

TEST_F(SendExports, RecipientListsAreCheckedEntryByEntry)
{
    std::u16string twenty, twentyOne;
    for (int i = 0; i < 21; ++i) {
        const std::u16string entry = u"+155500" + Widen(std::to_string(10 + i)) + u";";
        (i < 20 ? twenty : twentyOne) += entry;
    }
    // Until here twentyOne holds only the last entry, because the loop put the first twenty,
    // +15550010 to +15550029, into the other string. Joined, the two lists sit on either side of
    // the limit: 20 recipients pass and 21 are refused.
    twentyOne = twenty + twentyOne;
    // One closing semicolon is accepted, but an empty entry is refused at the start, in the middle
    // or as a second semicolon at the end. One bad address spoils a list whose other entries are
    // good.
    const struct {
        std::u16string text;
        int result;
    } cases[] = {
        {u"+15550002;", 0},
        {u"+15550002;ann@example.com", 0},
        {u";+15550002", SEND_E_RECIPIENTS},
        {u"", SEND_E_RECIPIENTS},
        {u"5", SEND_E_RECIPIENTS},
        {u"+15550002;;", SEND_E_RECIPIENTS},
        {u"+15550002;;ann@example.com", SEND_E_RECIPIENTS},
        {u"+15550002;not an address", SEND_E_RECIPIENTS},
        {twenty, 0},
        {twentyOne, SEND_E_TOO_MANY_RECIPIENTS},
    };
    for (const auto &c : cases) {
        // Narrowing each character is enough for the trace, as the texts are plain ASCII.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        EXPECT_EQ(Send_CheckRecipients(c.text.c_str()), c.result);
    }
}

TEST_F(SendExports, ARecordWithoutItsPartsIsRefused)
{
    MMS_NOUI_INFO wrongSize = info;
    // The size field has to match the structure, so a record claiming four bytes more is refused.
    wrongSize.cbSize = sizeof(MMS_NOUI_INFO) + 4;
    MMS_NOUI_INFO noSubject = info;
    noSubject.subject = nullptr;
    MMS_NOUI_INFO noSlide = info;
    // The slide pointer stays valid; the count of 0 alone makes the record incomplete.
    noSlide.slideCount = 0;
    MMS_NOUI_INFO oneCharacter = info;
    oneCharacter.recipients = u"5";
    const MMS_NOUI_FILE_INFO emptyPath{u"Hi", u"+15550002", u"", 0};

    EXPECT_EQ(SendMessageNoUIEx(&wrongSize), SEND_E_SIZE_FIELD);
    EXPECT_EQ(SendMessageNoUIEx(&noSubject), SEND_E_ARGUMENT);
    EXPECT_EQ(SendMessageNoUIEx(&noSlide), SEND_E_ARGUMENT);
    EXPECT_EQ(SendMessageNoUIEx(&oneCharacter), SEND_E_RECIPIENTS);
    EXPECT_EQ(SendMessageNoUI(&emptyPath), SEND_E_ARGUMENT);
    // Refusals must come before anything is stored, so neither folder may have gained a message
    // from the five calls.
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID) + Count(PR_IPM_OUTBOX_ENTRYID), 0);
}

TEST_F(SendExports, ASubjectIsCutOnlyByTheSlideCall)
{
    const std::u16string fifty(50, u's');
    info.subject = fifty.c_str();
    ASSERT_EQ(SendMessageNoUIEx(&info), 0);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);
    EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 1);
    // Taking the message also empties the Outbox, so the second send below is again the only one
    // there.
    OutboxMessage sent = TakeSent();
    // Fifty characters go in and the slide call keeps the first 40; the file call further down
    // keeps all 50.
    EXPECT_EQ(sent.subject, fifty.substr(0, 40));
    // The recipient was given without a semicolon and is stored with one closing it.
    EXPECT_EQ(sent.to, u"+15550002;");
    EXPECT_EQ(sent.messageClass, SendExportsClass(SETTING_STRING_MMS_CLASS_NAME));
    EXPECT_FALSE(sent.favourite);

    const MMS_NOUI_FILE_INFO file{fifty.c_str(), u"+15550002", text.c_str(), 0};
    ASSERT_EQ(SendMessageNoUI(&file), 0);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);
    sent = TakeSent();
    EXPECT_EQ(sent.subject, fifty);
}

TEST_F(SendExports, TheFavouritesCallNamesItsRecipients)
{
    ASSERT_EQ(SendMessageForKindralEx(&info, u"Ann"), 0);
    const OutboxMessage sent = TakeSent();
    EXPECT_EQ(sent.to, u"+15550002;");
    // The name is closed with a semicolon like the address, so both lists have one entry each.
    EXPECT_EQ(sent.toNames, u"Ann;");
    EXPECT_TRUE(sent.favourite);
}

TEST_F(SendExports, AVoiceMailGetsItsClassAndFlag)
{
    const std::u16string sound = Put("note.wav", Wav(2000));
    slides = {Slide(0, nullptr, nullptr, sound.c_str(), nullptr)};
    // The fixture's record still points at the old slides, so it is redirected after the
    // assignment.
    info.slides = slides.data();
    ASSERT_EQ(SendVoicemailNoUIEx(&info), 0);
    const OutboxMessage sent = TakeSent();
    EXPECT_EQ(sent.messageClass, SendExportsClass(SETTING_STRING_VOICEMAIL_CLASS));
    // Only this bit is compared, which leaves the other flags free to change.
    EXPECT_EQ(sent.flags & 0x1000, 0x1000u);
}

TEST_F(SendExports, FlagBitZeroStartsTheMessagingApplicationFirst)
{
    // The transport host does not run here: its start is only journalled,
    // and one pass of the wait is enough. The host itself starts in the
    // tools' tests, where the send is a client program's.
    JournalHostMap journalOnly(device.Root(), {"tessalytransport.exe", "tmail.exe"});
    // The wait for the transport host is kept short, since the host never comes up in this test.
    SetDword(SETTING_DWORD_TRANSPORT_READY_TIMEOUT, 1);
    info.flags = 1;
    ASSERT_EQ(SendMessageNoUIEx(&info), 0);
    bool started = false;
    // The launch journal may hold other starts too, so one matching entry is enough, but program,
    // arguments and outcome must all agree.
    for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
        started |= launch.program == "\\Windows\\tmail.exe" && launch.args == "-RunInBKG" && launch.outcome == "journal";
    EXPECT_TRUE(started);
    EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 1);
}

TEST_F(SendExports, AFailedBuildLeavesNoDraft)
{
    const std::u16string sound = Put("note.wav", Wav(2000));
    // The sound is passed in the picture's position, which makes the build fail with
    // NOUI_E_WRONG_PLACE.
    slides = {Slide(0, nullptr, sound.c_str(), nullptr, nullptr)};
    info.slides = slides.data();
    EXPECT_EQ(SendMessageNoUIEx(&info), NOUI_E_WRONG_PLACE);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID) + Count(PR_IPM_OUTBOX_ENTRYID), 0);
}

TEST_F(SendExports, AFailedMoveToTheOutboxLeavesNoDraft)
{
    // The store's Outbox entry id names nothing, so the move cannot happen.
    STORE_SESSION session{};
    ASSERT_TRUE(StoreSession_Logon(&session));
    BYTE nowhere[] = {0, 0, 0, 0, 1, 2, 3, 4};
    SPropValue outbox{};
    outbox.ulPropTag = PR_IPM_OUTBOX_ENTRYID;
    outbox.Value.bin = SBinary{sizeof(nowhere), nowhere};
    const HRESULT pointed = session.store->SetProps(1, &outbox, nullptr);
    // The session is closed before the result is checked, because a failed ASSERT would leave the
    // test with the session still open.
    StoreSession_Logoff(&session);
    ASSERT_EQ(pointed, S_OK);

    // The failure of the move reaches the caller as the HRESULT itself, not as one of the SEND_E
    // codes.
    EXPECT_EQ(SendMessageNoUIEx(&info), int(E_FAIL));
    // Only the drafts are counted, as the store's entry for the Outbox no longer leads to a
    // folder.
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);
}

}  // namespace
