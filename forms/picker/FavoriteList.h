// CFavoriteList: the favourites chooser's list. Every favourite of its own
// store is a row of two lines, the name above the address, with the star
// icon before them; the rows are sorted by address. A favourite without an
// address shows "No address" and cannot be chosen. The list tells its
// dialog when the selection changed, and chooses on a tap or Enter.
#pragma once

#include <memory>

#include "core/files/Favorites.h"
#include "core/text/CString.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CListView;

class CFavoriteList : public CRotatableWnd {
public:
    CFavoriteList();
    ~CFavoriteList() override;

    const MSGMAP *GetMessageMap() const override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // The dialog lays the list out on a turn.
    LRESULT Relayout() override;

    // The window over rect of parent, its list control and its store; FALSE
    // when any of them could not be made.
    virtual BOOL Create(HINSTANCE instance, HWND parent, const RECT *rect);
    // Loads the store and shows a row per favourite, the first selected;
    // FALSE without a list control or when the store cannot be read (the
    // list then shows it has nothing).
    virtual BOOL Fill();
    // The selected favourite's address into out, empty when it has none;
    // nothing without a store.
    virtual void GetSelection(CString *out);

    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnRotateLayout(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnInputPanelLayout(WPARAM wParam, LPARAM lParam);

    HWND ListHwnd() const;

    std::unique_ptr<CListView> m_pList;
    // Only sets the rows' height.
    HIMAGELIST m_hImageList = nullptr;
    // The favourite of the last GetSelection, and its row.
    const FAVORITE_ENTRY *m_pSelected = nullptr;
    HFONT m_hFont = nullptr;
    int m_nSelected = -1;
    BOOL m_bEmpty = TRUE;
    std::unique_ptr<CFavorites> m_pStore;

protected:
    static const MSGMAP s_messageMap;

private:
    void SetColumnWidth();
    // Moves the window to rect and fits the list control to it.
    void MoveTo(const RECT *rect);
    void UpdateEmptyState();
    bool ParentIsOpen() const;
};
