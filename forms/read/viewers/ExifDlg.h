// The picture details dialog: the camera information of a JPEG picture as
// thirteen labelled values on a page that scrolls (CExifPage) under a title
// strip. It only reads the record, which stays the caller's.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/PageHostDlg.h"
#include "media/Exif.h"

// The page of values, a child of the dialog: portrait and landscape
// templates, each value control a read-only edit that scrolls itself into
// view when it gets the focus.
class CExifPage : public CScrollDialog {
public:
    CExifPage();
    // Deletes the labels' font; the value controls get their own procedures
    // back when they are still there.
    ~CExifPage() override;

    // Makes the page on parent from the template of the screen's shape; 0
    // without a parent or record, or when the page cannot be made.
    BOOL Create(const EXIF_INFO *info, HWND parent);
    // The values as the record gives them (Exif_FormatValue): make, model and
    // software keep their template text when the record has none, the
    // others are emptied.
    void FillValues();

    HBRUSH OnCtlColorBtn(HDC dc, HWND button) override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam) override;
    // Lines of 10, pages of the client height, the thumb followed in whole
    // lines; the controls move by what the position moved.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam) override;
    // Below the title strip, the screen's width, the visible height.
    void PlaceWindow() override;
    int GetPageHeight() override;

    // The focus-follow procedure of the value controls.
    static LRESULT ValueProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HFONT m_hLabelFont = nullptr;
    const EXIF_INFO *m_pInfo = nullptr;
    // Each value control's procedure before the focus-follow one.
    WNDPROC m_valueProcs[EXIF_VALUE_COUNT]{};

private:
    // A value that took the focus is scrolled into view: the first to the
    // top, the last to the end.
    void ScrollIntoView(HWND value, int index);
};

class CExifDlg : public CPageHostDlg {
public:
    CExifDlg();
    ~CExifDlg() override;

    // Shows the record modally, owned by parent; 0 for a null record, else
    // the dialog's result.
    static int Show(const EXIF_INFO *info, HWND parent);

    // Done, IDOK and IDCANCEL end the dialog with 1.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;

    std::unique_ptr<CExifPage> m_pPage;
    const EXIF_INFO *m_pInfo = nullptr;

protected:
    BOOL CreatePage() override;
    HWND PageWindow() const override;
    CString GetTitle() override;
};
