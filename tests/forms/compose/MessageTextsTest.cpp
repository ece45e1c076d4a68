// Texts made from message data: lines of links, the details summary of a
// stored message, appointment and task fields as shown, and quick texts.
// Strings come from the forms' own resource module; boxes are answered
// through the automation.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/MessageTexts.h"
#include "forms/toolkit/StringList.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/SlideModel.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"

namespace message_texts_test {

// Checks the functions that turn message data into text, over a store fixture with a resource
// module and at most one open message. SetUp hands the module to the global object, and Ui loads
// expected texts from that same module, so most checks do not depend on wording. NewMessage writes
// a draft into the store and opens it again for the details tests. The quick text tests work on a
// list file on the device and read the boxes shown from the modal journal, which SetUp empties.
constexpr LPCWSTR kOwnTag = u"5550100";
constexpr char kQuickTextFile[] = "My Documents/UAContents/CannedText_0409.bin";

class MessageTextsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        // The global object gets a plain pointer to a member of this fixture, so TearDown has to
        // clear it before the module is unloaded.
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_PEXTON_VERSION, 0, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, kOwnTag, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"", FALSE));
        Auto_ClearModalJournal();
        Auto_AddResponder([](const AUTO_MODAL &) { return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK}; });
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        m_message.reset();
        if (QVR_Global *global = QVR_Global::GetGlobal())
            global->m_pResModule = nullptr;
        m_resources.Unload();
        StoreTest::TearDown();
    }

    std::u16string Ui(UINT id)
    {
        CString text;
        m_resources.LoadString(&text, id);
        return S(text);
    }

    // A new draft bound as a message with the given header and state; a
    // text gives it one slide holding that text.
    CMMSMessage *NewMessage(LPCWSTR from, LPCWSTR to, LPCWSTR cc, LPCWSTR subject, int state, LPCWSTR text)
    {
        CStoreHelper helper(m_session.store);
        IMessage *stored = nullptr;
        // EXPECT with a check and return of its own, because an ASSERT needs a function returning
        // void. Callers have to test for nullptr.
        EXPECT_EQ(S_OK, helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &stored));
        if (!stored)
            return nullptr;
        std::vector<BYTE> id = EntryIdOf(stored);
        stored->Release();
        m_message = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(m_message->Open(ULONG(id.size()), id.data(), nullptr, 0));
        CMsgProps *props = m_message->GetProps();
        EXPECT_NE(props, nullptr);
        if (!props)
            return nullptr;
        EXPECT_TRUE(props->SetFrom(from));
        EXPECT_TRUE(props->SetRecipients(to, cc, u""));
        EXPECT_TRUE(props->SetSubject(subject));
        if (text) {
            std::u16string utf16 = text;
            // FF FE, then each character low byte first: 'C' becomes 43 00. The two bytes are
            // appended as a list, because a C string would end at the zero.
            std::string bytes = "\xFF\xFE";
            for (char16_t c : utf16)
                bytes += {char(c & 0xFF), char(c >> 8)};
            device.WriteFile("Src/t.txt", bytes);
            CSlideModel model(m_message.get(), FALSE);
            MMS_SLIDE *slide = nullptr;
            EXPECT_TRUE(model.InsertSlide(-1, 0, &slide));
            EXPECT_EQ(1, model.AddMediaToSlide(slide, u"\\Src\\t.txt", 0, 0, 0xFFFFFF, 12, nullptr, 0, TRUE));
        }
        // Last: a notification has no content to put a slide into.
        EXPECT_TRUE(props->SetState(state));
        return m_message.get();
    }

    std::vector<std::u16string> BoxTexts()
    {
        std::vector<std::u16string> texts;
        // Reading leaves the journal as it is: a second call returns the same boxes again, so a
        // test that wants just the later ones clears it in between.
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
            texts.push_back(event.text);
        return texts;
    }

    CResModule m_resources;
    std::unique_ptr<CMMSMessage> m_message;
};

// Each link becomes a line ending in a semicolon, and the own tag is skipped: of
// 5550100;5551234;5559876 two lines remain. Words that are no link fall away. When a list has text
// but leaves no line, the result is FALSE and the output is emptied, which the text put in
// beforehand makes visible.
TEST_F(MessageTextsTest, RecipientLinesAreTheLinksLessTheOwnTag)
{
    const struct {
        const char16_t *list;
        BOOL result;
        const char16_t *out;
    } cases[] = {
        {u"5550100;5551234;5559876", TRUE, u"5551234;\r\n5559876;\r\n"},
        {u"5550100", FALSE, u""},
        {u"see www.example.com or mail a@b.example", TRUE, u"www.example.com;\r\na@b.example;\r\n"},
        {u"no links here", FALSE, u""},
    };
    for (const auto &c : cases) {
        CString out(u"before");
        EXPECT_EQ(Addr_FormatRecipientLines(CString(c.list), &out), c.result) << S(CString(c.list)).size();
        EXPECT_EQ(S(out), c.out);
    }

    // An empty list leaves the text as it was.
    CString out(u"before");
    EXPECT_FALSE(Addr_FormatRecipientLines(CString(), &out));
    EXPECT_EQ(S(out), u"before");
}

// Plain string work that needs no store, hence TEST and not TEST_F. A run of semicolons shrinks to
// one, at the start to none, and a single one at the end stays. A lone semicolon counts as
// leading, so nothing is left.
TEST(MessageTextsSeparators, DoubledAndLeadingSeparatorsCollapse)
{
    const std::pair<const char16_t *, const char16_t *> cases[] = {
        {u";;;+15550001;;;;+15550002;", u"+15550001;+15550002;"},
        {u"+15550001;", u"+15550001;"},
        {u";", u""},
        {u"", u""},
    };
    for (const auto &[in, out] : cases) {
        CString list = in;
        Addr_CollapseSeparators(&list);
        EXPECT_EQ(std::u16string(list), out);
    }
}

TEST_F(MessageTextsTest, DetailsListSenderRecipientsSubjectAndText)
{
    CMMSMessage *message =
        NewMessage(u"5557777", u"5551111;5550100", u"a@b.example", u"Hi www.example.com", 1, u"Call 5552222");
    ASSERT_NE(message, nullptr);
    // The bracket shows that the summary is appended to what the output already holds.
    CString out(u"[");
    EXPECT_TRUE(Msg_BuildDetailsText(message, &out));
    // Subject and text are cut down to their links, so Hi and Call are gone. The own tag 5550100
    // stays in the To line, unlike in Addr_FormatRecipientLines. An empty line follows the sender
    // and the subject, but not the other sections.
    EXPECT_EQ(S(out), u"[" + Ui(IDS_BUBBLE_LABEL_FROM) + u"\r\n5557777;\r\n\r\n" +
                          Ui(IDS_BUBBLE_LABEL_TO) + u"\r\n5551111;5550100;\r\n" +
                          Ui(IDS_DETAILS_CC) + u"\r\na@b.example;\r\n" +
                          Ui(IDS_DETAILS_SUBJECT) + u"\r\nwww.example.com;\r\n\r\n" +
                          Ui(IDS_DETAILS_TEXT) + u"\r\n5552222;\r\n");
}

TEST_F(MessageTextsTest, ANotificationFromTheOwnTagHasNeitherSenderNorText)
{
    // State 3 makes it a notification, so no text section is expected although a text is given.
    // The empty Cc and subject get no heading either.
    CMMSMessage *message = NewMessage(kOwnTag, u"5551111", u"", u"", 3, u"Call 5552222");
    ASSERT_NE(message, nullptr);
    CString out;
    EXPECT_TRUE(Msg_BuildDetailsText(message, &out));
    EXPECT_EQ(S(out), Ui(IDS_BUBBLE_LABEL_TO) + u"\r\n5551111;\r\n");

    CString untouched(u"x");
    EXPECT_TRUE(Msg_BuildDetailsText(nullptr, &untouched));
    EXPECT_EQ(S(untouched), u"x");
}

TEST_F(MessageTextsTest, AppointmentFieldsAreShownAsTexts)
{
    CString fields[11];
    fields[0] = u"Meeting";
    fields[2] = u"20260302101425";
    fields[3] = u"20260302113000";
    fields[4] = u"0";
    fields[5] = u"1";   // weekly, on the start's day
    fields[8] = u"4";   // not a busy state: kept
    fields[9] = u"2";
    ASSERT_TRUE(Pim_FormatItemFields(PIM_FIELDS_APPOINTMENT, fields));

    WCHAR date[64], time[64];
    Time_FormatDate(date, 2026, 3, 2);
    // The field says 10:14:25, but the expected time is made with 0 for the seconds, so the 25
    // must not show. Date and time are joined by one space.
    Time_FormatTime(time, 10, 14, 0);
    EXPECT_EQ(S(fields[2]), S(CString(date)) + u" " + S(CString(time)));
    Time_FormatTime(time, 11, 30, 0);
    EXPECT_EQ(S(fields[3]), S(CString(date)) + u" " + S(CString(time)));
    EXPECT_EQ(S(fields[0]), u"Meeting");
    EXPECT_EQ(S(fields[4]), Ui(IDS_PIM_NO));
    // The weekday comes from the start in field 2: 2 March 2026 is a Monday.
    EXPECT_EQ(S(fields[5]), u"Every Monday");
    EXPECT_EQ(S(fields[8]), u"4");
    EXPECT_EQ(S(fields[9]), Ui(IDS_PIM_SENSITIVITY_NORMAL + 2));
}

TEST_F(MessageTextsTest, TaskFieldsAreShownAsTexts)
{
    // A digit in range becomes the string whose id is the base plus that value, so these ids have
    // to stay consecutive. 3 is past the importances and is kept. 03 is kept too: the field has to
    // be the bare digit, not just equal in value.
    const struct {
        int field;
        const char16_t *before;
        std::u16string after;
    } cases[] = {
        {1, u"2", Ui(IDS_PIM_IMPORTANCE_LOW + 2)},
        {1, u"3", u"3"},
        {2, u"0", Ui(IDS_PIM_COMPLETE_NO)},
        {2, u"1", Ui(IDS_PIM_COMPLETE_YES)},
        {2, u"", u""},
        {4, u"", u""},        // no due date
        {7, u"3", Ui(IDS_PIM_SENSITIVITY_NORMAL + 3)},
        {7, u"03", u"03"},
    };
    for (const auto &c : cases) {
        CString fields[9];
        fields[3] = u"20260302000000";
        fields[c.field] = c.before;
        ASSERT_TRUE(Pim_FormatItemFields(PIM_FIELDS_TASK, fields));
        EXPECT_EQ(S(fields[c.field]), c.after) << c.field << " " << S(CString(c.before)).size();
    }

    CString fields[9];
    EXPECT_FALSE(Pim_FormatItemFields(2, fields));
    EXPECT_FALSE(Pim_FormatItemFields(PIM_FIELDS_TASK, nullptr));
}

TEST_F(MessageTextsTest, AKnownQuickTextLeavesTheFileOthersAreAppended)
{
    device.WriteFile("My Documents/UAContents/.keep", "");
    {
        CStringList list;
        list.AddTail(u"Hello");
        list.AddTail(u"On my way");
        ASSERT_TRUE(list.SaveToFile(u"\\My Documents\\UAContents\\CannedText_0409.bin"));
    }
    const std::string before = device.ReadFile(kQuickTextFile);

    EXPECT_TRUE(QuickText_AddText(nullptr, u"Hello"));
    // The bytes are compared, not the entries, so a file rewritten in another form would show as
    // well.
    EXPECT_EQ(device.ReadFile(kQuickTextFile), before);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_QUICKTEXT_EXISTS)});

    Auto_ClearModalJournal();
    EXPECT_TRUE(QuickText_AddText(nullptr, u"hello"));   // another letter case is another text
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_QUICKTEXT_ADDED)});
    // Loaded anew from the device, so the check covers what was saved: the new text last, the old
    // ones in their order.
    CStringList list;
    ASSERT_TRUE(list.LoadFromFile(u"\\My Documents\\UAContents\\CannedText_0409.bin"));
    std::vector<std::u16string> texts;
    for (LIST_NODE *node = list.GetHead(); node; node = node->pNext)
        texts.push_back(S(CStringList::GetText(node)));
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Hello", u"On my way", u"hello"}));
}

TEST_F(MessageTextsTest, AQuickTextWithoutAListFileStartsOne)
{
    EXPECT_TRUE(QuickText_AddText(nullptr, u"First"));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_QUICKTEXT_ADDED)});
    CStringList list;
    ASSERT_TRUE(list.LoadFromFile(u"\\My Documents\\UAContents\\CannedText_0409.bin"));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(S(CStringList::GetText(list.GetHead())), u"First");
}

TEST_F(MessageTextsTest, AQuickTextThatCannotBeSavedIsToldAndNotReportedAsAdded)
{
    // A folder where the list file belongs.
    device.WriteFile(std::string(kQuickTextFile) + "/x", "");
    EXPECT_FALSE(QuickText_AddText(nullptr, u"Lost"));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_COMPOSE_DISK_FULL)});
    // An empty text is nothing to add, and nothing is shown.
    EXPECT_FALSE(QuickText_AddText(nullptr, u""));
    // Still the one box of the failed save: the journal was not cleared in between, so the empty
    // text added none.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

}  // namespace message_texts_test
