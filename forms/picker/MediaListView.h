// The media picker's report list: one owner-drawn row per item of the
// folder (name, date, size), a tap that chooses a file or opens a
// sub-folder, a held file's menu, and in sound folders the record toolbar
// docked below the rows. CMediaListView is the picker's handle on it.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"
#include "forms/picker/MediaView.h"
#include "platform/commctrl.h"

class CFileItem;
class CFileList;
class CListView;
class CRecordToolbar;

#define UIC_LISTMEDIAVIEWCLS u"UIC_LISTMEDIAVIEWCLS"

class CMediaListWnd : public CBaseWnd {
public:
    CMediaListWnd() = default;
    // Stops focus handling first, so that the going controls hand nothing
    // back to a window half taken apart.
    ~CMediaListWnd() override;

    // The window in rect of parent, the list over its client area.
    virtual BOOL Create(HINSTANCE module, HWND parent, const RECT &rect);
    // Shows files (not owned), hidden paths left out, with the row at
    // selection chosen; 0 without a list control or files.
    virtual BOOL Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget);
    // The selected row's item, or null.
    virtual CFileItem *GetCurrentItem();

    // Moves the window; the toolbar along its bottom, the rows above it.
    void MoveToRect(RECT *rect) override;
    // The empty text while there is nothing to list.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnProperties(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpen(WPARAM wParam, LPARAM lParam);
    // The toolbar's messages and 1957, passed on to the picker as they came.
    template <UINT Msg>
    LRESULT OnRelay(WPARAM wParam, LPARAM lParam)
    {
        PostToPicker(Msg, wParam, lParam);
        return 0;
    }
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    CListView *m_pList = nullptr;
    CFileList *m_pFiles = nullptr;
    CRecordToolbar *m_pToolbar = nullptr;
    BOOL m_bSoundMode = FALSE;
    BOOL m_bEmpty = FALSE;
    CString m_strNewRecording;
    // The last held file's menu, loaded afresh for each hold.
    HMENU m_hContextMenu = nullptr;
    MEDIA_TYPE m_nType = 0;
    DWORD m_dwSizeBudget = MEDIA_VIEW_NO_BUDGET;
    // Empty; its image size sets the rows' height.
    HIMAGELIST m_hImageList = nullptr;
    BOOL m_bClosing = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The picker: the window's parent.
    HWND Picker() const;
    void PostToPicker(UINT msg, WPARAM wParam, LPARAM lParam);
    int SelectedRow() const;
    // The list control's width shared 55/25/20 among name, date and size.
    void SetColumnWidths();
    // A new toolbar along the bottom, with the path the next recording
    // takes.
    void CreateToolbar();
    // The rows' area: the client area less the toolbar.
    RECT ListRect();
    void AddRow(const CFileItem &item);
    // The toolbar gets the row's sound, its measured length kept in the
    // row; any other row leaves it nothing to play.
    void GiveToolbarRow(int row);
    void TrackContextMenu(const CFileItem &item, POINT screen);
    void ShowProperties(const CFileItem &item);
};

class CMediaListView : public CMediaViewAdapter {
public:
    CMediaListView() = default;
    ~CMediaListView() override;

    BOOL Create(HINSTANCE module, HWND parent, const RECT &rect) override;
    BOOL Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget) override;
    CFileItem *GetCurrentItem() override;
    void Move(const RECT &rect) override;

    // The path the list's next recording was made in; the picker takes it
    // after WM_MMS_RECORDING_ADDED.
    void GetRecordingPath(CString *out) const;

    CMediaListWnd *m_pWnd = nullptr;

protected:
    const CBaseWnd *Window() const override { return m_pWnd; }
};
