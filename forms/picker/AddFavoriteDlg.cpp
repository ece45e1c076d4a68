/*
 * Checks an address, loads a favourites store and hands both to a modal dialog, which ends with 1
 * for a written favourite and another value otherwise. Initialisation lays the controls out across
 * the screen, records their unscrolled places, and only then fits the window above the input panel
 * and decides on a scroll bar. Scrolling moves the controls and the drawn title band but not the
 * recorded places, so a screen turn or an input panel change can return to them first. Message
 * boxes let other messages run, so the dialog and its form are checked again before the focus is
 * set or a confirmed save goes on.
 */
#include "forms/picker/AddFavoriteDlg.h"

#include <new>

#include "core/files/Favorites.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Full screen, the input panel down, the title bar's OK.
constexpr DWORD kAddFavInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// Unlike the first set, these flags do not ask for the input panel to go down, so remaking the bar
// after a screen turn makes no such request.
constexpr DWORD kAddFavMenuBarFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr int kAddFavFontKind = 1;
constexpr int kAddFavFontPoints = 12;
constexpr int kAddFavMargin = 3;
constexpr int kAddFavButtonSpace = 40;
constexpr int kAddFavScrollLine = 10;
// What Add reads of its fields: one more than each takes, so a longer text
// shows as too long rather than cut.
constexpr int kAddFavFolderChars = MAX_PATH;
constexpr int kAddFavNameChars = FAVORITE_NAME_MAX + 1;
constexpr int kAddFavUrlChars = FAVORITE_URL_MAX + 1;
constexpr WPARAM kAddFavSettingOrientation = 0x3002;
constexpr WPARAM kAddFavSettingInputPanelAlt = 250;

// In the order of the recorded places.
constexpr int kAddFavPlacedIds[CAddFavoriteDlg::kPlaceCount] = {
    IDC_ADDFAV_ADD,        IDC_ADDFAV_CANCEL,     IDC_ADDFAV_NAME,          IDC_ADDFAV_URL,
    IDC_ADDFAV_NAME_LABEL, IDC_ADDFAV_URL_LABEL,  IDC_ADDFAV_FOLDER_LABEL,  IDC_ADDFAV_FOLDER};
// Index of the cancel button in the list above; the bottom of its recorded place counts as the end
// of the content when scrolling is set up.
constexpr int kAddFavCancelPlace = 1;

const MSGMAP_ENTRY kAddFavAddFavoriteDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CAddFavoriteDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CAddFavoriteDlg::OnAdd>(IDC_ADDFAV_ADD),
    MsgMap_Command<&CAddFavoriteDlg::OnCancelButton>(IDC_ADDFAV_CANCEL),
    MsgMap_Message<&CAddFavoriteDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CAddFavoriteDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// Returns at most maxChars characters: the count given to GetWindowTextW includes the terminator,
// hence the one added. With a limit of FAVORITE_NAME_MAX + 1, a name one character too long
// arrives whole enough for the name check to refuse it. A null control gives an empty string.
CString AddFavReadText(HWND control, int maxChars)
{
    CString text;
    LPWSTR buffer = control ? text.GetBuffer(maxChars + 1) : nullptr;
    if (!buffer)
        return text;
    // Ends the buffer up front, so that ReleaseBuffer finds an empty string if the window text
    // cannot be read.
    buffer[0] = 0;
    GetWindowTextW(control, buffer, maxChars + 1);
    text.ReleaseBuffer();
    return text;
}

// Height of the whole window, frame included, not of its client area.
int AddFavWindowHeight(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

// The control's rectangle in its dialog's client area.
RECT AddFavClientRectOf(HWND dialog, HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    Ui_ScreenToClientRect(dialog, &r);
    return r;
}

}  // namespace

BOOL AddFavoriteDlg_Show(HWND parent, LPCWSTR url)
{
    if (!parent || !url || !*url)
        return FALSE;
    // The browser keeps no longer address: it is not saved cut.
    if (lstrlenW(url) > FAVORITE_URL_MAX) {
        Ui_MessageBoxId(parent, IDS_ADDFAV_URL_TOO_LONG, MB_OK | MB_ICONHAND);
        return FALSE;
    }
    // Both allocations are checked together, and the store is loaded before the dialog appears, so
    // an unreadable store never shows an empty form.
    std::unique_ptr<CAddFavoriteDlg> dialog(new (std::nothrow) CAddFavoriteDlg);
    std::unique_ptr<CFavorites> store(new (std::nothrow) CFavorites);
    if (!dialog || !store || store->Load(parent) < 0)
        return FALSE;
    // The dialog owns the store from here on; the local pointer is null afterwards.
    dialog->m_pStore = std::move(store);
    dialog->m_strUrl = url;
    return dialog->DoModal(Res_GetStringModule(), IDD_ADD_FAVORITE, parent) == 1;
}

const MSGMAP CAddFavoriteDlg::s_messageMap = {&CBaseDialog::s_messageMap, kAddFavAddFavoriteDlgEntries};

CAddFavoriteDlg::CAddFavoriteDlg() = default;

CAddFavoriteDlg::~CAddFavoriteDlg()
{
    // Undoes the AttachToForm of OnInitDialog before the members go. The brush and font are
    // deleted last, because the buttons use them without owning them.
    DetachFromForm();
    m_pMenuBar.reset();
    m_pStore.reset();
    if (m_hButtonBrush)
        DeleteObject(m_hButtonBrush);
    if (m_hButtonFont)
        DeleteObject(m_hButtonFont);
}

const MSGMAP *CAddFavoriteDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Both windows must exist: the form can be destroyed while a message box of this dialog is still
// up, and the dialog's handle alone would not show that.
bool CAddFavoriteDlg::StillOpen() const
{
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return m_hWnd && ::IsWindow(m_hWnd) && form && ::IsWindow(form);
}

void CAddFavoriteDlg::FocusName()
{
    if (StillOpen())
        ::SetFocus(GetDlgItem(IDC_ADDFAV_NAME));
}

// Nonzero is taken by OnActivate to mean that the height changed. The full height and the shrunk
// flag carry the state from one call to the next.
BOOL CAddFavoriteDlg::FitAboveInputPanel()
{
    return Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bSipShrunk);
}

void CAddFavoriteDlg::CreateMenuBar()
{
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kAddFavMenuBarFlags);
    // On a second call the previous bar object is destroyed here, before Create makes the new one.
    // If the allocation fails, the dialog runs without a bar.
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, FALSE, 0, 0);
}

// Changes only horizontal positions and the widths of the edits and the list; tops and heights are
// read from the controls as they stand. The content must therefore be unscrolled when this runs,
// or the scroll offset would be recorded as part of the layout.
void CAddFavoriteDlg::LayoutForWidth()
{
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int left = Ui_ScaleX(kAddFavMargin);
    // Room for the scroll bar is kept whether or not it shows, so its coming and going needs no
    // new widths. A 240 pixel screen with unscaled margins and a 13 pixel bar gives 240 - 6 - 13 =
    // 221.
    const int width = screen - Ui_ScaleX(2 * kAddFavMargin) - GetSystemMetrics(SM_CXVSCROLL);
    for (int id : {IDC_ADDFAV_NAME_LABEL, IDC_ADDFAV_URL_LABEL, IDC_ADDFAV_FOLDER_LABEL}) {
        HWND control = GetDlgItem(id);
        const RECT r = AddFavClientRectOf(m_hWnd, control);
        ::MoveWindow(control, left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    for (int id : {IDC_ADDFAV_NAME, IDC_ADDFAV_URL, IDC_ADDFAV_FOLDER}) {
        HWND control = GetDlgItem(id);
        const RECT r = AddFavClientRectOf(m_hWnd, control);
        ::MoveWindow(control, left, r.top, width, r.bottom - r.top, FALSE);
    }
    HWND add = GetDlgItem(IDC_ADDFAV_ADD);
    HWND cancel = GetDlgItem(IDC_ADDFAV_CANCEL);
    const RECT a = AddFavClientRectOf(m_hWnd, add);
    const RECT c = AddFavClientRectOf(m_hWnd, cancel);
    // What is left beside the buttons and the space between them, half of it for each side.
    // Unscaled, a 240 pixel screen with two 60 pixel buttons leaves 80: add spans 40 to 100,
    // cancel 140 to 200, with 40 between them.
    const int gap = screen - Ui_ScaleX(kAddFavButtonSpace) - (a.right - a.left) - (c.right - c.left);
    ::MoveWindow(add, gap / 2, a.top, a.right - a.left, a.bottom - a.top, FALSE);
    ::MoveWindow(cancel, screen - gap / 2 - (c.right - c.left), c.top, c.right - c.left, c.bottom - c.top, FALSE);
}

// Call only with the content at the top, after LayoutForWidth; these places are what RestorePlaces
// returns to and what SetUpScrolling measures.
void CAddFavoriteDlg::RecordPlaces()
{
    for (int i = 0; i < kPlaceCount; ++i)
        m_places[i] = AddFavClientRectOf(m_hWnd, GetDlgItem(kAddFavPlacedIds[i]));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const RECT label = AddFavClientRectOf(m_hWnd, GetDlgItem(IDC_ADDFAV_NAME_LABEL));
    m_rcHeader = RECT{client.left, client.top, client.right, label.top - 1};
    m_rcSavedHeader = m_rcHeader;
}

// Undoes any scrolling by moving everything back to the recorded places. The band's right edge is
// taken anew, since a scroll bar shown or hidden changes the client width.
void CAddFavoriteDlg::RestorePlaces()
{
    for (int i = 0; i < kPlaceCount; ++i) {
        const RECT &r = m_places[i];
        ::MoveWindow(GetDlgItem(kAddFavPlacedIds[i]), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_rcHeader = m_rcSavedHeader;
    m_rcHeader.right = client.right;
}

void CAddFavoriteDlg::SetUpScrolling(BOOL relayout)
{
    // The recorded bottom is used rather than the control's present one, which moves with
    // scrolling.
    const int bottom = m_places[kAddFavCancelPlace].bottom;
    const int height = AddFavWindowHeight(m_hWnd);
    if (bottom <= height) {
        // A changed style takes effect on the frame only after SWP_FRAMECHANGED makes the window
        // work out its client area again.
        if (Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE))
            ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        return;
    }
    // The controls may be scrolled at this point, so the thumb's position is not reset.
    if (relayout) {
        SetScrollRange(m_hWnd, SB_VERT, 0, bottom, TRUE);
        return;
    }
    // The position starts at 0, so the controls must be at their recorded places. With content
    // ending at 260 and a window 180 high, the range is 0 to 260 and the page 180.
    Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, bottom,
                     UINT(height), 0);
}

LRESULT CAddFavoriteDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kAddFavInitFlags);
    // Taken after the dialog was sized to the full screen and before the input panel can shrink
    // it; later fits work from this height.
    m_nFullHeight = AddFavWindowHeight(m_hWnd);
    m_bSipShrunk = FALSE;
    CreateMenuBar();

    HWND name = GetDlgItem(IDC_ADDFAV_NAME);
    HWND address = GetDlgItem(IDC_ADDFAV_URL);
    HWND folders = GetDlgItem(IDC_ADDFAV_FOLDER);
    ::SendMessageW(name, EM_LIMITTEXT, FAVORITE_NAME_MAX, 0);
    ::SendMessageW(address, EM_LIMITTEXT, FAVORITE_URL_MAX, 0);

    // The order matters: places are recorded from the finished layout, and scrolling compares them
    // with the height left above the input panel.
    LayoutForWidth();
    RecordPlaces();
    FitAboveInputPanel();
    SetUpScrolling(FALSE);

    // The folders as the list sorts them, then the favourites folder itself
    // first under its own entry.
    if (m_pStore)
        for (const CString &folder : m_pStore->m_folders)
            ::SendMessageW(folders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LPCWSTR(folder)));
    ::SetWindowLongW(folders, GWL_STYLE, ::GetWindowLongW(folders, GWL_STYLE) & ~LONG(CBS_SORT));
    // Index 0 puts this entry ahead of the sorted folders and makes it the first choice. OnAdd
    // recognises its text and replaces it with the store's own root name.
    const CString root = Res_LoadUiString(IDS_ADDFAV_ROOT_FOLDER);
    ::SendMessageW(folders, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(LPCWSTR(root)));
    ::SendMessageW(folders, CB_SETCURSEL, 0, 0);

    ::SetWindowTextW(name, Res_LoadUiString(IDS_ADDFAV_DEFAULT_NAME));
    ::SetWindowTextW(address, m_strUrl);
    ::SendMessageW(name, EM_SETSEL, 0, ::GetWindowTextLengthW(name));
    ::SetFocus(name);

    m_hButtonBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    CResModule *resources = Res_GetProcessModule();
    // Kept in a member because WM_SETFONT does not hand the font over: it must outlive the
    // buttons. Without a font the buttons keep the one they have.
    m_hButtonFont = resources ? resources->CreateFont(kAddFavFontKind, TRUE, kAddFavFontPoints, FALSE) : nullptr;
    if (m_hButtonFont)
        for (int id : {IDC_ADDFAV_ADD, IDC_ADDFAV_CANCEL})
            ::SendMessageW(GetDlgItem(id), WM_SETFONT, WPARAM(m_hButtonFont), TRUE);
    // Zero is WM_INITDIALOG's answer when the handler has set the focus itself, here to the name.
    return 0;
}

HBRUSH CAddFavoriteDlg::OnCtlColorBtn(HDC, HWND)
{
    return m_hButtonBrush;
}

// Draws the band's lower line and the title from m_rcHeader, which OnVScroll moves, so both follow
// the controls.
BOOL CAddFavoriteDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HPEN pen = CreatePen(PS_SOLID, GetSystemMetrics(SM_CXBORDER), RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ui_DrawLine(dc, client.left, m_rcHeader.bottom, client.right, m_rcHeader.bottom);
    // The old pen goes back first, since an object still selected into a device context must not
    // be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);

    CResModule *resources = Res_GetProcessModule();
    HFONT font = resources ? resources->CreateFont(kAddFavFontKind, TRUE, kAddFavFontPoints, FALSE) : nullptr;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    // A copy is indented, so that repeated painting does not push the band itself to the right.
    RECT title = m_rcHeader;
    title.left += Ui_ScaleX(kAddFavMargin);
    DrawTextW(dc, Res_LoadUiString(IDS_ADDFAV_TITLE), -1, &title, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    return TRUE;
}

// Takes a system error code; OnAdd also passes codes of its own choosing for a name too long and
// for a missing store. Codes without a text of their own get the general one.
void CAddFavoriteDlg::ShowSaveFailure(DWORD error)
{
    UINT text = IDS_ADDFAV_NOT_SAVED;
    if (error == ERROR_FILENAME_EXCED_RANGE)
        text = IDS_COMPOSE_FILE_NAME_TOO_LONG;
    else if (error == ERROR_DISK_FULL)
        text = IDS_COMPOSE_DISK_FULL;
    Ui_MessageBoxId(m_hWnd, text, MB_OK | MB_ICONHAND);
    FocusName();
}

// Each refusal returns with the dialog open and the focus back on the name. Only a successful
// write ends it with 1.
LRESULT CAddFavoriteDlg::OnAdd(WPARAM, LPARAM)
{
    CString folder = AddFavReadText(GetDlgItem(IDC_ADDFAV_FOLDER), kAddFavFolderChars);
    const CString name = AddFavReadText(GetDlgItem(IDC_ADDFAV_NAME), kAddFavNameChars);
    const CString url = AddFavReadText(GetDlgItem(IDC_ADDFAV_URL), kAddFavUrlChars);
    switch (Favorites_CheckName(name)) {
    case FAVORITE_NAME_EMPTY:
        Ui_MessageBoxId(m_hWnd, IDS_ADDFAV_NO_NAME, MB_OK);
        FocusName();
        return 0;
    case FAVORITE_NAME_BAD_CHARACTER:
        Ui_MessageBoxId(m_hWnd, IDS_ADDFAV_BAD_NAME, MB_OK | MB_ICONHAND);
        FocusName();
        return 0;
    case FAVORITE_NAME_TOO_LONG:
        ShowSaveFailure(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    case FAVORITE_NAME_OK:
        break;
    }
    if (!m_pStore) {
        ShowSaveFailure(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // The list's entry is a display text, not a folder name, so it is swapped before any path is
    // built. The comparison ignores case.
    if (lstrcmpiW(folder, Res_LoadUiString(IDS_ADDFAV_ROOT_FOLDER)) == 0)
        folder = m_pStore->m_strRootName;

    CString path;
    // If no path can be built, the question is skipped and AddUrlFile's own failure is reported
    // below.
    if (m_pStore->GetUrlFilePath(folder, name, &path) && File_Exists(path)) {
        const int answer = Ui_MessageBoxId(m_hWnd, IDS_ADDFAV_EXISTS, MB_YESNOCANCEL | MB_ICONQUESTION);
        // The form may have closed the dialog under the question.
        if (!StillOpen())
            return 0;
        // No goes back to choose another name, Yes falls through to the write, and anything else
        // closes the dialog with nothing saved.
        if (answer == IDNO) {
            FocusName();
            return 0;
        }
        if (answer != IDYES) {
            EndDialog(IDCANCEL);
            return 0;
        }
    }
    if (m_pStore->AddUrlFile(folder, url, name)) {
        EndDialog(1);
        return 0;
    }
    // The error is read straight after the failed write, before another call can replace it.
    ShowSaveFailure(GetLastError());
    return 0;
}

LRESULT CAddFavoriteDlg::OnOK(WPARAM wParam, LPARAM lParam)
{
    return OnAdd(wParam, lParam);
}

LRESULT CAddFavoriteDlg::OnCancelButton(WPARAM, LPARAM)
{
    // IDCANCEL differs from 1, so AddFavoriteDlg_Show returns FALSE.
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CAddFavoriteDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    // dy is the distance the content has to move, 0 when the position did not change.
    const int dy = Ui_ScrollDialogBy(m_hWnd, wParam, Ui_ScaleY(kAddFavScrollLine), UI_THUMB_TRACK_EXACT, TRUE);
    if (dy == 0)
        return 0;
    for (int id : kAddFavPlacedIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
    // The band is painted, not a control, so it is shifted by hand: a dy of -10 takes a band from
    // 0 to 20 to -10 to 10. The recorded places stay unscrolled.
    m_rcHeader.top += dy;
    m_rcHeader.bottom += dy;
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CAddFavoriteDlg::OnActivate(WPARAM wParam, LPARAM)
{
    // Deactivation and activation by a click are both passed over.
    if (LOWORD(wParam) != WA_ACTIVE)
        return 0;
    const BOOL changed = FitAboveInputPanel();
    // With the bar showing, the height unchanged and no screen turn outstanding, the range still
    // holds and nothing is done.
    if (!m_bRelayoutPending && Wnd_HasVScroll(m_hWnd) && !changed)
        return 0;
    SetUpScrolling(TRUE);
    m_bRelayoutPending = FALSE;
    return 0;
}

LRESULT CAddFavoriteDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kAddFavSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        // Back to the top before the places are taken again.
        RestorePlaces();
        // The bar is remade and the full height measured again because the old values belong to
        // the other orientation; the shrunk flag is cleared to match before the window is fitted
        // again.
        CreateMenuBar();
        m_nFullHeight = AddFavWindowHeight(m_hWnd);
        m_bSipShrunk = FALSE;
        LayoutForWidth();
        RecordPlaces();
        FitAboveInputPanel();
        SetUpScrolling(FALSE);
        // Makes the next activation set the scroll range again even if the window's height has not
        // changed by then.
        m_bRelayoutPending = TRUE;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } else if (wParam == SPI_SETSIPINFO || wParam == kAddFavSettingInputPanelAlt) {
        // The window is fitted first so that SetUpScrolling sees the new height, and the controls
        // go back to the top to agree with the position of 0 it sets.
        FitAboveInputPanel();
        RestorePlaces();
        SetUpScrolling(FALSE);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 0;
}
