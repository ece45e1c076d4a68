/*
 * Hosts the record toolbar in a child window and relays its notifications to the parent. Create
 * makes the window first, then the toolbar inside it, then settles the recording path that both
 * the toolbar and GetRecordingPath use. The three message handlers all end in PassOn, which posts
 * the message on unchanged.
 */
#include "forms/picker/standin/RecordingChild.h"

#include "core/files/FileUtils.h"
#include "core/files/RecordFiles.h"
#include "core/framework/ResModule.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/FormMessages.h"

namespace {

const MSGMAP_ENTRY kRecordingChildEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPickerRecordingChild::OnMarkCurrentItem>(WM_MMS_MARK_CURRENT_ITEM),
    MsgMap_Message<&CPickerRecordingChild::OnRecordingAdded>(WM_MMS_RECORDING_ADDED),
    MsgMap_Message<&CPickerRecordingChild::OnTooltipClosed>(WM_MMS_TOOLTIP_CLOSED),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CPickerRecordingChild::s_messageMap = {&CBaseWnd::s_messageMap, kRecordingChildEntries};

CPickerRecordingChild::CPickerRecordingChild() = default;

// The toolbar goes before the window it lives in.
CPickerRecordingChild::~CPickerRecordingChild()
{
    m_pToolbar.reset();
}

const MSGMAP *CPickerRecordingChild::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CPickerRecordingChild::Create(HWND parent, const RECT &rect)
{
    if (!CBaseWnd::Create(PICKER_RECORDING_CHILD_CLASS, u"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, Res_GetStringModule(), parent, nullptr,
                          reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE)))
        return FALSE;
    m_pToolbar = std::make_unique<CRecordToolbar>();
    if (!m_pToolbar->Create(m_hWnd)) {
        // A null m_pToolbar marks the failure, and SelectFile then does nothing.
        m_pToolbar.reset();
        return FALSE;
    }
    m_pToolbar->ShowWindow(SW_SHOW);
    // An earlier recording there is not this pick's.
    Record_MakeNewFileName(&m_strRecording);
    // The old file has to go before the toolbar is given the name, or a stale sound could pass for
    // the new recording.
    File_Delete(m_strRecording);
    m_pToolbar->SetNewFileName(m_strRecording);
    return TRUE;
}

void CPickerRecordingChild::SelectFile(LPCWSTR path)
{
    if (m_pToolbar)
        m_pToolbar->SetFile(path, nullptr);
}

LRESULT CPickerRecordingChild::PassOn(UINT msg, WPARAM wParam, LPARAM lParam)
{
    const HWND picker = GetParent();
    // Posted rather than sent: the toolbar's notification returns before the picker acts on it.
    // Both parameters travel as they are, so whatever they refer to must still be valid when the
    // picker takes the message from its queue.
    if (picker && ::IsWindow(picker))
        ::PostMessageW(picker, msg, wParam, lParam);
    return 0;
}

LRESULT CPickerRecordingChild::OnMarkCurrentItem(WPARAM wParam, LPARAM lParam)
{
    return PassOn(WM_MMS_MARK_CURRENT_ITEM, wParam, lParam);
}

LRESULT CPickerRecordingChild::OnRecordingAdded(WPARAM wParam, LPARAM lParam)
{
    return PassOn(WM_MMS_RECORDING_ADDED, wParam, lParam);
}

LRESULT CPickerRecordingChild::OnTooltipClosed(WPARAM wParam, LPARAM lParam)
{
    return PassOn(WM_MMS_TOOLTIP_CLOSED, wParam, lParam);
}
