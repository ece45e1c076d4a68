// The base of the compose window's slide panels: one child window per kind
// of slide content. A panel draws what the frame gave it, frames itself when
// focused and turns taps, long presses and keys into commands and
// notifications for its parent; it never touches the message itself.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

constexpr MEDIA_TYPE SLIDEITEM_NO_TYPE = MEDIA_TYPE(0xFFFF0000u);

// SetAttribute's ids.
enum : int {
    SLIDEITEM_ATTR_BACKGROUND = 0,
    SLIDEITEM_ATTR_TEXT_COLOUR = 1,
    SLIDEITEM_ATTR_ENABLED = 3,
};

// Positions of the panels' sub-menus in the forms' context menu.
enum : int {
    SLIDEITEM_MENU_NONE = -1,
    SLIDEITEM_MENU_SOUND = 3,
    SLIDEITEM_MENU_VISUAL = 4,
    SLIDEITEM_MENU_TEXT = 5,
};

class CSlideItem : public CBaseWnd {
public:
    CSlideItem(BOOL disabled, int composeKind, int menuIndex);
    ~CSlideItem() override;
    const MSGMAP *GetMessageMap() const override;

    // A visible child of parent, of the class and the rectangle given.
    BOOL CreatePanel(LPCWSTR className, HWND parent, const RECT &rect);

    virtual BOOL SetContent(const CString &path, MEDIA_TYPE type) = 0;
    virtual BOOL RemoveContent();
    virtual BOOL SetAttribute(DWORD value, int which);
    virtual BOOL QueryValue(int *value);
    virtual BOOL Refresh();
    virtual BOOL HasFocus();
    virtual BOOL Reset();
    virtual void DrawFocusFrame(HDC dc);
    // Message handlers: each map entry calls the one of the message's name.
    virtual LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    // wParam a gesture id (9 hold, 10 select) or the button's key state,
    // lParam the client point.
    virtual LRESULT OnTap(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    // Not virtual in the panels' table: the maps reach them directly.
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);

    const CString &GetPath() const { return m_strPath; }
    MEDIA_TYPE GetMediaType() const { return m_nMediaType; }
    COLORREF GetBackColor() const { return m_crBack; }
    BOOL IsDisabled() const { return m_bDisabled; }

    CString m_strPath;
    MEDIA_TYPE m_nMediaType = SLIDEITEM_NO_TYPE;
    COLORREF m_crBack = 0xFFFFFF;
    BOOL m_bDisabled;
    int m_nComposeKind;
    int m_nMenuIndex;
    UINT m_nTapCommand = 0;
    HMENU m_hMenu = nullptr;

protected:
    static const MSGMAP s_messageMap;

    // The gesture rule: while the gesture interface is loaded only a hold or
    // a select acts, never a plain button press. TRUE when this input may go
    // on.
    static BOOL GestureAllows(WPARAM wParam);
    // The thumbnail of a picture or video for the client area shrunk by 4,
    // transparent parts on the background; it commits no DRM right. Null
    // when the window has no area.
    PACKED_DIB *LoadPreview(const CString &path, MEDIA_TYPE type);
    // A valid thumbnail centred in rect, else the type's placeholder icon,
    // else the picture icon.
    static void DrawPreviewOrIcon(HDC dc, const RECT &rect, const PACKED_DIB *preview, const CString &path,
                                  MEDIA_TYPE type);
    // An icon of the resource library at (x, y), 16 units square.
    static void DrawSmallIcon(HDC dc, UINT iconId, int x, int y);
    // A memory DC of the client size filled with the background, with the
    // panels' bold font and a transparent text background; null when any
    // part fails. EndBuffer copies it to dc and frees it.
    struct DRAW_BUFFER {
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ oldBitmap = nullptr;
        HFONT font = nullptr;
        HGDIOBJ oldFont = nullptr;
        RECT client{};
    };
    BOOL BeginBuffer(HDC target, DRAW_BUFFER *buffer);
    void EndBuffer(HDC target, DRAW_BUFFER *buffer);
};
