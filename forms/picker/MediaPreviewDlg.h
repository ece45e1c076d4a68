// CMediaPreviewDlg: one file of the media picker shown full screen before
// the person chooses it, in the viewer the read side shows that kind in: a
// picture, a drawing or a video. Its soft keys choose the file or cancel,
// and a still picture can be made the wallpaper from there.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"

class CFileItem;
class CImageView;
class CMenuBar;
class CSVGLargeView;
class CVideoView;

class CMediaPreviewDlg : public CBaseDialog {
public:
    CMediaPreviewDlg();
    // Leaves the form, then the viewers, the bar and the status icon go.
    ~CMediaPreviewDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A turn: the dialog full screen again and the viewer over its new
    // client area. An input-panel change is the video view's alone.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The wallpaper command stays enabled for a JPEG, GIF, PNG or BMP that
    // was decoded and may be used; 1 without a menu.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnWallpaper(WPARAM wParam, LPARAM lParam);
    LRESULT OnChoose(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    // Losing the person pauses what plays: the video unless its engine
    // plays on by itself, and the drawing.
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);

    // Whether the wallpaper command is offered now.
    BOOL CanBeWallpaper() const;

    // At most one viewer exists, by the item's kind.
    std::unique_ptr<CImageView> m_pImageView;
    std::unique_ptr<CVideoView> m_pVideoView;
    std::unique_ptr<CSVGLargeView> m_pSvgView;
    // The caller's.
    CFileItem *m_pItem = nullptr;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    // Shown in the picture's place when it cannot be decoded.
    HICON m_hStatusIcon = nullptr;
    BOOL m_bDecodeFailed = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The viewer of the type over the client area, playing at once. A kind
    // without one loads nothing and succeeds; FALSE for a null path or a
    // viewer that cannot be made.
    BOOL LoadViewer(LPCWSTR path, MEDIA_TYPE type);
    BOOL LoadPicture(LPCWSTR path, MEDIA_TYPE type, const RECT &area);
    void DestroyViewers();
};

// Runs the preview of item modally over parent: *chosen becomes 1 when the
// person chose the file there, and is left as it was otherwise. 0 for a
// null item or no memory, else 1.
BOOL MediaPreviewDlg_Show(HWND parent, CFileItem *item, int *chosen);

// The preview command of an item whose type the media player plays: a
// temporary copy of it opens in the player (Shell_OpenTempCopy, owned by
// owner, which refuses programs) instead of the preview. FALSE, with nothing
// opened, for a null item, a folder or capture entry, or a type the player
// does not play.
BOOL MediaPreviewDlg_OpenInPlayer(HWND owner, const CFileItem *item);
