// One form of the messaging host: its own top-level frame, which is the
// host window the provider is given, with a soft-key bar the frame owns;
// the host's side of the form interface; and the message the form shows.
// A form closes once, whoever asks: its frame's WM_CLOSE or IDOK, the
// form's close action, or the host's own close. Every journal line of the
// form names the request that opened it and the key of its message.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/windows.h"

class MailStore;

class FormSite final : public IMessageFormHostEx {
public:
    using ClosedFn = std::function<void(FormSite *)>;

    // The frame's window class, registered once per process.
    static bool RegisterFrameClass();

    // A site with its frame and bar for the form the request of that
    // sequence opens on the message, and on the base message a compose form
    // starts from (none for other forms); the caller holds its one reference.
    static HRESULT Make(MailStore &store, std::u16string msgClass, LONGLONG sequence, ComRef<IMessage> message,
                        ComRef<IMessage> base, ClosedFn closed, ComRef<FormSite> *site);

    HWND Frame() const { return m_frame; }
    IMessage *Message() const { return m_message.Get(); }
    IMessage *Base() const { return m_base.Get(); }
    const std::u16string &Class() const { return m_class; }

    // Takes the form the provider made and tells the journal.
    void Opened(const char *kind, IMessageFormEx *form, HRESULT created);
    void Close();
    // Whether the form shows a message rather than writing one.
    bool Reads() const { return m_reads; }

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
    FormSite(MailStore &store, std::u16string msgClass, LONGLONG sequence, ComRef<IMessage> message,
             ComRef<IMessage> base, ClosedFn closed);
    virtual ~FormSite();

    void Journal(const char *kind, HRESULT result, DWORD status);

    static LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool MakeFrame();
    void DestroyFrame();

    std::atomic<ULONG> m_refs{1};
    bool m_reads = false;
    MailStore &m_store;
    std::u16string m_class;
    LONGLONG m_sequence;
    ComRef<IMessage> m_message;
    // Kept while the form lives, as the form may read it at any time.
    ComRef<IMessage> m_base;
    // The message's entry id as it was opened: the form may delete the
    // message before its last line.
    std::vector<BYTE> m_messageId;
    ClosedFn m_closed;
    ComRef<IMessageFormEx> m_form;
    HWND m_frame = nullptr;
    bool m_closing = false;
};
