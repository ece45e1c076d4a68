/*
 * Runs a modal choice between four slide layouts, shown as radio buttons with a preview picture,
 * and hands back the layout number. SlideLayout_Choose seeds m_nLayout, OnInitDialog checks the
 * matching radio, a click on a radio reloads the preview, and OnOK writes the choice back.
 * Geometry rests on rectangles saved from the unscrolled dialog: the scroll range is computed from
 * them and the controls are put back by them. After a change of height the order is therefore
 * FitAboveInputPanel, SetScrollBar, RestorePositions.
 */
#include "forms/compose/SlideLayoutDlg.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
constexpr int kScrollLine = 10;
constexpr int kRadioWidening = 60;
constexpr int kDefaultLayout = 3;
// Full screen, with the title bar's cancel button.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr COLORREF kPreviewKey = RGB(0xC0, 0xC0, 0xC0);
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingInputPanel = SPI_SETSIPINFO;
constexpr WPARAM kSettingWorkArea = 250;

// In the order of the saved rectangles.
constexpr int kControlIds[CSlideLayoutDlg::kControlCount] = {
    IDC_LAYOUT_PREVIEW,   IDC_LAYOUT_HEADING,     IDC_LAYOUT_NOTE,      IDC_LAYOUT_TEXT_TOP,
    IDC_LAYOUT_TEXT_BOTTOM, IDC_LAYOUT_TEXT_LEFT, IDC_LAYOUT_TEXT_RIGHT,
};
// Index in kControlIds where the radios begin; RestorePositions widens the controls from here on,
// so the radios must stay last.
constexpr int kFirstRadio = 3;

struct Choice {
    int radio;
    int layout;
    UINT image;
    UINT text;
};
// Ties each radio to its layout number, preview and label. The numbers are not consecutive, so
// they can't be derived from the position: layout 2 has no row and falls back to 3.
constexpr Choice kChoices[] = {
    {IDC_LAYOUT_TEXT_TOP, 1, IDB_LAYOUT_TEXT_TOP, IDS_LAYOUT_TEXT_TOP},
    {IDC_LAYOUT_TEXT_BOTTOM, 3, IDB_LAYOUT_TEXT_BOTTOM, IDS_LAYOUT_TEXT_BOTTOM},
    {IDC_LAYOUT_TEXT_LEFT, 4, IDB_LAYOUT_TEXT_LEFT, IDS_LAYOUT_TEXT_LEFT},
    {IDC_LAYOUT_TEXT_RIGHT, 5, IDB_LAYOUT_TEXT_RIGHT, IDS_LAYOUT_TEXT_RIGHT},
};

const Choice *ChoiceOfRadio(int radio)
{
    for (const Choice &choice : kChoices)
        if (choice.radio == radio)
            return &choice;
    return nullptr;
}

const Choice *ChoiceOfLayout(int layout)
{
    for (const Choice &choice : kChoices)
        if (choice.layout == layout)
            return &choice;
    return nullptr;
}

const MSGMAP_ENTRY kSlideLayoutDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSlideLayoutDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CBaseDialog::OnOK>(IDM_KIND_OK),
    MsgMap_Command<&CSlideLayoutDlg::OnChoice>(IDC_LAYOUT_TEXT_TOP),
    MsgMap_Command<&CSlideLayoutDlg::OnChoice>(IDC_LAYOUT_TEXT_BOTTOM),
    MsgMap_Command<&CSlideLayoutDlg::OnChoice>(IDC_LAYOUT_TEXT_LEFT),
    MsgMap_Command<&CSlideLayoutDlg::OnChoice>(IDC_LAYOUT_TEXT_RIGHT),
    MsgMap_Message<&CSlideLayoutDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CSlideLayoutDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_End(),
};

// Gives the control's present place in client coordinates, scrolling included. OnDraw relies on
// that to follow the scrolled preview area.
RECT ClientRectOf(HWND dialog, int id)
{
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
    Ui_ScreenToClientRect(dialog, &rect);
    return rect;
}

void RedrawFrame(HWND hwnd)
{
    // Windows caches frame data, so a changed scroll bar style shows properly only after
    // SWP_FRAMECHANGED.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

int SlideLayout_Choose(HINSTANCE module, HWND parent, int layout)
{
    // An unknown number is replaced before the dialog opens, so cancelling then returns 3 rather
    // than the number passed in.
    if (!ChoiceOfLayout(layout))
        layout = kDefaultLayout;
    std::unique_ptr<CSlideLayoutDlg> dialog(new (std::nothrow) CSlideLayoutDlg);
    if (!dialog)
        return kDefaultLayout;
    dialog->m_nLayout = layout;
    dialog->DoModal(module, IDD_SLIDE_LAYOUT, IDD_SLIDE_LAYOUT_LANDSCAPE, parent);
    // The answer is read from the member, not from DoModal's result. As only OnOK changes it, a
    // cancelled dialog returns the layout it started with.
    return dialog->m_nLayout;
}

const MSGMAP CSlideLayoutDlg::s_messageMap = {&CBaseDialog::s_messageMap, kSlideLayoutDlgEntries};

CSlideLayoutDlg::~CSlideLayoutDlg()
{
    DetachFromForm();
    if (m_hFont)
        DeleteObject(m_hFont);
    if (m_hPreview)
        DeleteObject(m_hPreview);
    delete m_pMenuBar;
}

const MSGMAP *CSlideLayoutDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CSlideLayoutDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    // Must come before SetScrollBar, which reads the saved rectangles, and before any scrolling
    // moves the controls.
    SaveControlRects();
    FitAboveInputPanel();
    SetScrollBar();
    if (!m_pMenuBar) {
        m_pMenuBar = new (std::nothrow) CMenuBar;
        if (!m_pMenuBar) {
            EndDialog(IDCANCEL);
            return 1;
        }
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_COMPOSE_KIND, nullptr, FALSE, 0, 0);
        m_pMenuBar->Show(SW_SHOW);
    }
    SetTexts();

    CResModule *resources = Res_GetProcessModule();
    // WM_SETFONT does not hand over ownership, so the font is kept in the member for as long as
    // the controls use it and freed in the destructor.
    m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (m_hFont) {
        SendDlgItemMessageW(m_hWnd, IDC_LAYOUT_HEADING, WM_SETFONT, WPARAM(m_hFont), TRUE);
        for (const Choice &choice : kChoices)
            SendDlgItemMessageW(m_hWnd, choice.radio, WM_SETFONT, WPARAM(m_hFont), TRUE);
    }
    m_bPortrait = Ui_IsPortrait();

    const Choice *current = ChoiceOfLayout(m_nLayout);
    const int radio = current ? current->radio : IDC_LAYOUT_TEXT_BOTTOM;
    // Clears every radio whose id lies between the two given and checks one, so the four ids must
    // stay within that range.
    CheckRadioButton(m_hWnd, IDC_LAYOUT_TEXT_TOP, IDC_LAYOUT_TEXT_RIGHT, radio);
    LoadPreview(radio);
    RestorePositions();
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_LAYOUT_TITLE));
    return 1;
}

// Valid only while the dialog is unscrolled, since the rectangles serve as the positions for
// scroll position 0.
void CSlideLayoutDlg::SaveControlRects()
{
    for (int i = 0; i < kControlCount; ++i)
        m_rcControls[i] = ClientRectOf(m_hWnd, kControlIds[i]);
}

void CSlideLayoutDlg::SetTexts()
{
    SetDlgItemTextW(m_hWnd, IDC_LAYOUT_HEADING, Res_LoadUiString(IDS_LAYOUT_HEADING));
    SetDlgItemTextW(m_hWnd, IDC_LAYOUT_NOTE, Res_LoadUiString(IDS_LAYOUT_NOTE));
    for (const Choice &choice : kChoices)
        SetDlgItemTextW(m_hWnd, choice.radio, Res_LoadUiString(choice.text));
}

// Asks three radios and takes the fourth, text at the bottom, as the answer when none of them is
// checked.
int CSlideLayoutDlg::CheckedChoice()
{
    for (int radio : {IDC_LAYOUT_TEXT_TOP, IDC_LAYOUT_TEXT_LEFT, IDC_LAYOUT_TEXT_RIGHT})
        if (IsDlgButtonChecked(m_hWnd, radio) == BST_CHECKED)
            return radio;
    return IDC_LAYOUT_TEXT_BOTTOM;
}

// Replaces the preview, freeing the old bitmap first. If the id matches no radio or the image
// can't be loaded, m_hPreview stays null and OnDraw paints just the white area.
void CSlideLayoutDlg::LoadPreview(int radioId)
{
    const Choice *choice = ChoiceOfRadio(radioId);
    if (m_hPreview)
        DeleteObject(m_hPreview);
    m_hPreview = nullptr;
    CResModule *resources = Res_GetProcessModule();
    if (choice && resources)
        m_hPreview = SHLoadImageResource(resources->GetResourceLibrary(), choice->image);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CSlideLayoutDlg::OnChoice(WPARAM wParam, LPARAM)
{
    LoadPreview(LOWORD(wParam));
    return 0;
}

BOOL CSlideLayoutDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    const RECT area = ClientRectOf(m_hWnd, IDC_LAYOUT_PREVIEW);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BITMAP image{};
    if (m_hPreview && GetObjectW(m_hPreview, sizeof(image), &image)) {
        // Centred across the dialog's width, which the area spans.
        const int x = (area.right - area.left - image.bmWidth) / 2;
        // With the area's top at 20, a height of 100 and an image 60 high, y is 20 + (100 - 60) /
        // 2 = 40.
        const int y = area.top + (area.bottom - area.top - image.bmHeight) / 2;
        Ui_DrawTransparentBitmap(dc, x, y, m_hPreview, kPreviewKey);
    }
    return TRUE;
}

LRESULT CSlideLayoutDlg::OnOK(WPARAM, LPARAM)
{
    const Choice *choice = ChoiceOfRadio(CheckedChoice());
    // Stored before EndDialog, as SlideLayout_Choose reads it once the modal loop has ended.
    m_nLayout = choice ? choice->layout : kDefaultLayout;
    EndDialog(1);
    return 0;
}

// Sets the window height to the screen less two menu heights, and less the input panel while that
// is up. On a 640 screen with a menu height of 52 that is 536, or 376 above a panel of 160.
// Returns TRUE only when the window was resized.
BOOL CSlideLayoutDlg::FitAboveInputPanel()
{
    int height = GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYMENU);
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    const BOOL panelUp = SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) && (sip.fdwFlags & SIPF_ON);
    if (panelUp) {
        m_bShrunk = TRUE;
        height -= sip.rcSipRect.bottom - sip.rcSipRect.top;
    } else if (m_bShrunk) {
        // The panel has gone since the last shrink, so the code goes on to restore the full
        // height.
        m_bShrunk = FALSE;
    } else {
        // No panel, and the window was not shrunk for one: the height is left alone.
        return FALSE;
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    if (window.bottom - window.top == height)
        return FALSE;
    ::MoveWindow(m_hWnd, window.left, window.top, window.right - window.left, height, TRUE);
    return TRUE;
}

void CSlideLayoutDlg::SetScrollBar()
{
    // The bottom of one control stands for the content height: the text-right radio (6) in
    // portrait, the note (2) in landscape. The indexes follow kControlIds and must change with it.
    const RECT &last = m_rcControls[m_bPortrait ? 6 : 2];
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int height = window.bottom - window.top;
    if (last.bottom <= height) {
        if (Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE))
            RedrawFrame(m_hWnd);
        return;
    }
    if (Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE))
        RedrawFrame(m_hWnd);
    // The position goes back to 0, so callers follow this with RestorePositions to put the
    // controls where position 0 expects them.
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, last.bottom,
                     UINT(height), 0);
}

void CSlideLayoutDlg::RestorePositions()
{
    const int widening = Ui_ScaleX(kRadioWidening);
    for (int i = 0; i < kControlCount; ++i) {
        const RECT &r = m_rcControls[i];
        // Computed from the saved width each time, so repeated calls don't keep widening the
        // radios.
        const int width = r.right - r.left + (i >= kFirstRadio ? widening : 0);
        if (HWND control = ::GetDlgItem(m_hWnd, kControlIds[i]))
            ::MoveWindow(control, r.left, r.top, width, r.bottom - r.top, FALSE);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CSlideLayoutDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    const int line = std::max(Ui_ScaleY(kScrollLine), 1);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, line, UI_THUMB_TRACK_EXACT);
    // The last position at which a full page still fits: with a maximum of 300 and a page of 200
    // it is 300 - 199 = 101. It never falls below nMin, which keeps the clamp's bounds in order.
    const int last = std::max(info.nMin, info.nMax - (int(info.nPage) - 1));
    position = std::clamp(position, info.nMin, last);
    // Controls move by the old position minus the new one, so going from 0 to 10 shifts them up by
    // 10. SIF_POS leaves range and page untouched.
    if (position != info.nPos) {
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
        for (int id : kControlIds)
            Ui_OffsetDlgItem(m_hWnd, id, 0, info.nPos - position);
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

LRESULT CSlideLayoutDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kSettingOrientation) {
        if (!Ui_OrientationChanged(wParam, &m_bPortrait))
            return 0;
        // The templates live where the dialog was made from.
        Ui_RelayoutDialogFromTemplate(m_hModule, m_hWnd,
                                      m_bPortrait ? IDD_SLIDE_LAYOUT : IDD_SLIDE_LAYOUT_LANDSCAPE);
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
        SetTexts();
        // The controls now follow the other template, so the old rectangles no longer apply and
        // are read anew.
        SaveControlRects();
        // With the flag cleared, FitAboveInputPanel may return FALSE on the next activation. The
        // pending flag makes OnActivate rebuild the scroll bar and positions even then.
        m_bShrunk = FALSE;
        m_bRelayoutPending = TRUE;
    } else if (wParam == kSettingInputPanel || wParam == kSettingWorkArea) {
        FitAboveInputPanel();
        SetScrollBar();
        RestorePositions();
    }
    return 0;
}

LRESULT CSlideLayoutDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == WA_ACTIVE) {
        // The fit stands first in the condition so that it runs even when a relayout is pending;
        // the other way round, the short circuit would skip it.
        if (FitAboveInputPanel() || m_bRelayoutPending) {
            SetScrollBar();
            RestorePositions();
        }
        m_bRelayoutPending = FALSE;
    }
    return DefWindowProc(m_hWnd, WM_ACTIVATE, wParam, lParam);
}
