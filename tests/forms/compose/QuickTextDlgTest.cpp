// The quick-text chooser as a person uses it: inserting with one tap, new,
// changed and deleted texts with the file's bytes after each change, the
// rows as drawn (line breaks, tabs, emoticons), a device without the file,
// a file that cannot be read or written, and the form closing under the
// chooser.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/QuickTextDlg.h"
#include "forms/compose/TextEditWnd.h"
#include "forms/compose/TextMediaView.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/StringList.h"
#include "platform/automation.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/ScreenPixels.h"

namespace quick_text_test {

using namespace toolkit_fixtures;

// Relative to the device's root, with forward slashes. The read-only test names the same file by
// its Windows path, so the two must change together.
constexpr char kFile[] = "My Documents/UAContents/CannedText_0409.bin";
// The same colour as the 0xE01010 that fills the emoticon GIF below, so counting these pixels
// finds the picture.
constexpr COLORREF kEmoticonRed = RGB(0xE0, 0x10, 0x10);

// The canned-text file as the list writes it: the marker byte, then per text
// a 32-bit count and its UTF-16LE characters.
std::string FileOf(const std::vector<std::u16string> &texts)
{
    // The marker stands even without texts, so an empty list is this one byte and not an empty
    // file.
    std::string bytes = "\xEF";
    for (const std::u16string &text : texts) {
        // The count is in UTF-16 units, not bytes, and no terminator follows: "Hello" adds 4 bytes
        // of count 5 and 10 bytes of text, making a 15-byte file.
        PutLittleEndian(bytes, uint32_t(text.size()), 4);
        for (char16_t c : text)
            PutLittleEndian(bytes, c, 2);
    }
    return bytes;
}

// Finds the view by its window class among the dialog's direct children and takes the C++ object
// from the window's user data. Gives null when there is no such child or the object is of another
// type.
CTextMediaView *ViewOf(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (Auto_GetClass(child) == u"UIC_TEXTMEDIAVIEWCLS")
            return dynamic_cast<CTextMediaView *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(child, GWLP_USERDATA)));
    return nullptr;
}

// Null when the view or its list is missing, so callers need no check of their own before asking.
HWND ListOf(HWND dialog)
{
    CTextMediaView *view = ViewOf(dialog);
    return view && view->m_pList ? view->m_pList->GetHwnd() : nullptr;
}

// First-column texts in the order shown, which is the sorted order and not the file's. They are
// the texts as drawn, so a tab or line break in an entry does not appear here as it is stored.
std::vector<std::u16string> RowTexts(HWND dialog)
{
    std::vector<std::u16string> texts;
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(ListOf(dialog)))
        texts.push_back(row.texts.empty() ? u"" : row.texts[0]);
    return texts;
}

// The index counts in the sorted rows; -1 means that no row is selected.
int SelectedRow(HWND dialog)
{
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(ListOf(dialog)))
        if (row.state & LVIS_SELECTED)
            return row.index;
    return -1;
}

// A missing Insert command also gives false, so only a true result proves that the command is
// there.
bool InsertEnabled(HWND dialog)
{
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        if (key.command == IDM_QUICKTEXT_INSERT)
            return key.enabled;
    return false;
}

// Null as long as the view has no editor, so an edit command has to come first.
HWND EditorEdit(HWND dialog)
{
    CTextMediaView *view = ViewOf(dialog);
    return view && view->m_pEditor ? view->m_pEditor->m_hEdit : nullptr;
}

class QuickText : public FormDialogTest {
protected:
    void WriteTexts(const std::vector<std::u16string> &texts) { device.WriteFile(kFile, FileOf(texts)); }
    std::string FileBytes() const { return device.ReadFile(kFile); }

    // Runs the chooser over the form with the actions (ActThenCancel).
    BOOL Choose(std::vector<Action> actions, CString *result)
    {
        // The actions must be set up before the call below, because the chooser returns only once
        // it has closed. When no action closes it, the cancel after the last one does, and the
        // result is FALSE.
        ActThenCancel(std::move(actions));
        return QuickText_Choose(Form(), result);
    }

    // Opens the editor by the command and types text over what it holds,
    // then confirms as the title bar's OK does.
    static Action EditTo(UINT command, std::u16string text)
    {
        // Captures by value, because the action runs long after EditTo has returned.
        return [command, text](HWND dialog) {
            ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, int(command)));
            HWND edit = EditorEdit(dialog);
            ASSERT_TRUE(edit);
            // With everything selected, the first typed character replaces the old text instead of
            // adding to it.
            SendMessageW(edit, EM_SETSEL, 0, -1);
            // Typing an empty string would leave the old text in place, so a backspace deletes the
            // selection instead.
            Auto_TypeText(text.empty() ? u"\b" : text.c_str());
            ASSERT_TRUE(Auto_PressTitleButton());
        };
    }
    static Action Key(UINT vk)
    {
        return [vk](HWND) { Auto_KeyPress(vk); };
    }

    static std::u16string Text(UINT id) { return std::u16string(Res_LoadUiString(id)); }
};

TEST_F(QuickText, OneTapInsertsTheRowAndCloses)
{
    // The texts a slide text adds to the list are the chooser's.
    Auto_AddResponder(Auto_PressButton(IDOK));
    // Added out of alphabetical order on purpose: the rows then differ from the file, and a mix-up
    // of the two orders shows.
    for (LPCWSTR text : {u"See you soon", u"Call me", u"On my way"})
        ASSERT_TRUE(QuickText_AddText(Form(), text));
    CString chosen;
    std::vector<std::u16string> rows;
    bool insertOn = false;
    EXPECT_TRUE(Choose({[&](HWND dialog) {
                           rows = RowTexts(dialog);
                           insertOn = InsertEnabled(dialog);
                           // Row 1 of the sorted list is "On my way", which is the last text in
                           // the file. An index applied to the file's order would give "Call me".
                           ASSERT_TRUE(Auto_ListTapItem(ListOf(dialog), 1));
                       }},
                       &chosen));
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Call me", u"On my way", u"See you soon"})) << "sorted by text";
    EXPECT_TRUE(insertOn);
    EXPECT_EQ(S(chosen), u"On my way");
    EXPECT_EQ(FileBytes(), FileOf({u"See you soon", u"Call me", u"On my way"})) << "choosing writes nothing";

    // Filled beforehand so that the check after the cancel proves the result is cleared and not
    // just left alone.
    chosen = u"old";
    EXPECT_FALSE(Choose({}, &chosen)) << "cancelled";
    EXPECT_EQ(S(chosen), u"");
}

// One chooser session goes through eight steps, and note takes the file, the rows and the
// selection after each. The checks come after it closes, so index n in the three vectors belongs
// to the nth note, counted from 0.
TEST_F(QuickText, NewEditAndDeleteSaveTheFileAfterEveryChange)
{
    WriteTexts({u"Alpha", u"Beta", u"Gamma"});
    std::vector<std::string> files;
    std::vector<std::vector<std::u16string>> rows;
    std::vector<int> selected;
    auto note = [&](HWND dialog) {
        files.push_back(FileBytes());
        rows.push_back(RowTexts(dialog));
        selected.push_back(SelectedRow(dialog));
    };
    std::u16string editorText;
    // For the two delete commands, in this order. Emptying the last text asks nothing and so needs
    // no third answer.
    m_answers = {IDNO, IDYES};
    EXPECT_FALSE(Choose(
        {
            Key(VK_DOWN),  // Beta
            [&](HWND dialog) {
                // An unchanged edit saves again: the file follows the list
                // even after something else wrote it.
                ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_EDIT));
                editorText = Auto_GetText(EditorEdit(dialog));
                // Puts different bytes behind the chooser's back. Had the unchanged edit skipped
                // its save, files[0] would hold "Other" instead of the three texts.
                device.WriteFile(kFile, FileOf({u"Other"}));
                ASSERT_TRUE(Auto_PressTitleButton());
            },
            note,
            EditTo(IDM_QUICKTEXT_EDIT, u"Gamma"),  // a duplicate: refused
            note,
            EditTo(IDM_QUICKTEXT_EDIT, u"Bravo"),
            note,
            EditTo(IDM_QUICKTEXT_NEW, u"Alpha"),  // a duplicate: refused
            note,
            EditTo(IDM_QUICKTEXT_NEW, u"Delta"),
            note,
            [](HWND dialog) { ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_DELETE)); },  // No
            note,
            [](HWND dialog) { ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_DELETE)); },  // Yes
            note,
            EditTo(IDM_QUICKTEXT_EDIT, u""),  // Gamma emptied: deleted without asking
            note,
        },
        nullptr));
    EXPECT_EQ(editorText, u"Beta");
    // Stops here if a step was lost, since the indexes below would otherwise reach past the end.
    ASSERT_EQ(files.size(), 8u);
    const std::string unchanged = FileOf({u"Alpha", u"Beta", u"Gamma"});
    // A changed text keeps its place in the file: Bravo stands where Beta was.
    const std::string bravo = FileOf({u"Alpha", u"Bravo", u"Gamma"});
    // A new text goes to the end of the file, while the sorted rows show Delta third, before
    // Gamma.
    const std::string delta = FileOf({u"Alpha", u"Bravo", u"Gamma", u"Delta"});
    EXPECT_EQ(files[0], unchanged) << "the unchanged edit was saved";
    EXPECT_EQ(files[1], unchanged);
    EXPECT_EQ(files[2], bravo);
    EXPECT_EQ(rows[2], (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Gamma"}));
    EXPECT_EQ(files[3], bravo);
    EXPECT_EQ(files[4], delta);
    EXPECT_EQ(rows[4], (std::vector<std::u16string>{u"Alpha", u"Bravo", u"Delta", u"Gamma"}));
    EXPECT_EQ(selected[4], 2) << "the new row is selected where the sorting put it";
    EXPECT_EQ(files[5], delta) << "No keeps the entry";
    EXPECT_EQ(files[6], bravo) << "Yes deletes the selected Delta";
    // Gamma was row 3 behind Delta at row 2; with Delta gone it moves up to 2 and the selection
    // keeps its index.
    EXPECT_EQ(selected[6], 2) << "the row now at the deleted one's place (Gamma)";
    EXPECT_EQ(files[7], FileOf({u"Alpha", u"Bravo"}));
    EXPECT_EQ(rows[7], (std::vector<std::u16string>{u"Alpha", u"Bravo"}));
    // Gamma was row 2 of three. Two rows remain, so index 2 no longer exists and the selection
    // falls back to 1, Bravo.
    EXPECT_EQ(selected[7], 1) << "the deleted row was last: the new last one";
    // Two refused duplicates and two delete questions; a fifth box would mean that the emptied
    // text had asked as well.
    EXPECT_EQ(m_boxes, (std::vector<std::u16string>{Text(IDS_QUICKTEXT_EXISTS), Text(IDS_QUICKTEXT_EXISTS),
                                                    Text(IDS_QUICKTEXT_DELETE), Text(IDS_QUICKTEXT_DELETE)}));
}

TEST_F(QuickText, WithoutAFileTheListStartsEmptyAndTheFirstTextMakesTheFile)
{
    // Both start as true, so the false expected below can only come from the action having run.
    bool listShown = true, insertOn = true;
    int ink = 0;
    CString chosen;
    EXPECT_TRUE(Choose({[&](HWND dialog) {
                            listShown = IsWindowVisible(ListOf(dialog));
                            insertOn = InsertEnabled(dialog);
                            // The list is hidden at this point, so pixels in the text colour
                            // inside the view come from the text shown in its place.
                            ink = CountOnScreen(GetSysColor(COLOR_WINDOWTEXT), Auto_GetRect(ViewOf(dialog)->m_hWnd));
                        },
                        EditTo(IDM_QUICKTEXT_NEW, u"Hello"),
                        [](HWND dialog) { ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_INSERT)); }},
                       &chosen));
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(insertOn);
    EXPECT_GT(ink, 0) << "the empty list's text";
    // Insert worked without any row being picked first, so the first new text is selected as soon
    // as it is added.
    EXPECT_EQ(S(chosen), u"Hello");
    EXPECT_EQ(FileBytes(), FileOf({u"Hello"}));
}

TEST_F(QuickText, AFileThatCannotBeReadCancelsAndStaysAsItWas)
{
    // Begins with a letter and not with the marker byte, so it cannot be taken for a list.
    const std::string damaged = "not a list";
    device.WriteFile(kFile, damaged);
    int actions = 0;
    CString chosen = u"x";
    EXPECT_FALSE(Choose({[&](HWND) { ++actions; }}, &chosen));
    EXPECT_EQ(actions, 0) << "the chooser never showed";
    // A failed load clears the result just as a cancel does.
    EXPECT_EQ(S(chosen), u"");
    EXPECT_EQ(FileBytes(), damaged);
}

TEST_F(QuickText, AFileThatCannotBeWrittenIsToldAndTheListKeepsTheChange)
{
    WriteTexts({u"Alpha"});
    // Comes after WriteTexts, as the file has to exist before it can be given the attribute.
    ASSERT_TRUE(SetFileAttributesW(u"\\My Documents\\UAContents\\CannedText_0409.bin", FILE_ATTRIBUTE_READONLY));
    std::vector<std::u16string> rows;
    EXPECT_FALSE(Choose({EditTo(IDM_QUICKTEXT_NEW, u"Beta"), [&](HWND dialog) { rows = RowTexts(dialog); }},
                        nullptr));
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{Text(IDS_COMPOSE_DISK_FULL)});
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha", u"Beta"}));
    // List and file now differ: Beta lives only in the open chooser and is gone once that closes.
    EXPECT_EQ(FileBytes(), FileOf({u"Alpha"})) << "the file as it was";
}

TEST_F(QuickText, DeletingTheOnlyEntryShowsTheEmptyText)
{
    WriteTexts({u"Only"});
    bool listShown = true, insertOn = true;
    int ink = 0;
    EXPECT_FALSE(Choose({[](HWND dialog) { ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_DELETE)); },
                         [&](HWND dialog) {
                             listShown = IsWindowVisible(ListOf(dialog));
                             insertOn = InsertEnabled(dialog);
                             ink = CountOnScreen(GetSysColor(COLOR_WINDOWTEXT),
                                                 Auto_GetRect(ViewOf(dialog)->m_hWnd));
                         }},
                        nullptr));
    EXPECT_FALSE(listShown);
    EXPECT_FALSE(insertOn);
    EXPECT_GT(ink, 0);
    // The file stays behind holding just the marker byte; it is not removed with its last text.
    EXPECT_EQ(FileBytes(), FileOf({}));
}

// The rightmost column of the row's text colour inside the row.
int TextRightEdge(const RECT &row)
{
    // Goes column by column from the right, so the first hit is the edge. Only exact matches of
    // the colour count, and the row's bottom pixel line is left out. Gives -1 for a row without
    // such a pixel.
    for (int x = row.right - 1; x >= row.left; --x)
        for (int y = row.top; y < row.bottom - 1; ++y)
            if (Auto_GetScreenPixel(x, y) == GetSysColor(COLOR_WINDOWTEXT))
                return x;
    return -1;
}

// Compares widths on screen: a text and its expected form sit in the same list, and their right
// edges must be equal. The drawn texts are compared as well, since different texts can be equally
// wide.
TEST_F(QuickText, RowsShowTheFirstLineWithDotsAndTabsAsEightBlanks)
{
    // Each text is drawn exactly as the row holding what it should show.
    const struct {
        std::u16string text, shown;
    } cases[] = {
        {u"ab\tc", u"ab        c"},
        {u"first\r\nsecond", u"first..."},
    };
    std::vector<std::u16string> texts;
    for (const auto &c : cases) {
        texts.push_back(c.text);
        texts.push_back(c.shown);
    }
    texts.push_back(u"first");
    WriteTexts(texts);
    // By the text each row holds: its right edge and what it was drawn as.
    std::map<std::u16string, int> edges;
    // Keyed by the stored text because the list sorts its rows, so the order of the cases says
    // nothing about a row's index.
    std::map<std::u16string, std::vector<std::u16string>> drawn;
    int textLeft = 0;
    EXPECT_FALSE(Choose({[&](HWND dialog) {
                            // No row selected: each is drawn on white.
                            HWND list = ListOf(dialog);
                            // State 0 under the selected mask, sent to item -1, clears the
                            // selection of all rows at once.
                            LVITEMW none{};
                            none.stateMask = LVIS_SELECTED;
                            SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&none));
                            // Paints the list at once; otherwise the pixels read below could still
                            // show the old selection.
                            UpdateWindow(list);
                            for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list)) {
                                WCHAR held[64] = {};
                                LVITEMW item{};
                                item.pszText = held;
                                item.cchTextMax = 64;
                                // Asks the control for the stored text, since row.texts holds only
                                // what was drawn. 64 characters are ample for the longest entry,
                                // "first\r\nsecond".
                                SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row.index), LPARAM(&item));
                                edges[held] = TextRightEdge(row.screen);
                                drawn[held] = row.texts;
                                textLeft = row.screen.left + 25;
                            }
                        }},
                        nullptr));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shown.begin(), c.shown.end()));
        // Without this, two rows with no visible text would both give -1 and pass as equal.
        EXPECT_GT(edges[c.shown], textLeft);
        EXPECT_EQ(edges[c.text], edges[c.shown]);
        EXPECT_EQ(drawn[c.text], std::vector<std::u16string>{c.shown});
    }
    EXPECT_GT(edges[u"first\r\nsecond"], edges[u"first"]) << "the dots follow the first line";
}

// Runs the same chooser upright and then sideways, counting coloured pixels in each row to tell
// where the picture was drawn.
TEST_F(QuickText, EmoticonCodesShowTheirPicturesOnBothScreens)
{
    SetUiSetting(u"SupportEmoticon", 1);
    const std::vector<EmoticonEntry> set = {{":)", "smile.gif"}};
    WriteEmoticonSet(device, kEmoticonFolder, set, SolidGif(16, 16, 0xE01010));
    WriteTexts({u"Hi :) there", u"No pictures"});
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        // Zeroed after each change of screen, so that no value from the previous one carries over
        // into the next chooser.
        g_nDpiX = g_nDpiY = 0;
        const std::string png = testing::TempDir() + "quick_text_" + std::to_string(width) + "x" +
                                std::to_string(height) + ".png";
        int redInSelected = 0, redInOther = 0, highlight = 0;
        RECT dialogRect{};
        EXPECT_FALSE(Choose({[&](HWND dialog) {
                                EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
                                dialogRect = Auto_GetRect(dialog);
                                const auto rows = Auto_ListGetItems(ListOf(dialog));
                                // Leaves only the action, not the test. The counts then stay 0 and
                                // the checks below fail too.
                                ASSERT_EQ(rows.size(), 2u);
                                // "Hi :) there" sorts first and is selected.
                                redInSelected = CountOnScreen(kEmoticonRed, rows[0].screen);
                                highlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), rows[0].screen);
                                redInOther = CountOnScreen(kEmoticonRed, rows[1].screen);
                            }},
                            nullptr));
        // Reads the size back from the saved picture, such as "PNG 240x320", which shows that the
        // screen really had the size asked for.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(dialogRect.right - dialogRect.left, width);
        // The picture has 16 x 16 = 256 pixels; 144 are enough, which leaves room for some scaling
        // or clipping.
        EXPECT_GE(redInSelected, 12 * 12) << "the emoticon's picture in its row";
        // The highlight must still show around the picture, so drawing the emoticon does not wipe
        // out the selection.
        EXPECT_GT(highlight, 0);
        EXPECT_EQ(redInOther, 0);
    }
}

TEST_F(QuickText, ClosingTheFormUnderTheEditorWritesNothing)
{
    WriteTexts({u"Kept"});
    CString chosen = u"x";
    EXPECT_FALSE(Choose({[](HWND dialog) {
                             ASSERT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_QUICKTEXT_NEW));
                             Auto_TypeText(u"Lost");
                             // Sent while the editor still holds "Lost" unconfirmed. The chooser
                             // has to end as cancelled, dropping that text instead of saving it on
                             // the way out.
                             SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
                         }},
                        &chosen));
    EXPECT_EQ(S(chosen), u"");
    EXPECT_EQ(FileBytes(), FileOf({u"Kept"}));
}

}  // namespace quick_text_test
