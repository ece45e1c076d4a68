/*
 * Draws bars, bitmaps and icons, builds short texts, places dialog controls, edits menus and shows
 * message boxes for the forms' windows. The code holds no state between calls: what has to last,
 * such as recorded control places or the shrunk flag, belongs to the caller. A scroll request is
 * turned into a bare position by Ui_ScrollRequestPosition, then Ui_ScrollDialogBy clamps and
 * stores it and returns the distance by which the caller shifts its content. Message boxes share
 * one caption, and Ui_CloseOwnMessageBox finds an open box again by it. Moves and resizes of
 * controls and dialogs are done without repainting, so the caller invalidates what changed.
 */
#include "forms/toolkit/UiHelpers.h"

#include <algorithm>
#include <cstdint>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/Theme.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"

namespace {

// A COLORREF keeps red in its low byte, so this is red 0x8D, green 0xC6, blue 0x3F: a light green.
constexpr COLORREF kProgressDone = 0x3FC68D;
constexpr COLORREF kProgressLeft = 0xFFFFFF;
constexpr int kIconUnits = 32;
// A list row's type icon.
constexpr int kSmallIconUnits = 16;
// The last count still written in kilobytes: 1024 shows as kilobytes, 1025 goes over to megabytes.
constexpr int kKilobytesShown = 1024;
// The terminator is counted, so at most 259 characters of an item's text are read.
constexpr int kMenuTextChars = 260;
constexpr UINT kMenuInfoTextChars = 50;
constexpr int kMenuItemsCounted = 256;
constexpr WCHAR kLineSample[] = u"for get height";
constexpr int kNoticeFontKind = 1;
constexpr int kNoticeFontPoints = 12;

// PIM recurrence types.
enum {
    RECUR_NONE = -1,
    RECUR_DAILY = 0,
    RECUR_WEEKLY = 1,
    RECUR_MONTHLY = 2,
    RECUR_MONTH_NTH = 3,
    RECUR_YEARLY = 5,
    RECUR_YEAR_NTH = 6,
};

// The corners are converted in a copy and written back together, so a refused call leaves rect as
// it was. With the client origin at screen (10, 50), the screen rectangle (30, 70, 90, 100)
// becomes (20, 20, 80, 50) in client coordinates.
BOOL ConvertCorners(HWND hwnd, RECT *rect, BOOL (*convert)(HWND, POINT *))
{
    if (!hwnd || !IsWindow(hwnd) || !rect)
        return FALSE;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    convert(hwnd, &corners[0]);
    convert(hwnd, &corners[1]);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return TRUE;
}

// On false, size is not written, so callers have to return before they read it. A null or stale
// bitmap handle ends here.
bool BitmapSize(HBITMAP bitmap, SIZE *size)
{
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0)
        return false;
    *size = {info.bmWidth, info.bmHeight};
    return true;
}

// FillRect leaves out the right and bottom edges, which lets two fills share a boundary without
// overlapping.
void FillSolid(HDC hdc, const RECT &rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &rect, brush);
    DeleteObject(brush);
}

DWORD KilobytesUp(DWORD bytes)
{
    // The sum is made in 64 bits because adding 1023 to a DWORD near its maximum would wrap round
    // to a tiny size. 1024 bytes give 1 and 1025 give 2.
    return DWORD((uint64_t(bytes) + 1023) / 1024);
}

// SB_CTL is turned away: these helpers serve a window's own standard bars, not separate scroll bar
// controls.
bool IsScrollBar(HWND hwnd, int bar)
{
    return hwnd && IsWindow(hwnd) && (bar == SB_HORZ || bar == SB_VERT);
}

BOOL ReadItemText(HMENU menu, UINT item, BOOL byPosition, CString *out)
{
    if (!menu || !out)
        return FALSE;
    // Zeroed first, so an item that supplies no characters reads as an empty string. *out changes
    // only after the menu has answered.
    WCHAR text[kMenuTextChars] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_TYPE;
    info.dwTypeData = text;
    info.cch = kMenuTextChars;
    if (!GetMenuItemInfoW(menu, item, byPosition, &info))
        return FALSE;
    *out = text;
    return TRUE;
}

// Looks at the menu's own items and not into its sub-menus; the first match wins. GetMenuItemCount
// gives -1 on failure, so the loop is then skipped and the result is -1.
int PositionOfCommand(HMENU menu, UINT commandId)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == commandId)
            return i;
    return -1;
}

}  // namespace

// ---- Drawing ----

void Ui_DrawLine(HDC hdc, int x1, int y1, int x2, int y2)
{
    const POINT points[] = {{x1, y1}, {x2, y2}};
    Polyline(hdc, points, 2);
}

// One call paints one part, so a full bar takes two calls with the same numbers. With left 10,
// right 110, position 50 and range 200, done is 25: the done part runs from 11 to 36 and the rest
// from 36 to 110.
void Ui_DrawProgressFill(HDC hdc, const RECT *rect, UINT position, UINT range, BOOL donePart, BOOL draw)
{
    if (!hdc || !rect || !draw || range == 0)
        return;
    // Width times position can exceed 32 bits, so the product is made in 64 bits before it is
    // divided.
    auto width = uint64_t(UINT(rect->right - rect->left));
    LONG done = LONG(width * std::min(position, range) / range);
    LONG left = rect->left + 1;
    if (donePart)
        FillSolid(hdc, {left, rect->top + 1, left + done, rect->bottom}, kProgressDone);
    else
        FillSolid(hdc, {left + done, rect->top + 1, rect->right, rect->bottom}, kProgressLeft);
}

void Ui_PaintListRow(HDC hdc, const RECT *rect, BOOL selected)
{
    if (!selected) {
        // The text colour stays set in hdc on return, ready for the caller to draw the row's text
        // over the ground.
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        FillRect(hdc, rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return;
    }
    SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    HBRUSH highlight = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    FillRect(hdc, rect, highlight);
    DeleteObject(highlight);
}

void Ui_DrawTransparentBitmap(HDC hdc, int x, int y, HBITMAP bitmap, COLORREF transparent)
{
    SIZE size;
    if (!hdc || !BitmapSize(bitmap, &size))
        return;
    MemoryDc colourDc(CreateCompatibleDC(hdc));
    MemoryDc maskDc(CreateCompatibleDC(hdc));
    BitmapHandle mask(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    if (!colourDc || !maskDc || !mask)
        return;
    // Locals are destroyed in reverse order, so these selections end before the mask bitmap and
    // the two DCs go. Keep them declared last.
    SelectedObject colour(colourDc.Get(), bitmap);
    SelectedObject maskBits(maskDc.Get(), mask.Get());
    // The key colour becomes the mask's white, every other colour its black.
    SetBkColor(colourDc.Get(), transparent);
    BitBlt(maskDc.Get(), 0, 0, size.cx, size.cy, colourDc.Get(), 0, 0, SRCCOPY);
    // When a monochrome bitmap is copied to a colour DC, its 1 bits take the background colour and
    // its 0 bits the text colour. White and black are therefore needed for the mask to act as all
    // ones or all zeros in the AND below.
    COLORREF oldBack = SetBkColor(hdc, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(hdc, RGB(0, 0, 0));
    // XOR, AND, XOR must stay in this order. Take screen 0x0F and bitmap 0x33: the first XOR gives
    // 0x3C. Under the mask's white it survives, and the last XOR restores 0x0F; under black it
    // becomes 0, and the last XOR leaves 0x33, the bitmap's own pixel.
    BitBlt(hdc, x, y, size.cx, size.cy, colourDc.Get(), 0, 0, SRCINVERT);
    BitBlt(hdc, x, y, size.cx, size.cy, maskDc.Get(), 0, 0, SRCAND);
    BitBlt(hdc, x, y, size.cx, size.cy, colourDc.Get(), 0, 0, SRCINVERT);
    SetBkColor(hdc, oldBack);
    SetTextColor(hdc, oldText);
}

void Ui_DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT *rect, BOOL centre)
{
    SIZE size;
    if (!hdc || !rect || !BitmapSize(bitmap, &size))
        return;
    int x = rect->left;
    int y = rect->top;
    if (centre) {
        // This is negative for a bitmap larger than the rectangle: 60 pixels centred in a width of
        // 40 start 10 to its left.
        x += (rect->right - rect->left - size.cx) / 2;
        y += (rect->bottom - rect->top - size.cy) / 2;
    }
    MemoryDc source(CreateCompatibleDC(hdc));
    if (!source)
        return;
    SelectedObject selected(source.Get(), bitmap);
    // Only the start point is held at 0; the bitmap is copied at full size and may reach beyond
    // the rectangle.
    BitBlt(hdc, std::max(x, 0), std::max(y, 0), size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
}

void Ui_DrawEmptyNotice(HDC hdc, const RECT *rect, UINT textId)
{
    if (!hdc || !rect)
        return;
    DWORD fontPixels = 0;
    // Without the metric the font height counts as 0, and the notice moves down by half of the
    // whole rectangle.
    if (FAILED(SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &fontPixels, sizeof(fontPixels), nullptr)))
        fontPixels = 0;
    RECT area = *rect;
    // Both edges move by the same amount, so the area keeps its height. A rectangle from 0 to 200
    // with a 12-pixel font gives 94, and the text area becomes 94 to 294.
    const int down = (area.bottom - area.top - int(fontPixels)) / 2;
    area.top += down;
    area.bottom += down;
    CResModule *resources = Res_GetProcessModule();
    FontHandle bold(resources ? resources->CreateFont(kNoticeFontKind, TRUE, kNoticeFontPoints, FALSE) : nullptr);
    SelectedObject selected(hdc, bold.Get());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    const CString text = Res_LoadUiString(textId);
    DrawTextW(hdc, text, text.GetLength(), &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

void Ui_DrawBitmapResource(HDC hdc, UINT bitmapId, const RECT *rect, BOOL centre)
{
    CResModule *resources = Res_GetProcessModule();
    if (!resources)
        return;
    // A bitmap that cannot be loaded is null, and Ui_DrawBitmap returns on it without drawing.
    BitmapHandle bitmap(resources->LoadBitmap(bitmapId));
    Ui_DrawBitmap(hdc, bitmap.Get(), rect, centre);
}

void Ui_DrawIconResource(HDC hdc, UINT iconId, const RECT *rect, int)
{
    CResModule *resources = Res_GetProcessModule();
    if (!hdc || !rect || !resources)
        return;
    // The centre less half of the scaled icon: between 10 and 74 the centre is 42, and a 32-pixel
    // icon starts at 26.
    int x = (rect->left + rect->right) / 2 - Ui_ScaleX(kIconUnits) / 2;
    int y = (rect->top + rect->bottom) / 2 - Ui_ScaleY(kIconUnits) / 2;
    Icon_DrawAndDestroy(hdc, x, y, resources->LoadIcon(iconId));
}

void Ui_DrawSmallIconResource(HDC hdc, UINT iconId, int x, int y)
{
    CResModule *resources = Res_GetProcessModule();
    HMODULE library = resources ? resources->GetResourceLibrary() : nullptr;
    if (!hdc || !library)
        return;
    const int cx = Ui_ScaleX(kSmallIconUnits);
    const int cy = Ui_ScaleY(kSmallIconUnits);
    // Loaded at the scaled size, so DrawIconEx need not stretch it. Without LR_SHARED the icon
    // belongs to this function, which is why it is destroyed after drawing.
    auto icon = static_cast<HICON>(LoadImageW(library, MAKEINTRESOURCEW(iconId), IMAGE_ICON, cx, cy, 0));
    if (!icon)
        return;
    DrawIconEx(hdc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

BOOL Ui_DrawMediaTypeIcon(HDC hdc, const RECT *rect, LPCWSTR fileName, const PACKED_DIB *bitmap, MEDIA_TYPE type,
                          BOOL selected)
{
    if (Dib_IsValid(bitmap))
        return TRUE;
    // An explicit type wins over the extension; the file name is consulted only for type 0.
    if (type == 0)
        type = Media_TypeFromExtension(fileName, FALSE);
    UINT iconId = 0;
    switch (Media_Kind(type)) {
    case MEDIA_KIND_VIDEO:
        // Tested before the playable check, so a video without a frame gets this icon whatever its
        // type, selected or not.
        if (bitmap == PACKED_DIB_MARKER_1)
            iconId = IDI_MEDIA_VIDEO_NO_FRAME;
        else if (Media_IsPlayableType(type))
            iconId = selected ? IDI_MEDIA_VIDEO_PLAYABLE_SELECTED : IDI_MEDIA_VIDEO_PLAYABLE;
        else
            iconId = selected ? IDI_MEDIA_VIDEO_OTHER_SELECTED : IDI_MEDIA_VIDEO_OTHER;
        break;
    case MEDIA_KIND_PICTURE:
        iconId = type == MEDIA_TYPE_SVG ? IDI_MEDIA_SVG : IDI_MEDIA_PICTURE;
        break;
    default:
        return FALSE;
    }
    Ui_DrawIconResource(hdc, iconId, rect, 0);
    return TRUE;
}

// ---- Texts ----

void Ui_FormatDimensions(int width, int height, CString *out)
{
    if (out)
        out->Format(u"%dx%d", width, height);
}

CString Ui_FormatDateTime(const SYSTEMTIME &time)
{
    CString text;
    CResModule *resources = Res_GetProcessModule();
    if (!resources)
        return text;
    CString clock;
    resources->FormatDate(&text, time.wYear, time.wMonth, time.wDay);
    resources->FormatTime(&clock, time.wHour, time.wMinute, time.wSecond);
    return text + u" " + clock;
}

void Ui_FormatSizeText(int bytes, CString *out)
{
    if (!out)
        return;
    // Widened so that a size near the int maximum does not overflow when 1023 is added. 0 bytes
    // give 0 here and are shown as 1 below.
    int kilobytes = int((int64_t(bytes) + 1023) / 1024);
    if (kilobytes <= kKilobytesShown)
        out->Format(Res_LoadUiString(IDS_SIZE_KB), kilobytes == 0 ? 1 : kilobytes);
    else
        out->Format(Res_LoadUiString(IDS_SIZE_MB), kilobytes / 1024.0);
}

void Pim_FormatRecurrenceText(CString *text, DWORD dateWord1, DWORD dateWord2)
{
    if (!text || text->IsEmpty())
        return;
    // For example, 0x000307E8 holds month 3 of year 2024, and a dateWord2 of 0x000F0002 holds day
    // 15 and weekday 2, Tuesday. The year is not used in the text.
    int month = HIWORD(dateWord1);
    int weekDay = LOWORD(dateWord2);
    int monthDay = HIWORD(dateWord2);
    switch (_wtoi(*text)) {
    case RECUR_NONE:
        *text = Res_LoadUiString(IDS_RECUR_NONE);
        break;
    case RECUR_DAILY:
        *text = Res_LoadUiString(IDS_RECUR_DAILY);
        break;
    case RECUR_WEEKLY:
        // The day strings need consecutive ids from Sunday on. The cast matters because a CString
        // object must not go through Format's variable arguments; the temporary lives until the
        // call is over.
        text->Format(Res_LoadUiString(IDS_RECUR_WEEKLY), static_cast<LPCWSTR>(Res_LoadUiString(IDS_DAY_SUNDAY + weekDay)));
        break;
    case RECUR_MONTHLY:
    case RECUR_MONTH_NTH:
        // Both monthly types are worded by the day of the month alone; the weekday is left out.
        text->Format(Res_LoadUiString(IDS_RECUR_MONTHLY), monthDay);
        break;
    case RECUR_YEARLY:
    case RECUR_YEAR_NTH:
        // Months count from 1, hence the -1: month 3 gives the id two after January's, so the
        // month strings must be consecutive too.
        text->Format(Res_LoadUiString(IDS_RECUR_YEARLY),
                     static_cast<LPCWSTR>(Res_LoadUiString(IDS_MONTH_JANUARY - 1 + month)), monthDay);
        break;
    default:
        break;
    }
}

int Ui_GetTextLineHeight(HWND hwnd)
{
    if (!hwnd || !IsWindow(hwnd))
        return 0;
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    int fit = 0;
    SIZE size{};
    // The client width limits only the fit count, which is not used. The sample's wording does not
    // matter either, as only the height is returned.
    GetTextExtentExPointW(dc, kLineSample, lstrlenW(kLineSample), client.right, &fit, nullptr, &size);
    ReleaseDC(hwnd, dc);
    return size.cy;
}

// ---- Controls and rectangles ----

void Ui_OffsetDlgItem(HWND dialog, int controlId, int dx, int dy)
{
    HWND item = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    RECT rect{};
    if (!item || !GetWindowRect(item, &rect) || !Ui_ScreenToClientRect(dialog, &rect))
        return;
    // The rectangle is in client coordinates by now, as SetWindowPos expects for a child. The two
    // zero sizes are ignored because of SWP_NOSIZE.
    SetWindowPos(item, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

RECT Ui_GetDlgItemClientRect(HWND dialog, int controlId)
{
    RECT rect{};
    HWND item = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    // If the conversion fails, rect still holds screen coordinates, so a fresh empty rectangle is
    // returned instead.
    if (!item || !GetWindowRect(item, &rect) || !Ui_ScreenToClientRect(dialog, &rect))
        return RECT{};
    return rect;
}

// On failure place is not touched. A caller that zeroes its records first gets id 0 for them,
// which Ui_MoveDlgItemsToPlaces passes over.
void Ui_GetDlgItemPlace(int controlId, HWND dialog, DLGITEM_PLACE *place)
{
    HWND item = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    RECT outer{}, rect{};
    if (!item || !place || !GetWindowRect(dialog, &outer) || !GetWindowRect(item, &rect))
        return;
    *place = {controlId, rect.left - outer.left, rect.top - outer.top, rect.right - outer.left,
              rect.bottom - outer.top};
}

void Ui_MoveDlgItemsToPlaces(HWND dialog, const DLGITEM_PLACE *places, int count)
{
    // The places are relative to the dialog's window, controls move in its
    // client area.
    RECT outer{};
    POINT client{0, 0};
    if (!dialog || !places || !GetWindowRect(dialog, &outer) || !ClientToScreen(dialog, &client))
        return;
    // The client area's offset within the window: the border across, the border and any caption
    // down. With the window at (0, 26) and the client origin at (1, 50) this is (1, 24), so a
    // place recorded at (11, 34) moves to client (10, 10).
    const int dx = client.x - outer.left;
    const int dy = client.y - outer.top;
    for (int i = 0; i < count; ++i) {
        const DLGITEM_PLACE &place = places[i];
        HWND item = place.id ? GetDlgItem(dialog, place.id) : nullptr;
        if (item)
            MoveWindow(item, place.left - dx, place.top - dy, place.right - place.left, place.bottom - place.top,
                       FALSE);
    }
}

void Ui_EnableToolbarButton(HWND toolbar, int commandId, BOOL enabled)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_STATE;
    // The whole state is replaced, so other bits a button had, such as checked or hidden, are
    // dropped.
    info.fsState = enabled ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
    SendMessageW(toolbar, TB_SETBUTTONINFO, WPARAM(commandId), reinterpret_cast<LPARAM>(&info));
    UpdateWindow(toolbar);
}

HWND Ui_CreateMenuBar(HWND hwnd, UINT menuId)
{
    CResModule *resources = Res_GetProcessModule();
    SHMENUBARINFO info{};
    info.cbSize = sizeof(info);
    info.hwndParent = hwnd;
    // With this flag nToolBarId is taken as the id of a menu resource instead of a toolbar.
    info.dwFlags = SHCMBF_HMENU;
    info.nToolBarId = menuId;
    info.hInstRes = resources ? resources->GetStringModule() : nullptr;
    return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

BOOL Ui_GetScrollInfo(HWND hwnd, int bar, UINT mask, SCROLLINFO *info)
{
    if (!IsScrollBar(hwnd, bar) || !info)
        return FALSE;
    info->cbSize = sizeof(*info);
    info->fMask = mask;
    return GetScrollInfo(hwnd, bar, info);
}

BOOL Ui_SetScrollInfo(HWND hwnd, int bar, UINT mask, int position, int minimum, int maximum, UINT page,
                      int trackPosition)
{
    if (!IsScrollBar(hwnd, bar))
        return FALSE;
    // SCROLLINFO's field order differs from this function's parameters: range, page, then
    // position. Fields not named in mask are ignored by SetScrollInfo.
    SCROLLINFO info{sizeof(info), mask, minimum, maximum, page, position, trackPosition};
    // SetScrollInfo returns the resulting position, where 0 is a valid answer, so its result is
    // not taken as success or failure.
    SetScrollInfo(hwnd, bar, &info, TRUE);
    return TRUE;
}

int Ui_ScrollRequestPosition(HWND hwnd, WPARAM request, const SCROLLINFO &info, int line, UI_THUMB_TRACK track)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    const int page = client.bottom - client.top;
    switch (LOWORD(request)) {
    case SB_LINEUP:
        return info.nPos - line;
    case SB_LINEDOWN:
        return info.nPos + line;
    case SB_PAGEUP:
        return info.nPos - page;
    case SB_PAGEDOWN:
        return info.nPos + page;
    case SB_THUMBPOSITION:
        // The message carries the thumb in 16 bits, so positions above 65535 cannot arrive this
        // way.
        return HIWORD(request);
    case SB_THUMBTRACK:
        if (track == UI_THUMB_TRACK_EXACT)
            return HIWORD(request);
        // Rounds down to a whole line: with lines of 20 a thumb at 57 gives 40. The test for line
        // also keeps the division from a zero.
        if (track == UI_THUMB_TRACK_LINES && line > 0)
            return HIWORD(request) / line * line;
        return info.nPos;
    // SB_TOP, SB_BOTTOM and SB_ENDSCROLL come here and leave the position unchanged.
    default:
        return info.nPos;
    }
}

int Ui_ScrollDialogBy(HWND dialog, WPARAM request, int line, UI_THUMB_TRACK track, BOOL lastPage)
{
    SCROLLINFO info{};
    if (!Ui_GetScrollInfo(dialog, SB_VERT, SIF_RANGE | SIF_PAGE | SIF_POS, &info))
        return 0;
    int position = Ui_ScrollRequestPosition(dialog, request, info, std::max(line, 1), track);
    // Scroll ranges include their maximum, hence the page less 1: with nMax 299 and nPage 100 the
    // last position is 299 - 99 = 200, which shows 200 to 299.
    const int last = lastPage ? info.nMax - std::max(int(info.nPage) - 1, 0) : info.nMax;
    // A page larger than the range puts last below nMin, and std::clamp needs its upper bound to
    // be no lower than its lower one.
    position = std::clamp(position, info.nMin, std::max(info.nMin, last));
    if (position == info.nPos)
        return 0;
    Ui_SetScrollInfo(dialog, SB_VERT, SIF_POS, position, 0, 0, 0, 0);
    // Negative when scrolling down: from 40 to 60 gives -20, so the content moves up by 20.
    return info.nPos - position;
}

BOOL Ui_ScreenToClientRect(HWND hwnd, RECT *rect)
{
    return ConvertCorners(hwnd, rect, ScreenToClient);
}

BOOL Ui_ClientToScreenRect(HWND hwnd, RECT *rect)
{
    return ConvertCorners(hwnd, rect, ClientToScreen);
}

BOOL Ui_IsRectValid(const RECT *rect)
{
    return rect && rect->left >= 0 && rect->top >= 0 && rect->right >= 0 && rect->bottom >= 0 &&
           rect->right > rect->left && rect->bottom > rect->top;
}

BOOL Ui_IsRectEmpty(const RECT *rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

// ---- Menus ----

void Ui_InitMenuItemInfo(MENUITEMINFOW *info)
{
    if (!info)
        return;
    *info = {};
    info->cbSize = sizeof(*info);
    info->fMask = MIIM_ID | MIIM_SUBMENU | MIIM_TYPE;
    // Only the capacity is set; dwTypeData stays null, and a caller that wants the text has to
    // supply a buffer of that many characters.
    info->cch = kMenuInfoTextChars;
}

BOOL Ui_GetMenuItemText(HMENU menu, UINT item, CString *out, UINT byPosition)
{
    if (!menu || GetMenuItemCount(menu) <= 0)
        return FALSE;
    // Only the exact value MF_BYPOSITION selects by position; a plain TRUE would look the item up
    // as a command.
    return ReadItemText(menu, item, byPosition == MF_BYPOSITION, out);
}

BOOL Ui_GetMenuItemTextById(HMENU menu, UINT commandId, CString *out)
{
    return ReadItemText(menu, commandId, FALSE, out);
}

BOOL Ui_SetMenuItemText(HMENU menu, UINT commandId, LPCWSTR text)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_TYPE;
    info.fType = MFT_STRING;
    // The cast only satisfies the structure's type: SetMenuItemInfoW reads the text and does not
    // write to it.
    info.dwTypeData = const_cast<LPWSTR>(text);
    return SetMenuItemInfoW(menu, commandId, FALSE, &info);
}

UINT Ui_GetMenuItemId(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID;
    // 0 stands for a failed lookup but also for an item whose id is 0, so callers cannot tell the
    // two apart.
    return GetMenuItemInfoW(menu, UINT(position), TRUE, &info) ? info.wID : 0;
}

int Ui_GetMenuItemCount(HMENU menu)
{
    // A failed count is -1 and becomes 0, so a loop over the result is skipped for a bad menu.
    return std::clamp(GetMenuItemCount(menu), 0, kMenuItemsCounted);
}

BOOL Menu_ReplaceItem(HMENU menu, UINT item, UINT flags, UINT newId, LPCWSTR newText)
{
    int position = int(item);
    // The command is turned into a position before the deletion, because afterwards nothing marks
    // where the item stood.
    if (!(flags & MF_BYPOSITION))
        position = PositionOfCommand(menu, item);
    if (position < 0 || !DeleteMenu(menu, UINT(position), MF_BYPOSITION))
        return FALSE;
    return InsertMenuW(menu, UINT(position), flags | MF_BYPOSITION, newId, newText);
}

UINT Ui_TrackPopupSubMenu(HWND owner, POINT point, HMENU menu, int subMenuIndex, HWND target)
{
    HMENU subMenu = menu ? GetSubMenu(menu, subMenuIndex) : nullptr;
    if (!subMenu)
        return 0;
    // TPM_RETURNCMD makes the call return the chosen id rather than post WM_COMMAND to owner, so
    // the command is sent by hand below.
    auto command = UINT(TrackPopupMenuEx(subMenu, TPM_RETURNCMD, point.x, point.y, owner, nullptr));
    // target is checked after the menu has closed, since messages are handled while it is open and
    // the window may have gone meanwhile.
    if (command != 0 && target && IsWindow(target))
        SendMessageW(target, WM_COMMAND, WPARAM(command), 0);
    return command;
}

// ---- Message boxes ----

int Ui_MessageBoxId(HWND parent, UINT textId, UINT flags)
{
    return Ui_MessageBoxText(parent, Res_LoadUiString(textId), flags);
}

namespace {

struct OWN_BOX_SEARCH {
    CString caption;
    HWND found;
};

// Called by EnumWindows for one top-level window at a time: TRUE goes on to the next, FALSE ends
// the search at the first match. Process, window class and caption must all agree.
BOOL FindOwnMessageBox(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<OWN_BOX_SEARCH *>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    WCHAR text[64];
    if (!GetClassNameW(hwnd, text, 64) || lstrcmpiW(text, u"Dialog") != 0)
        return TRUE;
    CString title;
    // The length leaves out the terminator, so both the buffer and the count passed on need one
    // more.
    const int length = GetWindowTextLengthW(hwnd);
    GetWindowTextW(hwnd, title.GetBuffer(length + 1), length + 1);
    title.ReleaseBuffer();
    if (lstrcmpW(title, search->caption) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

}  // namespace

void Ui_CloseOwnMessageBox()
{
    // The caption must be built just as in Ui_MessageBoxText, trailing blank included, because the
    // comparison is exact; change both together.
    OWN_BOX_SEARCH search{Res_LoadUiString(IDS_APP_NAME) + u" ", nullptr};
    // EnumWindows returns only when the enumeration is over, so the search record can live on the
    // stack.
    EnumWindows(&FindOwnMessageBox, reinterpret_cast<LPARAM>(&search));
    if (search.found)
        SendMessageW(search.found, WM_CLOSE, 0, 0);
}

int Ui_MessageBoxText(HWND parent, LPCWSTR text, UINT flags)
{
    CString caption = Res_LoadUiString(IDS_APP_NAME) + u" ";
    return MessageBoxW(parent, text, caption, flags);
}

void Ui_WarnSizeOverLimit(HWND parent, DWORD size)
{
    DWORD limit = Config_GetMaxSendSize();
    if (size <= limit)
        return;
    CString text;
    // Rounding up keeps a small excess visible: 307201 bytes against a limit of 307200 read as 301
    // and 300. The casts match the int arguments of the format.
    text.Format(Res_LoadUiString(IDS_SEND_TOO_LARGE), int(KilobytesUp(size)), int(KilobytesUp(limit)));
    Ui_MessageBoxText(parent, text, MB_SETFOREGROUND);
}

int Ui_InputPanelHeight()
{
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) || !(sip.fdwFlags & SIPF_ON))
        return 0;
    return sip.rcSipRect.bottom - sip.rcSipRect.top;
}

int Ui_FullScreenDialogHeight()
{
    // A screen 320 high with menu bars of 26 leaves 268.
    return GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYMENU);
}

// *shrunk should start FALSE for a dialog at full height, and the same variable must be passed on
// later calls.
BOOL Ui_FitAboveInputPanel(HWND dialog, int fullHeight, BOOL *shrunk)
{
    RECT window{};
    ::GetWindowRect(dialog, &window);
    const int panel = Ui_InputPanelHeight();
    int height = fullHeight;
    if (panel > 0) {
        // Already fitted to this panel height, so nothing moves. With fullHeight 268 and a panel
        // of 80 the dialog is 188 high, and 188 + 80 matches; if the panel grows to 100 the sum is
        // 288, and the dialog is resized to 168.
        if (*shrunk && window.bottom - window.top + panel == fullHeight)
            return FALSE;
        *shrunk = TRUE;
        height = fullHeight - panel;
    } else {
        // A dialog that was not shortened keeps its size when no panel is up.
        if (!*shrunk)
            return FALSE;
        *shrunk = FALSE;
    }
    ::MoveWindow(dialog, window.left, window.top, window.right - window.left, height, FALSE);
    return TRUE;
}
