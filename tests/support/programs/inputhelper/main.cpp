// tessaly-inputhelper: a window for a person to use from another process of
// the device, as the automation's device calls do.
//
//   tessaly-inputhelper [--menu]
//
// A top-level window of class "InputHelper", title "Input Helper", between
// the navigation bar (which shows its OK button) and its soft-key bar: the
// left key "Send" (IDC_INPUT_SEND), the right key "Menu", a popup with
// "Reply", "Ask" and "Choose" (InputHelper.h). A single-line EDIT of id
// IDC_INPUT_EDIT runs along its top; below it a toolbar (IDC_INPUT_TOOLBAR)
// with play, pause, a disabled stop and a hidden button, each with its
// tooltip, and under that a report list view (IDC_INPUT_LIST) of
// INPUT_LIST_ROWS rows "Row <i>" | "<i * i>", more than it shows at once,
// each with item data 1000 + i. A hidden toolbar (IDC_INPUT_WIDEBAR) holds
// INPUT_WIDE_BUTTONS buttons, commands from IDC_INPUT_WIDE_FIRST on. Along
// the bottom an owner-drawn list view (IDC_INPUT_OWNERLIST) of
// INPUT_OWNER_ROWS rows with item text "Item <i>", more than it shows, draws
// into row i "Status <i>" right-aligned first, then "mid <i>" from the
// middle and "Name &&<i>" at the left, the status reading "Status <i> on"
// while the row is selected. Command IDC_INPUT_GREY greys the left key.
// Beside the EDIT an automatic check box "Check" (IDC_INPUT_CHECK); beside
// the toolbar a drop-down list (IDC_INPUT_COMBO) of INPUT_COMBO_ROWS entries
// "Entry <i>" and a tab control (IDC_INPUT_TABS) of INPUT_TABS tabs "T<i>".
//
// It prints "ready" once all of it is there, "command <id>" for each
// WM_COMMAND it gets but the EDIT's and the drop-down's notifications,
// "tap <row>" for each tap on a row of the list and "hold <row>" for each
// tap-and-hold there, "choice <entry>" when the drop-down's choice changes
// and "tab <i>" when another tab is chosen, in the order they come. Command IDC_INPUT_ASK
// shows a message box captioned "Ask" with Yes and No, No being the default,
// and prints "box <result>" when it ends. The box, like the chooser below,
// waits for a person: the process's automation leaves it open. Command IDC_INPUT_CHOOSE shows the
// modal dialog "Choose" (IDD_INPUT_CHOOSER) whose list view
// (IDC_INPUT_CHOICES) has INPUT_CHOICE_ROWS rows "Choice <i>"; a tap on one
// ends it, and it prints "chose <row>". It runs until WM_CLOSE.
//
// With --menu no window shows, as with a program started in the background:
// it prints "ready", then tracks a popup menu (InputHelper.h) over a hidden
// window, prints "menu <command>" when it ends, 0 for none, and tracks it
// again until one ends without a command.
#include <cstdio>
#include <iterator>

#include <string>

#include "InputHelper.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/windows.h"

namespace {

void Print(const char *what, long value)
{
    std::printf("%s %ld\n", what, value);
    std::fflush(stdout);
}

std::u16string Number(int value)
{
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void AddRow(HWND list, int row, std::u16string first, std::u16string second, LPARAM data)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = first.data();
    item.lParam = data;
    SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
    if (second.empty())
        return;
    item.mask = LVIF_TEXT;
    item.iSubItem = 1;
    item.pszText = second.data();
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), LPARAM(&item));
}

void AddColumn(HWND list, int column, int width)
{
    LVCOLUMNW c{};
    c.mask = LVCF_WIDTH;
    c.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(column), LPARAM(&c));
}

// The row a tap on a list reached, or -1 for another notice.
int TappedRow(LPARAM lParam)
{
    const auto *notice = reinterpret_cast<const NMITEMACTIVATE *>(lParam);
    return notice->hdr.code == NM_CLICK ? notice->iItem : -1;
}

INT_PTR ChooserProcedure(HWND dialog, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        HWND list = GetDlgItem(dialog, IDC_INPUT_CHOICES);
        AddColumn(list, 0, 100);
        for (int i = 0; i < INPUT_CHOICE_ROWS; ++i)
            AddRow(list, i, u"Choice " + std::u16string(1, char16_t(u'0' + i)), u"", 0);
        return TRUE;
    }
    if (msg == WM_NOTIFY) {
        int row = TappedRow(lParam);
        if (row >= 0) {
            Print("chose", row);
            EndDialog(dialog, row);
        }
        return TRUE;
    }
    return FALSE;
}

void Choose(HWND owner)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(IDD_INPUT_CHOOSER), RT_DIALOG);
    auto *dialog = found ? static_cast<LPCDLGTEMPLATEW>(LockResource(LoadResource(instance, found))) : nullptr;
    if (dialog)
        DialogBoxIndirectParamW(instance, dialog, owner, ChooserProcedure, 0);
}

// Three texts into the row, the rightmost first.
void DrawOwnerRow(const DRAWITEMSTRUCT &item)
{
    const std::u16string number = Number(int(item.itemID));
    RECT row = item.rcItem;
    std::u16string status = u"Status " + number + ((item.itemState & ODS_SELECTED) ? u" on" : u"");
    DrawTextW(item.hDC, status.c_str(), -1, &row, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    std::u16string middle = u"mid " + number;
    ExtTextOutW(item.hDC, (row.left + row.right) / 2, row.top, 0, nullptr, middle.c_str(), UINT(middle.size()),
                nullptr);
    std::u16string name = u"Name &&" + number;
    DrawTextW(item.hDC, name.c_str(), -1, &row, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
}

LRESULT Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IDC_INPUT_COMBO) {
        if (HIWORD(wParam) == CBN_SELCHANGE)
            Print("choice", long(SendMessageW(HWND(lParam), CB_GETCURSEL, 0, 0)));
        return 0;
    }
    // The EDIT's notifications are no commands of a person's.
    if (msg == WM_COMMAND && LOWORD(wParam) != IDC_INPUT_EDIT) {
        Print("command", long(LOWORD(wParam)));
        if (LOWORD(wParam) == IDC_INPUT_ASK)
            Print("box", long(MessageBoxW(hwnd, u"Keep it?", u"Ask", MB_YESNO | MB_DEFBUTTON2)));
        if (LOWORD(wParam) == IDC_INPUT_CHOOSE)
            Choose(hwnd);
        if (LOWORD(wParam) == IDC_INPUT_GREY)
            SendMessageW(SHFindMenuBar(hwnd), TB_ENABLEBUTTON, IDC_INPUT_SEND, MAKELPARAM(FALSE, 0));
        return 0;
    }
    if (msg == WM_DRAWITEM && wParam == IDC_INPUT_OWNERLIST) {
        DrawOwnerRow(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
        return TRUE;
    }
    if (msg == WM_NOTIFY && wParam == IDC_INPUT_LIST) {
        int row = TappedRow(lParam);
        if (row >= 0)
            Print("tap", row);
        const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
        if (hdr->code == GN_CONTEXTMENU)
            Print("hold", long(reinterpret_cast<const NMRGINFO *>(lParam)->dwItemSpec));
        return 0;
    }
    if (msg == WM_NOTIFY && wParam == IDC_INPUT_TABS) {
        const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
        if (hdr->code == TCN_SELCHANGE)
            Print("tab", long(SendMessageW(hdr->hwndFrom, TCM_GETCURSEL, 0, 0)));
        return 0;
    }
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A strip of four 16 x 16 images.
HBITMAP Strip()
{
    HBITMAP strip = CreateBitmap(64, 16, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    RECT all{0, 0, 64, 16};
    FillRect(dc, &all, GetSysColorBrush(COLOR_HIGHLIGHT));
    SelectObject(dc, old);
    DeleteDC(dc);
    return strip;
}

bool BuildToolbars(HWND hwnd, int width)
{
    constexpr DWORD kStyle = WS_CHILD | CCS_NOPARENTALIGN | TBSTYLE_TOOLTIPS;
    const TBBUTTON buttons[] = {
        {0, IDC_INPUT_PLAY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {1, IDC_INPUT_PAUSE, TBSTATE_ENABLED, TBSTYLE_CHECK, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {2, IDC_INPUT_STOP, 0, TBSTYLE_BUTTON, {}, 0, 0},
        {3, IDC_INPUT_HIDDEN, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, {}, 0, 0},
    };
    HWND bar = CreateToolbarEx(hwnd, kStyle | WS_VISIBLE, IDC_INPUT_TOOLBAR, 4, nullptr, UINT_PTR(Strip()), buttons,
                               int(std::size(buttons)), 0, 0, 16, 16, sizeof(TBBUTTON));
    if (!bar)
        return false;
    const LPCWSTR tips[] = {u"Play", u"Pause", u"Stop", u"Hidden"};
    SendMessageW(bar, TB_SETTOOLTIPS, WPARAM(std::size(tips)), LPARAM(tips));
    MoveWindow(bar, 0, 32, width / 2, 28, TRUE);

    TBBUTTON wide[INPUT_WIDE_BUTTONS];
    for (int i = 0; i < INPUT_WIDE_BUTTONS; ++i)
        wide[i] = TBBUTTON{i % 4, IDC_INPUT_WIDE_FIRST + i, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0};
    return CreateToolbarEx(hwnd, kStyle, IDC_INPUT_WIDEBAR, 4, nullptr, UINT_PTR(Strip()), wide, INPUT_WIDE_BUTTONS,
                           0, 0, 16, 16, sizeof(TBBUTTON)) != nullptr;
}

bool Build()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = Procedure;
    wc.hInstance = instance;
    wc.lpszClassName = u"InputHelper";
    if (!RegisterClassW(&wc))
        return false;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND hwnd = CreateWindowExW(0, u"InputHelper", u"Input Helper", WS_POPUP | WS_VISIBLE, 0, 26, width, height - 52,
                                nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return false;
    HWND edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                4, 4, width * 2 / 3 - 8, 24, hwnd, HMENU(uintptr_t(IDC_INPUT_EDIT)), instance,
                                nullptr);
    HWND check = CreateWindowExW(0, u"BUTTON", u"Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, width * 2 / 3, 4,
                                 width / 3 - 4, 24, hwnd, HMENU(uintptr_t(IDC_INPUT_CHECK)), instance, nullptr);
    // The combo's height holds its dropped list, which lies over the list view.
    HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 width / 2, 32, width / 4, 120, hwnd, HMENU(uintptr_t(IDC_INPUT_COMBO)), instance,
                                 nullptr);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, width * 3 / 4, 32, width / 4, 28, hwnd,
                                HMENU(uintptr_t(IDC_INPUT_TABS)), instance, nullptr);
    if (!check || !combo || !tabs)
        return false;
    for (int i = 0; i < INPUT_COMBO_ROWS; ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM((u"Entry " + Number(i)).c_str()));
    for (int i = 0; i < INPUT_TABS; ++i) {
        std::u16string label = u"T" + Number(i);
        TCITEMW tab{};
        tab.mask = TCIF_TEXT;
        tab.pszText = label.data();
        SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(i), LPARAM(&tab));
    }
    constexpr int kOwnerHeight = 60;
    const int listHeight = height - 52 - 64 - kOwnerHeight;
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL, 0, 64,
                                width, listHeight, hwnd, HMENU(uintptr_t(IDC_INPUT_LIST)), instance, nullptr);
    HWND owner = CreateWindowExW(0, WC_LISTVIEWW, u"",
                                 WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_NOCOLUMNHEADER |
                                     LVS_OWNERDRAWFIXED,
                                 0, 64 + listHeight, width, kOwnerHeight, hwnd,
                                 HMENU(uintptr_t(IDC_INPUT_OWNERLIST)), instance, nullptr);
    if (!list || !owner || !BuildToolbars(hwnd, width))
        return false;
    AddColumn(list, 0, width / 2);
    AddColumn(list, 1, width / 2);
    for (int i = 0; i < INPUT_LIST_ROWS; ++i)
        AddRow(list, i, u"Row " + Number(i), Number(i * i), 1000 + i);
    AddColumn(owner, 0, width);
    for (int i = 0; i < INPUT_OWNER_ROWS; ++i)
        AddRow(owner, i, u"Item " + Number(i), u"", 0);
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    bar.hwndParent = hwnd;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = IDM_INPUT_SOFTKEYS;
    bar.hInstRes = instance;
    return edit && SHCreateMenuBar(&bar) && SHDoneButton(hwnd, SHDB_SHOW);
}

int TrackMenus()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"InputHelperMenuOwner";
    if (!RegisterClassW(&wc))
        return 1;
    HWND owner = CreateWindowExW(0, wc.lpszClassName, u"Menu Owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 wc.hInstance, nullptr);
    HMENU more = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    if (!owner || !more || !menu)
        return 1;
    AppendMenuW(more, MF_STRING, IDC_INPUT_MENU_LOW, u"Low");
    AppendMenuW(more, MF_STRING, IDC_INPUT_MENU_HIGH, u"High");
    AppendMenuW(menu, MF_STRING, IDC_INPUT_MENU_REPLY, u"Reply");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(more), u"More");
    AppendMenuW(menu, MF_STRING, IDC_INPUT_MENU_FORWARD, u"Forward");
    std::printf("ready\n");
    std::fflush(stdout);
    long chosen = 0;
    do {
        chosen = long(TrackPopupMenuEx(menu, TPM_RETURNCMD, 20, 40, owner, nullptr));
        Print("menu", chosen);
    } while (chosen);
    DestroyMenu(menu);
    DestroyWindow(owner);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "--menu")
        return TrackMenus();
    if (!Build())
        return 1;
    // Message boxes and dialogs stay until input ends them.
    Auto_AddResponder([](const AUTO_MODAL &modal) {
        bool waits = modal.kind == AUTO_MODAL_MESSAGEBOX || modal.kind == AUTO_MODAL_DIALOG;
        return AUTO_ANSWER{waits ? AUTO_REPLY::Wait : AUTO_REPLY::Pass, 0};
    });
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
