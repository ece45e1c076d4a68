// One dialog of every control the forms type and choose in, from the test
// program's own image, as the phone shows it upright, on its side and with
// the combo box open.
#include <filesystem>
#include <string>

#include "../dialogs/DialogFixture.h"
#include "../resource/TestImage.h"
#include "platform/commctrl.h"

using namespace dlgtest;

namespace {

// The owner-drawn view paints each row's swatch in this colour.
const COLORREF kSwatch = RGB(0, 160, 80);

// Paints an owner-drawn row as the forms do: the selection in the highlight
// colour, a swatch at the left and the row's text beside it.
void DrawRow(const DRAWITEMSTRUCT &item)
{
    bool selected = item.itemState & ODS_SELECTED;
    // A system colour index plus one serves as a brush handle for FillRect, so this fill creates
    // nothing that would have to be deleted. It covers the whole row first, which wipes out what
    // the row showed in its former state.
    FillRect(item.hDC, &item.rcItem, HBRUSH(UINT_PTR(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW) + 1));
    int height = item.rcItem.bottom - item.rcItem.top;
    // The swatch is a square inset by 2 px: a row 16 px high at left 0 and top 0 gets one from 2
    // to 14 in both directions.
    RECT swatch{item.rcItem.left + 2, item.rcItem.top + 2, item.rcItem.left + height - 2, item.rcItem.bottom - 2};
    HBRUSH brush = CreateSolidBrush(kSwatch);
    FillRect(item.hDC, &swatch, brush);
    DeleteObject(brush);
    char16_t text[32] = {};
    LVITEMW lv{};
    lv.iSubItem = 0;
    lv.pszText = text;
    lv.cchTextMax = 32;
    // The draw request carries the row's index and not its text, so the text is asked back from
    // the view. The reply is the length in characters, which ExtTextOutW takes as its count.
    int length = int(SendMessageW(item.hwndItem, LVM_GETITEMTEXTW, item.itemID, LPARAM(&lv)));
    // Without this, ExtTextOutW would fill a box in the background colour behind the letters and
    // break up the highlight of a selected row.
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ExtTextOutW(item.hDC, swatch.right + 4, item.rcItem.top + 1, 0, nullptr, text, UINT(length), nullptr);
}

// Numbers the rows from 0 in the order given, so it expects an empty view. The text pointer loses
// its const because LVITEMW also serves for reading text back; inserting does not write through
// it.
void AddRows(HWND view, std::initializer_list<const char16_t *> rows)
{
    int index = 0;
    for (const char16_t *row : rows) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index++;
        item.pszText = const_cast<LPWSTR>(row);
        SendMessageW(view, LVM_INSERTITEMW, 0, LPARAM(&item));
    }
}

void AddColumn(HWND view, int index, const char16_t *title, int width)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<LPWSTR>(title);
    column.cx = width;
    column.iSubItem = index;
    SendMessageW(view, LVM_INSERTCOLUMNW, WPARAM(index), LPARAM(&column));
}

// The mask names the bits to change and the state gives their new values, so other state bits of
// the row stay as they are.
void Select(HWND view, int row)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(view, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
}

// Make builds and fills the dialog, the handler set in SetUp paints the owner-drawn rows, and the
// tests then read the screen. The rows Make selects and the strings it adds are the ones the tests
// look for, so the two must change together.
class ControlsDialog : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // This must be in place before Make runs, since the owner-drawn view asks for its rows
        // through WM_DRAWITEM as soon as it paints.
        g_handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
            if (msg == WM_DRAWITEM) {
                DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
                return TRUE;
            }
            return msg == WM_INITDIALOG || msg == WM_COMMAND;
        };
    }

    // The dialog, filled as a form would fill it, on the current screen.
    HWND Make()
    {
        HMODULE image = GetModuleHandleW(nullptr);
        HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(IDD_TEST_CONTROLS), RT_DIALOG);
        // A function that returns a value cannot use ASSERT, so a failure is recorded here and
        // null goes back; the tests then stop on their own ASSERT_NE.
        EXPECT_NE(found, nullptr);
        if (!found)
            return nullptr;
        auto dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(image, found)));
        HWND dlg = CreateDialogIndirectParamW(image, dialogTemplate, nullptr, TestDialogProc, 0);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return nullptr;
        m_dialogs.push_back(dlg);
        HWND single = GetDlgItem(dlg, IDC_TC_SINGLE);
        SetWindowTextW(single, u"Selected text here");
        // Characters 0 to 8 are the word "Selected". The rest stays unselected, so one field shows
        // both the highlight colour and plain ink.
        SendMessageW(single, EM_SETSEL, 0, 8);
        SetWindowTextW(GetDlgItem(dlg, IDC_TC_MULTI),
                       u"A multi-line field wraps its words at the edge and scrolls when the lines are more "
                       u"than it can show at once.");
        CheckDlgButton(dlg, IDC_TC_CHECK, BST_CHECKED);
        CheckRadioButton(dlg, IDC_TC_RADIO_ONE, IDC_TC_RADIO_TWO, IDC_TC_RADIO_TWO);
        HWND list = GetDlgItem(dlg, IDC_TC_LIST);
        for (const char16_t *text : {u"Inbox", u"Outbox", u"Sent", u"Drafts", u"Templates"})
            SendMessageW(list, LB_ADDSTRING, 0, LPARAM(text));
        SendMessageW(list, LB_SETCURSEL, 1, 0);
        HWND combo = GetDlgItem(dlg, IDC_TC_COMBO);
        for (const char16_t *text : {u"Small", u"Medium", u"Large"})
            SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(text));
        SendMessageW(combo, CB_SETCURSEL, 0, 0);
        HWND owner = GetDlgItem(dlg, IDC_TC_OWNER_VIEW);
        AddColumn(owner, 0, u"", 200);
        AddRows(owner, {u"Red", u"Green", u"Blue"});
        // Row 1 is selected here and row 0 in the other view. The orientation test picks its
        // expected rows by the same two numbers.
        Select(owner, 1);
        HWND header = GetDlgItem(dlg, IDC_TC_HEADER_VIEW);
        AddColumn(header, 0, u"Name", 120);
        AddColumn(header, 1, u"Size", 60);
        AddRows(header, {u"photo.jpg", u"voice.amr"});
        Select(header, 0);
        SetFocus(header);
        // The dialog is shown once it is filled, and the pump lets it paint before a caller counts
        // pixels or saves the screen.
        ShowWindow(dlg, SW_SHOW);
        Pump();
        return dlg;
    }

    static std::filesystem::path Shot(const char *name)
    {
        auto path = std::filesystem::path(::testing::TempDir()) / name;
        EXPECT_TRUE(Auto_SaveScreenshot(path.string().c_str()));
        return path;
    }
};

TEST_F(ControlsDialog, EveryControlPaintsOnThePhoneScreenInBothOrientations)
{
    struct Orientation {
        int width, height;
        const char *file;
        const char *identified;
    };
    for (const Orientation &o : {Orientation{240, 320, "controls-240x320.png", "PNG 240x320"},
                                 Orientation{320, 240, "controls-320x240.png", "PNG 320x240"}}) {
        SCOPED_TRACE(o.file);
        // The screen changes before Make, so the dialog is created for the size under test.
        Auto_SetScreen(o.width, o.height, 96);
        HWND dlg = Make();
        ASSERT_NE(dlg, nullptr);
        EXPECT_NE(Identify(Shot(o.file)).find(o.identified), std::string::npos);

        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
        RECT single = ClientOnScreen(GetDlgItem(dlg, IDC_TC_SINGLE));
        EXPECT_GT(CountOnScreen(highlight, single), 0) << "the single-line selection";
        EXPECT_GT(CountOnScreen(ink, single), 0) << "the unselected text";
        EXPECT_GT(CountOnScreen(ink, ClientOnScreen(GetDlgItem(dlg, IDC_TC_MULTI))), 0);
        RECT check = Auto_GetRect(GetDlgItem(dlg, IDC_TC_CHECK));
        // Just the left 13 px are counted, which keeps the ink of the label beside the box from
        // passing for the mark.
        RECT mark{check.left, check.top, check.left + 13, check.bottom};
        EXPECT_GT(CountOnScreen(ink, mark), 3) << "the check box's mark";

        if (o.height == 320) {
            // Only the upright screen has room for the list views.
            for (int id : {IDC_TC_OWNER_VIEW, IDC_TC_HEADER_VIEW}) {
                auto rows = Auto_ListGetItems(GetDlgItem(dlg, id));
                // Stops the test here if rows are missing, because the next lines index rows 0 and
                // 1.
                ASSERT_GE(rows.size(), 2u) << id;
                const AUTO_LIST_ITEM &selected = rows[id == IDC_TC_OWNER_VIEW ? 1 : 0];
                EXPECT_TRUE(selected.state & LVIS_SELECTED) << id;
                EXPECT_GT(CountOnScreen(highlight, selected.screen), 0) << id;
            }
            auto owned = Auto_ListGetItems(GetDlgItem(dlg, IDC_TC_OWNER_VIEW));
            // Row 0 is not selected, so this finds the swatch on a plain row as DrawRow paints it.
            EXPECT_GT(CountOnScreen(kSwatch, owned[0].screen), 0);
        }
        // The handle is dead after this, so the list that Make filled is emptied too, and the next
        // orientation starts with no dialog left over.
        DestroyWindow(dlg);
        m_dialogs.clear();
        Pump();
    }
    Auto_SetScreen(240, 320, 96);
}

TEST_F(ControlsDialog, TheOpenComboShowsItsChoicesOverTheDialog)
{
    HWND dlg = Make();
    ASSERT_NE(dlg, nullptr);
    HWND combo = GetDlgItem(dlg, IDC_TC_COMBO);
    ASSERT_TRUE(Auto_Click(combo));
    // The open list is a window of its own with its own class, so it is looked up by class and not
    // among the dialog's controls.
    HWND dropped = Auto_FindWindow(u"ComboLBox", nullptr);
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0));
    auto rows = Auto_ListGetItems(dropped);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].texts.at(0), u"Large");
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_WINDOWTEXT), rows[2].screen), 0);
    Shot("controls-combo-open.png");
    // Make chose index 0, "Small", so "Large" in the combo box can come from this tap alone. The
    // picture is saved before it, while the list is still open.
    ASSERT_TRUE(Auto_ListTapItem(dropped, 2));
    EXPECT_EQ(Auto_GetText(combo), u"Large");
}

}  // namespace
