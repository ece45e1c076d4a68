// The MMS server pages and dialog over the protocol library's profiles: a
// network's first profile becomes its own current one, a new row is found
// by the id the library gave it, a profile removed elsewhere ends a delete,
// and Done checks every field before the record reaches the library.
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "settings/ServerDlg.h"
#include "settings/ServerListPage.h"
#include "SettingsFixture.h"
#include "store/Mm1Config.h"
#include "platform/connmgr.h"

using namespace settings_fixtures;

namespace {

constexpr int kServersTab = 2;  // after the options and the black list

// Copies by length into a type that compares by value and can outlive the CString.
std::u16string S(const CString &text)
{
    return std::u16string(static_cast<LPCWSTR>(text), size_t(text.GetLength()));
}

// Stores a profile as another program would; its id.
std::u16string StoreProfile(LPCWSTR name, int network, BOOL current)
{
    CMm1Config profile;
    profile.SetProfileName(name);
    profile.SetMmscUri(u"http://127.0.0.1:8080/mms");
    profile.SetNetwork(DWORD(network));
    EXPECT_TRUE(profile.SaveProfile(current));
    CString id;
    profile.GetProfileId(&id);
    EXPECT_FALSE(id.IsEmpty());
    return S(id);
}

// The library's profile of that name, when it has one.
bool FindProfile(LPCWSTR name, CMm1Config *out)
{
    for (int i = 0; i < Mm1Config_GetProfileCount(); ++i) {
        CString found;
        if (!out->LoadProfile(i))
            continue;
        out->GetProfileName(&found);
        if (lstrcmpW(found, name) == 0)
            return true;
    }
    return false;
}

// The first column of each row, from top to bottom, so a comparison checks the sort order along
// with the content.
std::vector<std::u16string> RowTexts(HWND page)
{
    std::vector<std::u16string> rows;
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(GetDlgItem(page, IDC_SERVERS_LIST)))
        rows.push_back(item.texts.empty() ? u"" : item.texts.front());
    return rows;
}

// The text "(none)" keeps a missing selection apart from a selected row whose text is empty.
std::u16string SelectedText(HWND page)
{
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(GetDlgItem(page, IDC_SERVERS_LIST)))
        if (item.state & LVIS_SELECTED)
            return item.texts.empty() ? u"" : item.texts.front();
    return u"(none)";
}

// Index -1 addresses all rows, so the first message clears selection and focus everywhere and the
// second sets them on one row. In the opposite order the new selection would be wiped.
void SelectRow(HWND page, int row)
{
    HWND list = GetDlgItem(page, IDC_SERVERS_LIST);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&item));
}

// Done is posted, not sent, so this returns before the dialog handles it. A refusal brings up a
// message box, and a sent command would hold the step until that box had closed. Fields not named
// here, such as the gateway, must be set before the call.
void FillServer(HWND dialog, LPCWSTR name, LPCWSTR mmsc, LPCWSTR port)
{
    SetDlgItemTextW(dialog, IDC_SERVER_NAME, name);
    SetDlgItemTextW(dialog, IDC_SERVER_MMSC, mmsc);
    SetDlgItemTextW(dialog, IDC_SERVER_PORT, port);
    PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_DONE, 0);
}

// Asks for strong green with little red and blue, leaving room for shading. A pixel of (0, 160, 0)
// passes, while white (255, 255, 255) fails on its red part.
bool IsGreenMark(COLORREF pixel)
{
    return GetRValue(pixel) < 100 && GetGValue(pixel) > 130 && GetBValue(pixel) < 100;
}

// Home is current in network 1 before the page creates Second, which lands in network 2. Second
// must become current there without being marked so by the user, and Home must stay current in its
// own network.
TEST_F(SettingsSheetTest, ANetworksFirstProfileBecomesItsOwnCurrentOneNotAnotherNetworks)
{
    Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, TRUE);
    const std::u16string home = StoreProfile(u"Home", 1, TRUE);
    std::vector<std::u16string> rows;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0); },
        [&](HWND dialog) { FillServer(dialog, u"Second", u"http://127.0.0.1:8080/mms/+15550001", u"80"); },
        [&](HWND sheet) {
            // Any outstanding paint is carried out now, before the rows are read.
            UpdateWindow(CurrentPage(sheet));
            rows = RowTexts(CurrentPage(sheet));
            PostMessageW(sheet, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(rows, std::vector<std::u16string>{u"Second"}) << "the network 2 page lists its own only";
    CMm1Config second;
    ASSERT_TRUE(FindProfile(u"Second", &second));
    CString secondId;
    second.GetProfileId(&secondId);
    // Checked from both sides: network 2 points at the new profile and network 1 still at Home. A
    // current id shared between networks would fail one of the two.
    EXPECT_EQ(S(Mm1Config_GetCurrentProfileId(2)), S(secondId));
    EXPECT_EQ(S(Mm1Config_GetCurrentProfileId(1)), home);
}

// The profiles are stored as Zulu, Gone, Alpha, and Gone is deleted again, so neither the count
// nor the order of storing tells where a new profile ends up. Sorted by name, Mike lands in row 1,
// between Alpha and Zulu.
TEST_F(SettingsSheetTest, ANewProfileIsSelectedByItsOwnIdAndOnlyTheCurrentRowCarriesTheMark)
{
    StoreProfile(u"Zulu", 1, TRUE);
    const std::u16string gone = StoreProfile(u"Gone", 1, FALSE);
    StoreProfile(u"Alpha", 1, FALSE);
    CMm1Config removed;
    // Mm1_DeleteProfile takes the profile's configuration, so the profile is loaded first.
    ASSERT_TRUE(FindProfile(u"Gone", &removed));
    ASSERT_TRUE(Mm1_DeleteProfile(&removed.m_config));
    std::u16string selected;
    std::vector<std::u16string> rows;
    std::vector<bool> marked;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0); },
        [&](HWND dialog) { FillServer(dialog, u"Mike", u"http://127.0.0.1:8080/mms/m", u"80"); },
        [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            UpdateWindow(page);
            selected = SelectedText(page);
            rows = RowTexts(page);
            // Samples a point 8 across and 4 down from the row's corner, scaled to the screen. The
            // results are gathered in row order, so marked[i] belongs to rows[i].
            for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(GetDlgItem(page, IDC_SERVERS_LIST)))
                marked.push_back(IsGreenMark(Auto_GetScreenPixel(item.screen.left + Ui_ScaleX(8),
                                                                 item.screen.top + Ui_ScaleY(4))));
            PostMessageW(sheet, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha", u"Mike", u"Zulu"}));
    // Selection and mark are separate: Mike is selected because it is new, while the mark stays on
    // Zulu, the current profile.
    EXPECT_EQ(selected, u"Mike");
    EXPECT_EQ(marked, (std::vector<bool>{false, false, true}));
}

TEST_F(SettingsSheetTest, DeletingAProfileRemovedElsewhereEndsAndDeletesNothingElse)
{
    StoreProfile(u"Alpha", 1, TRUE);
    const std::u16string beta = StoreProfile(u"Beta", 1, FALSE);
    StoreProfile(u"Gamma", 1, FALSE);
    std::vector<std::u16string> rows;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) {
            // Row 1 is Beta, as the rows are Alpha, Beta, Gamma.
            SelectRow(CurrentPage(sheet), 1);
            // Another program removes the selected profile's key meanwhile.
            HKEY root = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, Setting_SizeNameKeyPrefix(), 0, 0, &root), ERROR_SUCCESS);
            // A profile's key is named by its id. Removing it directly leaves the page still
            // showing Beta when the delete command arrives.
            EXPECT_EQ(RegDeleteKeyW(root, beta.c_str()), ERROR_SUCCESS);
            RegCloseKey(root);
            PostMessageW(CurrentPage(sheet), WM_COMMAND, IDM_SETTINGS_SERVER_DELETE, 0);
        },
        [&](HWND sheet) {
            UpdateWindow(CurrentPage(sheet));
            rows = RowTexts(CurrentPage(sheet));
        },
    });
    EXPECT_TRUE(m_boxes.empty()) << "nothing is asked about a profile that is gone";
    // Once Beta is gone Gamma moves up to row 1. A delete that went by the row instead of the id
    // would have hit Gamma, which is why its survival and the count of 2 are checked.
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"Alpha", u"Gamma"}));
    CMm1Config gamma;
    EXPECT_TRUE(FindProfile(u"Gamma", &gamma));
    EXPECT_EQ(Mm1Config_GetProfileCount(), 2);
}

// A refused Done leaves the dialog open, so one dialog serves all the fills in turn. The name
// "hOME" is refused beside "Home", so the check for used names ignores case.
TEST_F(SettingsSheetTest, DoneRefusesEachFaultyFieldThenStoresTheRecordTheLibraryReadsBack)
{
    StoreProfile(u"Home", 1, TRUE);
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0); },
        [&](HWND dialog) { FillServer(dialog, u"", u"http://c/mms", u"80"); },
        [&](HWND dialog) { FillServer(dialog, u"hOME", u"http://c/mms", u"80"); },
        [&](HWND dialog) { FillServer(dialog, u"Local", u"", u"80"); },
        [&](HWND dialog) { FillServer(dialog, u"Local", u"http://", u"80"); },
        [&](HWND dialog) { FillServer(dialog, u"Local", u"http:// x", u"80"); },
        [&](HWND dialog) { FillServer(dialog, u"Local", u"http://c/mms", u"-5"); },
        [&](HWND dialog) {
            // Set before FillServer, because that call already posts Done.
            SetDlgItemTextW(dialog, IDC_SERVER_GATEWAY, u"10.0.0.1");
            FillServer(dialog, u"Local", u"http://127.0.0.1:8080/mms/+15550001", u"9201");
        },
        [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDOK, 0); },
    });
    // Five boxes for six faulty fills: no name, a used name and three bad addresses. The port "-5"
    // adds no box, yet it isn't stored either: the dialog stays open for the last fill, whose port
    // 9201 is what the library reads back.
    EXPECT_EQ(m_boxes, (std::vector<std::u16string>{UiText(IDS_SERVER_NO_NAME), UiText(IDS_SERVER_NAME_USED),
                                                    UiText(IDS_SERVER_BAD_MMSC), UiText(IDS_SERVER_BAD_MMSC),
                                                    UiText(IDS_SERVER_BAD_MMSC)}));
    CMm1Config local;
    ASSERT_TRUE(FindProfile(u"Local", &local));
    CString text, id;
    local.GetGateway(&text);
    EXPECT_EQ(S(text), u"10.0.0.1");
    local.GetMmscUri(&text);
    EXPECT_EQ(S(text), u"http://127.0.0.1:8080/mms/+15550001");
    EXPECT_EQ(local.GetPort(), 9201u);
    EXPECT_EQ(local.GetWap2(), 0u) << "the WAP 1.x port";
    // The dialog has no part in this value; a new profile takes it from the configured default.
    EXPECT_EQ(local.m_config.portOrTimeout, Config_GetDword(SETTING_DWORD_WAP_DEFAULT_TIMEOUT));
    EXPECT_EQ(local.m_config.logOption, 2u);
    EXPECT_EQ(std::u16string(local.m_config.logFolder), u"\\My Documents\\UAContents\\MMS Log\\");
    // The new profile goes to network 1 here, whereas the first test turns on the multi-network
    // flag and gets network 2.
    EXPECT_EQ(local.GetNetwork(), 1u);
    local.GetProfileId(&id);
    // Sizes are kept per profile id, so the id has to be read first. 102400 is 100 * 1024.
    EXPECT_EQ(Config_GetProfileSize(1, id), 102400u) << "the other version's sizes of a new profile";
    EXPECT_EQ(Config_GetProfileSize(4, id), 102400u);
    EXPECT_EQ(Config_GetProfileSize(6, id), 0u);
}

// Renames Beta to "alpha" beside an existing Alpha. A new profile with a name differing only in
// case is refused, as the test before shows with "hOME"; an edit goes through without a box.
TEST_F(SettingsSheetTest, AnEditMayTakeAnotherProfilesNameAndEmptyTheGateway)
{
    StoreProfile(u"Alpha", 1, TRUE);
    {
        // Built by hand because StoreProfile sets no gateway, and this test needs one to empty.
        CMm1Config beta;
        beta.SetProfileName(u"Beta");
        beta.SetMmscUri(u"http://c/mms");
        beta.SetGateway(u"10.0.0.9");
        beta.SetNetwork(1);
        ASSERT_TRUE(beta.SaveProfile(0));
    }
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { Auto_ListTapItem(GetDlgItem(CurrentPage(sheet), IDC_SERVERS_LIST), 1); },
        [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_SERVER_GATEWAY, u"");
            FillServer(dialog, u"alpha", u"http://c/mms", u"80");
        },
        [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDOK, 0); },
    });
    EXPECT_TRUE(m_boxes.empty());
    // Still two profiles: the edit replaced Beta's record and added none.
    EXPECT_EQ(Mm1Config_GetProfileCount(), 2);
    CMm1Config renamed;
    // Works only because FindProfile respects case; otherwise it could return the untouched Alpha.
    ASSERT_TRUE(FindProfile(u"alpha", &renamed));
    CString gateway;
    renamed.GetGateway(&gateway);
    EXPECT_EQ(S(gateway), u"");
}

// A row tapped right after the page was shown opens its dialog with the
// focus: the page's pending refocus of its list must not pull the focus back
// under the dialog, where keys and the active window would miss the dialog.
// Both are read while the dialog is up: once it has gone, its controls are
// no one's children.
TEST_F(SettingsSheetTest, ATappedRowsDialogKeepsTheFocus)
{
    StoreProfile(u"Alpha", 1, TRUE);
    bool opened = false, dialogActive = false, focusInDialog = false;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { Auto_ListTapItem(GetDlgItem(CurrentPage(sheet), IDC_SERVERS_LIST), 0); },
        [&](HWND dialog) {
            // Tells the server dialog from any other window: the name field exists there, so a tap
            // that opened nothing leaves this false.
            opened = GetDlgItem(dialog, IDC_SERVER_NAME) != nullptr;
            dialogActive = GetActiveWindow() == dialog;
            HWND focus = GetFocus();
            // Accepts any control inside the dialog as the holder of the focus. GetFocus returns
            // null when no window of this thread has it, so that is tested first.
            focusInDialog = focus && IsChild(dialog, focus);
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_CANCEL, 0);
        },
        [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0); },
    });
    // Comes first and ends the test, since the two focus results mean nothing without the dialog.
    ASSERT_TRUE(opened) << "the tap opened the server dialog";
    EXPECT_TRUE(dialogActive);
    EXPECT_TRUE(focusInDialog);
}

// The dialog's WAP version list as a person's choice reaches it.
void ChooseVersion(HWND dialog, int index)
{
    SendDlgItemMessageW(dialog, IDC_SERVER_WAP, CB_SETCURSEL, WPARAM(index), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SERVER_WAP, CBN_SELCHANGE),
                 LPARAM(GetDlgItem(dialog, IDC_SERVER_WAP)));
}

std::u16string ItemText(HWND dialog, int id)
{
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, id, text, 64);
    return text;
}

// Looks three times: at entry 0, at entry 1, and at entry 0 again after its size counts were set
// to 0. The port goes 9201, 80, 9201.
TEST_F(SettingsSheetTest, TheVersionListSwitchesThePortAndRefillsTheSizeLists)
{
    StoreProfile(u"Home", 1, TRUE);
    struct Seen {
        std::u16string port;
        int sends, receives;
    };
    std::vector<Seen> seen;
    auto look = [&](HWND dialog) {
        seen.push_back({ItemText(dialog, IDC_SERVER_PORT), ComboCount(dialog, IDC_SERVER_SEND_SIZE),
                        ComboCount(dialog, IDC_SERVER_RECV_SIZE)});
    };
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0); },
        [&](HWND dialog) {
            ChooseVersion(dialog, 0);
            look(dialog);
            ChooseVersion(dialog, 1);
            look(dialog);
            // A device offering no WAP 1.x sizes.
            Config_SetDword(SETTING_DWORD_WAP1_SEND_COUNT, 0, TRUE);
            Config_SetDword(SETTING_DWORD_WAP1_RECV_COUNT, 0, TRUE);
            ChooseVersion(dialog, 0);
            look(dialog);
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_CANCEL, 0);
        },
    });
    // Guards the indexing below in case a step never ran.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].port, u"9201");
    EXPECT_EQ(seen[1].port, u"80");
    EXPECT_GT(seen[0].sends, 0);
    EXPECT_GT(seen[1].sends, 0);
    EXPECT_GT(seen[1].receives, 0);
    // The port still follows the version when there are no sizes to offer.
    EXPECT_EQ(seen[2].port, u"9201");
    EXPECT_EQ(seen[2].sends, 0) << "a count of 0 leaves the list empty";
    EXPECT_EQ(seen[2].receives, 0);
}

// The tap still opens a locked profile, so it can be looked at, but the controls checked here
// other than Cancel are disabled.
TEST_F(SettingsSheetTest, ALockedProfileLeavesOnlyCancel)
{
    {
        CMm1Config locked;
        locked.SetProfileName(u"Operator");
        locked.SetMmscUri(u"http://c/mms");
        locked.SetNetwork(1);
        // Written straight into the record, and before SaveProfile so that the stored profile
        // carries it.
        locked.m_config.changeable = 0;
        ASSERT_TRUE(locked.SaveProfile(TRUE));
    }
    std::vector<int> enabled;
    bool cancelEnabled = false;
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) { Auto_ListTapItem(GetDlgItem(CurrentPage(sheet), IDC_SERVERS_LIST), 0); },
        [&](HWND dialog) {
            // Gathers the ids of controls left enabled instead of checking each one, so a failure
            // names the offenders.
            for (int id : {IDC_SERVER_NAME, IDC_SERVER_GATEWAY, IDC_SERVER_MMSC, IDC_SERVER_PORT, IDC_SERVER_SEND_SIZE,
                           IDC_SERVER_RECV_SIZE, IDOK, IDC_SERVER_CONNECTION, IDC_SERVER_WAP})
                if (IsWindowEnabled(GetDlgItem(dialog, id)))
                    enabled.push_back(id);
            cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL));
            PostMessageW(dialog, WM_COMMAND, IDM_BLACKLIST_CANCEL, 0);
        },
    });
    EXPECT_EQ(enabled, std::vector<int>{}) << "each id left enabled";
    EXPECT_TRUE(cancelEnabled);
}

// Tries the ways to reach a profile in turn: the two buttons by their state, a tap on the row,
// then a hold on it.
TEST_F(SettingsSheetTest, WithEditingOffNoButtonTapOrMenuReachesAProfile)
{
    StoreProfile(u"Home", 1, TRUE);
    Config_SetDword(SETTING_DWORD_ENABLE_SERVER_EDIT, 0, TRUE);
    bool newEnabled = true, setCurrentEnabled = true;
    bool dialogOpened = false;
    // Drops modal events from before, so a menu found in the journal at the end comes from this
    // run.
    Auto_ClearModalJournal();
    RunSheet({
        [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
        [&](HWND sheet) {
            HWND page = CurrentPage(sheet);
            newEnabled = IsWindowEnabled(GetDlgItem(page, IDC_SERVERS_NEW));
            setCurrentEnabled = IsWindowEnabled(GetDlgItem(page, IDC_SERVERS_SET_CURRENT));
            Auto_ListTapItem(GetDlgItem(page, IDC_SERVERS_LIST), 0);
        },
        [&](HWND window) {
            // What the tap did shows only in the next step, through the window that step is given.
            // The earlier result is kept by the "or", so a dialog seen once can't be forgotten.
            dialogOpened = dialogOpened || GetDlgItem(window, IDC_SERVER_NAME) != nullptr;
            Auto_ListHoldItem(GetDlgItem(CurrentPage(window), IDC_SERVERS_LIST), 0);
        },
        [&](HWND window) {
            dialogOpened = dialogOpened || GetDlgItem(window, IDC_SERVER_NAME) != nullptr;
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        },
    });
    EXPECT_FALSE(newEnabled);
    EXPECT_FALSE(setCurrentEnabled);
    EXPECT_FALSE(dialogOpened) << "a tap opened the profile";
    // Goes through the whole journal, since a menu may have come and gone between two steps.
    for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
        EXPECT_NE(event.kind, AUTO_MODAL_MENU) << "a hold showed the menu";
}

// Runs the same choice twice, matching by id and then by description, and compares what was stored
// with the first destination the connection manager lists. Entry 0 of the dialog's list is
// expected to be that destination.
TEST_F(SettingsSheetTest, TheConnectionIsStoredAsItsIdTextOrItsDescription)
{
    CONNMGR_DESTINATION_INFO first{};
    ASSERT_TRUE(SUCCEEDED(ConnMgrEnumDestinations(0, &first)));
    const std::u16string description(first.szDescription);
    for (const DWORD byId : {1u, 0u}) {
        SCOPED_TRACE(byId);
        Config_SetDword(SETTING_DWORD_CONNECT_VIA_MATCH_BY_ID, byId, TRUE);
        // Different names for the two passes: the first profile still exists in the second, where
        // its name would be refused as used.
        const std::u16string name = byId ? u"ById" : u"ByName";
        RunSheet({
            [&](HWND sheet) { Auto_TabTap(Tabs(sheet), kServersTab); },
            [&](HWND sheet) { PostMessageW(CurrentPage(sheet), WM_COMMAND, IDC_SERVERS_NEW, 0); },
            [&](HWND dialog) {
                SendDlgItemMessageW(dialog, IDC_SERVER_CONNECTION, CB_SETCURSEL, 0, 0);
                FillServer(dialog, name.c_str(), u"http://c/mms", u"80");
            },
            [&](HWND sheet) { PostMessageW(sheet, WM_COMMAND, IDOK, 0); },
        });
        CMm1Config stored;
        ASSERT_TRUE(FindProfile(name.c_str(), &stored));
        CString connection;
        stored.GetConnectionName(&connection);
        if (!byId) {
            EXPECT_EQ(S(connection), description);
            continue;
        }
        // A GUID in braces takes 38 characters plus the terminator, 39 in all, so 40 is enough.
        // StringFromGUID2 returns 0 when the buffer is too small, which the next line would catch.
        WCHAR text[40] = {};
        ASSERT_GT(StringFromGUID2(first.guid, text, 40), 0);
        EXPECT_EQ(S(connection), std::u16string(text));
    }
}

}  // namespace
