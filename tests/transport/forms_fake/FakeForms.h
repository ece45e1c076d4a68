// The fake forms library's compose and read forms: each a form object of the
// host's form interface with a top-level window owned by the host window,
// registered as the process's form window while it exists. Every call is
// journalled.
#pragma once

#include <string>

#include "platform/mapi.h"
#include "platform/windows.h"

class CFakeForm : public IMessageFormEx {
public:
    CFakeForm(const CFakeForm &) = delete;
    CFakeForm &operator=(const CFakeForm &) = delete;

    // The form's window; FALSE when it cannot be made.
    BOOL CreateFormWindow();
    HWND Window() const { return m_hWnd; }

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // 87 for a null message.
    HRESULT SetMessage(FORMTYPE type, LPMESSAGE message) override;
    // Shuts the form down, once: its window goes, the host is told the
    // form's close status, and WM_CLOSE is posted to the host window.
    HRESULT CloseForm(BOOL save) override;
    HRESULT PreTranslateMsg(MSG *msg, BOOL *handled) override;
    HRESULT OnMessageModified() override;
    // Postpone: the host is told the message was kept, and the form shuts
    // down. Other actions do nothing.
    HRESULT DoAction(DWORD action, LPARAM value, BOOL *processed) override;
    // Writes 2.
    HRESULT GetMenuCapabilities(DWORD flags, DWORD *capabilities) override;

    static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The library's window classes go with the library.
    static void UnregisterClasses(HINSTANCE instance);

protected:
    CFakeForm(const char *kind, IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow);
    virtual ~CFakeForm();

    virtual LPCWSTR WindowClass() const = 0;
    virtual LPCWSTR WindowTitle() const = 0;
    // What FormClosing hears when the host shuts the form down.
    virtual CLOSINGMSGSTATUS CloseStatus() const = 0;
    virtual void PaintFields(HDC, const RECT &) {}
    virtual void OnActivateForm() {}

    const char *Kind() const { return m_kind; }

private:
    // FALSE when the form was shut down before.
    BOOL ShutDown(CLOSINGMSGSTATUS status);
    void Paint();
    void OnDestroy();

    const char *m_kind;
    IMessageFormHostEx *m_pHost;
    LPMESSAGE m_pMessage;
    HWND m_hHostWindow;
    HWND m_hWnd = nullptr;
    BOOL m_bShutDown = FALSE;
    LONG m_cRef = 1;
};

class CFakeComposeForm final : public CFakeForm {
public:
    CFakeComposeForm(IMessageFormHostEx *host, LPMESSAGE message, const MESSAGEFIELDS *fields, HWND hostWindow);

protected:
    LPCWSTR WindowClass() const override;
    LPCWSTR WindowTitle() const override;
    // Deleted permanently when the fields ask an unsaved message to go, else
    // nothing to say.
    CLOSINGMSGSTATUS CloseStatus() const override;
    void PaintFields(HDC hdc, const RECT &client) override;
    // Brings the window to the front the first time only.
    void OnActivateForm() override;

private:
    std::u16string m_strTo;
    std::u16string m_strSubject;
    DWORD m_dwFlags;
    BOOL m_bActivated = FALSE;
};

class CFakeReadForm final : public CFakeForm {
public:
    CFakeReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow);

protected:
    LPCWSTR WindowClass() const override;
    LPCWSTR WindowTitle() const override;
    CLOSINGMSGSTATUS CloseStatus() const override;
};

// The module handle the fake's windows are made with.
extern HINSTANCE g_hFakeInstance;
