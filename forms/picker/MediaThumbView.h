// The media picker's thumbnail view: the folder's pictures and videos as a
// grid of small pictures over a background bitmap, with cells for the
// sub-folders and the camera, a DRM mark on protected items, and a menu on
// a held file. The grid itself, its paging, keys and focus, is CThumbWnd's;
// this window fills in its hooks and tells the picker (its parent) what the
// user chose. UI thread only.
#pragma once

#include <memory>

#include "forms/picker/MediaView.h"
#include "forms/toolkit/ThumbWnd.h"

class CMediaThumbWnd : public CThumbWnd {
public:
    CMediaThumbWnd();
    // The context menu and the background go before the grid's cells.
    ~CMediaThumbWnd() override;

    // The background for the orientation the screen now has, then the grid
    // laid out anew.
    void Move(const RECT *rect) override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    void DrawItemContent(HDC dc, const RECT *rect, int cell) override;
    void DrawItemNoThumbnail(HDC dc, const RECT *rect, int cell) override;
    void DrawFolderCaption(const THUMB_CELL_TEXT *text) override;
    void DrawSpecialEntry(const THUMB_CELL_TEXT *text, BOOL kind3) override;
    void DrawUnfocusedBackground(HDC dc, int cell) override;
    void DrawCellOverlay(HDC dc, const RECT *rect, int cell) override;
    void OnFocusChanged(const POINT *tap, int code) override;
    void OnItemActivate() override;

    // The grid in the rectangle of parent, its cells as many as the screen
    // class and orientation give.
    BOOL Create(HINSTANCE module, HWND parent, const RECT *rect);
    // Shows the list (not owned) with the item at selection focused; type
    // is the pick's media type word and sizeBudget the bytes left in the
    // message, which decide whether the camera cells are offered.
    BOOL Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget);
    // The item of the focused cell; null when it shows none.
    CFileItem *GetCurrentItem();

    LRESULT OnSetFocusMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreview(WPARAM wParam, LPARAM lParam);
    LRESULT OnProperties(WPARAM wParam, LPARAM lParam);
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);

    // The menu of the last hold, kept until the next hold or the window
    // goes.
    HMENU m_hContextMenu = nullptr;
    MEDIA_TYPE m_nType = 0;
    DWORD m_dwSizeBudget = 0;
    BOOL m_bEmpty = FALSE;
    HBITMAP m_hBackground = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void LoadBackground();
    // The menu of a held file at the screen point; its commands come to
    // this window.
    void TrackContextMenu(const CFileItem &item, POINT screen);
    HWND Picker() const { return GetParent(); }
};

// The thumbnail view as the picker's CMediaView.
class CMediaThumbView : public CMediaViewAdapter {
public:
    CMediaThumbView() = default;

    BOOL Create(HINSTANCE module, HWND parent, const RECT &rect) override;
    BOOL Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget) override;
    CFileItem *GetCurrentItem() override;
    void Move(const RECT &rect) override;

    std::unique_ptr<CMediaThumbWnd> m_pWnd;

protected:
    const CBaseWnd *Window() const override { return m_pWnd.get(); }
};
