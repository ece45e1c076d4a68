// The list view's rows, columns and geometry, shared by its window procedure
// and its painting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/commctrl.h"

namespace plat::controls {

// Space each side of a label, before scaling.
constexpr int kListTextPad = 2;

struct ListRow {
    uint64_t id = 0;                    // follows the row through sorts
    std::vector<std::u16string> texts;  // by sub-item
    std::vector<int> images;            // by sub-item; -1 for none
    UINT state = 0;
    LPARAM lParam = 0;
    bool deletionTold = false;  // LVN_DELETEITEM sent
    // What the owner of an owner-drawn list drew into the row at its last
    // WM_DRAWITEM, left to right: all a person sees of it.
    bool ownerDrawn = false;
    std::vector<std::u16string> drawnTexts;

    const std::u16string &Text(int subItem) const;
    int Image(int subItem) const;
    void SetText(int subItem, std::u16string text);
    void SetImage(int subItem, int image);
};

struct ListColumn {
    int fmt = LVCFMT_LEFT;
    int width = 0;
    std::u16string text;
    int subItem = 0;
};

class ListView {
public:
    explicit ListView(HWND hwnd) : m_hwnd(hwnd) {}

    HWND Hwnd() const { return m_hwnd; }
    DWORD Style() const;
    bool IsReport() const;
    bool HasHeader() const;
    bool IsOwnerDraw() const;
    bool ShowsSelection() const;  // focused, or LVS_SHOWSELALWAYS

    // Measures the font again: at creation and on WM_SETFONT.
    void SetFont(HFONT font);
    HFONT Font() const { return m_font; }
    int Scaled(int pixels) const;

    int Count() const { return int(rows.size()); }
    bool Valid(int row) const { return row >= 0 && row < Count(); }
    int HeaderHeight() const;
    int RowHeight() const;
    int RowsTop() const { return HeaderHeight(); }
    // Rows wholly in view, at least one.
    int PageRows() const;
    // Client coordinates, wherever the row lies; the whole row across the
    // columns, or the client's width without them.
    RECT RowRect(int row) const;
    RECT IconRect(int row) const;
    RECT LabelRect(int row) const;
    // The row under a client point; -1 over the header or empty space.
    int RowAt(POINT pt) const;
    // The columns as painted: one label column outside the report view.
    std::vector<ListColumn> ShownColumns() const;
    int ImageWidth() const;

    // The answers of the messages that only read or change no state: the
    // documented results of LVM_GETITEMW, LVM_GETITEMTEXTW, LVM_GETNEXTITEM,
    // LVM_GETITEMRECT, LVM_HITTEST and the column messages.
    bool GetItem(LVITEMW *item) const;
    int GetItemText(int row, LVITEMW *item) const;
    int NextItem(int start, UINT flags) const;
    bool ItemRect(int row, RECT *out) const;
    int HitTest(LVHITTESTINFO *info) const;
    int InsertColumn(int index, const LVCOLUMNW *column);
    bool SetColumnWidth(int index, int width);
    int ColumnWidth(int index) const;

    std::vector<ListRow> rows;
    std::vector<ListColumn> columns;
    HIMAGELIST images[3] = {};  // by LVSIL_
    DWORD exStyle = 0;
    int top = 0;
    int mark = -1;

private:
    RECT Client() const;
    bool SmallImageSize(int *cx, int *cy) const;
    // LVSCW_AUTOSIZE and LVSCW_AUTOSIZE_USEHEADER.
    int AutoWidth(int index, int how) const;

    HWND m_hwnd;
    HFONT m_font = nullptr;
    int m_textHeight = 0;
};

// Paints the whole control, or hands each row to the parent for
// LVS_OWNERDRAWFIXED, noting the texts it drew, between NM_CUSTOMDRAW's
// prepaint and postpaint.
void PaintListView(ListView &view, HDC dc, RECT client);

}  // namespace plat::controls
