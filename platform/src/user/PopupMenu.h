// Tracked popup menus: the window each open menu shows in, and how its rows
// are measured and drawn.
#pragma once

#include <string>
#include <vector>

#include "platform/resource.h"
#include "resource/Menus.h"

namespace plat::menus {

// The system popup-menu class.
WNDCLASSW PopupMenuClass();

// An item as the popup shows it, in the popup's client coordinates.
struct PopupRow {
    MenuItem item;
    RECT rect{};

    // Rows a person can move the highlight to.
    bool Selectable() const { return !item.Separator(); }
    // Rows that end the menu when chosen.
    bool Choosable() const { return !item.Separator() && !item.subMenu && item.Enabled(); }
};

// An item's text as the menu shows it: without '&' marks and without what
// follows a tab.
std::u16string ShownLabel(const std::u16string &text);

// Reads the menu's items and stacks them from the top, each as wide as the
// widest; the owner is asked the size of each owner-drawn one. The client
// size, or an empty one for a bad menu.
SIZE LayOutRows(HWND owner, HMENU menu, std::vector<PopupRow> *rows);

// Draws a row: an owner-drawn one by WM_DRAWITEM to the owner (the DC is
// restored after it), any other as text, marks and arrow. `action` is
// ODA_DRAWENTIRE or ODA_SELECT.
void DrawRow(HDC dc, HWND owner, HMENU menu, const PopupRow &row, bool highlighted, UINT action);

}  // namespace plat::menus
