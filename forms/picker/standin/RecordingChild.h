// The stand-in picker's sound list until the real one comes: a child where
// the list window will stand, with the record toolbar docked along its
// bottom edge. It makes the next recording's path as the list does, and
// passes on to the picker what the toolbar tells it.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"

class CRecordToolbar;

#define PICKER_RECORDING_CHILD_CLASS u"PickerRecordingChild"

class CPickerRecordingChild : public CBaseWnd {
public:
    CPickerRecordingChild();
    ~CPickerRecordingChild() override;
    const MSGMAP *GetMessageMap() const override;

    // At rect of parent's client area with the toolbar docked; a file left
    // at the next recording's path is deleted. 0 when either window fails.
    BOOL Create(HWND parent, const RECT &rect);
    // The sound the toolbar plays; null for none.
    void SelectFile(LPCWSTR path);
    // Where the next recording is made; the picker's result after
    // WM_MMS_RECORDING_ADDED.
    const CString &GetRecordingPath() const { return m_strRecording; }

    LRESULT OnMarkCurrentItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecordingAdded(WPARAM wParam, LPARAM lParam);
    LRESULT OnTooltipClosed(WPARAM wParam, LPARAM lParam);

    std::unique_ptr<CRecordToolbar> m_pToolbar;
    CString m_strRecording;

protected:
    static const MSGMAP s_messageMap;

private:
    LRESULT PassOn(UINT msg, WPARAM wParam, LPARAM lParam);
};
