// The bubbles of each kind as the shell stand-in lists them: identity,
// class, icon, texts, keys and timing; updates, removals and the slots'
// bookkeeping.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BubblesFixture.h"
#include "core/files/RegUtils.h"
#include "platform/shell.h"
#include "store/StoreSession.h"

using bubbles_test::NotifyBubbles;

namespace {

// {3C850505-06F3-5035-C8F9-C25F19A93AF1} and the other classes of the kinds.
const CLSID kSendingBubble = {0x3C850505, 0x06F3, 0x5035, {0xC8, 0xF9, 0xC2, 0x5F, 0x19, 0xA9, 0x3A, 0xF1}};
// Class and id together make up a bubble's identity. The retrieving and sending bubbles share id
// 4711, so only the class tells a listing of one from a listing of the other.
const CLSID kRetrievingBubble = {0x3C850506, 0x07F3, 0x6035, {0xE8, 0xF9, 0xC2, 0x9F, 0x19, 0xA9, 0x3A, 0xF2}};
const CLSID kNotificationBubble = {0xC3465585, 0x39EF, 0x4C9B, {0xB2, 0xA3, 0x55, 0x58, 0xBF, 0x27, 0xBF, 0xB0}};
const CLSID kErrorBubble = {0x04F794C2, 0x2870, 0x43B1, {0x9F, 0x8E, 0xE9, 0x98, 0xA3, 0x31, 0xEB, 0x34}};
const CLSID kSentBubble = {0x70C48D00, 0xC1A6, 0x43CF, {0xB4, 0xC5, 0x5B, 0x4E, 0x77, 0x1E, 0x24, 0x62}};
const CLSID kMessageBubble = {0x3C781384, 0x05F3, 0x4035, {0xA8, 0xF9, 0xC2, 0x3F, 0x19, 0xA9, 0x3A, 0xF0}};
const CLSID kConnectBubble = {0xC3465566, 0x39EF, 0x4C9B, {0x11, 0xA3, 0x55, 0x58, 0xBF, 0x33, 0xBF, 0x22}};
// Differs from kNotificationBubble in the first field alone, 0xC3465555 against 0xC3465585, so a
// check of the trailing bytes would take one for the other.
const CLSID kWarningBubble = {0xC3465555, 0x39EF, 0x4C9B, {0xB2, 0xA3, 0x55, 0x58, 0xBF, 0x27, 0xBF, 0xB0}};
const CLSID kReportBubble = {0x0CD9B91C, 0xBEA7, 0x446D, {0x98, 0x57, 0xBD, 0x2F, 0x1E, 0x6B, 0xFE, 0x80}};
const CLSID kVoiceMailBubble = {0xC82A0AD5, 0x1536, 0x4CE6, {0x9E, 0xB8, 0x85, 0xBD, 0x5A, 0x36, 0x74, 0xC6}};

// The apostrophe and the tags are there on purpose: the listed html must equal this string, so a
// bubble that escaped or stripped the caller's text would fail.
constexpr WCHAR kCallerText[] = u"Caller's <b>text</b>";
// What the report bubble is titled without a single report.
constexpr UINT kReportBoxName = 40793;

// A CLSID is sixteen bytes with no padding (4 + 2 + 2 + 8), so comparing the raw memory is the
// same as comparing field by field.
bool SameClass(const CLSID &a, const CLSID &b)
{
    return std::memcmp(&a, &b, sizeof(CLSID)) == 0;
}

// The journal's calls, as "add 4716", "remove 4716" ...
std::vector<std::string> JournalCalls()
{
    // The order is the journal's own, oldest call first. Tests rely on it to prove that a removal
    // came before the second addition.
    std::vector<std::string> calls;
    for (const AUTO_BUBBLE_EVENT &event : Auto_ReadBubbleJournal())
        calls.push_back(event.call + " " + std::to_string(event.id));
    return calls;
}

}  // namespace

// Shows each kind once per row and compares the whole listing with the table. Every row removes
// its bubble at the end, so two rows with the same id, such as the pairs for 4711 and 4713, do not
// see each other's bubble.
TEST_F(NotifyBubbles, EachKindShowsItsOwnLook)
{
    struct Case {
        int kind;
        // Passed as Show's value. It matters for two kinds here: for kind 0 it picks sending (1)
        // or retrieving (0), for kind 2 it picks icon 313 (1) or 312 (0).
        int value;
        // Not simply 4711 plus the kind: that holds up to kind 7, but kind 9 has 4720 and kind 10
        // has 4719.
        DWORD id;
        CLSID clsid;
        UINT icon;
        UINT title;
        UINT body;  // 0: the caller's text
        // What the shell must have received, not what the caller passed. Each row passes
        // SHNF_FORCEMESSAGE, yet kind 5 is listed with 0x10.
        DWORD flags;
        // In listing order, the menu's items first and the soft keys after them. An id may
        // therefore appear twice: in kind 0, 1371 and 1372 are menu items and then keys again,
        // with 1370 between.
        std::vector<UINT> commands;
    } cases[] = {
        {0, 1, 4711, kSendingBubble, 154, IDS_BUBBLE_SENDING_TITLE, 0, 0x48, {1371, 1372, 1370, 1371, 1372}},
        {0, 0, 4711, kRetrievingBubble, 155, IDS_BUBBLE_RETRIEVING_TITLE, 0, 0x48, {1371, 1372, 1370, 1371, 1372}},
        {1, 0, 4712, kNotificationBubble, 152, IDS_BUBBLE_NOTIFICATION_TITLE, 0, 0x48, {1373, 1374, 1399, 1494, 1370}},
        {2, 0, 4713, kErrorBubble, 312, IDS_BUBBLE_ERROR_TITLE, 0, 0x08, {10}},
        {2, 1, 4713, kErrorBubble, 313, IDS_BUBBLE_ERROR_TITLE, 0, 0x08, {10}},
        {3, 0, 4714, kErrorBubble, 313, IDS_BUBBLE_FAILED_TITLE, IDS_BUBBLE_SEND_FAILED_TEXT, 0x08, {12}},
        {4, 0, 4715, kErrorBubble, 312, IDS_BUBBLE_FAILED_TITLE, IDS_BUBBLE_RETRIEVE_FAILED_TEXT, 0x08, {13}},
        {5, 0, 4716, kSentBubble, 317, IDS_APP_NAME, IDS_BUBBLE_SENT_TEXT, 0x10, {130}},
        {6, 0, 4717, kMessageBubble, 318, IDS_BUBBLE_NEW_MESSAGE_TITLE, 0, 0x48, {1375, 1376, 1370}},
        {9, 0, 4720, kConnectBubble, 152, IDS_BUBBLE_CONNECT_TITLE, IDS_BUBBLE_CONNECT_TEXT, 0x48,
         {40690, 40691, 1370}},
        {10, 0, 4719, kWarningBubble, 361, IDS_APP_NAME, IDS_BUBBLE_WARNING_LOW_STORAGE, 0x08, {142}},
        {11, 0, 4721, kReportBubble, 318, kReportBoxName, 0, 0x48, {1420, 1421, 1422, 1370}},
        {12, 0, 4722, kVoiceMailBubble, 318, IDS_BUBBLE_VOICEMAIL_TITLE, 0, 0x48, {1490, 1491, 1492}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        ASSERT_TRUE(bubbles->Show(c.kind, nullptr, c.value, kCallerText, 0, SHNF_FORCEMESSAGE, FALSE));
        AUTO_BUBBLE shown = Listed(c.id);
        EXPECT_EQ(shown.id, c.id);
        EXPECT_TRUE(SameClass(shown.clsid, c.clsid));
        EXPECT_EQ(shown.iconId, c.icon);
        EXPECT_EQ(shown.priority, 433u);
        // Kind 0 stays up until it is removed. The other kinds get five seconds, the display time
        // in force when no test has changed the setting.
        EXPECT_EQ(shown.duration, c.kind == 0 ? 0xFFFFFFFFu : 5u);
        EXPECT_EQ(shown.flags, c.flags);
        EXPECT_EQ(shown.sink, window->Handle());
        EXPECT_EQ(shown.state, AUTO_BUBBLE_STATE::Shown);
        EXPECT_EQ(CommandIds(shown), c.commands);
        // The rows of kind 0 are compared up to their commands only. Their title and body columns
        // take no part in this test.
        if (c.kind != 0) {
            CString title;
            // All titles go through Format because the voice mail title has a place for a name. A
            // title without such a place ignores the extra argument, so one comparison serves
            // every row.
            title.Format(Ui(c.title).c_str(), u"");
            EXPECT_EQ(shown.title, S(title));
            EXPECT_EQ(shown.html, c.body ? Ui(c.body) : std::u16string(kCallerText));
        }
        // A lone command is a button inside the bubble and carries a text, unlike a soft key,
        // whose text is empty.
        if (shown.commands.size() == 1) {
            EXPECT_EQ(shown.commands[0].text, Ui(IDS_BUBBLE_BUTTON));
        }
        EXPECT_TRUE(bubbles->Remove(c.kind));
        // Listed answers a record with id 0 when no bubble has the id asked for.
        EXPECT_EQ(Listed(c.id).id, 0u);
    }
}

// Each row changes at most one setting, shows one bubble and compares its commands and key flags.
// The setting has to be in place before Show, since that is where menu and keys are chosen.
TEST_F(NotifyBubbles, SettingsChooseTitlesMenusAndKeys)
{
    constexpr int kCancel = SETTING_DWORD_SUPPORT_DOWNLOAD_CANCEL;
    constexpr int kMarbek = SETTING_DWORD_DEFINE_MARBEK_VERSION;
    constexpr int kTollan = SETTING_DWORD_IS_SUPPORT_TOLLAN;
    struct Case {
        const char *what;
        // 0 means that the row leaves the settings alone and differs by its arguments only.
        int setting;
        DWORD value;
        int kind;
        int showValue;
        BOOL menuFlag;
        std::vector<UINT> commands;
        std::vector<DWORD> keyFlags;  // of the soft keys, after the menu's items
    } cases[] = {
        {"retrieve without cancel", kCancel, 0, 0, 0, FALSE, {1371, 1370, 1371, 1372}, {1, 1, 1}},
        {"sending keeps cancel", kCancel, 0, 0, 1, FALSE, {1371, 1372, 1370, 1371, 1372}, {1, 1, 1}},
        {"several notifications", 0, 0, 1, 0, TRUE, {1373, 1374, 1399, 1494, 1370}, {1}},
        {"marbek notification", kMarbek, 1, 1, 0, FALSE, {1373, 1374, 1399, 1494, 1370}, {1}},
        {"tollan notification", kTollan, 1, 1, 0, FALSE, {1373, 1374, 1399, 1494, 1493}, {0}},
        {"tollan message", kTollan, 1, 6, 0, FALSE, {1375, 1376, 1493}, {0}},
        {"several reports", 0, 0, 11, 0, TRUE, {1420, 1421, 1422, 1370}, {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The old value is put back at the end of the row. Otherwise the marbek setting, for
        // instance, would still be on in the tollan rows and the result could not be put down to
        // one setting.
        const DWORD before = c.setting ? Config_GetDword(c.setting) : 0;
        if (c.setting)
            Set(c.setting, c.value);
        ASSERT_TRUE(bubbles->Show(c.kind, nullptr, c.showValue, kCallerText, 0, SHNF_DISPLAYON, c.menuFlag));
        // The previous row removed its bubble, so the last one listed is the one just shown.
        AUTO_BUBBLE shown = Auto_ListBubbles().back();
        EXPECT_EQ(CommandIds(shown), c.commands);
        // Keys are told from menu items by their empty text. In the tollan notification row the
        // first four commands have texts and 1493 has none, so the flags collected are {0}.
        // Without cancel, only the menu loses 1372; the three keys stay.
        std::vector<DWORD> keyFlags;
        for (const AUTO_BUBBLE_COMMAND &command : shown.commands)
            if (command.text.empty())
                keyFlags.push_back(command.flags);
        EXPECT_EQ(keyFlags, c.keyFlags);
        bubbles->Remove(c.kind);
        if (c.setting)
            Set(c.setting, before);
    }
}

TEST_F(NotifyBubbles, MenuVariantsOfOneKindDifferInTheirMenuOnly)
{
    // Menus 346, 357, 423 and 426 carry the same commands, so the listing
    // tells them apart by their texts.
    auto texts = [&](BOOL menuFlag) {
        // Calling this again needs no Remove, since showing kind 1 a second time replaces the
        // bubble and builds its menu from the settings as they are then.
        bubbles->Show(1, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, menuFlag);
        std::vector<std::u16string> out;
        for (const AUTO_BUBBLE_COMMAND &command : Listed(4712).commands)
            out.push_back(command.text);
        return out;
    };
    std::vector<std::u16string> single = texts(FALSE);
    std::vector<std::u16string> several = texts(TRUE);
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 1);
    std::vector<std::u16string> marbek = texts(FALSE);
    // Switched off before the next setting goes on, so that the tollan texts come from that
    // setting alone.
    Set(SETTING_DWORD_DEFINE_MARBEK_VERSION, 0);
    Set(SETTING_DWORD_IS_SUPPORT_TOLLAN, 1);
    std::vector<std::u16string> tollan = texts(FALSE);
    // With the tollan setting on, the menu flag makes no difference: one and several entries get
    // the same menu.
    EXPECT_EQ(texts(TRUE), tollan);
    EXPECT_NE(single, several);
    EXPECT_NE(single, marbek);
    EXPECT_NE(single, tollan);
    EXPECT_NE(several, tollan);
}

TEST_F(NotifyBubbles, TitlesFollowVoiceMailRegistrationAndTheVoiceMailSetting)
{
    // The test never sets the voice mail setting itself; the assertion below shows that it reads
    // as 1 with this registry value in place. The four titles in the table depend on it.
    ASSERT_TRUE(Reg_WriteString(u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail", u"Name", u"Voice Mail", TRUE,
                                HKEY_CURRENT_USER));
    ASSERT_EQ(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED), 1u);
    ASSERT_TRUE(Config_SetString(SETTING_STRING_NEW_VMAIL_TITLE, CString(u"Mailbox"), TRUE));
    struct Case {
        int kind;
        int value;
        DWORD id;
        UINT title;
    } cases[] = {
        {0, 1, 4711, IDS_BUBBLE_SENDING_TITLE_MMS},
        {0, 0, 4711, IDS_BUBBLE_RETRIEVING_TITLE_MMS},
        {1, 0, 4712, IDS_BUBBLE_NOTIFICATION_TITLE_MMS},
        {6, 0, 4717, IDS_BUBBLE_NEW_MESSAGE_TITLE_MMS},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(bubbles->Show(c.kind, nullptr, c.value, kCallerText, 0, SHNF_DISPLAYON, FALSE));
        EXPECT_EQ(Listed(c.id).title, Ui(c.title)) << c.kind;
    }
    ASSERT_TRUE(bubbles->Show(12, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    CString title;
    // The resource string is a format, and the configured voice mail name fills its gap.
    title.Format(Ui(IDS_BUBBLE_VOICEMAIL_TITLE).c_str(), u"Mailbox");
    EXPECT_EQ(Listed(4722).title, S(title));
    // Guards the comparison above. If the resource string lost its placeholder, both sides would
    // be formatted to the same text without the name and would still be equal.
    EXPECT_NE(Listed(4722).title.find(u"Mailbox"), std::u16string::npos);
}

TEST_F(NotifyBubbles, WarningTextsFollowTheCode)
{
    struct Case {
        int code;
        UINT title;
        UINT body;
    } cases[] = {
        {0, IDS_APP_NAME, IDS_BUBBLE_WARNING_LOW_STORAGE},
        {2, IDS_APP_NAME, IDS_BUBBLE_WARNING_ROAMING},
        {3, IDS_BUBBLE_ERROR_TITLE, IDS_BUBBLE_WARNING_REFUSED},
        {7, IDS_APP_NAME, IDS_BUBBLE_WARNING_TEXT},
    };
    for (const Case &c : cases) {
        // The code is Show's fifth argument; the value, third, stays 0 throughout. Code 3 is the
        // one row that also changes the title.
        ASSERT_TRUE(bubbles->Show(10, nullptr, 0, kCallerText, c.code, SHNF_DISPLAYON, FALSE));
        EXPECT_EQ(Listed(4719).title, Ui(c.title)) << c.code;
        EXPECT_EQ(Listed(4719).html, Ui(c.body)) << c.code;
    }
    // An update takes the texts of its own code.
    ASSERT_TRUE(bubbles->Update(10, nullptr, 3, FALSE));
    EXPECT_EQ(Listed(4719).title, Ui(IDS_BUBBLE_ERROR_TITLE));
    EXPECT_EQ(Listed(4719).html, Ui(IDS_BUBBLE_WARNING_REFUSED));
}

TEST_F(NotifyBubbles, ReportTitleFollowsTheReportAndTheMenuFlag)
{
    CMMSMessage *delivery = Message(u"d", nullptr);
    CMMSMessage *read = Message(u"r", nullptr);
    CMMSMessage *other = Message(u"o", nullptr);
    // The state decides the title: 4 gives the delivery title, 5 the read title, and any other,
    // here 1, the general one.
    ASSERT_TRUE(delivery->GetProps()->SetState(4));
    ASSERT_TRUE(read->GetProps()->SetState(5));
    ASSERT_TRUE(other->GetProps()->SetState(1));
    // If the two strings were equal, the table could not show that the right one was picked.
    ASSERT_NE(Ui(IDS_BUBBLE_DELIVERY_REPORT_TITLE), Ui(IDS_BUBBLE_READ_REPORT_TITLE));
    // The menu flag outranks the report: the fourth row has a delivery report but gets the general
    // title, as does the last row with no report at all.
    struct Case {
        CMMSMessage *report;
        BOOL menuFlag;
        UINT title;
    } cases[] = {
        {delivery, FALSE, IDS_BUBBLE_DELIVERY_REPORT_TITLE},
        {read, FALSE, IDS_BUBBLE_READ_REPORT_TITLE},
        {other, FALSE, kReportBoxName},
        {delivery, TRUE, kReportBoxName},
        {nullptr, FALSE, kReportBoxName},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(bubbles->Show(11, c.report, 0, kCallerText, 0, SHNF_DISPLAYON, c.menuFlag));
        EXPECT_EQ(Listed(4721).title, Ui(c.title)) << (&c - cases);
    }

    // An update reads the report of the pending entry again.
    SBinary id{};
    // GetEntryId hands over memory that the caller frees. It is released before Update runs, so
    // the slot has to work from its own copy of the id.
    ASSERT_TRUE(read->GetProps()->GetEntryId(&id));
    ASSERT_TRUE(bubbles->SetPendingEntry(11, &id));
    SBinary_Free(&id);
    // The last Show had no report, so the title was the general one. Update takes no message
    // either; the read title can only come from looking up the pending entry.
    ASSERT_TRUE(bubbles->Update(11, u"two", 0, FALSE));
    EXPECT_EQ(Listed(4721).title, Ui(IDS_BUBBLE_READ_REPORT_TITLE));
    ASSERT_TRUE(bubbles->Update(11, u"two", 0, TRUE));
    EXPECT_EQ(Listed(4721).title, Ui(kReportBoxName));
}

TEST_F(NotifyBubbles, RetryQuestionAndErrorButtonNeedCdma)
{
    // Kind 7 has a slot, but Show refuses it while CDMA support is off, and nothing reaches the
    // shell.
    EXPECT_FALSE(bubbles->Show(7, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(Listed(4718).id, 0u);

    Set(SETTING_DWORD_IS_SUPPORT_CDMA, 1);
    // A phone that serves two networks and is on its GSM one.
    Set(SETTING_DWORD_MULTI_NETWORK_FLAG, 1);
    EXPECT_FALSE(bubbles->Show(7, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    ASSERT_TRUE(bubbles->Show(2, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(Listed(4713).commands[0].text, Ui(IDS_BUBBLE_BUTTON));

    // CDMA support alone is not enough: the same call failed above with the multi-network flag at
    // 1 and succeeds once it is 0.
    Set(SETTING_DWORD_MULTI_NETWORK_FLAG, 0);
    ASSERT_TRUE(bubbles->Show(7, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    AUTO_BUBBLE retry = Listed(4718);
    // Kind 7 shares its class with the new-message bubble, so only the ids, 4718 and 4717, keep
    // the two apart in the shell.
    EXPECT_TRUE(SameClass(retry.clsid, kMessageBubble));
    EXPECT_EQ(retry.flags, 0x48u);
    EXPECT_EQ(retry.title, Ui(IDS_BUBBLE_RETRY_TITLE));
    EXPECT_EQ(CommandIds(retry), (std::vector<UINT>{40664, 40665, 40664}));
    // Kind 2 is shown again because the button's text is picked when the bubble is built. The one
    // shown earlier had the ordinary text.
    ASSERT_TRUE(bubbles->Show(2, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(Listed(4713).commands[0].text, Ui(IDS_BUBBLE_BUTTON_CDMA));
}

TEST_F(NotifyBubbles, KindEightHasNoSlot)
{
    EXPECT_FALSE(bubbles->Show(8, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_FALSE(bubbles->Update(8, kCallerText, 0, FALSE));
    EXPECT_FALSE(bubbles->Remove(8));
    // A null pointer means that there is no slot. A real slot with nothing pending answers a
    // record whose cb is 0 instead, so callers have to tell the two apart.
    EXPECT_EQ(bubbles->GetPendingEntry(8), nullptr);
    EXPECT_FALSE(bubbles->SetCountdown(8, 3));
    EXPECT_EQ(bubbles->GetCountdown(8), 0);
    // The nearest values outside the range 0 to 12. Kind 8 lies inside it and is refused all the
    // same.
    for (int kind : {-1, 13})
        EXPECT_FALSE(bubbles->Show(kind, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_TRUE(Auto_ListBubbles().empty());
    // The empty journal proves more than the empty list: no bubble was added and then taken back.
    EXPECT_TRUE(Auto_ReadBubbleJournal().empty());
}

TEST_F(NotifyBubbles, ShowingAShownKindReplacesIt)
{
    ASSERT_TRUE(bubbles->Show(6, nullptr, 0, u"first", 0, SHNF_DISPLAYON, FALSE));
    ASSERT_TRUE(bubbles->Show(6, nullptr, 0, u"second", 0, SHNF_DISPLAYON, FALSE));
    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].html, u"second");
    // The old bubble must go before the new one is added, because the shell refuses a second
    // bubble with the same id and class.
    EXPECT_EQ(JournalCalls(), (std::vector<std::string>{"add 4717", "remove 4717", "add 4717"}));
}

TEST_F(NotifyBubbles, ProgressBubbleLingersASecondBeforeItGoes)
{
    CMMSMessage *message = Message(u"Hello", u"+15550100");
    ASSERT_TRUE(bubbles->Show(0, message, 1, nullptr, 0, SHNF_DISPLAYON, FALSE));
    // Taken after the first Show, so the difference covers the replacement only. The exact 1000
    // counts on a tick count that advances by waiting and not by the time the code takes to run.
    const DWORD first = GetTickCount();
    ASSERT_TRUE(bubbles->Show(0, message, 1, nullptr, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(GetTickCount() - first, 1000u);
    EXPECT_EQ(JournalCalls(), (std::vector<std::string>{"add 4711", "remove 4711", "add 4711"}));

    // Another kind goes at once.
    ASSERT_TRUE(bubbles->Show(5, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    const DWORD before = GetTickCount();
    ASSERT_TRUE(bubbles->Remove(5));
    EXPECT_EQ(GetTickCount(), before);
    ASSERT_TRUE(bubbles->Remove(0));
    // Measured from before kind 5 was removed, so the one second belongs entirely to kind 0.
    EXPECT_EQ(GetTickCount() - before, 1000u);
    EXPECT_TRUE(Auto_ListBubbles().empty());
}

TEST_F(NotifyBubbles, UpdateSendsTheBubbleSilentlyToTheTray)
{
    struct Case {
        int kind;
        DWORD id;
        LPCWSTR body;
        // Which parts of the bubble Update passes to the shell. Icon and flags are in every row,
        // SHNUM_HTML only when a body is given, and the soft keys only for kinds 1 and 11.
        DWORD mask;
        // 0x21 is SHNF_STRAIGHTTOTRAY with SHNF_SILENT. The rows that also send soft keys keep the
        // menu bit 0x40 and arrive at 0x61.
        DWORD flags;
    } cases[] = {
        {1, 4712, u"two waiting", SHNUM_ICON | SHNUM_FLAGS | SHNUM_SOFTKEYS | SHNUM_HTML, 0x61},
        {11, 4721, nullptr, SHNUM_ICON | SHNUM_FLAGS | SHNUM_SOFTKEYS | SHNUM_TITLE, 0x61},
        {6, 4717, u"three new", SHNUM_ICON | SHNUM_FLAGS | SHNUM_TITLE | SHNUM_HTML, 0x21},
        {2, 4713, nullptr, SHNUM_ICON | SHNUM_FLAGS, 0x21},
        {5, 4716, u"again", SHNUM_ICON | SHNUM_FLAGS | SHNUM_HTML, 0x21},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // Each kind occurs once in the table, so none is on screen yet, and updating a bubble that
        // is not shown fails.
        EXPECT_FALSE(bubbles->Update(c.kind, c.body, 0, FALSE));
        ASSERT_TRUE(bubbles->Show(c.kind, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
        AUTO_BUBBLE before = Listed(c.id);
        ASSERT_TRUE(bubbles->Update(c.kind, c.body, 0, TRUE));
        AUTO_BUBBLE after = Listed(c.id);
        EXPECT_EQ(after.flags, c.flags);
        EXPECT_EQ(after.iconId, before.iconId);
        // Holds for kind 11 too, although its mask includes the title: without a report the title
        // is the general one under either menu flag.
        EXPECT_EQ(after.title, before.title);
        // A null body leaves the text from Show in place.
        EXPECT_EQ(after.html, c.body ? std::u16string(c.body) : before.html);
        AUTO_BUBBLE_EVENT last = Auto_ReadBubbleJournal().back();
        EXPECT_EQ(last.call, "update");
        EXPECT_EQ(last.mask, c.mask);
    }
    // The menu flag chose the notification menu of several entries.
    bubbles->Show(1, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, TRUE);
    std::vector<AUTO_BUBBLE_COMMAND> several = Listed(4712).commands;
    bubbles->Show(1, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE);
    // The bubble was shown with the single-entry menu, so matching texts prove that Update itself
    // swapped the menu. Ids would not do, as both menus carry the same ones.
    ASSERT_TRUE(bubbles->Update(1, nullptr, 0, TRUE));
    std::vector<AUTO_BUBBLE_COMMAND> updated = Listed(4712).commands;
    // Has to stop the test on a mismatch, since the loop indexes both lists by the size of one.
    ASSERT_EQ(updated.size(), several.size());
    for (size_t i = 0; i < updated.size(); ++i)
        EXPECT_EQ(updated[i].text, several[i].text);
}

TEST_F(NotifyBubbles, SlotsKeepPendingEntriesCountdownsAndTheKeptSubject)
{
    BYTE bytes[] = {1, 2, 3, 4, 5, 6};
    SBinary entry{sizeof(bytes), bytes};
    ASSERT_TRUE(bubbles->Show(11, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(bubbles->GetPendingEntry(11)->cb, 0u);
    ASSERT_TRUE(bubbles->SetPendingEntry(11, &entry));
    // Changes the caller's buffer after the call. The slot still reads 1 in its first byte, so it
    // holds a copy of the bytes and not the pointer.
    bytes[0] = 9;
    const SBinary *kept = bubbles->GetPendingEntry(11);
    ASSERT_EQ(kept->cb, sizeof(bytes));
    EXPECT_NE(kept->lpb, bytes);
    EXPECT_EQ(kept->lpb[0], 1);
    // A null entry is accepted and empties the slot.
    ASSERT_TRUE(bubbles->SetPendingEntry(11, nullptr));
    EXPECT_EQ(bubbles->GetPendingEntry(11)->cb, 0u);

    ASSERT_TRUE(bubbles->Show(5, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    // Show starts the countdown at the display time in seconds, the same number the bubble gets as
    // its duration.
    EXPECT_EQ(bubbles->GetCountdown(5), 5);
    ASSERT_TRUE(bubbles->SetCountdown(5, 2));
    EXPECT_EQ(bubbles->GetCountdown(5), 2);
    ASSERT_TRUE(bubbles->SetPendingEntry(5, &entry));
    // Removing a bubble also resets its slot, so the countdown of 2 and the pending entry do not
    // carry over to the next one.
    ASSERT_TRUE(bubbles->Remove(5));
    EXPECT_EQ(bubbles->GetCountdown(5), 0);
    EXPECT_EQ(bubbles->GetPendingEntry(5)->cb, 0u);
    // The setting is in milliseconds and the slot counts whole seconds: 12500 / 1000 gives 12,
    // with the half second dropped. It is read at the next Show.
    Set(SETTING_DWORD_NOTIFICATION_DISPLAY_TIME, 12500);
    ASSERT_TRUE(bubbles->Show(5, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(bubbles->GetCountdown(5), 12);
    EXPECT_EQ(Listed(4716).duration, 12u);

    bubbles->SetKeptSubject(CString(u"Kept"));
    CString subject;
    bubbles->GetKeptSubject(&subject);
    EXPECT_EQ(S(subject), u"Kept");
}

TEST_F(NotifyBubbles, ClearAllAndTheDestructorRemoveEveryBubble)
{
    for (int kind : {1, 5, 6, 10})
        ASSERT_TRUE(bubbles->Show(kind, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    BYTE bytes[] = {1, 2, 3, 4};
    SBinary entry{sizeof(bytes), bytes};
    bubbles->SetPendingEntry(6, &entry);
    // Clears the slots as well as the screen: the entry pending for kind 6 has to be gone too.
    bubbles->ClearAll();
    EXPECT_TRUE(Auto_ListBubbles().empty());
    EXPECT_EQ(bubbles->GetPendingEntry(6)->cb, 0u);

    for (int kind : {0, 9, 12})
        ASSERT_TRUE(bubbles->Show(kind, nullptr, 1, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    EXPECT_EQ(Auto_ListBubbles().size(), 3u);
    // Runs the destructor with three bubbles still up. The list is the shell's, so it can be read
    // after the object is gone.
    bubbles.reset();
    EXPECT_TRUE(Auto_ListBubbles().empty());
}

TEST_F(NotifyBubbles, ShellRefusalGivesZeroAndKeepsTheOtherKinds)
{
    ASSERT_TRUE(bubbles->Show(5, nullptr, 0, nullptr, 0, SHNF_DISPLAYON, FALSE));
    // Another process holds the new-message bubble's identity.
    SHNOTIFICATIONDATA taken{};
    taken.cbStruct = sizeof(taken);
    taken.dwID = 4717;
    taken.clsid = kMessageBubble;
    // Added straight through the shell, so the bubbles object knows nothing of it and its slot for
    // kind 6 stays unshown.
    ASSERT_EQ(SHNotificationAdd(&taken), ERROR_SUCCESS);
    EXPECT_FALSE(bubbles->Show(6, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    // The shell does list a bubble with this identity, but it is not ours. Update goes by the slot
    // and must not overwrite it.
    EXPECT_FALSE(bubbles->Update(6, kCallerText, 0, FALSE));
    EXPECT_EQ(Listed(4716).id, 4716u);
    SHNotificationRemove(&kMessageBubble, 4717);
    // The refused Show left nothing behind in the slot, so the kind works again as soon as the
    // identity is free.
    EXPECT_TRUE(bubbles->Show(6, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
}

TEST_F(NotifyBubbles, WithoutResourcesTheBubbleStillShows)
{
    QVR_Global::GetGlobal()->m_pResModule = nullptr;
    ASSERT_TRUE(bubbles->Show(6, nullptr, 0, kCallerText, 0, SHNF_DISPLAYON, FALSE));
    AUTO_BUBBLE shown = Listed(4717);
    EXPECT_EQ(shown.iconId, 0u);
    EXPECT_EQ(shown.html, kCallerText);
    // The usual list is {1375, 1376, 1370}. The two menu items come from the resources and
    // disappear with them, while the soft key 1370 does not need them.
    EXPECT_EQ(CommandIds(shown), (std::vector<UINT>{1370}));
    EXPECT_TRUE(bubbles->Update(6, u"later", 0, FALSE));
    EXPECT_TRUE(bubbles->Remove(6));
}

TEST_F(NotifyBubbles, EveryIconIsInBothImages)
{
    for (LPCWSTR image : {u"Holmet.dll", u"Holmet_480x640.dll"}) {
        // Mapped as data only: the icons can be read without running any code of the image.
        HMODULE module = LoadLibraryExW(image, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        // These are the distinct values of the icon column in EachKindShowsItsOwnLook. An icon
        // added there has to be added here as well, or a missing one in either image would go
        // unnoticed.
        for (UINT id : {152, 154, 155, 312, 313, 317, 318, 361}) {
            HICON icon = LoadIconW(module, MAKEINTRESOURCEW(id));
            EXPECT_NE(icon, nullptr) << id;
            DestroyIcon(icon);
        }
        FreeLibrary(module);
    }
}
