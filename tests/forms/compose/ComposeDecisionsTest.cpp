// What a compose request comes to before its form exists: refused
// attachments against the creation modes, voice mail, reports as source,
// capture requests, the reply marker with its Bcc or forward request, and
// forwards and edits of messages never retrieved.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "core/media/SlideLayout.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeDecisions.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"

namespace compose_decisions_test {

// Shown() gives the same 0 for a box whose text is not in kKnown. Rows with kNoBox are compared
// with an empty list, not with {0}, so a box with an unexpected text still fails such a row.
constexpr UINT kNoBox = 0;

// The texts of a request as literals. A member left out stays null all the way into
// COMPOSE_FIELDS, while u"" becomes an allocated empty string; the reply marker cases tell the two
// apart.
struct FieldsText {
    const char16_t *to = nullptr;
    const char16_t *bcc = nullptr;
    const char16_t *body = nullptr;
};

// Makes a heap copy because the fields are later handed to Compose_FreeFieldTexts, and a literal
// could not be freed. The extra element holds the terminator: u"/PV" has 3 characters and takes 4.
// Null gives null, so an absent field stays absent.
LPWSTR Copy(const char16_t *text)
{
    if (!text)
        return nullptr;
    auto *copy = new char16_t[std::u16string(text).size() + 1];
    lstrcpyW(copy, text);
    return copy;
}

class ComposeDecisionsTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        // The marker lives in the configuration, not in the fixture, so it is cleared before the
        // test body runs; one left behind would change how the first request with fields is read.
        ComposeModelTest::SetUp();
        Config_ClearIpcMarker();
    }
    void TearDown() override
    {
        // The texts are freed and the marker cleared while the base fixture is still up, the
        // reverse of the order in SetUp.
        Compose_FreeFieldTexts(&m_fields);
        Config_ClearIpcMarker();
        ComposeModelTest::TearDown();
    }

    // May be called again in every round of a loop: the texts of the round before are freed first,
    // and on the first call they are all null. The initializer goes by position, so a new member
    // in COMPOSE_FIELDS would shift it; the second and fourth texts stay null and the flags are 0.
    void SetFields(const FieldsText &text)
    {
        Compose_FreeFieldTexts(&m_fields);
        m_fields = COMPOSE_FIELDS{Copy(text.to), nullptr, Copy(text.bcc), nullptr, Copy(text.body), 0};
    }
    // The decision for the request, every box answered with the button.
    COMPOSE_DECISION Decide(int action, int import, bool withFields = true, CMMSMessage *source = nullptr,
                            const char16_t *messageClass = u"IPM.MMS", int button = IDOK)
    {
        // The answer has to be set before the decision, because a box would open and wait inside
        // Compose_DecideRequest. The tests also count on m_boxes holding the boxes of this call
        // alone: the voice mail test expects it empty after a later Decide, although its first one
        // showed a box.
        AnswerBoxes(button);
        COMPOSE_DECISION decision;
        // The message being composed is m_message here in each case; source is the one replied to
        // or forwarded. The call may clear texts in m_fields, which is why tests look at the
        // fields again afterwards. A test that needs another target calls Compose_DecideRequest
        // itself.
        Compose_DecideRequest(nullptr, m_message.get(), source, action, import, withFields ? &m_fields : nullptr,
                              messageClass, &decision);
        return decision;
    }
    // The texts the user was shown; a message dialog's text is among its
    // lines.
    std::vector<UINT> Shown() const
    {
        // One entry for each box, in the order shown, so comparing with a list of one id also
        // proves that no second box followed.
        std::vector<UINT> ids;
        for (const AUTO_MODAL &box : m_boxes) {
            UINT found = 0;
            // The search does not stop at the first hit: the last match in kKnown wins. Should one
            // text ever be contained in another, the order of that table decides which id is
            // reported.
            for (UINT id : kKnown) {
                if (box.text.find(Text(id)) != std::u16string::npos)
                    found = id;
            }
            ids.push_back(found);
        }
        return ids;
    }
    // Gives a new draft of its own to the caller, put into the state through its properties. The
    // flags are written only when they are not 0, so 0 leaves the draft's own flags alone; the "no
    // network recorded" row depends on that.
    std::unique_ptr<CMMSMessage> MessageInState(int state, DWORD flags = 0)
    {
        auto message = NewDraft();
        EXPECT_TRUE(message);
        message->GetProps()->SetState(state);
        if (flags)
            message->GetProps()->SetLong(PR_MESSAGE_FLAGS, int(flags), FALSE);
        return message;
    }

    // A text a test expects has to be listed here, otherwise Shown() reports 0 for it and the
    // comparison fails.
    static constexpr UINT kKnown[] = {
        IDS_COMPOSE_IMPORT_REFUSED,      IDS_COMPOSE_IMPORT_DRM_LOCKED,        IDS_COMPOSE_IMPORT_NO_PICTURES,
        IDS_COMPOSE_IMPORT_NO_VIDEO,     IDS_COMPOSE_IMPORT_NOT_CORE_EXPLAINED, IDS_COMPOSE_IMPORT_NOT_CORE,
        IDS_COMPOSE_IMPORT_TOO_LARGE,    IDS_CREATION_ASK_INSERT_NOT_CORE,     IDS_CREATION_ASK_INSERT_TOO_LARGE,
        IDS_COMPOSE_REPORT_SOURCE,       IDS_COMPOSE_FORWARD_UNRETRIEVED,      IDS_COMPOSE_EDIT_UNRETRIEVED,
        IDS_COMPOSE_FORWARD_OTHER_NETWORK_CDMA, IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM,
        IDS_COMPOSE_FORWARD_WITHOUT_DOWNLOAD, IDS_SEND_FORWARD_LOCKED};

    // Owns its texts. The braces start them all as null, so the first SetFields, or a TearDown in
    // a test that never set any, has nothing to free.
    COMPOSE_FIELDS m_fields{};
};

TEST_F(ComposeDecisionsTest, NotificationClassIsTheMmsClassAndTheClassDecidesTheMedia)
{
    // Only the MMS notification class is mapped to its base class. The second check shows that the
    // ".NT" ending is not simply cut off whatever the class is.
    EXPECT_EQ(std::u16string(Compose_CorrectMessageClass(u"IPM.MMS.NT")), u"IPM.MMS");
    EXPECT_EQ(std::u16string(Compose_CorrectMessageClass(u"IPM.VIDRA.NT")), u"IPM.VIDRA.NT");

    // Video is barred only by the pair of CDMA and the MMS class: the second row loses it, while
    // voice mail with the same setting keeps it. IPM.VIDRA is the one class here without pictures.
    struct Case {
        DWORD cdma;
        const char16_t *messageClass;
        BOOL video, pictures;
    } cases[] = {
        {0, u"IPM.MMS", TRUE, TRUE},
        {1, u"IPM.MMS", FALSE, TRUE},
        {1, u"IPM.VoiceMail", TRUE, TRUE},
        {0, u"IPM.VIDRA", TRUE, FALSE},
    };
    QVR_Global *global = QVR_Global::GetGlobal();
    for (const Case &c : cases) {
        // The class name is narrowed character by character for the trace, which works because the
        // names are plain ASCII.
        SCOPED_TRACE(std::string(c.messageClass, c.messageClass + std::u16string(c.messageClass).size()));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, c.cdma, FALSE));
        // Planted anew in every round, so that finding it empty afterwards proves that
        // Compose_SetAllowedMedia cleared it and not that it was empty from the start.
        global->m_strFormsText = u"\\temp\\0_left.jpg";
        Compose_SetAllowedMedia(c.messageClass);
        EXPECT_EQ(global->m_bAllowVideo, c.video);
        EXPECT_EQ(global->m_bAllowPicture, c.pictures);
        EXPECT_TRUE(global->m_strFormsText.IsEmpty());
    }
}

TEST_F(ComposeDecisionsTest, ImportedAttachmentsAgainstTheCreationModes)
{
    struct Case {
        int action, import;
        // The creation mode is 0 for restricted, 1 for warning and 2 for free. The refused, DRM
        // locked and no pictures rows use 2 on purpose: they show their box even there, whereas
        // too large and not core stay silent in that mode.
        DWORD creationMode, hidePlain;
        int button;
        BOOL refused;
        UINT shown;
    } cases[] = {
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_REFUSED, 2, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_REFUSED},
        {COMPOSE_MODE_EDIT, COMPOSE_IMPORT_DRM_LOCKED, 2, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_DRM_LOCKED},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NO_PICTURES, 2, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_NO_PICTURES},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NO_VIDEO, 0, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_NO_VIDEO},
        // Warning mode asks; only Yes goes on.
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_TOO_LARGE, 1, 0, IDYES, FALSE, IDS_CREATION_ASK_INSERT_TOO_LARGE},
        {COMPOSE_MODE_EDIT, COMPOSE_IMPORT_TOO_LARGE, 1, 0, IDNO, TRUE, IDS_CREATION_ASK_INSERT_TOO_LARGE},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NOT_CORE, 1, 0, IDYES, FALSE, IDS_CREATION_ASK_INSERT_NOT_CORE},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NOT_CORE, 1, 0, IDNO, TRUE, IDS_CREATION_ASK_INSERT_NOT_CORE},
        // Restricted mode tells; the plain text where the operator hides the
        // explanation.
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_TOO_LARGE, 0, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_TOO_LARGE},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NOT_CORE, 0, 0, IDOK, TRUE, IDS_COMPOSE_IMPORT_NOT_CORE_EXPLAINED},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NOT_CORE, 0, 8, IDOK, TRUE, IDS_COMPOSE_IMPORT_NOT_CORE},
        // Free mode refuses without a word.
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_TOO_LARGE, 2, 0, IDOK, TRUE, kNoBox},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NOT_CORE, 2, 0, IDOK, TRUE, kNoBox},
        // Nothing refused and nothing imported pass quietly.
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_OK, 0, 0, IDOK, FALSE, kNoBox},
        {COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, 0, 0, IDOK, FALSE, kNoBox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("import " + std::to_string(c.import) + " creation mode " + std::to_string(c.creationMode) +
                     " answer " + std::to_string(c.button));
        // Both settings are written in every round, since a value from the row before would
        // otherwise still be in force.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, c.creationMode, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, c.hidePlain, FALSE));
        // All texts null, so a refusal can come only from the import result.
        SetFields({});
        const COMPOSE_DECISION d = Decide(c.action, c.import, true, nullptr, u"IPM.MMS", c.button);
        EXPECT_EQ(d.refused, c.refused);
        // A refused or questioned attachment makes an edit a new message.
        const int expectedMode = c.import >= COMPOSE_IMPORT_REFUSED ? COMPOSE_MODE_NEW : c.action;
        // The expected mode rests on the order of the import values: OK and NONE must stay below
        // COMPOSE_IMPORT_REFUSED. For example, an edit with COMPOSE_IMPORT_TOO_LARGE answered No
        // must come back as COMPOSE_MODE_NEW, not as the edit that was asked for.
        EXPECT_EQ(d.mode, expectedMode);
        // The braces make a list holding the one id; parentheses would make a list of that many
        // zeros.
        EXPECT_EQ(Shown(), c.shown == kNoBox ? std::vector<UINT>{} : std::vector<UINT>{c.shown});
    }
}

TEST_F(ComposeDecisionsTest, VoiceMailWithABodyNeedsTextSupport)
{
    // The voice-mail class counts as registered once the Inbox knows its type.
    ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", u"Voice Mail", TRUE,
                                HKEY_CURRENT_USER));
    // Checks that the registry value has really turned the setting on. Without this, the refusal
    // below could fail for a reason that has nothing to do with the body.
    ASSERT_EQ(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED), 1u);
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 0, FALSE));
    SetFields({.body = u"Hello"});
    // Nothing is imported here, so the refusal comes from the body alone, although it shows the
    // same text as a refused attachment. The fields are set once and not filled again; the two
    // later decisions work on the same m_fields.
    COMPOSE_DECISION d = Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, true, nullptr, u"IPM.VoiceMail");
    EXPECT_TRUE(d.refused);
    EXPECT_EQ(Shown(), std::vector<UINT>{IDS_COMPOSE_IMPORT_REFUSED});

    // The same request as an MMS, or with text support, goes on.
    d = Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, true, nullptr, u"IPM.MMS");
    EXPECT_FALSE(d.refused);
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 1, FALSE));
    d = Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, true, nullptr, u"IPM.VoiceMail");
    EXPECT_FALSE(d.refused);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ComposeDecisionsTest, AReportAsSourceIsRefusedWithItsMessage)
{
    // Both report states are refused with the same text. No fields are passed, so the source's
    // state is all that can cause it.
    for (int state : {4, 5}) {
        SCOPED_TRACE(state);
        auto source = MessageInState(state);
        const COMPOSE_DECISION d = Decide(COMPOSE_MODE_REPLY, COMPOSE_IMPORT_NONE, false, source.get());
        EXPECT_TRUE(d.refused);
        // The state reported is that of the source, not of the message being composed.
        EXPECT_EQ(d.state, state);
        EXPECT_EQ(Shown(), std::vector<UINT>{IDS_COMPOSE_REPORT_SOURCE});
    }
    // The counterpart: the same reply with a source in state 1 passes and stays a reply, so the
    // refusal above hangs on the state and not on the reply itself.
    auto ordinary = MessageInState(1);
    const COMPOSE_DECISION d = Decide(COMPOSE_MODE_REPLY, COMPOSE_IMPORT_NONE, false, ordinary.get());
    EXPECT_FALSE(d.refused);
    EXPECT_EQ(d.mode, COMPOSE_MODE_REPLY);
}

TEST_F(ComposeDecisionsTest, ACaptureRequestStartsInPickModeAndLeavesTheMarker)
{
    // Set so that the last check can show it untouched. A request with fields that does consult
    // the marker uses it up, as the next test shows.
    Config_SetIpcMarker();
    // The words in Bcc and body make this a capture request. To is an ordinary recipient and has
    // to survive.
    SetFields({.to = u"+15550002", .bcc = u"/PV", .body = u"/C-C"});
    const COMPOSE_DECISION d = Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE);
    EXPECT_FALSE(d.refused);
    EXPECT_FALSE(d.editMode);
    EXPECT_EQ(d.startupAction, COMPOSE_CAPTURE_PICTURE_OR_VIDEO);
    EXPECT_EQ(d.mode, COMPOSE_MODE_NEW);
    // The request's words never reach the message; the marker was not read.
    EXPECT_EQ(m_fields.bcc, nullptr);
    // Left in place, the words would go out as a blind copy address and as message text, so both
    // have to be null and not just unused.
    EXPECT_EQ(m_fields.body, nullptr);
    EXPECT_EQ(std::u16string(m_fields.to), u"+15550002");
    EXPECT_NE(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
}

TEST_F(ComposeDecisionsTest, TheReplyMarkerServesOneRequestAndNeverCostsAField)
{
    struct Case {
        const char *name;
        // The rows give To and Bcc by position and leave the body null. In the first row the
        // marker is set and Bcc is exactly the reply word, so the mode becomes a reply, Bcc is
        // cleared to null and To is kept. The rows with "=" in To show that neither the sign nor
        // the form of a path is enough for a forward: To comes back unchanged and the message is
        // new.
        FieldsText fields;
        bool marker;
        int mode;
        std::optional<std::u16string> to, bcc;   // nullopt: cleared
    } cases[] = {
        {"reply", {u"+15550002", u"VelmoraMenuExtReply"}, true, COMPOSE_MODE_REPLY, u"+15550002", std::nullopt},
        {"reply all", {u"+15550002", u"VelmoraMenuExtReplyAll"}, true, COMPOSE_MODE_REPLY_ALL, u"+15550002",
         std::nullopt},
        // Compared exactly.
        {"other case", {u"+15550002", u"velmoramenuextreply"}, true, COMPOSE_MODE_NEW, u"+15550002",
         u"velmoramenuextreply"},
        // A marker nobody read before: the user's Bcc stays.
        {"stale with a Bcc", {u"+15550002", u"boss@example.com"}, true, COMPOSE_MODE_NEW, u"+15550002",
         u"boss@example.com"},
        // No forward request in To: a plain new message, To kept.
        {"stale without a Bcc", {u"+15550002", nullptr}, true, COMPOSE_MODE_NEW, u"+15550002", std::nullopt},
        {"an address with =", {u"a=b@example.com", u""}, true, COMPOSE_MODE_NEW, u"a=b@example.com", u""},
        {"not a stored package", {u"\\My Documents\\x.dat=1:0", nullptr}, true, COMPOSE_MODE_NEW,
         u"\\My Documents\\x.dat=1:0", std::nullopt},
        // Without the marker the Bcc is only a Bcc.
        {"no marker", {u"+15550002", u"VelmoraMenuExtReply"}, false, COMPOSE_MODE_NEW, u"+15550002",
         u"VelmoraMenuExtReply"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared first, so that the row without a marker does not depend on what the row before
        // left.
        Config_ClearIpcMarker();
        if (c.marker)
            Config_SetIpcMarker();
        SetFields(c.fields);
        const COMPOSE_DECISION d = Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE);
        EXPECT_FALSE(d.refused);
        EXPECT_EQ(d.mode, c.mode);
        // Holds whatever the marker led to, also when it was stale. If it outlived the request, a
        // later one could be taken for a reply.
        EXPECT_EQ(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
        // Null becomes nullopt and an empty text stays a value, so a cleared Bcc and an empty one
        // do not compare equal.
        auto text = [](LPCWSTR t) { return t ? std::optional<std::u16string>(t) : std::nullopt; };
        EXPECT_EQ(text(m_fields.to), c.to);
        EXPECT_EQ(text(m_fields.bcc), c.bcc);
        EXPECT_TRUE(m_boxes.empty());
    }

    // A host request without fields leaves the marker for the request it
    // belongs to.
    Config_SetIpcMarker();
    // m_fields still holds the last row's texts but is not passed. The decision itself is not
    // looked at, only that the marker is still there.
    Decide(COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, false);
    EXPECT_NE(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
}

// The forward hand-off writes the marker with a forward request in To: the
// new message takes the stored message's package and becomes a forward.
TEST_F(ComposeDecisionsTest, TheMarkerWithAForwardRequestForwardsTheStoredMessage)
{
    // The stored message needs a real package on disk, because the request names it by its path;
    // hence the slide, the layout and the save.
    MMS_SLIDE *slide = AddSlide();
    Put(slide, PartJpeg("in.jpg", 24, 24));
    ASSERT_TRUE(Slide_LayoutRegions(0, 0, 176, 144, m_model->GetContent(), 3));
    ASSERT_TRUE(m_message->SaveContent());
    CString package;
    // The package path, "=" and twelve header values parted by colons. SetFields copies the text,
    // so the decision can free or clear its own copy.
    const std::u16string request = std::u16string(*m_message->GetPackagePath(&package)) + u"=1:0:0:0:0:0:128:0:129:0:0:0";
    auto forward = NewDraft();
    ASSERT_TRUE(forward);

    Config_SetIpcMarker();
    SetFields({.to = request.c_str(), .bcc = u""});
    AnswerBoxes(IDOK);
    COMPOSE_DECISION d;
    // Called directly because Decide would pass m_message, which is the stored message here, as
    // the target. The source is null: the stored message is reached only through the path in To.
    Compose_DecideRequest(nullptr, forward.get(), nullptr, COMPOSE_MODE_NEW, COMPOSE_IMPORT_NONE, &m_fields, u"IPM.MMS",
                          &d);
    EXPECT_FALSE(d.refused);
    EXPECT_EQ(d.mode, COMPOSE_MODE_FORWARD);
    // To held a package path and no recipient, so it must not stay in the new message as an
    // address.
    EXPECT_EQ(m_fields.to, nullptr);
    EXPECT_EQ(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
    CString copied;
    // Asks for the package at the path of the new draft, so it is the draft's own copy that is
    // found and not the stored message's file.
    EXPECT_TRUE(File_Exists(*forward->GetPackagePath(&copied)));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ComposeDecisionsTest, MessagesNeverRetrievedAgainstTheOperatorsSettings)
{
    struct Case {
        const char *name;
        int action;
        int state;           // of the source for a forward, of the message for an edit
        DWORD sourceFlags;   // the network the source came over
        // With withoutDownload 0 both actions are refused outright. With 1, an edit passes in
        // state 6 but not in state 3, and a forward depends on multiNetwork: 0 asks the general
        // question, 1 lets a source flagged GSM pass and asks about the other network for CDMA or
        // no flag, and 2 lets a source without a flag pass without asking.
        DWORD withoutDownload, multiNetwork;
        int button;
        BOOL refused;
        UINT shown;
    } cases[] = {
        {"forward, not allowed", COMPOSE_MODE_FORWARD, 3, 0, 0, 0, IDOK, TRUE, IDS_COMPOSE_FORWARD_UNRETRIEVED},
        {"edit, not allowed", COMPOSE_MODE_EDIT, 6, 0, 0, 0, IDOK, TRUE, IDS_COMPOSE_EDIT_UNRETRIEVED},
        {"edit of a forward stub", COMPOSE_MODE_EDIT, 6, 0, 1, 0, IDOK, FALSE, kNoBox},
        {"edit of a notification", COMPOSE_MODE_EDIT, 3, 0, 1, 0, IDOK, TRUE, IDS_COMPOSE_EDIT_UNRETRIEVED},
        {"forward, asked, yes", COMPOSE_MODE_FORWARD, 3, 0, 1, 0, IDYES, FALSE, IDS_COMPOSE_FORWARD_WITHOUT_DOWNLOAD},
        {"forward, asked, no", COMPOSE_MODE_FORWARD, 3, 0, 1, 0, IDNO, TRUE, IDS_COMPOSE_FORWARD_WITHOUT_DOWNLOAD},
        {"forward, same network", COMPOSE_MODE_FORWARD, 3, MSGFLAG_GSM, 1, 1, IDNO, FALSE, kNoBox},
        {"forward, other network, yes", COMPOSE_MODE_FORWARD, 3, MSGFLAG_CDMA, 1, 1, IDYES, FALSE,
         IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM},
        {"forward, other network, no", COMPOSE_MODE_FORWARD, 3, MSGFLAG_CDMA, 1, 1, IDNO, TRUE,
         IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM},
        {"forward, no network recorded", COMPOSE_MODE_FORWARD, 3, 0, 1, 1, IDNO, TRUE,
         IDS_COMPOSE_FORWARD_OTHER_NETWORK_GSM},
        {"forward, other network setting", COMPOSE_MODE_FORWARD, 3, 0, 1, 2, IDNO, FALSE, kNoBox},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD, c.withoutDownload, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        // Stays null for an edit, where the state goes on m_message instead. That message is
        // shared by all rows, so each edit row overwrites the state of the one before.
        std::unique_ptr<CMMSMessage> source;
        if (c.action == COMPOSE_MODE_FORWARD)
            source = MessageInState(c.state, c.sourceFlags);
        else
            m_message->GetProps()->SetState(c.state);
        // The "same network" row answers No and still expects to pass: a question asked there by
        // mistake would turn into a refusal.
        const COMPOSE_DECISION d = Decide(c.action, COMPOSE_IMPORT_NONE, false, source.get(), u"IPM.MMS", c.button);
        EXPECT_EQ(d.refused, c.refused);
        EXPECT_EQ(d.state, c.state);
        // A refusal here keeps the requested mode, unlike a refused import, which turns an edit
        // into a new message.
        EXPECT_EQ(d.mode, c.action);
        EXPECT_EQ(Shown(), c.shown == kNoBox ? std::vector<UINT>{} : std::vector<UINT>{c.shown});
    }
}

}  // namespace compose_decisions_test
