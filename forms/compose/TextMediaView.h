// CTextMediaView: the quick-text chooser's list. Each row shows one text of
// the dialog's CStringList on a line (emoticon codes as their pictures when
// emoticons are on) with the row's node as its item data; the rows are
// sorted by text, so a row is always found by its node. New and changed
// texts are typed in a CTextEditWnd over the list, and every change is
// saved to the canned-text file at once.
#pragma once

#include <memory>

#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/commctrl.h"
#include "platform/windows.h"

class CEmoticonTextRenderer;
class CListView;
class CStringList;
class CTextEditWnd;

class CTextMediaView : public CRotatableWnd {
public:
    CTextMediaView();
    ~CTextMediaView() override;

    const MSGMAP *GetMessageMap() const override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;

    // The window over rect of parent with its list control; 0 when either
    // could not be made, or when emoticons are on and their set did not load
    // (the list is there then, drawing plain text).
    virtual BOOL Create(HINSTANCE instance, HWND parent, const RECT *rect);
    // Fills the list with a row per text of texts (not owned), selects the
    // first and tells the parent.
    virtual void SetList(CStringList *texts);
    // The selected row's text into out, which is left alone when there is
    // none; the selected row and its node become the current entry.
    virtual void GetCurrentText(CString *out);

    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTextEditDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);
    LRESULT OnNew(WPARAM wParam, LPARAM lParam);
    LRESULT OnEdit(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrientation(WPARAM wParam, LPARAM lParam);
    LRESULT OnInputPanel(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CListView> m_pList;
    CStringList *m_pTexts = nullptr;
    HMENU m_hContextMenu = nullptr;
    std::unique_ptr<CTextEditWnd> m_pEditor;
    LIST_NODE *m_pCurrentNode = nullptr;
    int m_nCurrentIndex = -1;
    BOOL m_bIsNew = TRUE;
    HIMAGELIST m_hImageList = nullptr;
    // Present only while emoticons are on.
    std::unique_ptr<CEmoticonTextRenderer> m_pEmoticons;
    BOOL m_bDrawingSelected = FALSE;
    BOOL m_bIsEmpty = TRUE;

protected:
    static const MSGMAP s_messageMap;

private:
    HWND ListHwnd() const;
    void SetColumnWidth();
    void UpdateEmptyState();
    int RowOfNode(const LIST_NODE *node) const;
    // Deletes the selected entry, after asking when ask is set.
    void DeleteCurrent(BOOL ask);
    // The whole list into the canned-text file, whose folder is made when
    // missing; then the free storage is checked. A failure is told to the
    // person and the list stays as it is.
    void Save();
    void StartEditing(BOOL isNew);
    // Moves to rect and fits the list; FALSE when there is no list.
    BOOL MoveTo(const RECT *rect);
    void DrawRowText(HDC dc, const RECT &rect, LPCWSTR text);
    bool FormIsOpen() const;
};
