// The report view: what the read form shows for a delivery or a read
// report. A full-screen dialog with the report's title and status on its
// band and a sentence naming the reported message's subject, recipients and
// the report's time. It can have the transport delete the report, on its
// soft key or, when reports go once read, on Done.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/PolicyWatch.h"
#include "forms/toolkit/UiHelpers.h"

class CMMSMessage;
class CMenuBar;

// The controls whose places the view keeps: title, status, report text.
#define REPORT_PLACE_COUNT 3

class CReportView : public CWhiteDialog {
public:
    CReportView() = default;
    // Tells the form the view went; the font, the bar, the brush and the
    // policy watch go with it.
    ~CReportView() override;

    const MSGMAP *GetMessageMap() const override;
    // Done: the delete request when reports go once read, then the end.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    // A turn of the screen lays the view out again.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM lParam);
    // Delete (1444): the delete request, then the end.
    LRESULT OnDelete(WPARAM wParam, LPARAM lParam);

    CMMSMessage *m_pMessage = nullptr;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    HWND m_hParent = nullptr;
    HFONT m_hLabelFont = nullptr;
    HBRUSH m_hBackBrush = nullptr;
    // The room around the report text in the portrait layout.
    int m_nMargin = 0;
    DLGITEM_PLACE m_places[REPORT_PLACE_COUNT]{};
    // 1 once the transport took a delete request.
    int m_bDeleted = 0;
    // The report's folder when the transport took the request.
    ULONG m_nFolderTag = 0;
    CPolicyWatch m_policy;

protected:
    static const MSGMAP s_messageMap;

private:
    void FillTexts();
    // Records the margin for the orientation and places the band and the
    // three texts.
    void Layout();
    // The band across the screen, its height kept.
    void StretchBand();
    // The three texts at their recorded left, top and height, as wide as
    // the screen less the margin.
    void PlaceControls();
    int PlacedWidth() const;
    // Asks the transport to delete the report; TRUE when it was asked,
    // else the user is told and nothing changes.
    BOOL RequestDelete();
    // The view and the form are both still there after a nested modal step.
    BOOL StillShown() const;
};

// Shows the report modally over parent. 0 for a null message or no memory
// (*folderTag untouched); else *folderTag gets the folder the report was
// deleted from (0 when it was not) and the result is 1 when the transport
// took a delete request.
int ReportView_Show(CMMSMessage *message, HWND parent, ULONG *folderTag);
