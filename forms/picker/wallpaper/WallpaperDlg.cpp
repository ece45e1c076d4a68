/*
 * Runs the modal dialog in which the user frames a picture as wallpaper and sets its transparency.
 * OnInitDialog measures the controls, then builds the up-down and the preview, in that order
 * because the preview starts from the level the up-down's value gives. Typing, arrow keys and the
 * up-down all change the text of the box, and OnCommand turns that text into a level for the
 * preview. Scrolling shifts the controls, while the places stored at the start stay unscrolled so
 * that Relayout can restore them. The Wallpaper_ functions hold the arithmetic and touch no
 * window.
 */
#include "forms/picker/wallpaper/WallpaperDlg.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/picker/wallpaper/ImageBlendView.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "platform/commctrl.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kMaxTransparency = 100;
constexpr int kTransparencyStep = 5;
// The transparency of a value outside 0..100 in the registry.
constexpr int kDefaultTransparency = 65;
// The level is computed with this factor, a hair above 2.55: 60 % gives
// 101 and 80 % gives 50.
constexpr double kLevelPerPercent = 2.5500000000000003;
// The level at transparency 0, where the picture is not faded.
constexpr int kUnfadedLevel = 255;

// Full-screen size with a cancel button.
constexpr DWORD kWallpaperFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr int kHeaderUnits = 25;
constexpr int kHeaderTextInset = 10;
// Pixels, not scaled: the preview's margin in its area.
constexpr int kPreviewMargin = 10;
constexpr int kSpinWidth = 15;
constexpr int kWallpaperLineUnits = 10;
constexpr int kEditTextChars = 50;
constexpr int kHeaderPoints = 10;
constexpr UINT kHeaderTextFlags = DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
// The input panel tells its moves with this setting change.
constexpr WPARAM kWallpaperSipMoved = 250;

const MSGMAP_ENTRY kWallpaperEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CWallpaperDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CWallpaperDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CWallpaperDlg::OnSpinDelta>(WM_NOTIFY),
    MsgMap_Message<&CWallpaperDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CWallpaperDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CWallpaperDlg::OnOK>(IDM_KIND_OK),
    MsgMap_End(),
};

// One dialog at a time: the box's procedure finds it here.
CWallpaperDlg *g_pWallpaperDlg = nullptr;
// The box's own window procedure, kept so that EditProc can call on to it; null until the box is
// subclassed and again once the dialog is destroyed.
WNDPROC g_pfnWallpaperEditProc = nullptr;

HINSTANCE WallpaperInstance()
{
    HINSTANCE module = QVR_Global::GetGlobal()->m_hInstance;
    return module ? module : GetModuleHandleW(nullptr);
}

// The control's rectangle in client coordinates of the dialog, the form MoveWindow needs for a
// child.
RECT ClientPlaceOf(HWND dialog, HWND control)
{
    RECT r{};
    ::GetWindowRect(control, &r);
    Ui_ScreenToClientRect(dialog, &r);
    return r;
}

void MoveControlTo(HWND control, const RECT &r)
{
    // No repaint here; Relayout invalidates the whole dialog once everything is in place.
    MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
}

}  // namespace

// ---- Arithmetic -------------------------------------------------------------------

void Wallpaper_GetTargets(int screenClass, BOOL portrait, SIZE *a, SIZE *b)
{
    // The portrait and landscape sizes of each class; a square screen has one.
    struct Targets {
        SIZE portrait, landscape;
    };
    // These sizes stand for any class the switch does not name. The caller gets the current
    // orientation in a and the other in b: class 1 held in landscape gives a 640x376 and b
    // 480x536.
    Targets targets{{240, 268}, {320, 188}};
    switch (screenClass) {
    case 1:
        targets = {{480, 536}, {640, 376}};
        break;
    case 2:
        targets = {{240, 188}, {240, 188}};
        break;
    case 3:
        targets = {{320, 320}, {320, 320}};
        break;
    case 4:
        // The screen less the rows the bars take.
        targets = {{176, 168}, {220, 124}};
        break;
    case 5:
        targets = {{480, 600}, {800, 480}};
        break;
    default:
        break;
    }
    *a = portrait ? targets.portrait : targets.landscape;
    *b = portrait ? targets.landscape : targets.portrait;
}

int Wallpaper_LevelOf(int transparency)
{
    // The fraction is cut off, not rounded: 50 % leaves just under 127.5 and gives 127, and 100 %
    // gives 0.
    return int(unsigned(kUnfadedLevel - transparency * kLevelPerPercent));
}

int Wallpaper_ParseTransparency(LPCWSTR text)
{
    // Null, empty or non-numeric text counts as 0, while a number outside the range, negative ones
    // included, becomes 100: "250" and "-5" both give 100.
    const long value = text ? _wtol(text) : 0;
    return value >= 0 && value <= kMaxTransparency ? int(value) : kMaxTransparency;
}

int Wallpaper_SpinTarget(int position, int delta)
{
    // Steps land on multiples of 5: 40 goes to 45 or 35, and 42 goes up to 45. A position between
    // multiples goes down past the nearest one, so 42 gives 35 where Wallpaper_StepDown gives 40.
    // The result is not limited here: 100 going up gives 105, and the up-down holds it to its own
    // range.
    if (position % kTransparencyStep == 0)
        return delta > 0 ? position + kTransparencyStep : position - kTransparencyStep;
    return delta > 0 ? (position / kTransparencyStep + 1) * kTransparencyStep : (position / kTransparencyStep) * kTransparencyStep - kTransparencyStep;
}

int Wallpaper_StepUp(int value)
{
    // A value between multiples goes to the next one above: 42 gives 45. At 100 the step to 105 is
    // clamped back to 100.
    const int next = value % kTransparencyStep == 0 ? value + kTransparencyStep : (value / kTransparencyStep + 1) * kTransparencyStep;
    return std::clamp(next, 0, kMaxTransparency);
}

int Wallpaper_StepDown(int value)
{
    // A value between multiples drops to the one just below: 42 gives 40. At 0 the step to -5 is
    // clamped back to 0.
    const int next = value % kTransparencyStep == 0 ? value - kTransparencyStep : (value / kTransparencyStep) * kTransparencyStep;
    return std::clamp(next, 0, kMaxTransparency);
}

// The strip of a scaled picture that the target shows: rows or columns, the first of them and how
// many. A count of 0 means there is nothing to cut.
WALLPAPER_BAND Wallpaper_BandA(SIZE size, SIZE target, POINT corner)
{
    // Cross-multiplying compares the two shapes without division, and 64 bits keep the products
    // from overflowing.
    const int64_t wideness = int64_t(target.cy) * size.cx, tallness = int64_t(target.cx) * size.cy;
    if ((size.cx <= target.cx && size.cy <= target.cy) || wideness == tallness)
        return WALLPAPER_BAND{FALSE, 0, 0};
    // The strip is pulled back when it would run past the end. Size 240x400, target 240x268 and
    // corner y 200: 64320 is below 96000, so rows are cut; 200 + 268 exceeds 400, so the strip
    // starts at 132.
    if (wideness < tallness)
        return WALLPAPER_BAND{TRUE, corner.y + target.cy > size.cy ? size.cy - target.cy : corner.y, int(target.cy)};
    return WALLPAPER_BAND{FALSE, corner.x + target.cx > size.cx ? size.cx - target.cx : corner.x, int(target.cx)};
}

WALLPAPER_BAND Wallpaper_BandB(SIZE size, SIZE target, const WALLPAPER_BAND &a, double factorA, double factorB)
{
    // The zero corner serves only to learn the axis and length of the strip; its start is worked
    // out below.
    const WALLPAPER_BAND whole = Wallpaper_BandA(size, target, POINT{0, 0});
    if (!whole.count)
        return whole;
    const BOOL sameAxis = a.count && a.rows == whole.rows;
    // The start of strip A is taken back to unscaled pixels and then to the scale of B: 100 at
    // factor 0.5 becomes 50 at factor 0.25. When the two strips run along different axes, A's
    // start means nothing here and B begins at 0.
    const int origin = sameAxis ? int(a.first / factorA * factorB) : 0;
    const int length = whole.rows ? size.cy : size.cx;
    // A start far along shortens the strip instead of moving it: length 300, start 50 and count
    // 268 give 250.
    return WALLPAPER_BAND{whole.rows, origin, std::min(length - origin, whole.count)};
}

// ---- The entry --------------------------------------------------------------------

int WallpaperDlg_Show(HWND parent, const CString &path, MEDIA_TYPE type)
{
    // A second dialog is refused while one is open, since g_pWallpaperDlg can hold only one.
    if (!parent || g_pWallpaperDlg)
        return 0;
    std::unique_ptr<CWallpaperDlg> dialog(new (std::nothrow) CWallpaperDlg(path, type));
    if (!dialog)
        return 0;
    CResModule *resources = Res_GetProcessModule();
    // Set before DoModal, because EditProc finds the dialog through this pointer while the modal
    // loop runs.
    g_pWallpaperDlg = dialog.get();
    dialog->DoModal(resources ? resources->GetResourceLibrary() : nullptr, IDD_WALLPAPER, parent);
    // The destructor clears g_pWallpaperDlg, which lets the next call through. The 1 returned
    // means the dialog was run, not that the user accepted.
    dialog.reset();
    return 1;
}

// ---- The dialog -------------------------------------------------------------------

const MSGMAP CWallpaperDlg::s_messageMap = {&CBaseDialog::s_messageMap, kWallpaperEntries};

CWallpaperDlg::CWallpaperDlg(const CString &path, MEDIA_TYPE type) : m_strPath(path), m_dwType(type) {}

CWallpaperDlg::~CWallpaperDlg()
{
    DetachFromForm();
    m_pPreview.reset();
    // Both globals go together, so a late message to the box finds no dialog and no stored
    // procedure.
    if (g_pWallpaperDlg == this) {
        g_pWallpaperDlg = nullptr;
        g_pfnWallpaperEditProc = nullptr;
    }
}

const MSGMAP *CWallpaperDlg::GetMessageMap() const
{
    return &s_messageMap;
}

HWND CWallpaperDlg::Edit()
{
    return GetDlgItem(IDC_WALLPAPER_TRANSPARENCY);
}

LRESULT CWallpaperDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kWallpaperFlags);
    m_bShrunk = FALSE;
    m_bPortrait = Ui_IsPortrait();
    RECT window{};
    GetWindowRect(&window);
    // Taken after the full-screen sizing and before the input panel shortens the window, so it is
    // the height that later fits start from.
    m_nFullHeight = window.bottom - window.top;
    if (!Image_GetFileInfo(m_strPath, &m_szPicture, nullptr, m_dwType))
        return 1;
    Layout();
    // The places are recorded before any scrolling; UpdateScrollRange and RestoreControls depend
    // on them being unscrolled.
    m_rcHint = ClientPlaceOf(m_hWnd, GetDlgItem(IDC_WALLPAPER_HINT));
    m_rcLabel = ClientPlaceOf(m_hWnd, GetDlgItem(IDC_WALLPAPER_TRANSPARENCY_LABEL));
    m_rcEdit = ClientPlaceOf(m_hWnd, Edit());
    Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bShrunk);
    UpdateScrollRange();
    if (!Ui_CreateMenuBar(m_hWnd, IDM_COMPOSE_KIND) || !CreateTransparencyControl() || !CreatePreview()) {
        EndDialog(IDCANCEL);
        return 1;
    }
    // The up-down exists only now, so its place is taken later than the others.
    m_rcSpin = ClientPlaceOf(m_hWnd, m_hSpin);
    return 0;
}

void CWallpaperDlg::Layout()
{
    Wallpaper_GetTargets(Ui_GetScreenLayoutClass(), Ui_IsPortrait(), &m_szTargetA, &m_szTargetB);
    RECT client{};
    GetClientRect(&client);
    m_rcHeader = RECT{client.left, client.top, client.right, client.top + Ui_ScaleX(kHeaderUnits)};
    // OnVScroll does not move this control, so the area measured from it is the same at any scroll
    // position.
    const RECT area = ClientPlaceOf(m_hWnd, GetDlgItem(IDC_WALLPAPER_AREA));
    // The whole area is set afresh on each call, because CreatePreview shrinks this rectangle
    // around the picture.
    m_rcPreview = RECT{client.left + kPreviewMargin, m_rcHeader.bottom + kPreviewMargin,
                       client.right - kPreviewMargin, area.bottom - kPreviewMargin};
    SetDlgItemTextW(m_hWnd, IDC_WALLPAPER_HINT, Res_LoadUiString(IDS_WALLPAPER_HINT));
    SetDlgItemTextW(m_hWnd, IDC_WALLPAPER_TRANSPARENCY_LABEL, Res_LoadUiString(IDS_WALLPAPER_TRANSPARENCY));
}

BOOL CWallpaperDlg::CreateTransparencyControl()
{
    const INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&init);
    int value = int(Config_GetDword(SETTING_DWORD_TRANSPARENCY));
    // A stored value too large for an int comes out negative and gets the default as well.
    if (value < 0 || value > kMaxTransparency)
        value = kDefaultTransparency;
    m_nSpinValue = value;
    const RECT edit = ClientPlaceOf(m_hWnd, Edit());
    // It overlaps the box by one pixel so that their borders join. With UDS_SETBUDDYINT the
    // control writes its position into the box, and the box's EN_UPDATE then brings OnCommand into
    // play; the preview may not exist yet at that point, hence the check there.
    m_hSpin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, edit.right - 1, edit.top, kSpinWidth,
                                  edit.bottom - edit.top, m_hWnd, IDC_WALLPAPER_SPIN, WallpaperInstance(), Edit(),
                                  kMaxTransparency, 0, value);
    if (!m_hSpin)
        return FALSE;
    // Subclassed so that EditProc sees the arrow keys before the dialog's own key handling uses
    // them.
    g_pfnWallpaperEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(Edit(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWallpaperDlg::EditProc)));
    m_nLevel = Wallpaper_LevelOf(value);
    return TRUE;
}

BOOL CWallpaperDlg::CreatePreview()
{
    // A fresh view starts with the visible part centred, so rebuilding the preview drops any
    // framing the user had done.
    m_pPreview.reset(new (std::nothrow) CImageBlendView(m_szTargetA.cx, m_szTargetA.cy, m_nLevel, m_szPicture.cx,
                                                         m_szPicture.cy));
    if (!m_pPreview)
        return FALSE;
    const int areaWidth = m_rcPreview.right - m_rcPreview.left, areaHeight = m_rcPreview.bottom - m_rcPreview.top;
    SIZE box{areaWidth, areaHeight};
    // Loading comes before the window is created, because box returns the size shown and the
    // window is cut to it.
    if (!m_pPreview->Load(m_strPath, m_dwType, &box)) {
        m_pPreview.reset();
        return FALSE;
    }
    if (box.cx < areaWidth) {
        m_rcPreview.left += (areaWidth - box.cx) / 2;
        m_rcPreview.right -= (areaWidth - box.cx) / 2;
    }
    // The spare room is split evenly: a picture 150 high in an area 200 high moves the top down by
    // 25 and the bottom up by 25.
    if (box.cy < areaHeight) {
        m_rcPreview.top += (areaHeight - box.cy) / 2;
        m_rcPreview.bottom -= (areaHeight - box.cy) / 2;
    }
    if (!m_pPreview->Create(m_hWnd, &m_rcPreview)) {
        m_pPreview.reset();
        return FALSE;
    }
    return TRUE;
}

void CWallpaperDlg::UpdateScrollRange()
{
    RECT client{};
    GetClientRect(&client);
    // The hint's unscrolled bottom edge is taken as the end of the content; if it fits, no
    // vertical scroll bar is needed.
    if (m_rcHint.bottom <= client.bottom) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
        return;
    }
    Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
    // Scrolls back to the top through OnVScroll while the old range still holds, so the shifts
    // made so far are undone before the range changes.
    SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    SetScrollRange(m_hWnd, SB_VERT, 0, m_rcHint.bottom - client.bottom, FALSE);
}

void CWallpaperDlg::RestoreControls()
{
    MoveControlTo(GetDlgItem(IDC_WALLPAPER_HINT), m_rcHint);
    MoveControlTo(GetDlgItem(IDC_WALLPAPER_TRANSPARENCY_LABEL), m_rcLabel);
    MoveControlTo(Edit(), m_rcEdit);
}

void CWallpaperDlg::Relayout()
{
    // Runs first so that any scrolling is undone before the header and preview rectangles are
    // computed again and the controls put back.
    UpdateScrollRange();
    Layout();
    RestoreControls();
    if (!CreatePreview()) {
        EndDialog(IDCANCEL);
        return;
    }
    if (m_hSpin)
        MoveControlTo(m_hSpin, m_rcSpin);
    InvalidateRect(nullptr, TRUE);
}

BOOL CWallpaperDlg::OnDraw(HDC dc, PAINTSTRUCT *)
{
    Ui_DrawLine(dc, m_rcHeader.left, m_rcHeader.bottom - 1, m_rcHeader.right, m_rcHeader.bottom - 1);
    LOGFONTW lf{};
    // A negative height asks for the character height rather than the cell height: 10 points at 96
    // DPI give -13.
    lf.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * kHeaderPoints / 72);
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = 1;
    lstrcpyW(lf.lfFaceName, u"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT text = m_rcHeader;
    text.left += Ui_ScaleX(kHeaderTextInset);
    text.right -= Ui_ScaleX(kHeaderTextInset);
    Ui_DrawTextEllipsis(dc, &text, Res_LoadUiString(IDS_WALLPAPER_TITLE), -1, kHeaderTextFlags);
    if (font) {
        // The old font is selected again first, as a font must not be deleted while a device
        // context holds it.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    return TRUE;
}

// A click on the preview ends up here too, since the view hands its focus to the dialog; the box
// thus keeps the keyboard.
LRESULT CWallpaperDlg::OnSetFocus(WPARAM, LPARAM)
{
    ::SetFocus(Edit());
    return 0;
}

int CWallpaperDlg::GetTransparency()
{
    // One character more than the limit for the terminator, and zeroed, so a failed read counts as
    // an empty box.
    WCHAR text[kEditTextChars + 1] = {};
    GetDlgItemTextW(m_hWnd, IDC_WALLPAPER_TRANSPARENCY, text, kEditTextChars + 1);
    return Wallpaper_ParseTransparency(text);
}

LRESULT CWallpaperDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Fires for typing and for text the up-down writes, so this one place keeps m_nSpinValue, the
    // level and the preview in step with the box.
    if (HIWORD(wParam) == EN_UPDATE && LOWORD(wParam) == IDC_WALLPAPER_TRANSPARENCY) {
        // The keys step from what the box shows, typed or stepped.
        m_nSpinValue = GetTransparency();
        m_nLevel = Wallpaper_LevelOf(m_nSpinValue);
        if (m_pPreview) {
            // Zero moves leave the framed part where it is; only the level changes.
            const int none = 0;
            m_pPreview->SetLevel(&m_nLevel, &none, &none, TRUE);
        }
    }
    return CBaseDialog::OnCommand(wParam, lParam);
}

void CWallpaperDlg::SetSpin(int value)
{
    m_nSpinValue = value;
    // Setting the position makes the up-down rewrite the box, and OnCommand then updates the level
    // and the preview, so callers need do nothing more.
    if (m_hSpin)
        ::SendMessageW(m_hSpin, UDM_SETPOS, 0, MAKELPARAM(WORD(value), 0));
}

void CWallpaperDlg::StepUp()
{
    SetSpin(Wallpaper_StepUp(m_nSpinValue));
}

void CWallpaperDlg::StepDown()
{
    SetSpin(Wallpaper_StepDown(m_nSpinValue));
}

LRESULT CWallpaperDlg::OnSpinDelta(WPARAM, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    // The message map sends every WM_NOTIFY here, so the sender and code must be checked before
    // lParam is read as an NMUPDOWN.
    if (!header || header->idFrom != IDC_WALLPAPER_SPIN || header->code != UDN_DELTAPOS)
        return 0;
    const auto *step = reinterpret_cast<const NMUPDOWN *>(lParam);
    ::SendMessageW(m_hSpin, UDM_SETPOS, 0, MAKELPARAM(WORD(Wallpaper_SpinTarget(step->iPos, step->iDelta)), 0));
    return 0;
}

// The dialog manager sends WM_GETDLGCODE with the pending key before it handles that key itself,
// and the up and down steps are taken during that query.
LRESULT CWallpaperDlg::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    CWallpaperDlg *dialog = g_pWallpaperDlg;
    const WNDPROC previous = g_pfnWallpaperEditProc;
    if (!previous)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    const auto *key = reinterpret_cast<const MSG *>(lParam);
    // lParam is a MSG only for WM_GETDLGCODE, and null when no key is pending, so the tests must
    // stay in this order, ahead of any use of key.
    if (!dialog || msg != WM_GETDLGCODE || !key || key->message != WM_KEYDOWN)
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    switch (key->wParam) {
    case VK_LEFT:
    case VK_RIGHT:
        // The previous procedure still sees the query, but its answer is dropped: 0 tells the
        // dialog manager that the box claims no keys.
        CallWindowProcW(previous, hwnd, msg, wParam, lParam);
        return 0;
    case VK_UP:
        dialog->StepUp();
        break;
    case VK_DOWN:
        dialog->StepDown();
        break;
    default:
        break;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

LRESULT CWallpaperDlg::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    // The up-down reports each step as a scroll of its own.
    if (lParam)
        return 0;
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    // With a page set, the last position is one at which the page still ends inside the range:
    // maximum 60 and page 21 give 40, and page 0 gives 60.
    const int highest = info.nMax - std::max(int(info.nPage) - 1, 0);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kWallpaperLineUnits), UI_THUMB_TRACK_EXACT);
    // The lower limit is applied last, so it wins if the page is larger than the range.
    position = std::max(std::min(position, highest), info.nMin);
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // Moving from 0 to 10 gives -10, which shifts the content up.
    const int dy = info.nPos - position;
    for (int id : {IDC_WALLPAPER_HINT, IDC_WALLPAPER_TRANSPARENCY_LABEL, IDC_WALLPAPER_TRANSPARENCY})
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
    if (m_hSpin)
        Ui_OffsetDlgItem(m_hWnd, IDC_WALLPAPER_SPIN, 0, dy);
    // The header is drawn from its rectangle and the preview placed from its own, so both must
    // follow the scroll. The stored places of the other controls are left alone on purpose, as
    // they hold the unscrolled layout.
    m_rcHeader.top += dy;
    m_rcHeader.bottom += dy;
    m_rcPreview.top += dy;
    m_rcPreview.bottom += dy;
    // The preview moves as it is, so the part the user framed stays framed.
    if (m_pPreview)
        MoveWindow(m_pPreview->m_hWnd, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right - m_rcPreview.left,
                   m_rcPreview.bottom - m_rcPreview.top, TRUE);
    InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CWallpaperDlg::OnActivate(WPARAM wParam, LPARAM)
{
    if (LOWORD(wParam) != WA_ACTIVE || !m_pPreview)
        return 0;
    const BOOL fitted = Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bShrunk);
    // Without a change of fit or a pending turn of the screen the layout stands, and the user's
    // framing with it.
    if (!fitted && !m_bRelayoutPending)
        return 0;
    m_bRelayoutPending = FALSE;
    Relayout();
    return 0;
}

LRESULT CWallpaperDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait)) {
        // A turned screen has a new full height, so the dialog is sized and measured again. The
        // layout itself waits for OnActivate, which sees m_bRelayoutPending.
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kWallpaperFlags);
        RECT window{};
        GetWindowRect(&window);
        m_nFullHeight = window.bottom - window.top;
        m_bShrunk = FALSE;
        m_bRelayoutPending = TRUE;
    } else if ((wParam == SPI_SETSIPINFO || wParam == kWallpaperSipMoved) && m_pPreview) {
        // When only the input panel moved, the full height still holds and the layout is redone at
        // once.
        Ui_FitAboveInputPanel(m_hWnd, m_nFullHeight, &m_bShrunk);
        Relayout();
    }
    InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CWallpaperDlg::OnOK(WPARAM, LPARAM)
{
    // On failure the user is told, the transparency is not stored, and the dialog ends as if
    // cancelled.
    if (!SaveWallpaper()) {
        Ui_MessageBoxId(m_hWnd, IDS_WALLPAPER_NOT_SAVED, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return 0;
    }
    Config_SetDword(SETTING_DWORD_TRANSPARENCY_SAVED, DWORD(GetTransparency()), TRUE);
    EndDialog(1);
    return 0;
}

LRESULT CWallpaperDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The preview goes before the base handles the close; the handlers that use it check for null,
    // so later messages do no harm.
    m_pPreview.reset();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
