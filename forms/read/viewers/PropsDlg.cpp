/*
 * Runs three modal property dialogs, for a sound, for any other object and for a video or drawing,
 * over one base class that a constant table of control ids and flags steers. A static Show checks
 * the path, stores it in a new dialog and blocks in DoModal; the WM_INITDIALOG handler then fills
 * the fields from the file's directory entry and from the media engines. PrepareHeader has to
 * measure the header before StretchHeader places it, since the stored point is shared by later
 * layouts. Setting changes bring the layout up to date after a rotation, and for the media dialog
 * after a move of the input panel too. Each message map chains to its base class's map.
 */
#include "forms/read/viewers/PropsDlg.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "media/SvgFiles.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/DrmParts.h"

namespace {

// Done button, full screen, input panel down; done button and full screen.
constexpr DWORD kFlagsSipDown = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
constexpr DWORD kFlagsFullScreen = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
// The navigation bar above the dialog and the soft-key bar below it.
constexpr int kPropsBarUnits = 26;
// One scroll line of the media dialog, scaled by Ui_ScaleY before use.
constexpr int kPropsLineUnits = 10;
// The field font: bold, 12 points, of the first kind.
constexpr int kPropsFontKind = 0;
constexpr int kPropsFontPoints = 12;
// The input panel tells its moves with this setting change.
constexpr WPARAM kPropsSipMoved = 250;

// The controls that SetFieldFont makes bold: header and labels, not the value fields beside them.
constexpr int kFileFonts[] = {IDC_PROPS_HEADER, IDC_PROPS_NAME_LABEL, IDC_PROPS_LENGTH_LABEL, IDC_PROPS_DATE_LABEL,
                              IDC_PROPS_SIZE_LABEL};
constexpr int kObjectFonts[] = {IDC_PROPS_HEADER, IDC_PROPS_NAME_LABEL, IDC_PROPS_DATE_LABEL, IDC_PROPS_SIZE_LABEL};
constexpr int kMediaFonts[] = {IDC_MEDIA_PROPS_HEADER,     IDC_MEDIA_PROPS_NAME_LABEL,
                               IDC_MEDIA_PROPS_SIZE_LABEL, IDC_MEDIA_PROPS_DATE_LABEL,
                               IDC_MEDIA_PROPS_DIMENSIONS_LABEL, IDC_MEDIA_PROPS_LENGTH_LABEL};

// Takes the length from the array's type, so a family's count follows its id list: five for
// kFileFonts, four for kObjectFonts.
template <size_t N>
constexpr int FontCount(const int (&)[N])
{
    return int(N);
}

// The final TRUE is closesRightsView: closing this dialog first closes a rights view it owns.
constexpr PROPS_FAMILY kFileFamily = {
    kFlagsSipDown, IDC_PROPS_HEADER, IDC_PROPS_BAND, kFileFonts, FontCount(kFileFonts),
    IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, TRUE,
};
constexpr PROPS_FAMILY kObjectFamily = {
    kFlagsFullScreen, IDC_PROPS_HEADER, IDC_PROPS_BAND, kObjectFonts, FontCount(kObjectFonts),
    IDC_PROPS_NAME, IDC_PROPS_SIZE, IDC_PROPS_DATE, FALSE,
};
constexpr PROPS_FAMILY kMediaFamily = {
    kFlagsFullScreen, IDC_MEDIA_PROPS_HEADER, IDC_MEDIA_PROPS_BAND, kMediaFonts, FontCount(kMediaFonts),
    IDC_MEDIA_PROPS_NAME, IDC_MEDIA_PROPS_SIZE, IDC_MEDIA_PROPS_DATE, TRUE,
};

// The media dialog's body in the order its places are kept.
constexpr int kMediaBody[MEDIA_PROPS_BODY_COUNT] = {
    IDC_MEDIA_PROPS_HEADER,     IDC_MEDIA_PROPS_NAME_LABEL,       IDC_MEDIA_PROPS_SIZE_LABEL,
    IDC_MEDIA_PROPS_DATE_LABEL, IDC_MEDIA_PROPS_DIMENSIONS_LABEL, IDC_MEDIA_PROPS_LENGTH_LABEL,
    IDC_MEDIA_PROPS_NAME,       IDC_MEDIA_PROPS_SIZE,             IDC_MEDIA_PROPS_DATE,
    IDC_MEDIA_PROPS_DIMENSIONS, IDC_MEDIA_PROPS_LENGTH,           IDC_MEDIA_PROPS_BAND,
};
// The band must stay last in kMediaBody, because this index is derived from the count.
constexpr int kMediaBand = MEDIA_PROPS_BODY_COUNT - 1;
// Index of IDC_MEDIA_PROPS_SIZE in kMediaBody, counted from 0; UpdateScrollBar takes that field's
// bottom as the content height. Reordering the body means changing this number too.
constexpr int kMediaSize = 7;

const MSGMAP_ENTRY kPropsEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPropsDlg::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_End(),
};

const MSGMAP_ENTRY kFileEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CFilePropsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CPropsDlg::OnShowRights>(IDM_PROPS_SHOW_RIGHTS),
    MsgMap_Command<&CPropsDlg::OnCloseCommand>(IDM_PROPS_CLOSE),
    MsgMap_End(),
};

const MSGMAP_ENTRY kObjectEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CObjectPropsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_End(),
};

const MSGMAP_ENTRY kMediaEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaPropsDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMediaPropsDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CMediaPropsDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Command<&CPropsDlg::OnShowRights>(IDM_PROPS_SHOW_RIGHTS),
    MsgMap_Command<&CPropsDlg::OnCloseCommand>(IDM_PROPS_CLOSE),
    MsgMap_End(),
};

// The platform's rights view a dialog owns: its class, title and owner.
struct RIGHTS_VIEW_SEARCH {
    HWND owner;
    HWND found;
};

// EnumWindows callback: TRUE goes on to the next window, FALSE stops at the first match. Owner,
// class and title must all fit, since the class "Dialog" alone is shared by every standard dialog.
// The class is compared without regard to case, the title exactly.
BOOL FindRightsView(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<RIGHTS_VIEW_SEARCH *>(lParam);
    WCHAR text[64];
    if (GetParent(hwnd) != search->owner || !GetClassNameW(hwnd, text, 64) || lstrcmpiW(text, u"Dialog") != 0)
        return TRUE;
    if (!GetWindowTextW(hwnd, text, 64) || lstrcmpW(text, FILEDRM_RIGHTS_TITLE) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

CString PropsText(UINT id)
{
    return Res_LoadUiString(id);
}

}  // namespace

// Rounds to the nearest second but never below one: 400 gives 1, 1499 gives 1 (1999 / 1000) and
// 1500 gives 2 (2000 / 1000).
int Props_LengthSeconds(int ms)
{
    return (ms < 1000 ? 1000 : ms + 500) / 1000;
}

// A length of zero or less yields the text of the id in none, so each caller decides how a missing
// length reads; 2600 ms becomes 3 followed by the word for seconds.
CString Props_LengthText(int ms, UINT none)
{
    if (ms <= 0)
        return PropsText(none);
    CString text;
    text.Format(u"%d %s", Props_LengthSeconds(ms), static_cast<LPCWSTR>(PropsText(IDS_EXIF_SECONDS)));
    return text;
}

// ---- The family -------------------------------------------------------------------

const MSGMAP CPropsDlg::s_messageMap = {&CBaseDialog::s_messageMap, kPropsEntries};

CPropsDlg::CPropsDlg(const PROPS_FAMILY &family) : m_family(family) {}

// Also runs when DoModal never got as far as BeginInit, so both calls have to cope with a dialog
// that was not set up.
CPropsDlg::~CPropsDlg()
{
    DetachFromForm();
    ReleaseResources();
}

const MSGMAP *CPropsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// May run twice, on the close request and again in the destructor; clearing each handle after its
// deletion keeps the second run from deleting it again.
void CPropsDlg::ReleaseResources()
{
    if (m_hBackBrush)
        DeleteObject(m_hBackBrush);
    m_hBackBrush = nullptr;
    m_pMenuBar.reset();
    if (m_hFieldFont)
        DeleteObject(m_hFieldFont);
    m_hFieldFont = nullptr;
}

// The first step of every WM_INITDIALOG handler here. The orientation noted now is what
// OnSettingChange later compares against to detect a rotation.
void CPropsDlg::BeginInit()
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, m_family.initFlags);
    m_bPortrait = Ui_IsPortrait();
}

// Any check result but DRM_CHECK_NONE selects the menu with the rights command. Only that branch
// can report failure, on which the callers end the dialog; the plain branch returns TRUE even if
// no bar could be allocated.
BOOL CPropsDlg::CreateSoftKeys(UINT drmMenu, UINT plainMenu)
{
    if (Drm_CheckFile(m_strPath, FALSE, nullptr) != DRM_CHECK_NONE)
        return Ui_CreateMenuBar(m_hWnd, drmMenu) != nullptr;
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, plainMenu, nullptr, FALSE, 0, 0);
    return TRUE;
}

// Creates the font once; a repeated call returns early. If creation fails the loop does not run
// and the controls keep the template's font. WM_SETFONT does not hand over ownership, so
// ReleaseResources deletes the font.
void CPropsDlg::SetFieldFont()
{
    CResModule *resources = Res_GetProcessModule();
    if (!resources || m_hFieldFont)
        return;
    m_hFieldFont = resources->CreateFont(kPropsFontKind, TRUE, kPropsFontPoints, FALSE);
    for (int i = 0; m_hFieldFont && i < m_family.fontCount; ++i)
        SendDlgItemMessageW(m_hWnd, m_family.fontIds[i], WM_SETFONT, WPARAM(m_hFieldFont), FALSE);
}

// Shows what follows the last backslash; a path without one leaves the field empty.
void CPropsDlg::ShowName()
{
    const int slash = m_strPath.ReverseFind(u'\\');
    SetDlgItemTextW(m_hWnd, m_family.nameId, slash < 0 ? CString() : m_strPath.Mid(slash + 1));
}

// Fills found from the directory entry. The search handle is closed at once, as only the first
// match is wanted.
BOOL CPropsDlg::FindFile(WIN32_FIND_DATAW *found) const
{
    HANDLE find = FindFirstFileW(m_strPath, found);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(find);
    return TRUE;
}

void CPropsDlg::ShowSize(DWORD bytes)
{
    CString text;
    Ui_FormatSizeText(int(bytes), &text);
    SetDlgItemTextW(m_hWnd, m_family.sizeId, text);
}

// File times are in UTC, so the conversion to local time comes first: a file written at 23:30 UTC
// belongs to the next day at UTC+1. If a step fails, the field stays untouched.
void CPropsDlg::ShowDate(const FILETIME &written)
{
    FILETIME local{};
    SYSTEMTIME date{};
    CResModule *resources = Res_GetProcessModule();
    if (!resources || !FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &date))
        return;
    CString text;
    resources->FormatDate(&text, date.wYear, date.wMonth, date.wDay);
    SetDlgItemTextW(m_hWnd, m_family.dateId, text);
}

// Turns the header's screen position into the one it gets inside the dialog, whose top will lie
// one bar below the screen's top: with a bar of 26 pixels, a header at y 40 is kept as 14. Call it
// before the dialog is moved or resized.
void CPropsDlg::PrepareHeader()
{
    if (!m_hBackBrush)
        m_hBackBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    RECT header{};
    ::GetWindowRect(GetDlgItem(m_family.headerId), &header);
    m_ptHeader = POINT{header.left, header.top - Ui_ScaleY(kPropsBarUnits)};
}

// Leaves one bar free above and one below: on a screen 320 high with a bar of 26 pixels the dialog
// is 268 high, from 26 to 294.
void CPropsDlg::PlaceBetweenBars()
{
    const int bar = Ui_ScaleY(kPropsBarUnits);
    MoveWindow(m_hWnd, 0, bar, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * bar, TRUE);
}

// Reads the width from the dialog's present rectangle, so the dialog must have its new size
// already. Heights are kept, and the header goes to the point PrepareHeader stored.
void CPropsDlg::StretchHeader()
{
    RECT dialog{}, header{}, band{};
    GetWindowRect(&dialog);
    HWND headerWnd = GetDlgItem(m_family.headerId), bandWnd = GetDlgItem(m_family.bandId);
    ::GetWindowRect(headerWnd, &header);
    ::GetWindowRect(bandWnd, &band);
    const int width = dialog.right - dialog.left;
    MoveWindow(headerWnd, m_ptHeader.x, m_ptHeader.y, width, header.bottom - header.top, TRUE);
    MoveWindow(bandWnd, 0, 0, width, band.bottom - band.top, TRUE);
}

// Answers the rights view as if OK had been pressed. SendMessage returns only after the view has
// handled it, so the caller can go on closing its own window.
void CPropsDlg::CloseRightsView()
{
    RIGHTS_VIEW_SEARCH search{m_hWnd, nullptr};
    EnumWindows(&FindRightsView, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        ::SendMessageW(search.found, WM_COMMAND, IDOK, 0);
}

// The rights view is owned by this dialog and therefore goes first. A family without the flag
// leaves its brush, font and menu bar to the destructor.
LRESULT CPropsDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    if (m_family.closesRightsView) {
        CloseRightsView();
        ReleaseResources();
    }
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

// Gives the header and the band the button-face background. The text background must match the
// brush, or the text would stand in a box of another colour. The result is 0 for other controls
// and once the brush is released; the brush stays the dialog's.
LRESULT CPropsDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
    if ((UINT(id) != m_family.headerId && UINT(id) != m_family.bandId) || !m_hBackBrush)
        return 0;
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(m_hBackBrush);
}

LRESULT CPropsDlg::OnShowRights(WPARAM, LPARAM)
{
    Drm_ShowRights(m_hWnd, m_strPath);
    return 1;
}

LRESULT CPropsDlg::OnCloseCommand(WPARAM, LPARAM)
{
    EndDialog(IDM_PROPS_CLOSE);
    return 1;
}

// ---- A sound ----------------------------------------------------------------------

const MSGMAP CFilePropsDlg::s_messageMap = {&CPropsDlg::s_messageMap, kFileEntries};

CFilePropsDlg::CFilePropsDlg() : CPropsDlg(kFileFamily) {}

const MSGMAP *CFilePropsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Gives -1 for an empty path or when memory runs out, otherwise DoModal's result. The object
// outlives the modal loop and is freed on return.
int CFilePropsDlg::Show(LPCWSTR path, HMODULE module, HWND owner)
{
    if (!path || !*path)
        return -1;
    std::unique_ptr<CFilePropsDlg> dialog(new (std::nothrow) CFilePropsDlg);
    if (!dialog)
        return -1;
    dialog->m_strPath = path;
    return dialog->DoModal(module, IDD_FILE_PROPS, owner);
}

// Ends the dialog if the protected file's menu or the directory entry cannot be had. The length
// comes last because it has to load the file in the audio engine.
LRESULT CFilePropsDlg::OnInitDialog(WPARAM, LPARAM)
{
    BeginInit();
    if (!CreateSoftKeys(IDM_PROPS_RIGHTS, 0)) {
        EndDialog(IDCANCEL);
        return 1;
    }
    SetFieldFont();
    ShowName();
    std::unique_ptr<WIN32_FIND_DATAW> found(new (std::nothrow) WIN32_FIND_DATAW{});
    if (!found || !FindFile(found.get())) {
        EndDialog(IDCANCEL);
        return 1;
    }
    ShowSize(found->nFileSizeLow);
    ShowDate(found->ftLastWriteTime);
    PrepareHeader();
    Layout();
    ShowLength();
    return 1;
}

void CFilePropsDlg::Layout()
{
    PlaceBetweenBars();
    StretchHeader();
}

// Loads the file only to learn its length, then unloads it. The consume request saved at the start
// is restored after the probe, so no early return may come between the two. Without an engine the
// length stays 0 and shows as unknown.
void CFilePropsDlg::ShowLength()
{
    const CWaitCursor wait;
    DRM_CONSUME saved{};
    Drm_SaveConsumeRequest(&saved, nullptr);
    Drm_SetOpenOptions(FALSE, nullptr, FALSE);
    int length = 0;
    if (QVR_AudioEngine *engine = QVR_Global::InitAudioInstance()) {
        length = engine->LoadFile(m_strPath, nullptr, 1);
        engine->UnloadFile();
    }
    Drm_RestoreConsumeRequest(saved.count, saved.value, saved.mode, saved.flag);
    SetDlgItemTextW(m_hWnd, IDC_PROPS_LENGTH, Props_LengthText(length, IDS_VALUE_UNKNOWN));
}

LRESULT CFilePropsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Layout();
    return 0;
}

// ---- Any other object -------------------------------------------------------------

const MSGMAP CObjectPropsDlg::s_messageMap = {&CPropsDlg::s_messageMap, kObjectEntries};

CObjectPropsDlg::CObjectPropsDlg() : CPropsDlg(kObjectFamily) {}

const MSGMAP *CObjectPropsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Failure is 2 here, while the sound dialog gives -1 and the media dialog 0.
int CObjectPropsDlg::Show(LPCWSTR path, HMODULE module, HWND owner, DWORD size)
{
    if (!path || !*path)
        return 2;
    std::unique_ptr<CObjectPropsDlg> dialog(new (std::nothrow) CObjectPropsDlg);
    if (!dialog)
        return 2;
    dialog->m_strPath = path;
    dialog->m_dwSize = size;
    return dialog->DoModal(module, IDD_OBJECT_PROPS, owner);
}

// Unlike the sound dialog, this one stays open when the file is not found, with just its name
// filled in.
LRESULT CObjectPropsDlg::OnInitDialog(WPARAM, LPARAM)
{
    BeginInit();
    SetFieldFont();
    ShowName();
    WIN32_FIND_DATAW found{};
    if (!FindFile(&found))
        return 1;
    // A size passed by the caller wins; 0 means the size on disk.
    ShowSize(m_dwSize ? m_dwSize : found.nFileSizeLow);
    ShowDate(found.ftLastWriteTime);
    PrepareHeader();
    Layout();
    return 1;
}

// Also runs after a rotation and then replaces the menu bar. The reset deletes the old object
// before Create is called on the new one.
void CObjectPropsDlg::Layout()
{
    PlaceBetweenBars();
    StretchHeader();
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    if (m_pMenuBar)
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, 0, nullptr, FALSE, 0, 0);
}

LRESULT CObjectPropsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Layout();
    return 0;
}

// ---- A video or drawing -----------------------------------------------------------

const MSGMAP CMediaPropsDlg::s_messageMap = {&CPropsDlg::s_messageMap, kMediaEntries};

CMediaPropsDlg::CMediaPropsDlg(MEDIA_TYPE type) : CPropsDlg(kMediaFamily), m_dwType(type) {}

const MSGMAP *CMediaPropsDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// An owner is required here. Drawings use a template of their own, but both templates are driven
// through the same family of control ids.
int CMediaPropsDlg::Show(LPCWSTR path, HWND owner, MEDIA_TYPE type)
{
    if (!path || !*path || !owner)
        return 0;
    std::unique_ptr<CMediaPropsDlg> dialog(new (std::nothrow) CMediaPropsDlg(type));
    if (!dialog)
        return 0;
    dialog->m_strPath = path;
    return dialog->DoModal(Res_GetStringModule(), dialog->IsDrawing() ? IDD_SVG_PROPS : IDD_MEDIA_PROPS, owner);
}

LRESULT CMediaPropsDlg::OnInitDialog(WPARAM, LPARAM)
{
    BeginInit();
    m_bShrunk = FALSE;
    // Records every control's place in client coordinates before anything is moved or scrolled;
    // RestoreControls returns to these places.
    for (int i = 0; i < MEDIA_PROPS_BODY_COUNT; ++i) {
        ::GetWindowRect(GetDlgItem(kMediaBody[i]), &m_rcBody[i]);
        Ui_ScreenToClientRect(m_hWnd, &m_rcBody[i]);
    }
    RECT client{};
    GetClientRect(&client);
    m_rcBody[kMediaBand].right = client.right;
    if (!CreateSoftKeys(IDM_PROPS_RIGHTS, 0)) {
        EndDialog(IDCANCEL);
        return 1;
    }
    SetFieldFont();
    ShowName();
    WIN32_FIND_DATAW found{};
    if (!FindFile(&found))
        return 0;
    // A drawing's size is filled in by ShowMediaInfo instead.
    if (!IsDrawing())
        ShowSize(found.nFileSizeLow);
    ShowDate(found.ftLastWriteTime);
    PrepareHeader();
    // The order matters: fitting sets the window height that UpdateScrollBar compares with the
    // content.
    FitAboveSip();
    UpdateScrollBar();
    StretchHeader();
    ShowMediaInfo();
    return 1;
}

// Asks the SVG reader or the video engine for the details. For a drawing the fourth value is shown
// as its size in the size field; a video gets its dimensions. A failed read, or no engine, marks
// both fields unknown, whereas a successful read with length 0 shows the text for no length.
void CMediaPropsDlg::ShowMediaInfo()
{
    Drm_SetOpenOptions(FALSE, nullptr, FALSE);
    const CWaitCursor wait;
    int width = 0, height = 0, length = 0, fourth = 0;
    BOOL read = FALSE;
    if (IsDrawing()) {
        read = Svg_GetFileInfo(m_strPath, &width, &height, &length, &fourth);
    } else if (QVR_VideoEngine *engine = QVR_Global::InitVideoInstance()) {
        read = engine->GetVideoInfo(m_strPath, &width, &height, &length, 0);
    }
    const UINT infoField = IsDrawing() ? IDC_MEDIA_PROPS_SIZE : IDC_MEDIA_PROPS_DIMENSIONS;
    if (!read) {
        SetDlgItemTextW(m_hWnd, infoField, PropsText(IDS_VALUE_UNKNOWN));
        SetDlgItemTextW(m_hWnd, IDC_MEDIA_PROPS_LENGTH, PropsText(IDS_VALUE_UNKNOWN));
        return;
    }
    CString info;
    if (IsDrawing())
        Ui_FormatSizeText(fourth, &info);
    else
        Ui_FormatDimensions(width, height, &info);
    SetDlgItemTextW(m_hWnd, infoField, info);
    SetDlgItemTextW(m_hWnd, IDC_MEDIA_PROPS_LENGTH, Props_LengthText(length, IDS_LENGTH_NONE));
}

// m_bShrunk carries the state from one call to the next, so it is reset at init and on rotation.
// OnActivate takes a non-zero result as a reason to lay out again.
BOOL CMediaPropsDlg::FitAboveSip()
{
    const int full = GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYMENU);
    return Ui_FitAboveInputPanel(m_hWnd, full, &m_bShrunk);
}

// Shows the scroll bar only when the window is lower than the content: with a height of 200 and a
// bottom of 260 the range is 0 to 260 and the page 200. The position returns to 0, so scrolled
// controls must be put back afterwards.
void CMediaPropsDlg::UpdateScrollBar()
{
    RECT window{};
    GetWindowRect(&window);
    const int height = window.bottom - window.top;
    const int bottom = m_rcBody[kMediaSize].bottom;
    if (height < bottom) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, bottom, UINT(height), 0);
        return;
    }
    Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE);
    // Moves and sizes nothing; SWP_FRAMECHANGED makes the window recalculate its frame after the
    // style change.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

// Undoes any scrolling by using the recorded places. The controls move without repainting, and one
// invalidation at the end redraws them together.
void CMediaPropsDlg::RestoreControls()
{
    for (int i = 0; i < MEDIA_PROPS_BODY_COUNT; ++i) {
        const RECT &r = m_rcBody[i];
        MoveWindow(GetDlgItem(kMediaBody[i]), r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    RECT client{};
    GetClientRect(&client);
    // Changes just the recorded place, for the next restore; StretchHeader sizes the band itself.
    m_rcBody[kMediaBand].right = client.right;
    InvalidateRect(nullptr, TRUE);
}

// Restoring comes after the scroll position is reset and before stretching, since it also puts the
// header and band back to their recorded widths.
void CMediaPropsDlg::FollowInputPanel()
{
    UpdateScrollBar();
    RestoreControls();
    StretchHeader();
}

// A rotation only renews the shell's sizing and marks the layout as pending, which OnActivate then
// acts on; a move of the input panel is followed at once.
LRESULT CMediaPropsDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait)) {
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, m_family.initFlags);
        m_bShrunk = FALSE;
        m_bRelayoutPending = TRUE;
    } else if (wParam == SPI_SETSIPINFO || wParam == kPropsSipMoved) {
        FitAboveSip();
        FollowInputPanel();
    }
    return 0;
}

LRESULT CMediaPropsDlg::OnActivate(WPARAM wParam, LPARAM)
{
    if (LOWORD(wParam) != WA_ACTIVE)
        return 0;
    // FitAboveSip stands on the left so that it runs even when a layout is already pending.
    if (FitAboveSip() || m_bRelayoutPending)
        FollowInputPanel();
    return 0;
}

LRESULT CMediaPropsDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kPropsLineUnits), UI_THUMB_TRACK_EXACT);
    // The last position that still fills the page: with a maximum of 260 and a page of 200 it is
    // 260 - 199 = 61. A page of 0 counts as 1, which makes the maximum itself reachable.
    const int highest = info.nMax - (std::max(int(info.nPage), 1) - 1);
    position = std::max(std::min(position, highest), info.nMin);
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // Controls move by the difference between old and new position, so scrolling from 0 to 10
    // shifts them up by 10. These shifts are relative, so the bar's position and the controls must
    // always change together.
    for (int id : kMediaBody)
        Ui_OffsetDlgItem(m_hWnd, id, 0, info.nPos - position);
    InvalidateRect(nullptr, TRUE);
    return 0;
}
