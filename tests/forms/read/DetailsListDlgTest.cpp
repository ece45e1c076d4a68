// The address list of a sent message: a row per recipient of To, Cc and Bcc
// with the recipient's delivery status, the selected row painted in the
// selection's colours, and the list made again when the screen turns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "DetailsFixtures.h"
#include "forms/read/DetailsListDlg.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace details_list_test {

using details_fixtures::SENT_MESSAGE;

struct SEEN_LIST {
    HWND list = nullptr;
    std::vector<AUTO_LIST_ITEM> rows;
    int columns[2] = {};
    std::u16string title;
    RECT stripRect{};
    // The strip's ground, left of its title.
    COLORREF stripGround = CLR_INVALID;
};

SEEN_LIST Look(HWND dialog)
{
    SEEN_LIST seen;
    seen.list = Auto_FindChild(dialog, IDC_ADDRESS_LIST, nullptr, nullptr);
    seen.rows = Auto_ListGetItems(seen.list);
    for (int i = 0; i < 2; ++i)
        seen.columns[i] = int(SendMessageW(seen.list, LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
    seen.stripRect = Auto_GetRect(Auto_FindChild(dialog, -1, u"CPTopMenu", nullptr));
    seen.stripGround = Auto_GetScreenPixel(seen.stripRect.left + 2, seen.stripRect.top + 2);
    return seen;
}

std::u16string StatusText(LPARAM status)
{
    CString text;
    return S(*Msg_GetRecipientStatusText(WCHAR(status), &text));
}

// The selected rows, by index.
std::vector<int> Selected(const std::vector<AUTO_LIST_ITEM> &rows)
{
    std::vector<int> selected;
    for (const AUTO_LIST_ITEM &row : rows)
        if (row.state & LVIS_SELECTED)
            selected.push_back(row.index);
    return selected;
}

class DetailsListDlg : public DetailsTest {
protected:
    // Two To recipients, the first a contact, no Cc and one Bcc, with a
    // delivery, a read and no report.
    std::unique_ptr<CMMSMessage> ThreeRecipients()
    {
        SENT_MESSAGE sent;
        sent.to = u"+15550002222;bob@mail.example";
        sent.bcc = u"+15550003333";
        sent.reports = {{u"+15550002222", '1'}, {u"bob@mail.example", '7'}};
        return FileSent(sent);
    }

    static AUTO_ANSWER Done()
    {
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }
};

// The status of each character a report can leave, and of one it cannot.
TEST_F(DetailsListDlg, EachStatusCharacterHasItsText)
{
    const struct {
        WCHAR status;
        UINT text;
    } cases[] = {
        {u'0', IDS_RECIPIENT_STATUS_EXPIRED},   {u'1', IDS_RECIPIENT_STATUS_RETRIEVED},
        {u'2', IDS_RECIPIENT_STATUS_REJECTED},  {u'3', IDS_RECIPIENT_STATUS_DEFERRED},
        {u'4', IDS_RECIPIENT_STATUS_UNDECIDED}, {u'5', IDS_RECIPIENT_STATUS_UNDECIDED},
        {u'6', IDS_RECIPIENT_STATUS_FORWARDED}, {u'7', IDS_RECIPIENT_STATUS_READ},
        {u'8', IDS_RECIPIENT_STATUS_DELETED},   {u'N', IDS_VALUE_UNKNOWN},
        {u'x', IDS_VALUE_UNKNOWN},              {u'9', IDS_VALUE_UNKNOWN},
    };
    for (const auto &c : cases) {
        CString text = u"old";
        CString *returned = Msg_GetRecipientStatusText(c.status, &text);
        EXPECT_EQ(returned, &text);
        EXPECT_EQ(S(text), S(Res_LoadUiString(c.text))) << char(c.status);
        EXPECT_FALSE(text.IsEmpty()) << char(c.status);
    }
    CString text;
    Msg_GetRecipientStatusText(u'1', &text);
    EXPECT_EQ(S(text), u"Delivered");
    EXPECT_EQ(Msg_GetRecipientStatusText(u'1', nullptr), nullptr);
}

// Two To recipients, an empty Cc and one Bcc give three rows, sorted by
// their text, each without the list's ';', with its contact's name and its
// status; the columns share 240 pixels 7 to 3, under the list's title.
TEST_F(DetailsListDlg, ListsEveryRecipientWithItsStatus)
{
    ComposeContacts contacts;
    contacts.Open();
    ASSERT_NE(contacts.Add({u"Alice", u"+15550002222"}), 0);
    contacts.StartFinder();
    std::unique_ptr<CMMSMessage> message = ThreeRecipients();
    ASSERT_TRUE(message);

    SEEN_LIST seen;
    Steps({[&](const AUTO_MODAL &modal) {
        seen = Look(modal.hwnd);
        seen.title = modal.caption;
        return Done();
    }});
    EXPECT_EQ(DetailsListDlg_Show(Form(), message.get()), 1);
    contacts.Close();

    ASSERT_EQ(seen.rows.size(), 3u);
    std::vector<std::u16string> texts, statuses;
    for (const AUTO_LIST_ITEM &row : seen.rows) {
        texts.push_back(row.texts.at(0));
        statuses.push_back(StatusText(row.lParam));
    }
    const std::vector<std::u16string> expected = {u"\"Alice\"<+15550002222>", u"+15550003333", u"bob@mail.example"};
    EXPECT_EQ(texts, expected);
    for (const std::u16string &text : texts)
        EXPECT_EQ(text.find(u';'), std::u16string::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(statuses, (std::vector<std::u16string>{u"Delivered", u"Unknown", u"Read"}));
    EXPECT_EQ(seen.columns[0], 168);
    EXPECT_EQ(seen.columns[1], 72);
    EXPECT_EQ(seen.title, u"Recipients");
    EXPECT_EQ(Selected(seen.rows), std::vector<int>{0});
    EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
}

// The selected row is painted in the selection's colours across the
// dialog's width and the others on white; each row shows its status in the
// second column.
TEST_F(DetailsListDlg, TheSelectedRowIsPaintedInTheSelectionColours)
{
    std::unique_ptr<CMMSMessage> message = ThreeRecipients();
    ASSERT_TRUE(message);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF white = RGB(0xFF, 0xFF, 0xFF);
    std::vector<COLORREF> grounds;
    std::vector<int> statusInk;
    std::string shot;
    Steps({
        [&](const AUTO_MODAL &modal) {
            HWND list = Auto_FindChild(modal.hwnd, IDC_ADDRESS_LIST, nullptr, nullptr);
            EXPECT_TRUE(Auto_ListTapItem(list, 1));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            HWND list = Auto_FindChild(modal.hwnd, IDC_ADDRESS_LIST, nullptr, nullptr);
            const int first = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
            for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list)) {
                // Left of the text, and at the row's right end.
                grounds.push_back(Auto_GetScreenPixel(row.screen.left + 1, row.screen.top + 1));
                grounds.push_back(Auto_GetScreenPixel(row.screen.right - 2, row.screen.bottom - 2));
                const RECT status{row.screen.left + first, row.screen.top, row.screen.right, row.screen.bottom};
                const COLORREF ground = row.state & LVIS_SELECTED ? highlight : white;
                statusInk.push_back(form_dialogs::Width(status) * form_dialogs::Height(status) -
                                    CountOnScreen(ground, status));
            }
            shot = viewers::SaveScreen("address_list");
            return Done();
        },
    });
    EXPECT_EQ(DetailsListDlg_Show(Form(), message.get()), 1);
    EXPECT_EQ(grounds, (std::vector<COLORREF>{white, white, highlight, highlight, white, white}));
    ASSERT_EQ(statusInk.size(), 3u);
    for (int ink : statusInk)
        EXPECT_GT(ink, 10);
    EXPECT_EQ(shot, "PNG 240x320");
}

// Turning the screen makes the list again over the new width with its rows
// and the first one selected, and the title strip across it.
TEST_F(DetailsListDlg, TurningTheScreenMakesTheListAgainWithTheFirstRowSelected)
{
    std::unique_ptr<CMMSMessage> message = ThreeRecipients();
    ASSERT_TRUE(message);
    SEEN_LIST portrait, landscape;
    std::vector<int> beforeTurn;
    std::string shot;
    Steps({
        [&](const AUTO_MODAL &modal) {
            HWND list = Auto_FindChild(modal.hwnd, IDC_ADDRESS_LIST, nullptr, nullptr);
            EXPECT_TRUE(Auto_ListTapItem(list, 2));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            portrait = Look(modal.hwnd);
            beforeTurn = Selected(portrait.rows);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            landscape = Look(modal.hwnd);
            shot = viewers::SaveScreen("address_list");
            return Done();
        },
    });
    EXPECT_EQ(DetailsListDlg_Show(Form(), message.get()), 1);
    EXPECT_EQ(beforeTurn, std::vector<int>{2});
    EXPECT_NE(landscape.list, portrait.list) << "a new list";
    EXPECT_FALSE(IsWindow(portrait.list));
    ASSERT_EQ(landscape.rows.size(), 3u);
    EXPECT_EQ(Selected(landscape.rows), std::vector<int>{0});
    EXPECT_EQ(landscape.columns[0], 224);
    EXPECT_EQ(landscape.columns[1], 96);
    EXPECT_EQ(form_dialogs::Width(landscape.stripRect), 320);
    EXPECT_EQ(landscape.stripGround, GetSysColor(COLOR_BTNFACE)) << "the new strip is painted";
    EXPECT_EQ(portrait.stripGround, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(landscape.rows[1].texts.at(0), portrait.rows[1].texts.at(0));
    EXPECT_EQ(shot, "PNG 320x240");
}

// Cancel ends the list with 0; without a parent or a message it never opens.
TEST_F(DetailsListDlg, CancelGivesZeroAndNothingOpensWithoutParentOrMessage)
{
    std::unique_ptr<CMMSMessage> message = ThreeRecipients();
    ASSERT_TRUE(message);
    Steps({[&](const AUTO_MODAL &) { return Press(IDCANCEL); }});
    EXPECT_EQ(DetailsListDlg_Show(Form(), message.get()), 0);
    Auto_ClearModalJournal();
    EXPECT_EQ(DetailsListDlg_Show(nullptr, message.get()), 0);
    EXPECT_EQ(DetailsListDlg_Show(Form(), nullptr), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

}  // namespace details_list_test
