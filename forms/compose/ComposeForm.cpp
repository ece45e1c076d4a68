/*
 * Connects the messaging host to the compose window and owns both that window and the message
 * being composed. SetMessage binds a host message and LoadMessage passes it to the window if there
 * is one; CreateWindow builds the window on first use. CloseForm finishes editing, reports the
 * stored message and the close action to the host, and then closes the windows. A postpone request
 * through DoAction ends in the same close, while the objects themselves live until the destructor.
 */
#include "forms/compose/ComposeForm.h"

#include <new>

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeWindow.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/UiHelpers.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/SlideModel.h"

namespace {

void SetFormWindow(HWND hwnd)
{
    if (QVR_Global *global = QVR_Global::GetGlobal())
        global->m_hFormWnd = hwnd;
}

}  // namespace

CComposeForm::CComposeForm(IMessageFormHostEx *host) : m_pHost(host) {}

CComposeForm::~CComposeForm()
{
    // The window goes first, since its content and slide model point into the message.
    delete m_pWindow;
    m_pWindow = nullptr;
    if (m_pMessage) {
        m_pMessage->DeletePartFolder();
        delete m_pMessage;
        m_pMessage = nullptr;
    }
}

// The new message is bound before anything lets go of the old one: the
// frame's content and slide model point into the old object until they are
// dropped, and a message that cannot be bound must leave the form as it was.
HRESULT CComposeForm::SetMessage(FORMTYPE type, LPMESSAGE message)
{
    if (!message)
        return ERROR_INVALID_PARAMETER;
    auto *bound = new (std::nothrow) CMMSMessage;
    if (!bound)
        return E_OUTOFMEMORY;
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    if (!bound->OpenFromMapi(message, folder, int(type))) {
        delete bound;
        return E_OUTOFMEMORY;
    }
    if (m_pWindow) {
        delete m_pWindow->m_pSlideModel;
        m_pWindow->m_pSlideModel = nullptr;
        m_pWindow->m_pContent = nullptr;
        m_pWindow->m_pMessage = nullptr;
    }
    delete m_pMessage;
    m_pMessage = nullptr;
    return LoadMessage(int(type), bound);
}

HRESULT CComposeForm::CloseForm(BOOL)
{
    // Set before anything else runs and not reset here, so a second close, even one arriving
    // during the calls below, returns at once.
    if (m_bClosing)
        return S_OK;
    m_bClosing = TRUE;

    HWND hostWnd = nullptr;
    HWND composeWnd = nullptr;
    // The handles are copied now so that the closing steps at the end can work from them without
    // touching the window object again.
    if (m_pWindow && m_pWindow->IsWindow()) {
        hostWnd = m_pWindow->m_hHostWnd;
        composeWnd = m_pWindow->m_hWnd;
        m_pWindow->FinishEditing(TRUE, !m_bKeepChanges);
    }

    if (m_pHost && m_pMessage) {
        m_pMessage->DeletePartFolder();
        IMessage *stored = m_pMessage->OpenMapiMessage();
        CMMSGlobal *global = Forms_GetMMSGlobal();
        // The form pointer is compared as well as the flag, so a refusal meant for another form is
        // neither used nor cleared here.
        if (global && global->m_bRefuseForm && global->m_pRefusedForm == this) {
            // The request was refused before the user saw the form: nothing
            // was composed, and an edit leaves its draft where it was.
            const int action = m_pWindow ? m_pWindow->GetComposeAction() : COMPOSE_MODE_NEW;
            if (stored)
                m_pHost->FormClosing(this, stored, action == COMPOSE_MODE_EDIT ? DWORD(COMPOSE_CLOSE_NOTHING) : DWORD(COMPOSE_CLOSE_DISCARD));
            global->m_bRefuseForm = FALSE;
            global->m_pRefusedForm = nullptr;
        } else if (stored) {
            m_pHost->FormClosing(this, stored, m_nCloseAction);
        }
        if (stored)
            stored->Release();
    }

    SetFormWindow(nullptr);
    if (hostWnd && ::IsWindow(hostWnd))
        PostMessageW(hostWnd, WM_CLOSE, 0, 0);
    // Checked again because the host may have destroyed the window meanwhile. The host window's
    // close is posted and handled later, whereas this one is sent and has been processed when
    // CloseForm returns; an open message box is closed before it.
    if (composeWnd && ::IsWindow(composeWnd)) {
        Ui_CloseOwnMessageBox();
        SendMessageW(composeWnd, WM_MMS_CLOSE, 0, 0);
    }
    return S_OK;
}

HRESULT CComposeForm::PreTranslateMsg(MSG *, BOOL *)
{
    return S_OK;
}

HRESULT CComposeForm::OnMessageModified()
{
    return S_OK;
}

HRESULT CComposeForm::DoAction(DWORD action, LPARAM, BOOL *)
{
    if (action != MSGFORM_ACTION_POSTPONE || !m_pHost)
        return S_OK;
    if (m_pMessage) {
        if (IMessage *stored = m_pMessage->OpenMapiMessage()) {
            m_pHost->DoAction(this, stored, MSGFORMHOST_ACTION_CLOSE, nullptr);
            stored->Release();
        }
    }
    // Must precede CloseForm, which passes the inverse of this flag to FinishEditing.
    m_bKeepChanges = FALSE;
    CloseForm(FALSE);
    return S_OK;
}

HRESULT CComposeForm::GetMenuCapabilities(DWORD, DWORD *capabilities)
{
    if (capabilities)
        *capabilities = 2;
    return S_OK;
}

// A null message changes nothing: the frame may still be working on the one
// the form has.
HRESULT CComposeForm::LoadMessage(int mode, CMMSMessage *message)
{
    if (!message)
        return ERROR_INVALID_PARAMETER;
    // The form takes ownership, and the old pointer is overwritten without being freed; a caller
    // replacing a message must delete the former one first, as SetMessage does.
    m_pMessage = message;
    if (!m_pWindow)
        return S_OK;
    return m_pWindow->LoadMessage(mode, message);
}

HRESULT CComposeForm::CallHost(IMessageFormEx *form, LPMESSAGE message, DWORD action, MESSAGEFIELDS *fields)
{
    if (!m_pHost)
        return E_FAIL;
    return m_pHost->DoAction(form, message, action, fields);
}

HRESULT CComposeForm::CreateWindow(HWND parent, HWND *body, const COMPOSE_FIELDS *fields, int messageState,
                                   BOOL editMode, int startupAction, LPCWSTR messageClass, BOOL filtered)
{
    // This is only the starting value: it is what the host hears at close if nothing sets another
    // action on the way.
    m_nCloseAction = fields && (fields->flags & MESSAGEFIELDS_DISCARDUNSAVED) ? COMPOSE_CLOSE_DISCARD
                                                                            : COMPOSE_CLOSE_NOTHING;
    // An existing window object is reused, and the body text is passed only when a new one is
    // constructed.
    if (!m_pWindow) {
        m_pWindow = new (std::nothrow) CComposeWindow(this, fields ? fields->body : nullptr);
        if (!m_pWindow)
            return E_OUTOFMEMORY;
    }
    const BOOL created =
        m_pWindow->Create(parent, body, messageState, editMode, startupAction, messageClass, filtered);
    SetFormWindow(m_pWindow->m_hWnd);
    return created ? S_OK : E_FAIL;
}
