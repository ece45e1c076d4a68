// What the list box's procedure shares with the list a combo box drops
// ("ComboLBox"), which runs it beneath its own handling of the pen.
#pragma once

#include "controls/ListItems.h"

namespace plat::controls {

struct ListState {
    ListItems items;
    int rowHeight = 1;
    bool scrolls = false;  // created with WS_VSCROLL
    HWND combo = nullptr;  // set for a dropped list
};

// The window extra bytes the procedure keeps its state and font in.
constexpr int kListExtraBytes = 2 * sizeof(LONG_PTR);

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Null before WM_CREATE and after WM_DESTROY.
ListState *ListStateOf(HWND list);
// The row under a client point, -1 where there is none.
int ListRowAt(HWND list, const ListState &s, POINT client);
// Selects the row (-1: none) and brings it into view, telling no one.
void ListSelect(HWND list, ListState &s, int index);

}  // namespace plat::controls
