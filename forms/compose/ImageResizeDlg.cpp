/*
 * Checks whether a picture fits the room left in a message and, when it does not, lets the user
 * re-encode it smaller. ImageResize_Offer sorts out the cases that need no dialog; the rest go to
 * CImageResizeDlg, which works with two files, the source it reads from and the copy that will be
 * inserted. Each resize writes a temporary file, puts it in place of the copy, then rereads the
 * copy's dimensions and refreshes the texts. The dialog ends with 1 to insert and 2 to cancel, and
 * only 1 lets the caller go on.
 */
#include "forms/compose/ImageResizeDlg.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/BmpFile.h"
#include "media/GifAnim.h"
#include "media/JpegFile.h"
#include "media/PngFile.h"
#include "media/WbmpFile.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"

namespace {

// One past the last index of kClasses, so it can share the item data of the resolution list with
// the class numbers.
constexpr int kOwnSizeClass = 5;
constexpr int kDefaultQuality = 90;
constexpr int kFontKind = 1;
constexpr int kFontPoints = 12;
constexpr int kScrollLine = 10;
// Room below the quality list when the dialog scrolls.
constexpr int kScrollMargin = 6;
// Full screen, with the title bar's cancel button.
constexpr DWORD kInitFlags = SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_CANCELBUTTON;
constexpr COLORREF kOverRoom = RGB(0xFF, 0, 0);
constexpr COLORREF kWithinRoom = RGB(0, 0, 0);

struct ResolutionClass {
    int width;
    int height;
    UINT text;
};
// Ordered from small to large; the index is the class number that ImageResize_ClassOfSize returns,
// so the two must change together.
constexpr ResolutionClass kClasses[] = {
    {160, 120, IDS_RESIZE_160X120},   {320, 240, IDS_RESIZE_320X240},    {640, 480, IDS_RESIZE_640X480},
    {1024, 768, IDS_RESIZE_1024X768}, {1280, 1024, IDS_RESIZE_1280X1024},
};

struct Quality {
    int value;
    UINT text;
};
// The first entry is the one selected when the dialog opens, and its value matches
// kDefaultQuality.
constexpr Quality kQualities[] = {{90, IDS_QUALITY_HIGH}, {70, IDS_QUALITY_MEDIUM}, {50, IDS_QUALITY_LOW}};

// The controls that move when the dialog scrolls; one left out would stay in place while the
// others slide past it.
constexpr int kScrolledIds[] = {
    IDC_RESIZE_RESOLUTION,  IDC_RESIZE_QUALITY,      IDC_RESIZE_QUALITY_LABEL, IDC_RESIZE_RESOLUTION_LABEL,
    IDC_RESIZE_MESSAGE_LABEL, IDC_RESIZE_PICTURE_LABEL, IDC_RESIZE_SIZE_LABEL, IDC_RESIZE_PICTURE_SIZE,
    IDC_RESIZE_KIND,        IDC_RESIZE_MESSAGE_SIZE,
};
constexpr int kBoldIds[] = {IDC_RESIZE_PICTURE_LABEL, IDC_RESIZE_QUALITY_LABEL, IDC_RESIZE_RESOLUTION_LABEL};

const MSGMAP_ENTRY kImageResizeDlgEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CImageResizeDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CImageResizeDlg::OnCtlColorStatic>(WM_CTLCOLORSTATIC),
    MsgMap_Message<&CImageResizeDlg::OnVScroll>(WM_VSCROLL),
    MsgMap_Command<&CImageResizeDlg::OnInsert>(IDM_RESIZE_INSERT),
    MsgMap_Command<&CImageResizeDlg::OnCancelCommand>(IDM_RESIZE_CANCEL),
    MsgMap_Command<&CImageResizeDlg::OnResize>(IDM_RESIZE_RESIZE),
    MsgMap_End(),
};

// The range test relies on the resizable types having consecutive values, from JPEG to WBMP.
bool IsResizableType(MEDIA_TYPE type)
{
    return type >= MEDIA_TYPE_JPEG && type <= MEDIA_TYPE_WBMP;
}

// The data carries the class or quality value, so readers of the selection need not know the row.
// A negative index means the row was not added.
void AddItem(HWND list, UINT text, LPARAM data)
{
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, LPARAM(LPCWSTR(Res_LoadUiString(text))));
    if (index >= 0)
        SendMessageW(list, CB_SETITEMDATA, WPARAM(index), data);
}

// The data of the list's selected item; -1 without a selection.
int SelectedData(HWND list)
{
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (index < 0)
        return -1;
    return int(SendMessageW(list, CB_GETITEMDATA, WPARAM(index), 0));
}

// A file beside path for the new copy, so that a failed re-encoding never
// touches the copy itself. It keeps the extension: the writer takes the
// format from it.
CString TemporaryBeside(const CString &path)
{
    // "\a\pic.jpg" gives "\a\pic~resize.jpg". A dot before the last backslash belongs to a folder,
    // so "\a.b\pic" gives "\a.b\pic~resize".
    const int dot = path.ReverseFind(u'.');
    if (dot < 0 || dot < path.ReverseFind(u'\\'))
        return path + u"~resize";
    return path.Left(dot) + u"~resize" + path.Mid(dot);
}

// A control's rectangle in its dialog's client area.
RECT ClientRectOf(HWND dialog, int id)
{
    RECT rect{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &rect);
    Ui_ScreenToClientRect(dialog, &rect);
    return rect;
}

}  // namespace

DWORD ImageResize_SizeKB(DWORD bytes)
{
    // Rounds up, so 1024 bytes are 1 KB and 1025 are 2. The sum is made in 64 bits, as adding 1023
    // to a size near the DWORD limit would wrap around.
    return DWORD((ULONGLONG(bytes) + 1023) / 1024);
}

DWORD ImageResize_RoomKB(DWORD messageBytes)
{
    const DWORD limit = ImageResize_SizeKB(Config_GetMaxSendSize());
    const DWORD used = ImageResize_SizeKB(messageBytes);
    // A message at or over the limit has room 0; the plain unsigned difference would wrap to a
    // huge value.
    return limit > used ? limit - used : 0;
}

// Gives the largest entry of kClasses that would still make the picture smaller, whichever way up
// it is: 1600 x 1200 is class 4, 800 x 600 is class 2, and 640 x 480 itself is class 1, since its
// own size is no reduction. A picture within 160 x 120 has no smaller class and gives -1.
int ImageResize_ClassOfSize(int width, int height)
{
    const int longer = std::max(width, height);
    const int shorter = std::min(width, height);
    if (longer > 1280 || shorter > 1024)
        return 4;
    if (longer > 1024 || shorter > 768)
        return 3;
    if (longer > 640 || shorter > 480)
        return 2;
    if (longer > 320 || shorter > 240)
        return 1;
    if (longer <= 160 && shorter <= 120)
        return -1;
    return 0;
}

int ImageResize_PictureClass(LPCWSTR path, MEDIA_TYPE type, SIZE *size)
{
    SIZE sides{};
    int bpp = 0;
    BOOL read = FALSE;
    switch (type) {
    case MEDIA_TYPE_JPEG:
        read = Jpeg_GetImageSize(path, &sides, &bpp);
        break;
    case MEDIA_TYPE_GIF:
        read = Gif_GetImageSize(path, &sides, &bpp);
        break;
    case MEDIA_TYPE_PNG:
        read = Png_GetImageSize(path, &sides, &bpp);
        break;
    case MEDIA_TYPE_BMP:
        read = Bmp_GetImageSize(path, &sides, &bpp);
        break;
    case MEDIA_TYPE_WBMP:
        read = Wbmp_GetImageSize(path, &sides, &bpp);
        break;
    default:
        break;
    }
    // A failed read may have left partial values, so they are cleared. The result is then -1, the
    // same as for a picture too small to shrink.
    if (!read)
        sides = SIZE{};
    if (size)
        *size = sides;
    return read ? ImageResize_ClassOfSize(sides.cx, sides.cy) : -1;
}

// TRUE means the caller may go on with the copy, whether or not it was resized or the dialog was
// even shown; FALSE means the user declined, an argument was missing or the dialog could not be
// made.
BOOL ImageResize_Offer(HWND parent, LPCWSTR source, LPCWSTR copy, DWORD messageBytes)
{
    if (!parent || !copy || !*copy)
        return FALSE;
    const MEDIA_TYPE type = Media_TypeFromExtension(copy, FALSE);
    if (!IsResizableType(type))
        return TRUE;
    const DWORD room = ImageResize_RoomKB(messageBytes);
    // With no room left, not even the smallest picture would fit, so no dialog is offered. A copy
    // exactly as large as the room fits: 50 KB into 50 KB passes.
    if (room == 0 || ImageResize_SizeKB(File_GetSize(copy)) <= room)
        return TRUE;
    // Without a smaller class there is nothing to choose, except for a JPEG, which can keep its
    // dimensions and shrink through a lower quality.
    if (ImageResize_PictureClass(copy, type, nullptr) < 0 && type != MEDIA_TYPE_JPEG)
        return TRUE;

    std::unique_ptr<CImageResizeDlg> dialog(new (std::nothrow) CImageResizeDlg(source, copy, messageBytes));
    if (!dialog)
        return FALSE;
    return dialog->DoModal(Res_GetStringModule(), IDD_IMAGE_RESIZE, parent) == 1;
}

const MSGMAP CImageResizeDlg::s_messageMap = {&CBaseDialog::s_messageMap, kImageResizeDlgEntries};

CImageResizeDlg::CImageResizeDlg(LPCWSTR source, LPCWSTR copy, DWORD messageBytes)
    : m_strSource(source ? source : u""), m_strTarget(copy ? copy : u""), m_nMessageSize(messageBytes)
{
    const MEDIA_TYPE type = Media_TypeFromExtension(m_strTarget, FALSE);
    // Must be set before ReadCopySize, which rebuilds the media type from it.
    m_nSubtype = IsResizableType(type) ? WORD(type & 0xFFFF) : 0;
    ReadCopySize();
}

CImageResizeDlg::~CImageResizeDlg()
{
    DetachFromForm();
    FreeResources();
}

const MSGMAP *CImageResizeDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Called on closing and again from the destructor, so each member is cleared once it has been
// freed.
void CImageResizeDlg::FreeResources()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    if (m_hStaticBrush)
        DeleteObject(m_hStaticBrush);
    m_hStaticBrush = nullptr;
}

void CImageResizeDlg::ReadCopySize()
{
    SIZE sides{};
    // Adds the high word that the constructor cut off when it stored the type.
    m_nClass = ImageResize_PictureClass(m_strTarget, MEDIA_TYPE(0x10000 | m_nSubtype), &sides);
    m_nWidth = sides.cx;
    m_nHeight = sides.cy;
}

DWORD CImageResizeDlg::CopyKB() const
{
    return ImageResize_SizeKB(File_GetSize(m_strTarget));
}

LRESULT CImageResizeDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    SetTexts();

    HWND resolutions = ::GetDlgItem(m_hWnd, IDC_RESIZE_RESOLUTION);
    SendMessageW(resolutions, CB_RESETCONTENT, 0, 0);
    // Offers only sizes below the copy's own: a 1000 x 700 picture is class 2 and gets 160 x 120,
    // 320 x 240 and 640 x 480. With class -1 the loop adds nothing, and a JPEG is left with its
    // own size as the one entry.
    for (int c = 0; c <= m_nClass && c < int(std::size(kClasses)); ++c)
        AddItem(resolutions, kClasses[c].text, c);
    if (IsJpeg())
        AddItem(resolutions, IDS_RESIZE_OWN_SIZE, kOwnSizeClass);
    // Preselects the largest reduction size, whose row equals its class because the rows were
    // added in class order. For class -1 this is row 0.
    SendMessageW(resolutions, CB_SETCURSEL, WPARAM(std::max(m_nClass, 0)), 0);

    HWND qualities = ::GetDlgItem(m_hWnd, IDC_RESIZE_QUALITY);
    SendMessageW(qualities, CB_RESETCONTENT, 0, 0);
    for (const Quality &quality : kQualities)
        AddItem(qualities, quality.text, quality.value);
    SendMessageW(qualities, CB_SETCURSEL, 0, 0);
    if (!IsJpeg()) {
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_RESIZE_QUALITY_LABEL), SW_HIDE);
        ::ShowWindow(qualities, SW_HIDE);
    }

    CResModule *resources = Res_GetProcessModule();
    // The controls use this font without taking ownership of it, so it is kept in a member and
    // freed with the dialog's other resources.
    m_hFont = resources ? resources->CreateFont(kFontKind, TRUE, kFontPoints, FALSE) : nullptr;
    if (m_hFont)
        for (int id : kBoldIds)
            SendDlgItemMessageW(m_hWnd, id, WM_SETFONT, WPARAM(m_hFont), TRUE);
    // Kept for the dialog's lifetime, as OnCtlColorStatic hands it to the system for painting
    // after the handler has returned.
    m_hStaticBrush = CreateSolidBrush(GetSysColor(COLOR_STATIC));
    SetScrollBar();

    RECT anchor = ClientRectOf(m_hWnd, IDC_RESIZE_PICTURE_LABEL);
    // The label's top with nothing scrolled; OnSettingChange measures against it to undo
    // scrolling.
    m_nTopOffset = anchor.top;
    m_bPortrait = Ui_IsPortrait();
    return 1;
}

// Runs at start, after each resize and after a rotation. The menu bar is built anew each time, so
// the earlier one has to be deleted first.
void CImageResizeDlg::SetTexts()
{
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    if (m_pMenuBar) {
        m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_IMAGE_RESIZE, nullptr, FALSE, 0, 0);
        m_pMenuBar->Show(SW_SHOW);
        // A copy that is gone must not be offered for insertion.
        m_pMenuBar->EnableButton(IDM_RESIZE_INSERT, File_Exists(m_strTarget));
    }

    CString text;
    text.Format(Res_LoadUiString(IDS_RESIZE_MESSAGE_SIZE), int(ImageResize_SizeKB(m_nMessageSize)),
                int(ImageResize_SizeKB(Config_GetMaxSendSize())));
    SetDlgItemTextW(m_hWnd, IDC_RESIZE_MESSAGE_SIZE, text);
    // The size format takes one number; the second is passed as it always was.
    const DWORD bytes = File_GetSize(m_strTarget);
    text.Format(Res_LoadUiString(IDS_SIZE_KB), int(ImageResize_SizeKB(bytes)), int(bytes + 1023));
    SetDlgItemTextW(m_hWnd, IDC_RESIZE_PICTURE_SIZE, text);
    SetDlgItemTextW(m_hWnd, IDC_RESIZE_KIND,
                    Res_LoadUiString(IsJpeg() ? IDS_RESIZE_KIND_JPEG : IDS_RESIZE_KIND_OTHER));
}

LRESULT CImageResizeDlg::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    // Worked out at each paint: with 50 KB of room, a 51 KB copy is shown in red and a 50 KB one
    // in black. The colour changes only on a repaint, which is why OnResize invalidates the
    // dialog.
    if (control == ::GetDlgItem(m_hWnd, IDC_RESIZE_PICTURE_SIZE))
        SetTextColor(dc, ImageResize_RoomKB(m_nMessageSize) < CopyKB() ? kOverRoom : kWithinRoom);
    SetBkColor(dc, GetSysColor(COLOR_STATIC));
    return LRESULT(m_hStaticBrush);
}

LRESULT CImageResizeDlg::OnInsert(WPARAM, LPARAM)
{
    // The copy can disappear after the button was enabled, so it is checked again; if it is gone,
    // the dialog stays open.
    if (File_Exists(m_strTarget))
        EndDialog(1);
    return 0;
}

LRESULT CImageResizeDlg::OnCancelCommand(WPARAM, LPARAM)
{
    EndDialog(2);
    return 0;
}

LRESULT CImageResizeDlg::OnResize(WPARAM, LPARAM)
{
    const int chosen = SelectedData(::GetDlgItem(m_hWnd, IDC_RESIZE_RESOLUTION));
    // Leaves 0 to 5. As 5 is handled apart below, the index into kClasses stays within its five
    // entries.
    if (chosen < 0 || chosen > kOwnSizeClass)
        return 0;
    CWaitCursor wait;
    // The own size is that of the current copy, not of the source: once the copy has been cut to
    // 640 x 480, this choice keeps 640 x 480.
    const int width = chosen == kOwnSizeClass ? m_nWidth : kClasses[chosen].width;
    const int height = chosen == kOwnSizeClass ? m_nHeight : kClasses[chosen].height;
    int quality = kDefaultQuality;
    if (IsJpeg()) {
        const int selected = SelectedData(::GetDlgItem(m_hWnd, IDC_RESIZE_QUALITY));
        // Without a selection the value is -1 and the default quality stays.
        if (selected > 0)
            quality = selected;
    }

    const CString temporary = TemporaryBeside(m_strTarget);
    // Clears away what an interrupted earlier attempt may have left under this name.
    DeleteFileW(temporary);
    // Each attempt starts from the source, so losses do not add up over several tries and a larger
    // size can be chosen again later. The copy is replaced only once the new file is complete; if
    // either step fails, the temporary file is deleted and the copy's recorded dimensions stay
    // valid.
    if (Image_ShrinkPictureFile(m_strSource, temporary, width, height, quality) &&
        MoveFileExW(temporary, m_strTarget, MOVEFILE_REPLACE_EXISTING))
        ReadCopySize();
    else
        DeleteFileW(temporary);
    SetTexts();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return 0;
}

// Measures the quality list where it stands and sets the bar to position 0, so the controls must
// be in their unscrolled places when this is called.
void CImageResizeDlg::SetScrollBar()
{
    const RECT list = ClientRectOf(m_hWnd, IDC_RESIZE_QUALITY);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (list.bottom > client.bottom) {
        Wnd_SetScrollStyle(m_hWnd, TRUE, TRUE);
        // A changed scroll style takes effect only when the frame is recalculated. The client area
        // is then read again, since the new bar may have changed it.
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        ::GetClientRect(m_hWnd, &client);
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0,
                         list.bottom + Ui_ScaleY(kScrollMargin) - client.top, UINT(client.bottom - client.top), 0);
    } else if (Wnd_SetScrollStyle(m_hWnd, TRUE, FALSE)) {
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

LRESULT CImageResizeDlg::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(m_hWnd, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    // At least 1, so a line request still moves when scaling yields 0.
    const int line = std::max(Ui_ScaleY(kScrollLine), 1);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, line, UI_THUMB_TRACK_LINES);
    // With a maximum of 306 and a page of 200 the last position is 107. The outer max keeps the
    // upper bound from falling below nMin, which std::clamp does not allow.
    const int last = std::max(info.nMin, info.nMax - int(info.nPage) + 1);
    position = std::clamp(position, info.nMin, last);
    if (position != info.nPos) {
        Ui_SetScrollInfo(m_hWnd, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
        // The controls move against the bar: going from 20 to 50 shifts them by -30.
        OffsetControls(info.nPos - position);
    }
    return 0;
}

// The shift is relative to where the controls stand now, so each change of the bar's position
// needs exactly one matching call or the two drift apart.
void CImageResizeDlg::OffsetControls(int dy)
{
    for (int id : kScrolledIds)
        Ui_OffsetDlgItem(m_hWnd, id, 0, dy);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CImageResizeDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    SetTexts();
    RECT anchor = ClientRectOf(m_hWnd, IDC_RESIZE_PICTURE_LABEL);
    // Brings scrolled controls back before the bar is reset to 0: a label at -30 whose recorded
    // top is 10 moves down by 40, and the others with it.
    if (anchor.top != m_nTopOffset)
        OffsetControls(m_nTopOffset - anchor.top);
    SetScrollBar();
    return 0;
}

LRESULT CImageResizeDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    FreeResources();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
