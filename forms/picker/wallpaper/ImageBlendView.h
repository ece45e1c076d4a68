// CImageBlendView: the wallpaper dialog's preview. It shows the picture
// fitted into its window, dimmed, with the part the home screen will show
// framed and faded to the dialog's level; a tap moves that part along the
// one axis on which the picture is longer than the screen.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "media/Bitmap.h"

#define IMAGEBLENDVIEW_CLASS u"MMS_ImageBlendView"

class CImageBlendView : public CBaseWnd {
public:
    // target: the home screen's size in the current orientation; picture:
    // the file's size.
    CImageBlendView(int targetWidth, int targetHeight, int level, int pictureWidth, int pictureHeight);
    // Frees the picture; the window goes with the base.
    ~CImageBlendView() override;

    // The child window over rect of parent; 0 for a null rectangle.
    BOOL Create(HWND parent, const RECT *rect);
    // Decodes the picture fitted into *box, which receives the size shown,
    // and centres the visible part on it; 0 when it cannot be decoded.
    BOOL Load(LPCWSTR path, MEDIA_TYPE type, SIZE *box);
    // A new level (when given), the visible part moved by dx and dy (when
    // given) and held inside the picture.
    void SetLevel(const int *level, const int *dx, const int *dy, BOOL repaint);
    // The visible part in pixels of the picture scaled to cover the target:
    // x, y, width, height.
    void GetVisibleRect(int out[4]) const;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    // A tap, or the pen moved while down: the visible part is centred on it
    // along the free axis.
    LRESULT OnTap(WPARAM wParam, LPARAM lParam);

    CString m_strPath;
    MEDIA_TYPE m_dwType = MEDIA_TYPE(-2);
    PACKED_DIB *m_pPicture = nullptr;
    // The visible part: x, y, width, height in pixels of the picture shown.
    int m_rcVisible[4]{};
    int m_nLevel;
    SIZE m_szTarget;
    SIZE m_szDisplay{};
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    SIZE m_szPicture;

protected:
    static const MSGMAP s_messageMap;
};
