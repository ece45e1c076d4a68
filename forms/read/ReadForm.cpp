#include "forms/read/ReadForm.h"

#include <new>

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/UiHelpers.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

namespace {

const MSGMAP_ENTRY kReadFrameEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReadFrame::OnLoad>(WM_MMS_READFRAME_LOAD),
    MsgMap_Message<&CReadFrame::OnClose>(WM_MMS_CLOSE),
    MsgMap_End(),
};

void SetFormWindow(HWND hwnd)
{
    if (QVR_Global *global = QVR_Global::GetGlobal())
        global->m_hFormWnd = hwnd;
}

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

void CReadFrame::ForgetMessage()
{
    if (!m_pMessage)
        return;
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

// Nothing is shown yet: the message is only looked at, and the host is told
// it has been dealt with.
LRESULT CReadFrame::OnLoad(WPARAM, LPARAM)
{
    if (!m_pMessage)
        return 0;
    const HWND host = m_hParent;
    if (CMsgProps *props = m_pMessage->GetProps()) {
        m_nKey = props->GetKey();
        m_nState = props->GetState();
    }
    ++m_nLoads;
    if (::IsWindow(host))
        PostMessageW(host, WM_COMMAND, IDOK, 0);
    return 1;
}

LRESULT CReadFrame::OnClose(WPARAM, LPARAM)
{
    m_hParent = nullptr;
    ForgetMessage();
    if (m_hWnd) {
        const HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        DestroyWindow(hwnd);
    }
    return 0;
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
    delete m_pFrame;
    m_pFrame = nullptr;
}

HRESULT CReadForm::SetMessage(FORMTYPE type, LPMESSAGE message)
{
    if (!message)
        return ERROR_INVALID_PARAMETER;
    if (!m_pFrame)
        return S_OK;
    return m_pFrame->LoadMessage(int(type), message);
}

HRESULT CReadForm::CloseForm(BOOL)
{
    if (m_bClosed)
        return S_OK;
    m_bClosed = TRUE;
    if (m_pHost)
        m_pHost->FormClosing(this, m_pMessage, 0);
    if (::IsWindow(m_hParent))
        PostMessageW(m_hParent, WM_CLOSE, 0, 0);
    m_hParent = nullptr;
    if (m_pFrame) {
        Ui_CloseOwnMessageBox();
        if (m_pFrame->IsWindow()) {
            SetFormWindow(nullptr);
            m_pFrame->SendMessage(WM_MMS_CLOSE, 0, 0);
        }
    }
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

HRESULT CReadForm::GetMenuCapabilities(DWORD, DWORD *capabilities)
{
    if (capabilities)
        *capabilities = 2;
    return S_OK;
}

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
