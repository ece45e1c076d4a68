// CListView: the forms' thin wrapper of the platform's list view control
// ("SysListView32"): creation with a subclass that gives every message of
// the control to the object first, and one-call forms of the item, column
// and selection messages the forms' lists use. The lists themselves
// (columns, drawing, filling) belong to their owners.
#pragma once

#include "core/text/CString.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CListView {
public:
    CListView() = default;
    // Destroys the control when there is one.
    virtual ~CListView();
    CListView(const CListView &) = delete;
    CListView &operator=(const CListView &) = delete;

    // Creates the control in rect, else over the parent's client area, else
    // over the whole screen, and subclasses it. 0 when no control was made;
    // the object then stays unbound and its operations do nothing.
    BOOL Create(HWND parent, HINSTANCE instance, const RECT *rect, DWORD style, UINT id, DWORD exStyle);

    // A column of that width, left-aligned or with images; the text may be
    // null. The callers name the flag and the text in either order.
    BOOL InsertColumn(int column, int width, BOOL image, LPCWSTR text);
    BOOL InsertColumn(int column, int width, LPCWSTR text, BOOL image);
    // Sub-item 0 inserts a row and gives its index; any other sets that
    // sub-item of an existing row and gives the row's index. -1 on failure.
    // An image of -1 and item data of 0 are left out.
    int AddItem(int item, int subItem, LPCWSTR text, int image, LPARAM data);
    LRESULT SetItem(int item, int subItem, UINT mask, LPCWSTR text, int image, UINT state, UINT stateMask,
                    LPARAM data);
    // Selects and focuses the row and scrolls it wholly into view; 0 when the
    // row could not be selected.
    LRESULT SelectItem(int item);
    // Reads the first selected row into the caller's record (mask, sub-item
    // and buffer set by the caller); 0, with iItem -1, when none is selected.
    LRESULT GetSelectedItem(LVITEMW *record);
    // 0 when the row has none or does not exist.
    LPARAM GetItemData(int item);
    // The length the control reports.
    int GetItemText(int item, int subItem, LPWSTR buffer, int capacity);
    // The whole text, however long; the length the control reported last.
    int GetItemTextString(int item, int subItem, CString *out);

    HWND GetHwnd() const { return m_hWnd; }

protected:
    // Every message of the control comes here first; this class hands it to
    // the control's own procedure.
    virtual LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
};

// The same reads for any list view control: the text into the caller's
// buffer, and the whole text however long; the length the control reported
// last.
int ListView_GetItemTextInto(HWND list, int item, int subItem, LPWSTR buffer, int capacity);
int ListView_GetItemTextString(HWND list, int item, int subItem, CString *out);

// What a chooser's list tells its dialog of a notification: a changed
// selection (WM_MMS_SELECTION_CHANGED), Enter (WM_COMMAND of the choose
// command) and a tap (both: one tap chooses). Other codes post nothing.
void ListView_PostChooserNotify(HWND dialog, UINT code, UINT chooseCommand);
