// The compose form object the messaging host holds: the host's form
// interface over the compose window and the message being composed. When it
// closes it tells the host what became of the message (the close action
// code, which the window and the frame set on the way).
#pragma once

#include "core/text/CString.h"
#include "forms/compose/ComposeRequest.h"
#include "forms/toolkit/FormObject.h"
#include "platform/mapi.h"
#include "platform/windows.h"

class CComposeWindow;
class CMMSMessage;

// What the host is told at close; a later setting replaces an earlier one.
enum : DWORD {
    COMPOSE_CLOSE_NOTHING = 0,
    COMPOSE_CLOSE_SENT = 1,
    COMPOSE_CLOSE_SAVED = 2,
    COMPOSE_CLOSE_DISCARD = 4,
};

class CComposeForm : public CFormObject {
public:
    explicit CComposeForm(IMessageFormHostEx *host);
    ~CComposeForm() override;

    // The host's form interface.
    HRESULT SetMessage(FORMTYPE type, LPMESSAGE message) override;
    // Close: the argument is not used.
    HRESULT CloseForm(BOOL save) override;
    HRESULT PreTranslateMsg(MSG *msg, BOOL *handled) override;
    HRESULT OnMessageModified() override;
    HRESULT DoAction(DWORD action, LPARAM value, BOOL *processed) override;
    HRESULT GetMenuCapabilities(DWORD flags, DWORD *capabilities) override;

    // The form's own operations.
    HRESULT LoadMessage(int mode, CMMSMessage *message);
    HRESULT CallHost(IMessageFormEx *form, LPMESSAGE message, DWORD action, MESSAGEFIELDS *fields);
    HRESULT CreateWindow(HWND parent, HWND *body, const COMPOSE_FIELDS *fields, int messageState, BOOL editMode,
                         int startupAction, LPCWSTR messageClass, BOOL filtered);

    DWORD m_nCloseAction = COMPOSE_CLOSE_NOTHING;
    IMessageFormHostEx *m_pHost = nullptr;
    CMMSMessage *m_pMessage = nullptr;
    CComposeWindow *m_pWindow = nullptr;
    BOOL m_bClosing = FALSE;
    BOOL m_bKeepChanges = TRUE;
};
