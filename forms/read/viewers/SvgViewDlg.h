// CSVGViewDlg: the full-screen modal dialog that plays one SVG drawing in a
// CSVGLargeView, as the message objects and part list dialogs open it for a
// drawing part.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "forms/read/viewers/SvgLargeView.h"

class CMenuBar;

// Plays at once; Done or WM_MMS_CLOSE ends it.
class CSVGViewDlg : public CBaseDialog {
public:
    CSVGViewDlg();
    ~CSVGViewDlg() override;

    // Lowers the input panel and shows the drawing modally, owned by parent;
    // 0 for a null or empty path, else 1 whatever the dialog's result. The
    // type is the drawing's media type word, kept for the caller.
    static int Show(HWND parent, LPCWSTR path, MEDIA_TYPE type);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnTooltipClosed(WPARAM wParam, LPARAM lParam);
    // The screen less the navigation and soft-key bands; the bar and the
    // view made again there, the drawing played from its start.
    void Relayout();

    CString m_strPath;
    MEDIA_TYPE m_dwType = MEDIA_TYPE_UNKNOWN;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<CSVGLargeView> m_pView;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL CreateMenuBar();
    // A new view over the client area, focused, playing the drawing; FALSE
    // when there is no memory for it.
    BOOL CreateView();
};
