/*
 * Shows a scrolling page of check boxes and lists, fills it from integer settings when it is
 * created and writes it back when it loses activation. One table of rows in display order drives
 * hiding, subclassing and scrolling. OnInitPage has a fixed order: load values, close up hidden
 * rows, record the resulting places, set the scroll range, subclass the controls. Scrolling moves
 * the child controls themselves, so the scroll position and the controls' offsets must change
 * together. The saved window procedures and the first shown row live at file level, outside the
 * page object, because the control procedure needs them.
 */
#include "settings/OptionsPage.h"

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

#include "settings/SettingsLayout.h"

using namespace settings_layout;

namespace {

// Check stands for a whole value of 0 or 1 and Notify for one bit of a larger value. The list
// kinds are loaded and saved by code of their own, and a Label has no value.
enum class RowKind { Check, Notify, Label, Retrieval, Attempts, CreationMode, PictureSize };

// A row is hidden when its mask shares a bit with HiddenMask(), so a row with mask 0 stays
// visible. A label carries the same mask as its list, so the two vanish together.
struct OPTIONS_ROW {
    int id;
    RowKind kind;
    // LoadValues reads this for Check and Notify rows and SaveValues for Notify rows; the lists
    // name their settings directly in the code.
    int setting;  // -1 for none
    DWORD mask;
    // False for the four labels. The number of true rows must equal kSubclassedCount, which sizes
    // g_savedProcs.
    bool subclassed;
};

// In display order: the layout, the scrolling and the hiding follow it.
constexpr OPTIONS_ROW kRows[COptionsPage::kControlCount] = {
    {IDC_OPTIONS_SAVE_SENT, RowKind::Check, SETTING_DWORD_SAVE_SENT, 0x200000, true},
    {IDC_OPTIONS_REJECT_ALL, RowKind::Check, SETTING_DWORD_REJECT_ALL_MESSAGE, 0x1, true},
    {IDC_OPTIONS_DENY_ANONYMOUS, RowKind::Check, SETTING_DWORD_DENY_ANONYMOUS_MSG, 0x4000, true},
    {IDC_OPTIONS_DENY_ADVERTISEMENT, RowKind::Check, SETTING_DWORD_DENY_ADVERTISEMENT_MSG, 0x8000, true},
    {IDC_OPTIONS_REPORT_ALLOWED, RowKind::Check, SETTING_DWORD_REPORT_ALLOWED, 0x20000, true},
    {IDC_OPTIONS_SEND_READ_REPORT, RowKind::Check, SETTING_DWORD_ALLOW_SEND_READ_REPORT, 0x10, true},
    {IDC_OPTIONS_NOTIFY_FIRST, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_FIRST, 0x100, true},
    {IDC_OPTIONS_NOTIFY_SECOND, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_SECOND, 0x200, true},
    {IDC_OPTIONS_NOTIFY_THIRD, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_THIRD, 0x400, true},
    {IDC_OPTIONS_NOTIFY_FOURTH, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_FOURTH, 0x800, true},
    {IDC_OPTIONS_NOTIFY_FIFTH, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_FIFTH, 0x1000, true},
    {IDC_OPTIONS_NOTIFY_SIXTH, RowKind::Notify, SETTING_DWORD_NOTIFY_OPTIONS_SIXTH, 0x400000, true},
    {IDC_OPTIONS_MESSAGE_INFO, RowKind::Check, SETTING_DWORD_NEED_DISPLAY_MSG_INFO, 0x2000, true},
    {IDC_OPTIONS_AUTO_DISCONNECT, RowKind::Check, SETTING_DWORD_AUTO_DISCONNECT, 0x10000, true},
    {IDC_OPTIONS_RETRIEVAL_LABEL, RowKind::Label, -1, 0, false},
    {IDC_OPTIONS_RETRIEVAL, RowKind::Retrieval, SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, true},
    {IDC_OPTIONS_ATTEMPTS_LABEL, RowKind::Label, -1, 0x4, false},
    {IDC_OPTIONS_ATTEMPTS, RowKind::Attempts, SETTING_DWORD_TRY_DEFAULT, 0x4, true},
    {IDC_OPTIONS_CREATION_MODE_LABEL, RowKind::Label, -1, 0x8, false},
    {IDC_OPTIONS_CREATION_MODE, RowKind::CreationMode, SETTING_DWORD_DEFAULT_CREATION_MODE, 0x8, true},
    {IDC_OPTIONS_PICTURE_SIZE_LABEL, RowKind::Label, -1, 0, false},
    {IDC_OPTIONS_PICTURE_SIZE, RowKind::PictureSize, SETTING_DWORD_DEFAULT_RESOLUTION, 0, true},
};

// The boxes and the labels get the bold font; the four lists are left out and keep the font they
// have.
constexpr int kOptionsBoldIds[] = {IDC_OPTIONS_CREATION_MODE_LABEL, IDC_OPTIONS_SAVE_SENT, IDC_OPTIONS_REJECT_ALL,
                            IDC_OPTIONS_DENY_ANONYMOUS, IDC_OPTIONS_DENY_ADVERTISEMENT, IDC_OPTIONS_REPORT_ALLOWED,
                            IDC_OPTIONS_SEND_READ_REPORT, IDC_OPTIONS_MESSAGE_INFO, IDC_OPTIONS_NOTIFY_FIRST,
                            IDC_OPTIONS_NOTIFY_SECOND, IDC_OPTIONS_NOTIFY_THIRD, IDC_OPTIONS_NOTIFY_FOURTH,
                            IDC_OPTIONS_NOTIFY_FIFTH, IDC_OPTIONS_NOTIFY_SIXTH, IDC_OPTIONS_AUTO_DISCONNECT,
                            IDC_OPTIONS_RETRIEVAL_LABEL, IDC_OPTIONS_ATTEMPTS_LABEL, IDC_OPTIONS_PICTURE_SIZE_LABEL};

// The index in this array is the number stored in the setting, so reordering the entries would
// change what a saved value means.
constexpr UINT kPictureSizes[] = {IDS_RESIZE_160X120,   IDS_RESIZE_320X240,   IDS_RESIZE_640X480,
                                  IDS_RESIZE_1024X768, IDS_RESIZE_1280X1024, IDS_RESIZE_OWN_SIZE};
// Stored by index too: 0, 1 or 2. OnCreationModeChanged chooses its text by the same numbers.
constexpr UINT kCreationModes[] = {IDS_OPTIONS_MODE_RESTRICTED, IDS_OPTIONS_MODE_WARNING, IDS_OPTIONS_MODE_FREE};

// The one bit of a notification value that this page reads and changes.
constexpr DWORD kNotifyBit = 0x8;
constexpr int kMaxAttempts = 5;
// Unscaled, like the room for the input panel below; both pass through Ui_ScaleY where they are
// used.
constexpr int kRowGap = 5;
constexpr int kInputPanelRoom = 80;

// The subclassed controls' own procedures, by their place among the
// subclassed rows.
WNDPROC g_savedProcs[COptionsPage::kSubclassedCount];
// Index in kRows of the topmost visible row, or -1 while none is known. Focus on that row scrolls
// to 0 instead of just to the control's edge, so the space above it shows as well.
int g_firstShown = -1;

const MSGMAP_ENTRY kOptionsEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&COptionsPage::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&COptionsPage::OnRejectAllClicked>(IDC_OPTIONS_REJECT_ALL),
    MsgMap_Message<&COptionsPage::OnCreationModeChanged>(WM_SETTINGS_MODE_CHANGED),
    MsgMap_End(),
};


// Counts the subclassed rows before the given one. The labels are skipped: row 15, the retrieval
// list, has one label above it and gets index 14, and the last row, 21, gets 17.
int SubclassIndexOfRow(int row)
{
    int index = 0;
    for (int i = 0; i < row; ++i)
        index += kRows[i].subclassed ? 1 : 0;
    return index;
}

// Gives -1 for an id outside the table; SaveValues then treats the control as not masked.
int RowOfId(int id)
{
    for (int i = 0; i < COptionsPage::kControlCount; ++i)
        if (kRows[i].id == id)
            return i;
    return -1;
}

// Returns exactly TRUE or FALSE, since SaveValues compares the result with stored values and with
// a bool.
BOOL IsChecked(HWND page, int id)
{
    return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? TRUE : FALSE;
}

void AddString(HWND list, const CString &text)
{
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
}

// Gives -1 (CB_ERR) when nothing is selected, so callers have to allow for it.
int Selection(HWND page, int id)
{
    return int(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
}


}  // namespace

// A read, change and write of the whole value: 0x13 turned on is stored as 0x1B, and turned off
// again as 0x13.
BOOL Config_SetNotificationOption(int settingId, BOOL on)
{
    DWORD value = Config_GetDword(settingId);
    value = on ? (value | kNotifyBit) : (value & ~kNotifyBit);
    return Config_SetDword(settingId, value, TRUE);
}

// One procedure serves all subclassed controls, so it first finds its row by comparing window
// handles. The row then gives both the saved procedure to chain to and the special cases for
// scrolling.
LRESULT Options_ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND page = ::GetParent(hwnd);
    int row = -1;
    for (int i = 0; i < COptionsPage::kControlCount; ++i)
        if (kRows[i].subclassed && ::GetDlgItem(page, kRows[i].id) == hwnd)
            row = i;
    if (row < 0)
        return 0;
    WNDPROC saved = g_savedProcs[SubclassIndexOfRow(row)];
    if (msg == WM_SETFOCUS) {
        RECT pageRect{}, control{};
        ::GetWindowRect(page, &pageRect);
        ::GetWindowRect(hwnd, &control);
        // Both rectangles are in screen coordinates, so their difference is the distance to
        // scroll, added to the current position.
        const SCROLLINFO info = VerticalScroll(page);
        if (control.top < pageRect.top) {
            // A control 10 above the page's top at position 40 asks for position 30.
            const int position = row == g_firstShown ? 0 : info.nPos + control.top - pageRect.top;
            // Posted, not sent, so the rows move after the control has finished handling the focus
            // message.
            PostMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
        } else if (control.bottom > pageRect.bottom) {
            // The last row goes to the end of the range, which also shows whatever lies below it.
            const int position = kRows[row].id == IDC_OPTIONS_PICTURE_SIZE
                                     ? info.nMax
                                     : info.nPos + control.bottom - pageRect.bottom;
            PostMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position), 0);
        }
    }
    // The message goes on to the control's own procedure in either case; the scrolling is an
    // addition to it.
    return saved ? CallWindowProcW(saved, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

COptionsPage::COptionsPage(CSettingsSheet *sheet)
    : CSettingsPage(IDD_SETTINGS_OPTIONS, sheet, IDS_SETTINGS_OPTIONS_TITLE)
{
}

COptionsPage::~COptionsPage()
{
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
}

const MSGMAP *COptionsPage::GetMessageMap() const
{
    // Chains to the base page's map, so messages without an entry here are still looked up there.
    static const MSGMAP map = {&CSettingsPage::s_messageMap, kOptionsEntries};
    return &map;
}

// Does not reload anything: the controls keep what OnInitPage loaded or the user chose.
BOOL COptionsPage::OnSetActive()
{
    return TRUE;
}

// Leaving the page is what saves it. SaveValues returns TRUE, so the change of page is not held
// up.
BOOL COptionsPage::OnKillActive()
{
    return SaveValues();
}

void COptionsPage::OnInitPage()
{
    CSettingsPage::OnInitPage();
    Settings_Windows().optionsPage = m_hWnd;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Starts as the full height of the dialog; HideControls takes off the hidden rows and the top
    // margin.
    m_nContentHeight = client.bottom - client.top;
    LoadValues();
    HideControls();
    // Recorded after hiding and before any scrolling, so the places are those of the closed-up
    // rows at position 0. MoveControlsToPlaces depends on that.
    for (int i = 0; i < kControlCount; ++i)
        Ui_GetDlgItemPlace(kRows[i].id, m_hWnd, &m_places[i]);
    UpdateScrollRange();
    if (!Ui_IsPortrait())
        MoveControlsToPlaces();
    m_bPortrait = Ui_IsPortrait();

    // The page owns the font and deletes it in its destructor; the test keeps a second call from
    // creating another.
    if (!m_hFont) {
        CResModule *resources = Res_GetProcessModule();
        m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    }
    if (m_hFont) {
        for (int id : kOptionsBoldIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);
    }
    // Without the bold font the page still needs its first input-panel layout.
    if (IsWindow())
        PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    // SetWindowLongPtrW returns the procedure it replaces, which is stored under the row's
    // subclass index for Options_ControlProc. Subclassing comes last, after the controls are
    // filled and placed.
    for (int i = 0; i < kControlCount; ++i) {
        HWND control = kRows[i].subclassed ? ::GetDlgItem(m_hWnd, kRows[i].id) : nullptr;
        if (control)
            g_savedProcs[SubclassIndexOfRow(i)] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Options_ControlProc)));
    }
}

// Adds the list entries as well as selecting them. Apart from the attempts list, the lists are not
// cleared first, so a second call would double their entries.
BOOL COptionsPage::LoadValues()
{
    const DWORD mask = HiddenMask();
    for (const OPTIONS_ROW &row : kRows) {
        // This box is loaded even when its row is masked out.
        const bool always = row.id == IDC_OPTIONS_REPORT_ALLOWED;
        if ((row.kind != RowKind::Check && row.kind != RowKind::Notify) || (!always && (mask & row.mask)))
            continue;
        const DWORD value = Config_GetDword(row.setting);
        const BOOL on = row.kind == RowKind::Notify ? (value & kNotifyBit) != 0 : value != 0;
        SendDlgItemMessageW(m_hWnd, row.id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    HWND retrieval = ::GetDlgItem(m_hWnd, IDC_OPTIONS_RETRIEVAL);
    // When roaming status is ignored the home-only entry is left out, so entry 2 must not be
    // selected either.
    const BOOL ignoreRoaming = Config_GetDword(SETTING_DWORD_IGNORE_ROAM_STATUS) != 0;
    AddString(retrieval, Res_LoadUiString(IDS_OPTIONS_RETRIEVE_ALWAYS));
    AddString(retrieval, Res_LoadUiString(IDS_OPTIONS_RETRIEVE_DEFERRED));
    if (!ignoreRoaming)
        AddString(retrieval, Res_LoadUiString(IDS_OPTIONS_RETRIEVE_HOME_ONLY));
    int entry = 0;
    // The deferred setting is tested first and wins when both settings are on.
    if (Config_GetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP))
        entry = 1;
    else if (!ignoreRoaming && Config_GetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY))
        entry = 2;
    SendMessageW(retrieval, CB_SETCURSEL, WPARAM(entry), 0);

    HWND pictureSize = ::GetDlgItem(m_hWnd, IDC_OPTIONS_PICTURE_SIZE);
    for (UINT id : kPictureSizes)
        AddString(pictureSize, Res_LoadUiString(id));
    SendMessageW(pictureSize, CB_SETCURSEL, WPARAM(Config_GetDword(SETTING_DWORD_DEFAULT_RESOLUTION)), 0);

    if (!(mask & 0x8)) {
        HWND mode = ::GetDlgItem(m_hWnd, IDC_OPTIONS_CREATION_MODE);
        for (UINT id : kCreationModes)
            AddString(mode, Res_LoadUiString(id));
        SendMessageW(mode, CB_SETCURSEL, WPARAM(Config_GetDword(SETTING_DWORD_DEFAULT_CREATION_MODE)), 0);
    }

    HWND attempts = ::GetDlgItem(m_hWnd, IDC_OPTIONS_ATTEMPTS);
    if (attempts && !(mask & 0x4)) {
        // Taken unsigned: the default -1 is the most attempts.
        const DWORD stored = Config_GetDword(SETTING_DWORD_TRY_DEFAULT);
        // A stored 0xFFFFFFFF becomes 5 and selects index 4; a stored 3 selects index 2. A stored
        // 0 gives index -1, which clears the selection, and SaveValues turns that back into 0.
        const int n = int(stored > DWORD(kMaxAttempts) ? DWORD(kMaxAttempts) : stored);
        SendMessageW(attempts, CB_RESETCONTENT, 0, 0);
        for (int i = 1; i <= kMaxAttempts; ++i) {
            CString text;
            text.Format(u"%d", i);
            AddString(attempts, text);
        }
        SendMessageW(attempts, CB_SETCURSEL, WPARAM(n - 1), 0);
    }
    return TRUE;
}

// Walks the rows from top to bottom with a running shift. Two hidden rows 20 high with a scaled
// gap of 5 raise each later visible row by 50 and shorten the content by 50.
void COptionsPage::HideControls()
{
    const DWORD mask = HiddenMask();
    int shift = 0;
    g_firstShown = -1;
    for (int i = 0; i < kControlCount; ++i) {
        HWND control = ::GetDlgItem(m_hWnd, kRows[i].id);
        if (!control)
            continue;
        RECT rect{};
        ::GetWindowRect(control, &rect);
        // MoveWindow places a child in its parent's client coordinates, so the screen rectangle is
        // converted first.
        Ui_ScreenToClientRect(m_hWnd, &rect);
        if (mask & kRows[i].mask) {
            ::ShowWindow(control, SW_HIDE);
            const int room = rect.bottom - rect.top + Ui_ScaleY(kRowGap);
            shift += room;
            m_nContentHeight -= room;
        } else {
            ::MoveWindow(control, rect.left, rect.top - shift, rect.right - rect.left, rect.bottom - rect.top, TRUE);
            if (g_firstShown < 0)
                g_firstShown = i;
        }
    }
    m_nContentHeight -= Ui_ScaleY(kPageTop);
}

// Ends with the page at position 0 in both branches, so the rows are at their unscrolled places
// afterwards.
void COptionsPage::UpdateScrollRange()
{
    // The usable height is the screen less a page margin and a tab strip's height, taken twice.
    const int visible = GetSystemMetrics(SM_CYSCREEN) - 2 * (Ui_ScaleY(kPageTop) + Ui_ScaleY(kTabsHeight));
    LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    if (m_nContentHeight > visible) {
        SetWindowLongW(m_hWnd, GWL_STYLE, style | WS_VSCROLL);
        // Sent, not posted: the rows must be back at the top before the range changes under them.
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE;
        info.nMin = 0;
        // The range is just the overflow: content of 300 in a view of 240 gives positions 0 to 60.
        info.nMax = m_nContentHeight - visible;
        SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
    } else {
        // Done while the scroll bar still exists, so that OnVScroll can work out how far to move
        // the rows back.
        SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
        SetWindowLongW(m_hWnd, GWL_STYLE, style & ~WS_VSCROLL);
    }
}

void COptionsPage::MoveControlsToPlaces()
{
    Ui_MoveDlgItemsToPlaces(m_hWnd, m_places, kControlCount);
}

// Shifts hidden rows along with visible ones, which keeps their relative places intact.
void COptionsPage::OffsetControls(int dy)
{
    for (const OPTIONS_ROW &row : kRows)
        Ui_OffsetDlgItem(m_hWnd, row.id, 0, dy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT COptionsPage::OnVScroll(WPARAM wParam, LPARAM)
{
    const SCROLLINFO info = VerticalScroll(m_hWnd);
    const int position = ScrollRequestPosition(m_hWnd, wParam, info, info.nMax, true);
    if (position != info.nPos) {
        SetVerticalPosition(m_hWnd, position);
        // The rows move against the position: going from 10 to 30 offsets them by -20.
        OffsetControls(info.nPos - position);
    }
    return 0;
}

LRESULT COptionsPage::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == SPI_SETSIPINFO) {
        SIPINFO sip{};
        sip.cbSize = sizeof sip;
        if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
            return 1;
        if (sip.fdwFlags & SIPF_ON) {
            // While the input panel is up, the content counts as taller so the lowest rows can be
            // scrolled clear of it. The height is restored straight after, or it would grow with
            // each such message.
            const int room = Ui_ScaleY(kInputPanelRoom);
            m_nContentHeight += room;
            UpdateScrollRange();
            m_nContentHeight -= room;
        } else {
            UpdateScrollRange();
        }
        return 0;
    }
    if (TakeOrientationChange(wParam)) {
        UpdateScrollRange();
        // Has to follow UpdateScrollRange, which resets the position to 0, the position the
        // recorded places belong to.
        MoveControlsToPlaces();
    }
    return 0;
}

LRESULT COptionsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == IDC_OPTIONS_CREATION_MODE) {
        // Posted so that the message box opens after the list has finished its own notification.
        // The original parameters go along because the handler reads the list's window from lParam
        // and may pass both on to the base class.
        PostMessage(WM_SETTINGS_MODE_CHANGED, wParam, lParam);
        return 0;
    }
    return CSettingsPage::OnCommand(wParam, lParam);
}

// Asks just when the box has been ticked; any answer but Yes unticks it again. Nothing is stored
// until SaveValues.
LRESULT COptionsPage::OnRejectAllClicked(WPARAM, LPARAM)
{
    if (!IsChecked(m_hWnd, IDC_OPTIONS_REJECT_ALL))
        return 0;
    if (Ui_MessageBoxId(m_hWnd, IDS_OPTIONS_REJECT_ALL_QUESTION, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        SendDlgItemMessageW(m_hWnd, IDC_OPTIONS_REJECT_ALL, BM_SETCHECK, BST_UNCHECKED, 0);
    return 0;
}

LRESULT COptionsPage::OnCreationModeChanged(WPARAM wParam, LPARAM lParam)
{
    const auto selection = DWORD(SendMessageW(reinterpret_cast<HWND>(lParam), CB_GETCURSEL, 0, 0));
    // Read as unsigned, so a missing selection (-1) lands here too and goes to the base class as
    // an ordinary command.
    if (selection > 2)
        return CSettingsPage::OnCommand(wParam, lParam);
    CString text;
    if (selection == 2) {
        text = Res_LoadUiString(IDS_OPTIONS_MODE_FREE_TEXT);
    } else {
        CString filter;
        Config_GetString(SETTING_STRING_CREATION_FILTER, &filter, CONFIG_STRING_CHARS);
        text.Format(Res_LoadUiString(selection == 0 ? IDS_OPTIONS_MODE_RESTRICTED_TEXT : IDS_OPTIONS_MODE_WARNING_TEXT),
                    static_cast<LPCWSTR>(filter));
    }
    // The position is noted before the modal box, whose message loop can deliver a posted
    // WM_VSCROLL.
    const int before = VerticalScroll(m_hWnd).nPos;
    Ui_MessageBoxText(m_hWnd, text, MB_ICONINFORMATION);
    // The box may have scrolled the page to the list: it looks as before.
    const int after = VerticalScroll(m_hWnd).nPos;
    if (after != before) {
        // Undoes the scroll by hand: from 0 to 30 the rows went up by 30, so they go down by 30
        // and the position returns to 0.
        OffsetControls(after - before);
        SetVerticalPosition(m_hWnd, before);
    }
    return 0;
}

BOOL COptionsPage::SaveValues()
{
    const DWORD mask = HiddenMask();
    // Hidden or absent controls are not saved, so their settings keep the stored values.
    auto usable = [&](int id) {
        const int row = RowOfId(id);
        return ::IsWindow(::GetDlgItem(m_hWnd, id)) && !(row >= 0 && (mask & kRows[row].mask));
    };
    auto box = [&](int id, int setting, bool onlyWhenChanged, BOOL flush) {
        if (!usable(id))
            return;
        const DWORD state = IsChecked(m_hWnd, id);
        // A stored value of 2 loads as ticked but differs from 1, so it is rewritten as 1 even if
        // the user touched nothing.
        if (!onlyWhenChanged || Config_GetDword(setting) != state)
            Config_SetDword(setting, state, flush);
    };

    box(IDC_OPTIONS_REJECT_ALL, SETTING_DWORD_REJECT_ALL_MESSAGE, true, TRUE);
    box(IDC_OPTIONS_SAVE_SENT, SETTING_DWORD_SAVE_SENT, true, TRUE);
    box(IDC_OPTIONS_DENY_ANONYMOUS, SETTING_DWORD_DENY_ANONYMOUS_MSG, true, FALSE);
    box(IDC_OPTIONS_DENY_ADVERTISEMENT, SETTING_DWORD_DENY_ADVERTISEMENT_MSG, true, FALSE);
    if (usable(IDC_OPTIONS_PICTURE_SIZE)) {
        const auto size = DWORD(Selection(m_hWnd, IDC_OPTIONS_PICTURE_SIZE));
        if (Config_GetDword(SETTING_DWORD_DEFAULT_RESOLUTION) != size)
            Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, size, FALSE);
    }
    if (usable(IDC_OPTIONS_RETRIEVAL)) {
        switch (Selection(m_hWnd, IDC_OPTIONS_RETRIEVAL)) {
        case 0:
            Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, TRUE);
            Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 0, TRUE);
            break;
        case 1:
            // Leaves the home-only setting as it was; LoadValues tests the deferred one first, so
            // the old value does not change the entry shown.
            Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 1, TRUE);
            break;
        case 2:
            Config_SetDword(SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 0, TRUE);
            Config_SetDword(SETTING_DWORD_DOWNLOAD_HOME_NETWORK_ONLY, 1, TRUE);
            break;
        default:
            break;
        }
    }
    if (usable(IDC_OPTIONS_CREATION_MODE)) {
        const int mode = Selection(m_hWnd, IDC_OPTIONS_CREATION_MODE);
        // No selection is stored as 0, the restricted mode.
        Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, mode < 0 ? 0 : DWORD(mode), TRUE);
    }
    if (usable(IDC_OPTIONS_ATTEMPTS))
        Config_SetDword(SETTING_DWORD_TRY_DEFAULT, DWORD(Selection(m_hWnd, IDC_OPTIONS_ATTEMPTS) + 1), TRUE);
    box(IDC_OPTIONS_REPORT_ALLOWED, SETTING_DWORD_REPORT_ALLOWED, false, TRUE);
    box(IDC_OPTIONS_SEND_READ_REPORT, SETTING_DWORD_ALLOW_SEND_READ_REPORT, false, TRUE);
    box(IDC_OPTIONS_MESSAGE_INFO, SETTING_DWORD_NEED_DISPLAY_MSG_INFO, true, TRUE);
    for (const OPTIONS_ROW &row : kRows) {
        if (row.kind != RowKind::Notify || !usable(row.id))
            continue;
        const BOOL on = IsChecked(m_hWnd, row.id);
        // Compares just the one bit, so the other bits of the value do not cause a write.
        if (on != ((Config_GetDword(row.setting) & kNotifyBit) != 0))
            Config_SetNotificationOption(row.setting, on);
    }
    box(IDC_OPTIONS_AUTO_DISCONNECT, SETTING_DWORD_AUTO_DISCONNECT, false, TRUE);
    return TRUE;
}
