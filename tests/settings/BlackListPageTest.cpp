// The black-list page: a fresh device's list takes its first entry, a damaged
// file closes the sheet untouched, a cancelled add leaves the file as it was
// and a delete selects the row that takes the deleted one's place.
#include <string>
#include <vector>

#include "core/address/BlackList.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "settings/BlackListPage.h"
#include "SettingsFixture.h"

using namespace settings_fixtures;

namespace {

// Drives the black-list tab of the settings sheet step by step and compares what the page draws
// with what the file holds afterwards. SaveEntries fills the file before the sheet opens; Entries
// and device.ReadFile look at it once RunSheet has returned. Steps hand their readings to the test
// body through captured locals. Commands that open a dialog are posted, so the step returns first
// and the next step gets the dialog to work in.
constexpr char kListFile[] = "My Documents/UAContents/Blacklist.txt";
constexpr int kBlackListTab = 1;

CString ListPath()
{
    CString path;
    Config_GetFolder(SETTING_FOLDER_BLACK_LIST, &path);
    return path;
}

// Loads a list of its own on each call, so it reports what was saved and not what the page still
// holds in memory. Each text is address first, then name, the reverse of what Rows gives. GetEntry
// returning false ends the loop.
std::vector<std::u16string> Entries()
{
    QVR_BlackList list(ListPath());
    list.Load();
    std::vector<std::u16string> entries;
    BLACKLIST_ENTRY entry;
    for (int i = 0; list.GetEntry(i, &entry); ++i)
        entries.push_back(std::u16string(static_cast<LPCWSTR>(entry.address)) + u"|" +
                          static_cast<LPCWSTR>(entry.name));
    return entries;
}

// A failed ASSERT returns from this helper only; the calling test goes on. Nothing here deletes an
// entry once it has been handed to AddEntry.
void SaveEntries(const std::vector<std::pair<std::u16string, std::u16string>> &entries)
{
    const CString path = ListPath();
    // The folder has to exist before Save. ReverseFind gives the index of the last backslash and
    // Left keeps what stands before it: "\a\b.txt" gives 2 and so "\a".
    Path_CreateDirectoryTree(path.Left(path.ReverseFind(u'\\')));
    QVR_BlackList list(path);
    for (const auto &[address, name] : entries) {
        auto *entry = new BLACKLIST_ENTRY;
        entry->address = address.c_str();
        entry->name = name.c_str();
        ASSERT_TRUE(list.AddEntry(entry));
    }
    ASSERT_TRUE(list.Save());
}

HWND List(HWND page)
{
    return GetDlgItem(page, IDC_BLACKLIST_LIST);
}

// The rows as drawn: name and address.
std::vector<std::u16string> Rows(HWND page)
{
    std::vector<std::u16string> rows;
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(List(page))) {
        std::u16string row;
        for (const std::u16string &text : item.texts)
            row += (row.empty() ? u"" : u"|") + text;
        rows.push_back(row);
    }
    return rows;
}

// Gives the first selected row, or -1 when no row is selected.
int SelectedRow(HWND page)
{
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(List(page)))
        if (item.state & LVIS_SELECTED)
            return item.index;
    return -1;
}

void Select(HWND page, int row)
{
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 addresses every row, and the state is still zero here, so this clears selection and
    // focus everywhere before one row gets them.
    SendMessageW(List(page), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(page), LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}

TEST_F(SettingsSheetTest, AFreshDevicesBlackListTakesItsFirstEntryAndTellsTheTransport)
{
    // The window has to stand before the sheet runs, or the change message would find no one to
    // hear it.
    MakeTransportWindow();
    bool pageShown = false;
    std::vector<std::u16string> rows;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kBlackListTab); },
        [&](HWND sheet) {
            // The selected tab can only be read while the sheet lives, so this also shows that the
            // page stayed open on a device without a list.
            pageShown = SendMessageW(Tabs(sheet), TCM_GETCURSEL, 0, 0) == kBlackListTab;
            PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_NEW, 0);
        },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_BLACKLIST_NAME, u"Bob");
            SetDlgItemTextW(dialog, IDC_BLACKLIST_ADDRESS, u"+15550002");
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_DONE, 0);
        },
        [&](HWND sheet) {
            // Lets pending painting finish before the rows are read as drawn.
            UpdateWindow(CurrentPage(sheet));
            rows = Rows(CurrentPage(sheet));
            PostMessageW(sheet, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_TRUE(pageShown) << "the empty file did not close the sheet";
    EXPECT_EQ(rows, std::vector<std::u16string>{u"Bob|+15550002"});
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"+15550002|Bob"});
    // The whole vector is compared, so a second message for the same change would fail too.
    EXPECT_EQ(Heard(), std::vector<UINT>{WM_MMS_BLACKLIST_CHANGED});
}

TEST_F(SettingsSheetTest, ADamagedBlackListClosesTheSheetAndStaysAsItWas)
{
    // The length is given because the data holds zero bytes; without it the string would end at
    // the first one, after two bytes.
    const std::string damaged("\xEE\x05\x00\x00\x00\x2B\x00", 7);
    device.WriteFile(kListFile, damaged);
    // Emptied so that the last event read below belongs to this run.
    Auto_ClearModalJournal();
    // The two idle steps after the tap do nothing to the sheet, so its end can be put down to the
    // page.
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kBlackListTab); },
        [&](HWND) {},
        [&](HWND) {},
    });
    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
    // Stops here when nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().caption, u"MMS Settings");
    EXPECT_EQ(journal.back().how, AUTO_HOW::Window) << "the page ended the sheet before the responder could";
    EXPECT_EQ(device.ReadFile(kListFile), damaged);
}

TEST_F(SettingsSheetTest, AnAddCancelledLeavesTheFileByteForByte)
{
    SaveEntries({{u"+15550003", u"Carol"}});
    // Taken after SaveEntries. Comparing bytes also catches a rewrite that changes the layout but
    // would load as the same entries.
    const std::string before = device.ReadFile(kListFile);
    std::vector<std::u16string> rows;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kBlackListTab); },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_NEW, 0); },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_BLACKLIST_ADDRESS, u"+15550009");
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_CANCEL, 0);
        },
        [&](HWND sheet) {
            UpdateWindow(CurrentPage(sheet));
            rows = Rows(CurrentPage(sheet));
            PostMessageW(sheet, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(rows, std::vector<std::u16string>{u"Carol|+15550003"});
    EXPECT_EQ(device.ReadFile(kListFile), before);
}

TEST_F(SettingsSheetTest, DeletingTheLastRowRemovesItsEntryAndSelectsTheNewLastRow)
{
    SaveEntries({{u"+15550003", u"Carol"}, {u"+15550001", u"Alice"}, {u"+15550002", u"Bob"}});
    std::vector<std::u16string> rows;
    int selected = -1;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kBlackListTab); },
        [&](HWND sheet) {
            // The page does not show the file's order. Carol was saved first, yet row 2 is hers,
            // as the rows left are Alice and Bob. A delete that used the row number as the file's
            // index would remove Bob instead.
            Select(CurrentPage(sheet), 2);
            PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_DELETE, 0);
        },
        [&](HWND sheet) {
            UpdateWindow(CurrentPage(sheet));
            rows = Rows(CurrentPage(sheet));
            selected = SelectedRow(CurrentPage(sheet));
            PostMessageW(sheet, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{UiText(IDS_BLACKLIST_DELETE_QUESTION)});
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alice|+15550001", u"Bob|+15550002"}));
    // Row 2 no longer exists, so the selection moves up to row 1, Bob.
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(Entries(), (std::vector<std::u16string>{u"+15550001|Alice", u"+15550002|Bob"}));
}

TEST_F(SettingsSheetTest, AnEntryDialogThatCouldNotOpenKeepsNothingAndTheNextAddWorks)
{
    // A module without the entry dialog's template: the resolution library.
    HMODULE lacking = m_resources.GetResourceLibrary();
    // Without this library the failure below would not come from the lacking template.
    ASSERT_NE(lacking, nullptr);
    CResModule withoutDialog;
    withoutDialog.Attach(lacking, u"Holmet.dll");
    std::vector<std::u16string> rowsAfterFailure;
    bool secondDialogOpened = false;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kBlackListTab); },
        [&](HWND sheet) {
            QVR_Global::GetGlobal()->m_pResModule = &withoutDialog;
            // Sent and not posted: the command has to run to its end while the global points at
            // the lacking module. Posted, it would be handled after the next line had put the real
            // module back. That line must also run before withoutDialog goes out of scope.
            SendMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_NEW, 0);
            QVR_Global::GetGlobal()->m_pResModule = &m_resources;
            rowsAfterFailure = Rows(CurrentPage(sheet));
            // Posted this time, because this dialog does open and the next step has to fill it in.
            PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_BLACKLIST_NEW, 0);
        },
        [&](HWND dialog) {
            // Finding the address field shows that the window this step got is the entry dialog.
            secondDialogOpened = GetDlgItem(dialog, IDC_BLACKLIST_ADDRESS) != nullptr;
            SetDlgItemTextW(dialog, IDC_BLACKLIST_NAME, u"Dan");
            SetDlgItemTextW(dialog, IDC_BLACKLIST_ADDRESS, u"+15550004");
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_DONE, 0);
        },
        [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDOK, 0); },
    });
    EXPECT_TRUE(rowsAfterFailure.empty());
    EXPECT_TRUE(secondDialogOpened) << "the failed add left no empty entry to refuse the next";
    EXPECT_EQ(Entries(), std::vector<std::u16string>{u"+15550004|Dan"});
}

}  // namespace
