// The offer made before a picture goes into a message it would not fit: the
// message's size against the limit, the picture's size, smaller standard
// resolutions (and for a JPEG a quality) to re-encode the working copy to,
// then insert or cancel. The picked file itself is never written.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CMenuBar;

// Whole KB, rounded up.
DWORD ImageResize_SizeKB(DWORD bytes);
// The maximum send size in KB less the message's size in KB; 0 when that
// is not positive.
DWORD ImageResize_RoomKB(DWORD messageBytes);
// The resolution class of a picture of these sides: 4 (1280 x 1024) down to
// 0 (160 x 120), -1 for one within 160 x 120.
int ImageResize_ClassOfSize(int width, int height);
// The picture's class by the size reader of its type (JPEG, GIF, PNG, BMP,
// WBMP), its sides in *size; -1 when the size cannot be read or for another
// type.
int ImageResize_PictureClass(LPCWSTR path, MEDIA_TYPE type, SIZE *size);

// Offers the dialog over parent for the working copy of the picked picture
// when the copy does not fit the room the message (messageBytes without the
// picture) leaves. 1 when the copy may be inserted (unchanged or
// re-encoded): without room to measure against, when it fits, for a kind
// the dialog does not re-encode, for a small picture that is no JPEG, and
// when the user chose insert. 0 without a parent or copy, when the user
// cancelled, and when the dialog could not be made.
BOOL ImageResize_Offer(HWND parent, LPCWSTR source, LPCWSTR copy, DWORD messageBytes);

class CImageResizeDlg : public CBaseDialog {
public:
    CImageResizeDlg(LPCWSTR source, LPCWSTR copy, DWORD messageBytes);
    ~CImageResizeDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // When the screen turned: the texts again, the controls back at the top,
    // the scroll bar again. 0.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    // Frees the soft-key bar, the font and the brush, then closes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The picture's size in red while the copy is larger than the room.
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    // Ends with 1, only while the copy exists.
    LRESULT OnInsert(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelCommand(WPARAM wParam, LPARAM lParam);
    // Re-encodes the copy from the picked picture to the chosen resolution
    // and quality; the copy is replaced only by a complete new file.
    LRESULT OnResize(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position (while tracking, in whole lines). 0.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);

    // The soft keys, the message's and the picture's sizes and kind.
    void SetTexts();
    void SetScrollBar();
    // The scrolled controls moved by dy, the dialog painted again.
    void OffsetControls(int dy);
    // Reads the copy's sides; 0 x 0 when it cannot be read.
    void ReadCopySize();
    DWORD CopyKB() const;
    BOOL IsJpeg() const { return m_nSubtype == 1; }

    CString m_strSource;
    CString m_strTarget;
    int m_nClass = -1;
    DWORD m_nMessageSize = 0;
    WORD m_nSubtype = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    HFONT m_hFont = nullptr;
    HBRUSH m_hStaticBrush = nullptr;
    int m_nTopOffset = 0;
    CMenuBar *m_pMenuBar = nullptr;

protected:
    static const MSGMAP s_messageMap;

private:
    void FreeResources();
};
