// One cell of a thumbnail grid: a picture or a type icon inside a frame
// whose colour and width show the cell's state. Taps and keys go to the
// parent grid, which owns the cells, places them and gives them their items
// (and owns the pictures it gives).
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

enum : int {
    SUBALBUM_SELECTED = 1,
    SUBALBUM_NORMAL = 2,
    SUBALBUM_DROP_TARGET = 3,
};

constexpr MEDIA_TYPE SUBALBUM_NO_TYPE = MEDIA_TYPE(0xFFFF0000u);

class CSubAlbumWnd : public CBaseWnd {
public:
    CSubAlbumWnd() = default;
    ~CSubAlbumWnd() override = default;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;

    // Posts WM_MMS_CELL_TAPPED (item, screen point) to the parent.
    virtual LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    // The picture centred in the inner area, else the type icon, else the
    // inner area white. Non-zero: the frame is drawn over it.
    virtual BOOL DrawContent(HDC dc);

    // A visible child "SubAlbumWnd" over the rectangle.
    BOOL Create(HINSTANCE instance, int left, int top, int right, int bottom, HWND parent);
    void SetInnerRect(int left, int top, int right, int bottom);
    // The kind is kept for the grid; no drawing depends on it.
    void SetItem(PACKED_DIB *picture, int item, int kind, LPCWSTR caption, MEDIA_TYPE type);
    // Repaints only the frame strips around the inner area.
    void SetSelectState(int state);
    // What a tap posts: the point in screen coordinates.
    void PostMenuRequest(LPARAM clientPoint);

    RECT m_rcInner{};
    PACKED_DIB *m_pPicture = nullptr;
    MEDIA_TYPE m_nType = SUBALBUM_NO_TYPE;
    CString m_strCaption;
    int m_nItem = -1;
    int m_nState = SUBALBUM_NORMAL;
    int m_nKind = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    void DrawFrame(HDC dc);
};
