// CPTopMenu: the thin strip across the top of many dialogs, with a few
// tappable items (a text, a small bitmap or both). A tap on an item posts the
// item's command to the parent with the message the owner chose, in practice
// WM_MMS_TOPMENU_CLICK.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/FormMessages.h"
#include "platform/windows.h"

// The style word's byte 1: where the bitmap goes beside the text...
#define TOPMENU_BITMAP_AFTER_TEXT 0x0100  // right after the text
#define TOPMENU_BITMAP_AT_RIGHT 0x0200    // at the right edge, the text ending against it
// ...and how the item's contents sit vertically.
#define TOPMENU_ALIGN_TOP 0x1000
#define TOPMENU_ALIGN_CENTER 0x2000
#define TOPMENU_ALIGN_BOTTOM 0x3000

// The style word of an update record (CPTopMenu::UpdateItem) is a mask of
// the fields it replaces.
#define TOPMENU_MASK_BITMAP 1
#define TOPMENU_MASK_TEXT 2
#define TOPMENU_MASK_RECT 4

// One item as callers describe it.
struct TOPMENU_ITEM {
    UINT command;   // posted on a tap; finds the item for an update
    UINT bitmap;    // bitmap id in the resource library; 0 none
    LPCWSTR text;   // the strip keeps its own copy; null or empty none
    UINT spare;     // not read
    UINT style;     // byte 1 as above; the other bytes are not read
    RECT rect;      // client coordinates of the strip; empty hides the item
};

class CPTopMenu : public CBaseWnd {
public:
    CPTopMenu();
    ~CPTopMenu() override;

    // A visible child window over the rectangle, painted in the button face
    // colour; the creation result.
    BOOL Create(HINSTANCE instance, HWND parent, const RECT *rect, LPCWSTR className);
    // 0: taps do nothing.
    void SetNotifyMessage(UINT message);
    // Replaces the items with copies, texts included, and repaints. 0 for no
    // items (the old ones stay); 0 with no items left when a copy cannot be
    // made.
    BOOL SetItems(const TOPMENU_ITEM *items, int count);
    // The first item of the update's command gets the fields its mask names;
    // an empty text leaves the old one. Repaints; 0 for no such item, and 0
    // with the item's text gone when its copy cannot be made.
    BOOL UpdateItem(const TOPMENU_ITEM *update);
    BOOL SetItemText(UINT command, LPCWSTR text);
    // The first item of the command's text, as shown; null for no such item.
    LPCWSTR GetItemText(UINT command) const;
    int GetHeight();

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    const MSGMAP *GetMessageMap() const override;

protected:
    static const MSGMAP s_messageMap;

    TOPMENU_ITEM *m_items;
    int m_nItems;
    UINT m_notifyMsg;
    COLORREF m_bkColor;
    HBRUSH m_hBrush;

private:
    void FreeItems();
    void DrawItem(HDC dc, const TOPMENU_ITEM &item, HBITMAP bitmap, HFONT font);
};

// The client area of window as a strip stripHeight scaled units high across
// its top and the rest below the strip.
void TopMenu_SplitClient(HWND window, int stripHeight, RECT *strip, RECT *rest);

// The title strip of a full-screen chooser: a strip over rect of parent with
// the one title centred between margins of 8 scaled units, shown and taking
// no taps. Null when it could not be made.
std::unique_ptr<CPTopMenu> TopMenu_CreateTitleStrip(HWND parent, const RECT &rect, LPCWSTR title);
