/*
 * Connects the messaging host to the modal viewers: CReadForm answers the host's calls, and
 * CReadFrame, a pop-up of zero size, does the work. Show has to come first, as it makes the frame
 * and its window; SetMessage then has the frame open the message and post itself a load. OnLoad
 * runs the viewer in a nested message loop, so a close or a release can arrive while it is still
 * on the stack. m_bLoading and m_bReleased put off the deletions until it has returned.
 */
#include "forms/read/ReadForm.h"

#include <algorithm>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/read/NotificationDlg.h"
#include "forms/read/ReadView.h"
#include "forms/read/ReportView.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "store/MessageOpening.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

const MSGMAP_ENTRY kReadFrameEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReadFrame::OnLoad>(WM_MMS_READFRAME_LOAD),
    MsgMap_Message<&CReadFrame::OnDialogActive>(WM_MMS_DIALOG_ACTIVE),
    MsgMap_Message<&CReadFrame::OnClose>(WM_MMS_CLOSE),
    MsgMap_End(),
};

// Publishes the window through the global object. CReadView::ShowMessage refuses to run while this
// handle is null, so it has to be set before a message is loaded.
void SetFormWindow(HWND hwnd)
{
    if (QVR_Global *global = QVR_Global::GetGlobal())
        global->m_hFormWnd = hwnd;
}

// Setting 122's bit that keeps read reports from being shown.
constexpr DWORD kHideReadReports = 0x10;

}  // namespace

// ---- CReadFrame ----

const MSGMAP CReadFrame::s_messageMap = {&CBaseWnd::s_messageMap, kReadFrameEntries};

const MSGMAP *CReadFrame::GetMessageMap() const
{
    return &s_messageMap;
}

CReadFrame::~CReadFrame()
{
    ForgetMessage();
}

void CReadFrame::Release()
{
    // OnLoad is still on the stack and uses this object, so the frame is only marked and closed
    // here; OnLoad deletes it on its way out. Either way the caller must drop its pointer.
    if (m_bLoading) {
        m_bReleased = TRUE;
        OnClose(0, 0);
        return;
    }
    delete this;
}

void CReadFrame::ForgetMessage()
{
    if (!m_pMessage)
        return;
    // The part folder goes first, because the message object is needed to delete it. A second call
    // finds null and does nothing.
    m_pMessage->DeletePartFolder();
    delete m_pMessage;
    m_pMessage = nullptr;
}

BOOL CReadFrame::Create(HWND parent, HWND *out)
{
    if (IsWindow()) {
        SetForegroundWindow(m_hWnd);
        return TRUE;
    }
    m_hParent = parent;
    RECT rect{};
    ::GetWindowRect(parent, &rect);
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!CBaseWnd::Create(READ_FRAME_CLASS, READ_FRAME_TITLE, WS_POPUP, rect.left, rect.top, 0, 0,
                          global ? global->m_hInstance : nullptr, parent, nullptr, reinterpret_cast<HBRUSH>(-1)))
        return FALSE;
    if (out)
        *out = m_hWnd;
    return TRUE;
}

HRESULT CReadFrame::LoadMessage(int mode, LPMESSAGE message)
{
    if (!message)
        return ERROR_INVALID_PARAMETER;
    // The viewer still shows the message it has.
    if (m_bLoading)
        return E_FAIL;
    // The old message goes before the new one is opened, so a failed open leaves the frame with no
    // message at all.
    ForgetMessage();
    auto *opened = new (std::nothrow) CMMSMessage;
    if (!opened)
        return E_FAIL;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    if (!opened->OpenFromMapi(message, folder, mode)) {
        delete opened;
        return E_FAIL;
    }
    m_pMessage = opened;
    m_nMode = mode;
    PostMessage(WM_MMS_READFRAME_LOAD, 0, 0);
    return S_OK;
}

// Marks the message opened and runs the viewer of its kind; then the host
// is told the item has been dealt with.
LRESULT CReadFrame::OnLoad(WPARAM, LPARAM)
{
    if (!m_pMessage || m_bLoading)
        return 0;
    // Read beforehand, since OnClose clears m_hParent when it arrives during the viewer's loop.
    const HWND host = m_hParent;
    CMMSMessage *message = m_pMessage;
    CMsgProps *props = message->GetProps();
    if (props) {
        m_nKey = props->GetKey();
        m_nState = props->GetState();
    }
    // A close or the form's release meanwhile only closes the dialogs and
    // the window: the viewer's loop returns into this frame.
    m_bLoading = TRUE;
    BOOL reportDeleted = FALSE;
    // A state without a case here shows nothing but still reaches the common ending, so the host
    // gets its IDOK for it too.
    switch (m_nState) {
    case MMS_KIND_MESSAGE:
    case MMS_KIND_VOICEMAIL:
        SipShowIM(SIPF_OFF);
        Msg_MarkOpened(message);
        CReadView::ShowMessage(message, host, Res_GetStringModule(), 0);
        break;
    case MMS_KIND_NOTIFICATION:
        Msg_MarkOpened(message);
        NotificationDlg_Show(message, host);
        break;
    case MMS_KIND_READ_REPORT:
        // A hidden read report is not marked opened, yet the host is still told that it has been
        // dealt with.
        if (Config_TestSettingBits(SETTING_BITS_HIDE_DLG_CONTROL, kHideReadReports))
            break;
        [[fallthrough]];
    case MMS_KIND_DELIVERY_REPORT:
        Msg_MarkOpened(message);
        reportDeleted = ReportView_Show(message, host, &m_nFolderTag);
        break;
    default:
        break;
    }
    m_bLoading = FALSE;

    // Tested before anything else is touched: after the deletion no member may be used, and the
    // destructor disposes of the message.
    if (m_bReleased) {
        delete this;
        return 1;
    }
    // Closed while the viewer ran: the message waited for it.
    if (!IsWindow()) {
        ForgetMessage();
        return 1;
    }
    // The Inbox shows the folder the report was deleted from once the
    // form closes.
    if (reportDeleted && m_nFolderTag == 0)
        message->GetParentFolderTag(&m_nFolderTag);
    ++m_nLoads;
    if (::IsWindow(host))
        PostMessageW(host, WM_COMMAND, IDOK, 0);
    return 1;
}

// A dialog that goes takes the newest entry off, whatever handle came in wParam. The list is
// therefore right only as long as dialogs close in the reverse order of their opening.
LRESULT CReadFrame::OnDialogActive(WPARAM wParam, LPARAM lParam)
{
    if (lParam) {
        if (m_nDialogs < READ_FRAME_MAX_DIALOGS)
            m_hDialogs[m_nDialogs++] = reinterpret_cast<HWND>(wParam);
    } else if (m_nDialogs > 0) {
        --m_nDialogs;
    }
    return 0;
}

LRESULT CReadFrame::OnClose(WPARAM, LPARAM)
{
    // A dialog that goes tells the frame, which would change the stack
    // under the loop.
    HWND dialogs[READ_FRAME_MAX_DIALOGS];
    const int count = m_nDialogs;
    std::copy(m_hDialogs, m_hDialogs + count, dialogs);
    // With three dialogs open, copies 2, 1 and 0 are closed in turn, whatever m_nDialogs becomes
    // meanwhile. Each close is sent and not posted, so one dialog has handled it before the next
    // is asked.
    for (int i = count - 1; i >= 0; --i)
        if (::IsWindow(dialogs[i]))
            SendMessageW(dialogs[i], WM_MMS_CLOSE, 0, 0);
    m_hParent = nullptr;
    m_nDialogs = 0;
    if (!m_bLoading)
        ForgetMessage();
    DestroyFrameWindow();
    return 0;
}

void CReadFrame::DestroyFrameWindow()
{
    if (!m_hWnd)
        return;
    const HWND hwnd = m_hWnd;
    // Cleared before the window is destroyed, so that a call coming back during the destruction
    // finds no window to destroy again.
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
}

// ---- CReadForm ----

CReadForm::CReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND parent)
    : m_pHost(host), m_pMessage(message), m_hParent(parent)
{
    if (m_pMessage)
        m_pMessage->AddRef();
}

CReadForm::~CReadForm()
{
    if (m_pMessage) {
        m_pMessage->Release();
        m_pMessage = nullptr;
    }
    // Released and not deleted, as the frame's viewer may still be running.
    if (m_pFrame)
        m_pFrame->Release();
    m_pFrame = nullptr;
}

HRESULT CReadForm::SetMessage(FORMTYPE type, LPMESSAGE message)
{
    if (!message)
        return ERROR_INVALID_PARAMETER;
    if (!m_pFrame)
        return S_OK;
    // The frame opens this message, but the form's own m_pMessage stays the one given at
    // construction, and that is the one the host is told of later.
    return m_pFrame->LoadMessage(int(type), message);
}

HRESULT CReadForm::CloseForm(BOOL)
{
    if (m_bClosed)
        return S_OK;
    // Set before the host is called, so that a CloseForm coming back from FormClosing returns at
    // once.
    m_bClosed = TRUE;
    if (m_pHost)
        m_pHost->FormClosing(this, m_pMessage, 0);
    // Posted, so this call does not wait for the host window to close.
    if (::IsWindow(m_hParent))
        PostMessageW(m_hParent, WM_CLOSE, 0, 0);
    m_hParent = nullptr;
    ULONG folderTag = 0;
    if (m_pFrame) {
        folderTag = m_pFrame->m_nFolderTag;
        Ui_CloseOwnMessageBox();
        if (m_pFrame->IsWindow()) {
            // Cleared before the frame's window is destroyed, so the global object does not keep a
            // dead handle.
            SetFormWindow(nullptr);
            m_pFrame->SendMessage(WM_MMS_CLOSE, 0, 0);
        }
    }
    // A report deleted from its view: the Inbox shows the folder it was in.
    Store_SwitchToFolder(folderTag);
    return S_OK;
}

HRESULT CReadForm::PreTranslateMsg(MSG *, BOOL *)
{
    return S_OK;
}

HRESULT CReadForm::OnMessageModified()
{
    return S_OK;
}

HRESULT CReadForm::DoAction(DWORD action, LPARAM, BOOL *)
{
    if (action != MSGFORM_ACTION_POSTPONE || !m_pHost || !m_pMessage)
        return S_OK;
    m_pHost->DoAction(this, m_pMessage, MSGFORMHOST_ACTION_CLOSE, nullptr);
    CloseForm(FALSE);
    return S_OK;
}

HRESULT CReadForm::GetMenuCapabilities(DWORD, DWORD *)
{
    return S_OK;
}

// A later call reuses the frame: its window is brought to the front and *body is left unwritten.
HRESULT CReadForm::Show(HWND *body)
{
    if (!m_pFrame) {
        m_pFrame = new (std::nothrow) CReadFrame;
        if (!m_pFrame)
            return E_OUTOFMEMORY;
    }
    const BOOL made = m_pFrame->Create(m_hParent, body);
    SetFormWindow(m_pFrame->m_hWnd);
    return made ? S_OK : E_FAIL;
}
