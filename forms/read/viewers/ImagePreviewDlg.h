// CImagePreviewDlg: a picture shown full-screen in a CImageView, with a menu
// whose command hands the picture to the wallpaper dialog while it can be
// one.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"

class CImageView;
class CMenuBar;

class CImagePreviewDlg : public CBaseDialog {
public:
    CImagePreviewDlg();
    ~CImagePreviewDlg() override;

    // The dialog of template 208 of the string module, owned by parent when
    // ownedByParent is set, else by parent's parent; parent owns the rights
    // dialogs a protected picture shows. 0 for a null or empty path or no
    // memory, else the dialog's result.
    static int Show(HWND parent, LPCWSTR path, MEDIA_TYPE type, BOOL ownedByParent);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The wallpaper command stays enabled for a JPEG, GIF, PNG or BMP that
    // was shown and may be used; 1 without a menu.
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnWallpaper(WPARAM wParam, LPARAM lParam);

    // Whether the wallpaper command is offered now.
    BOOL CanBeWallpaper() const;

    CString m_strPath;
    std::unique_ptr<CImageView> m_pView;
    MEDIA_TYPE m_dwType = MEDIA_TYPE_UNKNOWN;
    HICON m_hIcon = nullptr;
    HWND m_hOwner = nullptr;
    // The picture could not be shown: the placeholder stands in for it.
    BOOL m_bFailed = FALSE;
    std::unique_ptr<CMenuBar> m_pMenuBar;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateMenuBar();
    // A view over the client area showing the picture, or the placeholder
    // when it cannot be shown; FALSE only without memory for the view.
    BOOL LoadPicture();
    // Between the bars, the view over the new client area.
    void Relayout();
    void DeleteChildren();
};
