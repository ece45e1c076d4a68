// CFormProxy: the form Corvane hands the messaging host. It loads the forms
// library, has the library make the real form and forwards the host's form
// calls to it; when it goes away without the host having shut the form
// down, it unloads the library (FormsLibrary.h).
#pragma once

#include "platform/mapi.h"

class CFormProxy final : public IMessageFormEx {
public:
    CFormProxy() = default;
    CFormProxy(const CFormProxy &) = delete;
    CFormProxy &operator=(const CFormProxy &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // 87 for a null message; 0 without a real form.
    HRESULT SetMessage(FORMTYPE type, LPMESSAGE message) override;
    // The host's shut-down: waits for an unload under way, then shuts the
    // real form down. Always 0.
    HRESULT CloseForm(BOOL save) override;
    HRESULT PreTranslateMsg(MSG *msg, BOOL *handled) override;
    HRESULT OnMessageModified() override;
    // Forwarded only with a processed pointer.
    HRESULT DoAction(DWORD action, LPARAM value, BOOL *processed) override;
    // Writes 2 without asking the form.
    HRESULT GetMenuCapabilities(DWORD flags, DWORD *capabilities) override;

    // The provider's creates: the host's values go to the forms library
    // unchanged, with the out pointer and the class; the host window is
    // subclassed. The library's result; a failed create leaves a proxy
    // without a form.
    HRESULT CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type, LPMESSAGE baseMessage,
                              MESSAGEFIELDS *fields, HWND hostWindow, HWND *body, IMessageFormEx **form,
                              LPCWSTR msgClass);
    HRESULT CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                           IMessageFormEx **form, LPCWSTR msgClass);

private:
    ~CFormProxy();

    // The library loaded and the form window forgotten, then the entry
    // point; null when either fails.
    FARPROC PrepareCreate(LPCWSTR entryName);
    HRESULT TakeForm(HRESULT created, IMessageFormEx **form, HWND hostWindow);

    IMessageFormEx *m_pForm = nullptr;
    LONG m_cRef = 1;
};
