// One form of the messaging host: its own top-level frame, which is the
// host window the provider is given, with a soft-key bar the frame owns;
// the host's side of the form interface; and the message the form shows.
// A form closes once, whoever asks: its frame's WM_CLOSE or IDOK, the
// form's close action, or the host's own close.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "platform/comref.h"
#include "platform/windows.h"

class MailStore;

class FormSite final : public IMessageFormHostEx {
public:
    using ClosedFn = std::function<void(FormSite *)>;

    // The frame's window class, registered once per process.
    static bool RegisterFrameClass();

    // A site with its frame and bar; the caller holds its one reference.
    static HRESULT Make(MailStore &store, std::u16string msgClass, ComRef<IMessage> message, ClosedFn closed,
                        ComRef<FormSite> *site);

    HWND Frame() const { return m_frame; }
    IMessage *Message() const { return m_message.Get(); }
    const std::u16string &Class() const { return m_class; }

    // Takes the form the provider made and tells the journal.
    void Opened(const char *kind, IMessageFormEx *form, HRESULT created);
    void Close();

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IMessageFormHostEx
    HRESULT FormClosing(IMessageFormEx *form, LPMESSAGE message, CLOSINGMSGSTATUS status) override;
    HRESULT GetGlobalSetting(ULONG propTag, LPSPropValue value) override;
    HRESULT SetGlobalSetting(const SPropValue *value) override;
    HRESULT DoAction(IMessageFormEx *form, LPMESSAGE message, DWORD action, MESSAGEFIELDS *fields) override;
    HRESULT CreateNewMessage(LPCWSTR msgClass, LPMESSAGE *message) override;

private:
    FormSite(MailStore &store, std::u16string msgClass, ComRef<IMessage> message, ClosedFn closed);
    virtual ~FormSite();

    static LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool MakeFrame();
    void DestroyFrame();

    std::atomic<ULONG> m_refs{1};
    MailStore &m_store;
    std::u16string m_class;
    ComRef<IMessage> m_message;
    ClosedFn m_closed;
    ComRef<IMessageFormEx> m_form;
    HWND m_frame = nullptr;
    bool m_closing = false;
};
