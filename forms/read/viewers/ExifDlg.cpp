/*
 * Shows a picture's camera record in a full-screen dialog that holds one scrolling child page of
 * labels and values. Show stores the record pointer and runs the dialog modally, and CreatePage
 * hands the same pointer to a CExifPage, which fills its controls from it once. The record is not
 * copied, so it has to outlive the dialog. The page puts its own procedure in front of each value
 * control's, so that a control taking the focus posts a scroll request to the page. OnVScroll
 * carries out that request like one from the scroll bar, by moving every control.
 */
#include "forms/read/viewers/ExifDlg.h"

#include <algorithm>
#include <new>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

// Done button, full-screen size.
constexpr DWORD kExifDlgFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
constexpr COLORREF kExifPageWhite = RGB(0xFF, 0xFF, 0xFF);
// The navigation bar and the soft-key bar, above and below the dialog.
constexpr int kExifBandUnits = 26;
constexpr int kExifLineUnits = 10;
// The labels' font: bold, 12 points, of the first kind.
constexpr int kLabelFontKind = 0;
constexpr int kLabelFontPoints = 12;
// Labels and values are moved as one run of ids starting at IDC_EXIF_LABEL_FIRST, so the value ids
// must follow the label ids without a gap.
constexpr int kExifControlCount = 2 * EXIF_VALUE_COUNT;
// The square 320 x 320 screen takes the portrait page.
constexpr int kSquareScreenClass = 3;


SCROLLINFO PageScrollInfo(HWND hwnd)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    Ui_GetScrollInfo(hwnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info);
    return info;
}

}  // namespace

CExifPage::CExifPage() : CScrollDialog(IDD_EXIF_PAGE, IDD_EXIF_PAGE_LANDSCAPE) {}

CExifPage::~CExifPage()
{
    // A value control outliving the page would otherwise find no page to
    // hand its messages on.
    for (int i = 0; i < EXIF_VALUE_COUNT; ++i) {
        // A page whose window was not made has no controls to look up.
        HWND value = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_EXIF_VALUE_FIRST + i) : nullptr;
        // The old procedure goes back only while ValueProc is still the current one. If something
        // else was put in front of it later, writing here would cut that out of the chain.
        if (value && m_valueProcs[i] &&
            GetWindowLongPtrW(value, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&CExifPage::ValueProc))
            SetWindowLongPtrW(value, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_valueProcs[i]));
    }
    // A control does not own a font given by WM_SETFONT, so the page has to delete it.
    if (m_hLabelFont)
        DeleteObject(m_hLabelFont);
    m_hLabelFont = nullptr;
}

BOOL CExifPage::Create(const EXIF_INFO *info, HWND parent)
{
    if (!parent || !info)
        return FALSE;
    m_pInfo = info;
    // The screen class is tested besides the orientation because a square screen has no longer
    // side to tell portrait by.
    const bool portrait = Ui_IsPortrait() || Ui_GetScreenLayoutClass() == kSquareScreenClass;
    return CScrollDialog::Create(Res_GetStringModule(), parent, portrait ? m_nPortraitTemplate : m_nLandscapeTemplate);
}

HBRUSH CExifPage::OnCtlColorBtn(HDC dc, HWND)
{
    // The text background and the returned brush have to match, or a button's text would stand in
    // a box of another colour. The brush stays the page's.
    SetBkColor(dc, kExifPageWhite);
    MakeWhiteBrush();
    return m_hBrush;
}

LRESULT CExifPage::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    CScrollDialog::OnInitDialog(wParam, lParam);
    m_bPortrait = Ui_IsPortrait();
    CResModule *resources = Res_GetProcessModule();
    // Without resources or a font the labels keep the font of the template.
    m_hLabelFont = resources ? resources->CreateFont(kLabelFontKind, TRUE, kLabelFontPoints, FALSE) : nullptr;
    if (m_hLabelFont)
        for (int i = 0; i < EXIF_VALUE_COUNT; ++i)
            SendDlgItemMessageW(m_hWnd, IDC_EXIF_LABEL_FIRST + i, WM_SETFONT, WPARAM(m_hLabelFont), FALSE);
    ResetScrollRange();
    FillValues();
    // Each saved procedure sits at the control's offset from the first value id, the index
    // ValueProc works out again for every message. A control missing from the template leaves its
    // slot null.
    for (int i = 0; i < EXIF_VALUE_COUNT; ++i) {
        HWND value = GetDlgItem(IDC_EXIF_VALUE_FIRST + i);
        if (value)
            m_valueProcs[i] = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(value, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CExifPage::ValueProc)));
    }
    ShowWindow(SW_SHOW);
    return 1;
}

void CExifPage::FillValues()
{
    if (!m_pInfo)
        return;
    for (int i = 0; i < EXIF_VALUE_COUNT; ++i) {
        const auto value = EXIF_VALUE(i);
        CString text;
        const BOOL held = Exif_FormatValue(m_pInfo, value, &text);
        const bool keepsTemplateText =
            value == EXIF_VALUE_MAKE || value == EXIF_VALUE_MODEL || value == EXIF_VALUE_SOFTWARE;
        if (held || !keepsTemplateText)
            SetDlgItemTextW(m_hWnd, IDC_EXIF_VALUE_FIRST + i, text);
    }
}

void CExifPage::PlaceWindow()
{
    // The top is relative to the dialog's client area, so the page starts right below the title
    // strip.
    MoveWindow(m_hWnd, 0, Ui_ScaleY(PAGE_HOST_STRIP_UNITS), GetSystemMetrics(SM_CXSCREEN), GetPageHeight(), FALSE);
}

int CExifPage::GetPageHeight()
{
    // The two bars lie outside the dialog and the strip inside it; what is left of the screen
    // height after all three is the page's.
    return GetSystemMetrics(SM_CYSCREEN) - Ui_ScaleY(2 * kExifBandUnits) - Ui_ScaleY(PAGE_HOST_STRIP_UNITS);
}

LRESULT CExifPage::OnVScroll(WPARAM wParam, LPARAM)
{
    const SCROLLINFO info = PageScrollInfo(m_hWnd);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kExifLineUnits), UI_THUMB_TRACK_LINES);
    // The last useful position is nMax - nPage + 1: a range of 0 to 299 with a page of 100 stops
    // at 200. The lower limit is applied last, so content shorter than the page, such as 0 to 50,
    // gives -49 and then 0.
    position = std::max(std::min(position, info.nMax - int(info.nPage) + 1), info.nMin);
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // info still holds the position from before the change, so the difference is the way to move:
    // going from 30 to 50 shifts each control by -20, which is up.
    for (int i = 0; i < kExifControlCount; ++i)
        Ui_OffsetDlgItem(m_hWnd, IDC_EXIF_LABEL_FIRST + i, 0, info.nPos - position);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

void CExifPage::ScrollIntoView(HWND value, int index)
{
    RECT control{}, page{};
    ::GetWindowRect(value, &control);
    ::GetWindowRect(m_hWnd, &page);
    const SCROLLINFO info = PageScrollInfo(m_hWnd);
    // -1 stands for a control that is already in view, for which nothing is posted.
    int target = -1;
    // Both rectangles are in screen coordinates, so their difference is a distance to scroll. At
    // position 40, a control 15 above the page's top gives 25. The last value asks for nMax, which
    // OnVScroll cuts down to the last useful position.
    if (control.top < page.top)
        target = index == 0 ? 0 : info.nPos + (control.top - page.top);
    else if (control.bottom > page.bottom)
        target = index == EXIF_VALUE_COUNT - 1 ? info.nMax : info.nPos + (control.bottom - page.bottom);
    // Posted, not sent, so the controls move after the focus change has been dealt with.
    if (target >= 0)
        PostMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, target), 0);
}

LRESULT CExifPage::ValueProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The procedure is static, so the page is found through the user data of the control's parent
    // window.
    auto *page = reinterpret_cast<CExifPage *>(GetWindowLongPtrW(::GetParent(hwnd), GWLP_USERDATA));
    const int index = GetDlgCtrlID(hwnd) - IDC_EXIF_VALUE_FIRST;
    if (!page || index < 0 || index >= EXIF_VALUE_COUNT || !page->m_valueProcs[index])
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Scrolling is an addition: the message still goes on to the control's own procedure, which
    // needs it to take the focus.
    if (msg == WM_SETFOCUS)
        page->ScrollIntoView(hwnd, index);
    return CallWindowProcW(page->m_valueProcs[index], hwnd, msg, wParam, lParam);
}

int CExifDlg::Show(const EXIF_INFO *info, HWND parent)
{
    if (!info)
        return 0;
    std::unique_ptr<CExifDlg> dialog(new (std::nothrow) CExifDlg);
    if (!dialog)
        return 0;
    // Has to be set before DoModal, because CreatePage passes it on while the dialog runs.
    dialog->m_pInfo = info;
    return dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent);
}

CExifDlg::CExifDlg() : CPageHostDlg(kExifDlgFlags) {}

CExifDlg::~CExifDlg()
{
    m_pPage.reset();
}

BOOL CExifDlg::CreatePage()
{
    m_pPage.reset(new (std::nothrow) CExifPage);
    return m_pPage && m_pPage->Create(m_pInfo, m_hWnd);
}

HWND CExifDlg::PageWindow() const
{
    // A page object can exist without a window when its Create failed, so both are checked.
    return m_pPage && m_pPage->IsWindow() ? m_pPage->m_hWnd : nullptr;
}

CString CExifDlg::GetTitle()
{
    return Res_LoadUiString(IDS_EXIF_TITLE);
}

LRESULT CExifDlg::OnOK(WPARAM, LPARAM)
{
    EndDialog(1);
    return 0;
}

LRESULT CExifDlg::OnCancel(WPARAM, LPARAM)
{
    EndDialog(1);
    return 0;
}
