#include "forms/compose/ComposeWindow.h"

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/include/pravel/PravelExports.h"
#include "forms/toolkit/FormMessages.h"

namespace {

const MSGMAP_ENTRY kComposeWindowEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CComposeWindow::CloseCompose>(IDOK),
    MsgMap_Command<&CComposeWindow::CloseCompose>(1143),
    MsgMap_Command<&CComposeWindow::CloseCompose>(1378),
    MsgMap_Command<&CComposeWindow::CloseCompose>(40151),
    MsgMap_Message<&CComposeWindow::CloseCompose>(WM_USER + 958),
    MsgMap_Command<&CComposeWindow::SendCompose>(40020),
    MsgMap_Message<&CComposeWindow::SendCompose>(WM_USER + 959),
    MsgMap_Command<&CComposeWindow::OnSendAsSms>(40753),
    MsgMap_Message<&CComposeWindow::OnPolicyClose>(WM_USER + 303),
    MsgMap_Message<&CComposeWindow::OnInsertFile>(WM_USER + 904),
    MsgMap_Message<&CComposeWindow::OnStartupAttachment>(WM_MMS_STARTUP_ATTACHMENT),
    MsgMap_Command<&CComposeWindow::OnEditMode>(40746),
    MsgMap_Message<&CComposeWindow::OnMessageKindChanged>(WM_MMS_KIND_CHOSEN),
    MsgMap_Message<&CComposeWindow::OnRecipientsPresent>(WM_MMS_HEADER_RECIPIENTS_PRESENT),
    MsgMap_Message<&CComposeWindow::OnAttachmentsChanged>(WM_MMS_ATTACHMENTS_CHANGED),
    MsgMap_Message<&CComposeWindow::OnVoiceRecording>(WM_MMS_VOICE_RECORDING),
    MsgMap_Message<&CComposeWindow::OnUnloadVideo>(WM_USER + 233),
    MsgMap_Message<&CComposeWindow::OnHeaderReady>(WM_MMS_HEADER_READY),
    MsgMap_Message<&CComposeWindow::OnHeaderGrown>(WM_MMS_HEADER_RESIZED),
    MsgMap_Message<&CComposeWindow::OnHeaderPlaced>(WM_MMS_HEADER_MOVED),
    MsgMap_Message<&CComposeWindow::OnShowCaret>(WM_MMS_SHOW_CARET),
    MsgMap_Message<&CComposeWindow::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CComposeWindow::OnSlideItemKey>(WM_MMS_SLIDEITEM_KEY),
    MsgMap_Message<&CComposeWindow::OnDialogActive>(WM_MMS_DIALOG_ACTIVE),
    MsgMap_Message<&CComposeWindow::OnCloseRequest>(WM_MMS_CLOSE),
    MsgMap_Message<&CComposeWindow::OnActivateForm>(WM_MMS_ACTIVATE_FORM),
    MsgMap_Message<&CComposeWindow::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_Message<&CComposeWindow::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CComposeWindow::OnTimer>(WM_TIMER),
    MsgMap_Message<&CComposeWindow::OnSize>(WM_SIZE),
    MsgMap_Message<&CComposeWindow::OnMove>(WM_MOVE),
    MsgMap_Message<&CComposeWindow::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CComposeWindow::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CComposeWindow::OnGesture>(WM_GESTURE),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CComposeWindow::s_messageMap = {&CComposerFrame::s_messageMap, kComposeWindowEntries};

const MSGMAP *CComposeWindow::GetMessageMap() const
{
    return &s_messageMap;
}

CComposeWindow::CComposeWindow(CComposeForm *form, LPCWSTR initialText) : CComposerFrame(form, initialText) {}

CComposeWindow::~CComposeWindow()
{
    CString temp;
    if (Path_GetContentTempFolder(&temp))
        File_DeleteTree(temp);
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    m_nPickFlag = 0;
}

LRESULT CComposeWindow::OnCloseRequest(WPARAM, LPARAM)
{
    if (m_hHostWnd) {
        SetWindowTextW(m_hHostWnd, m_strHostTitle);
        if (::IsWindow(m_hHostWnd))
            PostMessageW(m_hHostWnd, WM_CLOSE, 0, 0);
        m_hHostWnd = nullptr;
    }
    if (!IsWindow())
        return 0;
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    const HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
    return 0;
}
