// Replies, forwards and new messages handed to the composer: what each
// request carries, the reply marker it leaves for the compose form, and
// that a request that reached no composer reports 0 and leaves no marker.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/framework/ResModule.h"
#include "core/net/ComposerFixture.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "forms/compose/ComposeHandOff.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"

namespace compose_handoff_test {

using namespace composer_test;

// The fields of a compose request in the order of the request file.
struct Request {
    // RequestFileOf and LastCall fill and read these by position, so the order must not change.
    // Extra is the Bcc of a messaging call, and it carries the reply word in a reply by MMS or
    // voice mail.
    std::u16string to, extra, subject, account, messageClass, body;
};

// A logged-on device whose process has the forms' strings, with the
// messaging host kept to the journal.
class ComposeHandOffTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base comes first because the store helper is built on the session it opens.
        StoreTest::SetUp();
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        m_helper = std::make_unique<CStoreHelper>(m_session.store);
    }
    void TearDown() override
    {
        // Taken down in reverse: the helper goes while its store is still there, and the global
        // pointer is cleared before the strings it leads to are unloaded.
        m_helper.reset();
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        m_resources.Unload();
        StoreTest::TearDown();
    }

    // A stored message of the class from "+15550001", subject "Hello",
    // whose twelve header values are 1, 0, 0, 0, 0, 0, 128, 129, 129, 0,
    // 0, 0.
    std::unique_ptr<CMMSMessage> Stored(LPCWSTR messageClass)
    {
        IMessage *created = nullptr;
        EXPECT_EQ(S_OK, m_helper->CreateMessage(PR_STORE_INBOX_ENTRYID, &created));
        if (!created)
            return nullptr;
        // The id is read before the created object is released; the message is then opened anew
        // from the store by that id, so it does not share the object it was created with. Null
        // comes back only when the creation failed.
        const std::vector<BYTE> id = EntryIdOf(created);
        created->Release();
        auto message = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(message->Open(ULONG(id.size()), id.data(), nullptr, 0));
        CMsgProps *props = message->GetProps();
        EXPECT_TRUE(props->SetMessageClass(messageClass) && props->SetSubject(u"Hello") &&
                    props->SetFrom(u"+15550001"));
        // The setters stand in the order of the twelve values, so they can be read off against the
        // text a forward carries. The ones that are not 0 are the first (1), the seventh (128),
        // the eighth and the ninth (129 each). A change here has to be repeated in the forward
        // test.
        EXPECT_TRUE(props->SetDeliveryReport(TRUE) && props->SetReadReport(FALSE) && props->SetExpiryAbsolute(FALSE) &&
                    props->SetDeliveryTimeAbsolute(FALSE) && props->SetOptionAbsolute(FALSE) &&
                    props->SetReportStatus(0) && props->SetMmsClass(128) && props->SetPriority(129) &&
                    props->SetSenderVisibility(129) && props->SetOptionByte(0) && props->SetDate(0) &&
                    props->SetExpiry(0));
        return message;
    }

    static std::u16string PackagePath(CMMSMessage &message)
    {
        CString path;
        return S(*message.GetPackagePath(&path));
    }

    // A failed ASSERT in a helper ends the helper only; the test that called it goes on with the
    // old setting.
    void SetStoreBoolean(ULONG tag, BOOL set)
    {
        SPropValue value{};
        value.ulPropTag = tag;
        value.Value.b = set ? 1 : 0;
        ASSERT_EQ(m_session.store->SetProps(1, &value, nullptr), S_OK);
    }

    // The file decides the way a request takes: with it, a request file is written and the
    // composer started; without it, a messaging call is made. An empty file is enough, since the
    // tests read the starts from a journal.
    void InstallComposer() { device.WriteFile("Windows/Quiller.exe", ""); }

    std::string RequestFileOf(const Request &r) const
    {
        return RequestFile({r.to, r.extra, r.subject, r.account, r.messageClass, r.body});
    }

    // The messaging call this thread made last, as the request file's fields.
    static Request LastCall()
    {
        // Besides returning the texts, this checks what the requests have in common: flags 1, no
        // Cc and no attachments. A null text fails here and is returned as "<null>", so a later
        // comparison fails as well and cannot mistake it for an empty one.
        const MAILHOST_REQUEST call = LastComposeCall();
        EXPECT_EQ(call.flags, 1u);
        EXPECT_EQ(call.cc, std::nullopt);
        EXPECT_TRUE(call.attachments.empty());
        // An empty text goes as an empty string, never as null.
        for (const std::optional<std::u16string> *text :
             {&call.to, &call.bcc, &call.subject, &call.account, &call.messageClass, &call.body})
            EXPECT_TRUE(text->has_value());
        return {call.to.value_or(u"<null>"),      call.bcc.value_or(u"<null>"),
                call.subject.value_or(u"<null>"), call.account.value_or(u"<null>"),
                call.messageClass.value_or(u"<null>"), call.body.value_or(u"<null>")};
    }

    static bool NoMarker() { return Config_ReadIpcMarker() == CONFIG_NO_IPC_MARKER; }

    JournalHostMap hostMap{device.Root(), JournalHostMap::kNoMessagingHost};
    CResModule m_resources;
    std::unique_ptr<CStoreHelper> m_helper;
};

// EXPECT_EQ needs this to compare two requests; a field added to Request has to be added here too,
// or a difference in it would go unnoticed.
bool operator==(const Request &a, const Request &b)
{
    return a.to == b.to && a.extra == b.extra && a.subject == b.subject && a.account == b.account &&
           a.messageClass == b.messageClass && a.body == b.body;
}

// Found by GoogleTest through the namespace of Request, so a failed comparison prints the six
// texts and not the raw bytes of the object.
void PrintTo(const Request &r, std::ostream *os)
{
    for (const std::u16string *field : {&r.to, &r.extra, &r.subject, &r.account, &r.messageClass, &r.body})
        *os << testing::PrintToString(*field) << " ";
}

TEST_F(ComposeHandOffTest, AnMmsOrVoiceMailReplyCarriesThePrefixedSubjectAndTheMarker)
{
    InstallComposer();
    const struct {
        int kind;
        Request request;
    } cases[] = {
        {MSG_REPLY_MMS, {u"+15550001", u"VelmoraMenuExtReply", u"Re:Hello", u"MMS", u"IPM.MMS", u""}},
        {MSG_REPLY_VOICEMAIL,
         {u"+15550001", u"VelmoraMenuExtReply", u"Re:Hello", u"Voice Mail", u"IPM.VoiceMail", u""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Without this the marker of the first reply would still be there and would satisfy the
        // check for the second.
        ASSERT_TRUE(Config_ClearIpcMarker());
        // The source is an MMS for both replies: the kind asked for sets the account and the
        // class, not the class of the message answered.
        auto message = Stored(u"IPM.MMS");
        EXPECT_EQ(Msg_Reply(message.get(), c.kind), 1);
        EXPECT_EQ(device.ReadFile(kRequestHostPath), RequestFileOf(c.request));
        EXPECT_EQ(Config_ReadIpcMarker(), 4096u);
    }
    const std::vector<TEST_LAUNCH> starts = LaunchesOf(kComposerProgram);
    // One start for each reply, and no messaging call beside it: the two ways exclude each other.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].args, kRequestPath);
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

TEST_F(ComposeHandOffTest, AnSmsReplyHasNoSubjectNorMarkerAndABlankBodyOnlyToKeepTheSignatureOff)
{
    // A single blank is expected in just one of the four combinations, with the signature on but
    // not wanted on replies. In the other three the body stays empty.
    const struct {
        BOOL useSignature, useOnReply;
        std::u16string body;
    } cases[] = {
        {FALSE, FALSE, u""},
        {TRUE, FALSE, u" "},
        {TRUE, TRUE, u""},
        {FALSE, TRUE, u""},
    };
    auto message = Stored(u"IPM.MMS");
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.useSignature << c.useOnReply);
        SetStoreBoolean(PR_CE_USE_SIGNATURE, c.useSignature);
        SetStoreBoolean(PR_CE_USE_SIGNATURE_REPLY_FORWARD, c.useOnReply);
        // No composer is installed in this test, so the reply arrives as a messaging call and
        // LastCall can read it.
        EXPECT_EQ(Msg_Reply(message.get(), MSG_REPLY_SMS), 1);
        EXPECT_EQ(LastCall(), (Request{u"+15550001", u"", u"", u"SMS", u"IPM.SMStext", c.body}));
        EXPECT_TRUE(NoMarker());
    }

    // Without a store of the process the body stays empty.
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    EXPECT_EQ(Msg_Reply(message.get(), MSG_REPLY_SMS), 1);
    EXPECT_EQ(LastCall().body, u"");
    // Put back before the teardown, which runs with the session's store again in place.
    QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
}

TEST_F(ComposeHandOffTest, AForwardCarriesThePackageAndItsHeaderValuesWithTheMarker)
{
    InstallComposer();
    auto message = Stored(u"IPM.MMS");
    EXPECT_EQ(Msg_Forward(message.get()), 1);
    // The spacing is part of the expected text, including the missing blank before the ninth
    // value, because the whole request file is compared. To therefore reads as the package path,
    // "=" and 1, five times 0, 128, 129, 129 and three times 0.
    const std::u16string to = PackagePath(*message) + u"=1 : 0 : 0 : 0 : 0 : 0 : 128 : 129 :129 : 0 : 0 : 0";
    EXPECT_EQ(device.ReadFile(kRequestHostPath), RequestFileOf({to, u"", u"Fw:Hello", u"MMS", u"IPM.MMS", u""}));
    EXPECT_EQ(LaunchesOf(kComposerProgram).size(), 1u);
    EXPECT_EQ(Config_ReadIpcMarker(), 4096u);
}

TEST_F(ComposeHandOffTest, OnlyAMessageOfAClassWithAnAccountIsForwarded)
{
    auto sms = Stored(u"IPM.SMStext");
    EXPECT_EQ(Msg_Forward(sms.get()), 1);
    const Request call = LastCall();
    EXPECT_EQ(call.account, u"SMS");
    EXPECT_EQ(call.messageClass, u"IPM.SMStext");
    // A forward leaves the marker for an SMS as well, and also when it goes out as a messaging
    // call and not through the composer.
    EXPECT_EQ(Config_ReadIpcMarker(), 4096u);

    ASSERT_TRUE(Config_ClearIpcMarker());
    // Counted beforehand because the SMS forward has already left a call; the requests below must
    // add nothing to either journal.
    const size_t calls = Test_ReadMailCalls().size();
    const size_t launches = Test_ReadLaunchJournal().size();
    auto note = Stored(u"IPM.Note");
    EXPECT_EQ(Msg_Forward(note.get()), 0);
    EXPECT_EQ(Msg_Forward(nullptr), 0);
    EXPECT_EQ(Msg_Reply(nullptr, MSG_REPLY_MMS), 0);
    // A kind that is no reply kind is turned down even though the message is valid.
    EXPECT_EQ(Msg_Reply(note.get(), 3), 0);
    EXPECT_EQ(Test_ReadMailCalls().size(), calls);
    EXPECT_EQ(Test_ReadLaunchJournal().size(), launches);
    EXPECT_TRUE(NoMarker());
}

TEST_F(ComposeHandOffTest, ANewMessageTakesTheAccountAndClassOfItsKind)
{
    const struct {
        int kind;
        std::u16string account, messageClass;
    } cases[] = {
        {MSG_COMPOSE_SMS, u"SMS", u"IPM.SMStext"},
        {MSG_COMPOSE_MMS, u"MMS", u"IPM.MMS"},
        {MSG_COMPOSE_EMAIL, u"E-mail", u"IPM.Note"},
        {MSG_COMPOSE_VOICEMAIL, u"Voice Mail", u"IPM.VoiceMail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // The two recipients go through as one text, with the separator kept as given.
        EXPECT_EQ(Msg_ComposeByKind(u"+15550002;a@b.c", c.kind, u"see you"), 1);
        EXPECT_EQ(LastCall(), (Request{u"+15550002;a@b.c", u"", u"", c.account, c.messageClass, u"see you"}));
    }
    EXPECT_TRUE(NoMarker());

    // Installed only now, so that for the unknown kinds both ways are open and the checks below
    // show that neither was taken: no call, no start and no request file.
    InstallComposer();
    const size_t calls = Test_ReadMailCalls().size();
    for (int kind : {4, -1}) {
        EXPECT_EQ(Msg_ComposeByKind(u"+15550002", kind, u"x"), 0);
        EXPECT_EQ(Msg_ComposeByKind(HWND(nullptr), u"+15550002", kind, u"x"), 0);
    }
    EXPECT_EQ(Test_ReadMailCalls().size(), calls);
    EXPECT_TRUE(LaunchesOf(kComposerProgram).empty());
    EXPECT_FALSE(std::filesystem::exists(device.Host(kRequestHostPath)));
}

TEST_F(ComposeHandOffTest, TheFormsWithAWindowHandOverTheSameRequests)
{
    auto message = Stored(u"IPM.MMS");
    // Any window, or none: it is not used.
    const HWND window = HWND(uintptr_t(0x1234));
    const struct {
        const char *name;
        // Lambdas without captures convert to plain function pointers, so each row can pair the
        // form without a window with the one that takes it.
        int (*plain)(CMMSMessage *);
        int (*windowed)(HWND, CMMSMessage *);
    } builders[] = {
        {"reply by SMS", [](CMMSMessage *m) { return Msg_Reply(m, MSG_REPLY_SMS); },
         [](HWND w, CMMSMessage *m) { return Msg_Reply(w, m, MSG_REPLY_SMS); }},
        {"reply by MMS", [](CMMSMessage *m) { return Msg_Reply(m, MSG_REPLY_MMS); },
         [](HWND w, CMMSMessage *m) { return Msg_Reply(w, m, MSG_REPLY_MMS); }},
        {"forward", [](CMMSMessage *m) { return Msg_Forward(m); },
         [](HWND w, CMMSMessage *m) { return Msg_Forward(w, m); }},
        {"new e-mail", [](CMMSMessage *) { return Msg_ComposeByKind(u"a@b.c", MSG_COMPOSE_EMAIL, u"hi"); },
         [](HWND w, CMMSMessage *) { return Msg_ComposeByKind(w, u"a@b.c", MSG_COMPOSE_EMAIL, u"hi"); }},
    };
    for (const auto &b : builders) {
        SCOPED_TRACE(b.name);
        // Has to stop the test on failure, since LastCall would otherwise read the call of another
        // request and compare that.
        ASSERT_EQ(b.plain(message.get()), 1);
        const Request plain = LastCall();
        ASSERT_EQ(b.windowed(window, message.get()), 1);
        EXPECT_EQ(LastCall(), plain);
        // Compares only the results for a null message, as the rows differ: the forward gives 0,
        // while the new e-mail does not look at its message at all.
        EXPECT_EQ(b.windowed(nullptr, nullptr), b.plain(nullptr));
    }
}

TEST_F(ComposeHandOffTest, ARequestThatReachedNoComposerGivesZeroAndTakesTheMarkerBack)
{
    auto message = Stored(u"IPM.MMS");
    const struct {
        const char *name;
        int (*handOff)(CMMSMessage *);
    } builders[] = {
        {"reply by MMS", [](CMMSMessage *m) { return Msg_Reply(m, MSG_REPLY_MMS); }},
        {"reply by SMS", [](CMMSMessage *m) { return Msg_Reply(m, MSG_REPLY_SMS); }},
        {"forward", [](CMMSMessage *m) { return Msg_Forward(m); }},
        {"new message", [](CMMSMessage *) { return Msg_ComposeByKind(u"+15550002", MSG_COMPOSE_MMS, u""); }},
    };

    // The composer is there but its request file cannot be written.
    InstallComposer();
    // A directory under the request file's name makes it impossible to write the file, while the
    // composer itself is still found.
    std::filesystem::create_directories(device.Host(kRequestHostPath));
    for (const auto &b : builders) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.handOff(message.get()), 0);
        // A marker left by a request that went nowhere would be picked up by the next compose
        // form, which might then take a new message for a reply.
        EXPECT_TRUE(NoMarker());
    }
    EXPECT_TRUE(LaunchesOf(kComposerProgram).empty());
    // A failed request file does not send the request on to the messaging application; the
    // hand-off simply ends with 0.
    EXPECT_TRUE(Test_ReadMailCalls().empty());

    // No composer, and the messaging application cannot be started.
    std::filesystem::remove(device.Host("Windows/Quiller.exe"));
    // With the composer gone the request takes the messaging way, and mapping that program to a
    // missing one makes its start fail too.
    MapToMissingProgram(device.Root(), "\\Windows\\tmail.exe");
    for (const auto &b : builders) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.handOff(message.get()), 0);
        EXPECT_TRUE(NoMarker());
    }
    EXPECT_TRUE(LaunchesOf(kComposerProgram).empty());
}

}  // namespace compose_handoff_test
