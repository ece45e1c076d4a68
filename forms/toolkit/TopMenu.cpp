/*
 * Keeps a window's strip of tappable items and paints them. SetItems stores deep copies of the
 * caller's records, and painting, hit testing and lookups all read that one array. Changes go
 * through SetItems or UpdateItem, which mark the whole strip for repainting, so OnDraw later shows
 * the new state. A tap runs the other way: OnLButtonDown finds the item under the point and posts
 * its command to the parent. That needs a message number set with SetNotifyMessage first. The two
 * free functions at the end place a strip in a window and build a title strip that has a single
 * item.
 */
#include "forms/toolkit/TopMenu.h"

#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/GdiHolders.h"
#include "forms/toolkit/UiHelpers.h"

namespace {

// WM_LBUTTONDOWN is the one message handled here; s_messageMap links this table to the base
// class's map.
const MSGMAP_ENTRY kTopMenuEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPTopMenu::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_End(),
};

constexpr DWORD kStripStyle = WS_CHILD | WS_VISIBLE;
constexpr COLORREF kBitmapKeyColour = RGB(0xC0, 0xC0, 0xC0);
constexpr int kMenuFontKind = 1;
constexpr int kMenuFontPoints = 12;

// Null for a null or empty text, and when memory runs out (*failed set).
LPCWSTR CopyText(LPCWSTR text, bool *failed)
{
    *failed = false;
    // Null with *failed still false means "no text", which callers must tell apart from the null
    // of a failed allocation.
    if (!text || !*text)
        return nullptr;
    // The terminator is counted, so "Menu" takes 5 units and the loop below copies its zero as
    // well.
    size_t length = size_t(lstrlenW(text)) + 1;
    WCHAR *copy = new (std::nothrow) WCHAR[length];
    if (!copy) {
        *failed = true;
        return nullptr;
    }
    for (size_t i = 0; i < length; ++i)
        copy[i] = text[i];
    return copy;
}

// The style word's byte 1, split.
constexpr int kAfterText = 1;
constexpr int kAtRight = 2;
constexpr int kTop = 0x10;
constexpr int kCentre = 0x20;
constexpr int kBottom = 0x30;

// The low half of byte 1: style 0x2107 shifted right by 8 is 0x21, which gives placement 1 here
// and alignment 0x20 in Alignment.
int Placement(const TOPMENU_ITEM &item)
{
    return (item.style >> 8) & 0x0F;
}

int Alignment(const TOPMENU_ITEM &item)
{
    return (item.style >> 8) & 0xF0;
}

// Right and bottom edges are outside, so two items sharing an edge never both match, and an empty
// rectangle matches no point.
bool Contains(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The text's vertical flag. The strip's texts are one line, so the flag
// only takes effect with DT_SINGLELINE.
UINT VerticalFlag(int alignment)
{
    // Values other than centre and top, 0 included, put the text at the bottom.
    if (alignment == kCentre)
        return DT_SINGLELINE | DT_VCENTER;
    if (alignment == kTop)
        return DT_SINGLELINE;
    return DT_SINGLELINE | DT_BOTTOM;
}

}  // namespace

const MSGMAP CPTopMenu::s_messageMap = {&CBaseWnd::s_messageMap, kTopMenuEntries};

const MSGMAP *CPTopMenu::GetMessageMap() const
{
    return &s_messageMap;
}

CPTopMenu::CPTopMenu() : m_items(nullptr), m_nItems(0), m_notifyMsg(0), m_bkColor(RGB(255, 255, 255)), m_hBrush(nullptr)
{
}

CPTopMenu::~CPTopMenu()
{
    if (m_hBrush)
        DeleteObject(m_hBrush);
    FreeItems();
}

BOOL CPTopMenu::Create(HINSTANCE instance, HWND parent, const RECT *rect, LPCWSTR className)
{
    if (!rect)
        return FALSE;
    m_bkColor = GetSysColor(COLOR_BTNFACE);
    if (m_hBrush)
        DeleteObject(m_hBrush);
    m_hBrush = CreateSolidBrush(m_bkColor);
    // The class outlives the strip that registers it, so its background is
    // the system's brush of the same colour, not the strip's own.
    return CBaseWnd::Create(className, u"", kStripStyle, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, instance, parent, nullptr, GetSysColorBrush(COLOR_BTNFACE));
}

void CPTopMenu::SetNotifyMessage(UINT message)
{
    m_notifyMsg = message;
}

// Each text is either null or a buffer from CopyText that the strip owns. Resetting the pointer
// and the count makes a second call harmless.
void CPTopMenu::FreeItems()
{
    for (int i = 0; i < m_nItems; ++i)
        delete[] m_items[i].text;
    delete[] m_items;
    m_items = nullptr;
    m_nItems = 0;
}

BOOL CPTopMenu::SetItems(const TOPMENU_ITEM *items, int count)
{
    if (!items || count < 1)
        return FALSE;
    FreeItems();
    TOPMENU_ITEM *copy = new (std::nothrow) TOPMENU_ITEM[size_t(count)];
    if (!copy)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        // This also copies the caller's text pointer, which must be replaced by an own copy before
        // FreeItems could ever see it.
        copy[i] = items[i];
        bool failed = false;
        copy[i].text = CopyText(items[i].text, &failed);
        // Only the texts before i need freeing, since CopyText returned null for this one. The
        // members are still empty from FreeItems, so they never point at a half-built array.
        if (failed) {
            for (int j = 0; j < i; ++j)
                delete[] copy[j].text;
            delete[] copy;
            return FALSE;
        }
    }
    m_items = copy;
    m_nItems = count;
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

BOOL CPTopMenu::UpdateItem(const TOPMENU_ITEM *update)
{
    if (!update || update->command == 0 || !m_items)
        return FALSE;
    TOPMENU_ITEM *item = nullptr;
    // The search stops at the first match; later items with the same command stay unchanged.
    for (int i = 0; i < m_nItems && !item; ++i)
        if (m_items[i].command == update->command)
            item = &m_items[i];
    if (!item)
        return FALSE;
    if (update->style & TOPMENU_MASK_BITMAP)
        item->bitmap = update->bitmap;
    if ((update->style & TOPMENU_MASK_TEXT) && update->text && *update->text) {
        bool failed = false;
        // The copy is made before the old text is deleted, so update->text may be the pointer
        // GetItemText returned for this very item.
        LPCWSTR text = CopyText(update->text, &failed);
        delete[] item->text;
        item->text = text;
        if (failed)
            return FALSE;
    }
    if (update->style & TOPMENU_MASK_RECT)
        item->rect = update->rect;
    InvalidateRect(nullptr, TRUE);
    return TRUE;
}

// The other fields of the record stay zero and unread because the mask names only the text. A null
// or empty text still returns TRUE for a known command, but leaves the old text in place.
BOOL CPTopMenu::SetItemText(UINT command, LPCWSTR text)
{
    TOPMENU_ITEM update{};
    update.command = command;
    update.text = text;
    update.style = TOPMENU_MASK_TEXT;
    return UpdateItem(&update);
}

// The pointer belongs to the strip and is good only until the item's text is replaced or the strip
// is destroyed.
LPCWSTR CPTopMenu::GetItemText(UINT command) const
{
    for (int i = 0; i < m_nItems; ++i)
        if (m_items[i].command == command)
            return m_items[i].text ? m_items[i].text : u"";
    return nullptr;
}

int CPTopMenu::GetHeight()
{
    RECT client{};
    GetClientRect(&client);
    return client.bottom - client.top;
}

LRESULT CPTopMenu::OnLButtonDown(WPARAM, LPARAM lParam)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!IsWindow() || !global || !global->m_hFormWnd || !m_items || !m_notifyMsg)
        return 0;
    // The casts to short keep the sign of coordinates packed into 16 bits.
    POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
    for (int i = 0; i < m_nItems; ++i) {
        if (!Contains(m_items[i].rect, point))
            continue;
        HWND parent = GetParent();
        // Posting lets this handler return before the parent acts on the command. Where items
        // overlap, the first in the array wins, as the loop ends at the first hit.
        if (IsWindow(parent))
            ::PostMessageW(parent, m_notifyMsg, m_items[i].command, 0);
        break;
    }
    return 0;
}

BOOL CPTopMenu::OnDraw(HDC dc, PAINTSTRUCT *ps)
{
    FillRect(dc, &ps->rcPaint, m_hBrush);
    CResModule *resources = Res_GetProcessModule();
    for (int i = 0; i < m_nItems; ++i) {
        const TOPMENU_ITEM &item = m_items[i];
        if (Ui_IsRectEmpty(&item.rect))
            continue;
        BitmapHandle bitmap(item.bitmap && resources ? resources->LoadBitmap(item.bitmap) : nullptr);
        FontHandle font(resources ? resources->CreateFont(kMenuFontKind, TRUE, kMenuFontPoints, FALSE) : nullptr);
        // Without a font the loop ends, leaving just the background filled above.
        if (!font)
            break;
        DrawItem(dc, item, bitmap.Get(), font.Get());
    }
    return TRUE;
}

void CPTopMenu::DrawItem(HDC dc, const TOPMENU_ITEM &item, HBITMAP bitmap, HFONT font)
{
    const RECT &r = item.rect;
    const int placement = Placement(item);
    const int alignment = Alignment(item);
    RECT textRect = r;
    RECT bitmapRect{};
    BITMAP size{};
    if (bitmap && GetObjectW(bitmap, sizeof size, &size)) {
        // Room for the bitmap is reserved at the right first, so the text is measured against what
        // remains. With an item from 0 to 100 and a bitmap 16 wide, the text may reach 84.
        if (size.bmWidth < r.right - r.left && (placement == kAfterText || placement == kAtRight)) {
            bitmapRect.left = r.right - size.bmWidth;
            bitmapRect.right = r.right;
            textRect.right = bitmapRect.left;
        }
        if (size.bmHeight < r.bottom - r.top) {
            if (alignment == kTop)
                bitmapRect.top = r.top;
            else if (alignment == kCentre)
                bitmapRect.top = r.top + (r.bottom - r.top - size.bmHeight) / 2;
            else if (alignment == kBottom)
                bitmapRect.top = r.bottom - size.bmHeight;
            bitmapRect.bottom = bitmapRect.top + size.bmHeight;
        }
    } else {
        bitmap = nullptr;
    }

    SelectedObject selected(dc, font);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    UINT vertical = VerticalFlag(alignment);
    // This pass only measures: DT_CALCRECT draws nothing and shrinks the rectangle to the text.
    // Without a text the width becomes 0, so a bitmap placed after it starts at the item's left
    // edge.
    if (item.text)
        Ui_DrawTextEllipsis(dc, &textRect, item.text, -1, vertical | DT_CALCRECT);
    else
        textRect.right = textRect.left;
    // Measuring also changed the height; the full height is needed again for centre and bottom
    // alignment to work.
    textRect.bottom = r.bottom;
    UINT horizontal = DT_LEFT;
    if (!bitmap && placement == kAtRight) {
        textRect = r;
        horizontal = DT_RIGHT;
    } else if (bitmap && placement == kAfterText) {
        bitmapRect.left = textRect.right;
        bitmapRect.right = bitmapRect.left + size.bmWidth;
    } else if (bitmap && placement == kAtRight) {
        // The measured width is kept and moved against the bitmap. In the example above, a text 40
        // wide goes to 44 through 84, while placement after the text would leave it at 0 through
        // 40 with the bitmap from 40 to 56.
        int width = textRect.right - textRect.left;
        textRect.right = bitmapRect.left;
        textRect.left = textRect.right - width;
    }
    if (item.text)
        Ui_DrawTextEllipsis(dc, &textRect, item.text, -1, vertical | horizontal);
    SetBkMode(dc, oldMode);
    if (bitmap)
        Ui_DrawTransparentBitmap(dc, bitmapRect.left, bitmapRect.top, bitmap, kBitmapKeyColour);
}

void TopMenu_SplitClient(HWND window, int stripHeight, RECT *strip, RECT *rest)
{
    RECT client{};
    ::GetClientRect(window, &client);
    // The strip's bottom is also the top of the rest, so the two rectangles meet without gap or
    // overlap.
    const int bottom = client.top + Ui_ScaleY(stripHeight);
    *strip = RECT{client.left, client.top, client.right, bottom};
    *rest = RECT{client.left, bottom, client.right, client.bottom};
}

std::unique_ptr<CPTopMenu> TopMenu_CreateTitleStrip(HWND parent, const RECT &rect, LPCWSTR title)
{
    constexpr int kInset = 8;
    constexpr UINT kCommand = 1;
    // Byte 1 0x21: centred; the low byte is not read.
    constexpr UINT kStyle = 0x2107;
    std::unique_ptr<CPTopMenu> strip(new (std::nothrow) CPTopMenu);
    if (!strip || !strip->Create(Res_GetStringModule(), parent, &rect, u"CPTopMenu"))
        return nullptr;
    strip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    TOPMENU_ITEM item{};
    item.command = kCommand;
    item.text = title;
    item.spare = 5;
    item.style = kStyle;
    // Item rectangles count from the strip's own corner, hence widths and heights instead of
    // rect's coordinates. At a scale of 1, a strip 240 wide gives an item from 8 to 232.
    item.rect = RECT{Ui_ScaleX(kInset), 0, rect.right - rect.left - Ui_ScaleX(kInset), rect.bottom - rect.top};
    // SetItems copies the title, so neither the local record nor the caller's string has to
    // outlive this call.
    strip->SetItems(&item, 1);
    strip->ShowWindow(SW_SHOW);
    strip->UpdateWindow();
    ::EnableWindow(strip->m_hWnd, FALSE);
    return strip;
}
