/*
 * Hosts one message form in a full-screen frame and carries out what the form asks of its host.
 * Make builds the site and frame, Opened then takes the provider's form, and Close takes
 * everything down. The frame's messages and the form's close action both lead to Close through
 * FrameProc, while FormClosing performs the deletion a form requests. The m_closing flag lets the
 * teardown run once.
 */
#include "messaging/FormSite.h"

#include <string_view>

#include "messaging/MailStore.h"

namespace {

constexpr LPCWSTR kFrameClass = u"Inbox.FormFrame";

bool RegisterClassOf(LPCWSTR name, WNDPROC proc)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassW(&wc) != 0;
}

}  // namespace

bool FormSite::RegisterFrameClass()
{
    return RegisterClassOf(kFrameClass, FrameProc);
}

HRESULT FormSite::Make(MailStore &store, std::u16string msgClass, LONGLONG sequence, ComRef<IMessage> message,
                       ComRef<IMessage> base, ClosedFn closed, ComRef<FormSite> *site)
{
    // The new site starts with a count of one, which made takes over and Detach passes on to the
    // caller. If the frame or bar fails, made drops it and the destructor removes what was built.
    ComRef<FormSite> made(new FormSite(store, std::move(msgClass), sequence, std::move(message), std::move(base),
                                       std::move(closed)));
    if (!made->MakeFrame())
        return E_FAIL;
    *site->Out() = made.Detach();
    return S_OK;
}

// The entry id is read from m_message, not from the parameter, which has been moved from by then.
// This needs m_message to stay declared before m_messageId.
FormSite::FormSite(MailStore &store, std::u16string msgClass, LONGLONG sequence, ComRef<IMessage> message,
                   ComRef<IMessage> base, ClosedFn closed)
    : m_store(store),
      m_class(std::move(msgClass)),
      m_sequence(sequence),
      m_message(std::move(message)),
      m_base(std::move(base)),
      m_messageId(m_message ? BinaryProp(m_message.Get(), PR_ENTRYID).value_or(std::vector<BYTE>())
                            : std::vector<BYTE>()),
      m_closed(std::move(closed))
{
}

void FormSite::Journal(const char *kind, HRESULT result, DWORD status)
{
    SBinary id{ULONG(m_messageId.size()), m_messageId.data()};
    MailHost_AppendJournal(kind, m_class.c_str(), result, status, m_sequence, m_messageId.empty() ? nullptr : &id);
}

FormSite::~FormSite()
{
    DestroyFrame();
}

bool FormSite::MakeFrame()
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    m_frame = CreateWindowExW(0, kFrameClass, m_class.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
    if (!m_frame)
        return false;
    // Messages sent during CreateWindowExW arrive before this pointer is set; FrameProc finds no
    // site and leaves them to DefWindowProcW.
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, LONG_PTR(this));
    // The shell's own empty bar, owned by the frame so that the shell's
    // menu-bar lookup finds it; the form's window makes its own bar the same
    // way, which a class of the host's under the shell's name would stop.
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = m_frame;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    return SHCreateMenuBar(&bar) != FALSE;
}

void FormSite::DestroyFrame()
{
    // The member is cleared first, so a second or nested call finds nothing to do. Clearing the
    // window's pointer next keeps messages sent during destruction from reaching the site.
    HWND frame = std::exchange(m_frame, nullptr);
    if (!frame)
        return;
    SetWindowLongPtrW(frame, GWLP_USERDATA, 0);
    if (HWND bar = SHFindMenuBar(frame))
        DestroyWindow(bar);
    DestroyWindow(frame);
}

LRESULT FormSite::FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *site = reinterpret_cast<FormSite *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The whole wParam is compared, so IDOK counts only with a zero notification code in the high
    // word.
    const bool closes = msg == WM_CLOSE || (msg == WM_COMMAND && wParam == IDOK);
    if (!site || !closes)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    site->Close();
    return 0;
}

// Takes over the caller's reference to the form, as no AddRef is made here. On failure m_closed is
// not called, so the holder must let go of the site on its own.
void FormSite::Opened(const char *kind, IMessageFormEx *form, HRESULT created)
{
    Journal(kind, created, 0);
    m_reads = std::string_view(kind) == "display";
    *m_form.Out() = form;
    if (FAILED(created)) {
        // A form that could not be made is let go at once and never shut.
        m_form.Reset();
        m_closing = true;
        DestroyFrame();
    }
}

void FormSite::Close()
{
    if (m_closing)
        return;
    m_closing = true;
    // Whoever holds this site may let go of it once it is told.
    ComRef<FormSite> self((AddRef(), this));
    // The form is closed while m_message and m_base are still held, since it may call FormClosing
    // from within CloseForm, and FormClosing falls back on m_message. The journal line needs only
    // the saved id, so it can follow their release.
    if (m_form) {
        m_form->CloseForm(FALSE);
        m_form.Reset();
    }
    DestroyFrame();
    m_message.Reset();
    m_base.Reset();
    Journal("closed", S_OK, 0);
    if (m_closed)
        m_closed(this);
}

HRESULT FormSite::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown))
        return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IUnknown *>(this);
    return S_OK;
}

ULONG FormSite::AddRef()
{
    return ++m_refs;
}

ULONG FormSite::Release()
{
    // The count is kept in a local because m_refs is gone after the delete.
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// A form that passes no message means the one it was opened on. Statuses other than the two
// deletions change nothing in the store. The store's result goes to the journal only; the form is
// told S_OK even when the move or deletion failed.
HRESULT FormSite::FormClosing(IMessageFormEx *, LPMESSAGE message, CLOSINGMSGSTATUS status)
{
    IMessage *closing = message ? message : m_message.Get();
    HRESULT hr = S_OK;
    if (closing && status == CLOSINGMSG_DELETED)
        hr = m_store.MoveToDeletedItems(closing);
    else if (closing && status == CLOSINGMSG_DELETEDPERMANENTLY)
        hr = m_store.Delete(closing);
    Journal("closing", hr, status);
    return S_OK;
}

HRESULT FormSite::GetGlobalSetting(ULONG, LPSPropValue)
{
    return E_NOTIMPL;
}

HRESULT FormSite::SetGlobalSetting(const SPropValue *)
{
    return E_NOTIMPL;
}

HRESULT FormSite::DoAction(IMessageFormEx *, LPMESSAGE, DWORD action, MESSAGEFIELDS *)
{
    if (action != MSGFORMHOST_ACTION_CLOSE) {
        Journal("action", S_OK, action);
        return S_OK;
    }
    // The form is inside its own call: it is closed once that call is over.
    if (m_frame)
        PostMessageW(m_frame, WM_CLOSE, 0, 0);
    return S_OK;
}

HRESULT FormSite::CreateNewMessage(LPCWSTR, LPMESSAGE *)
{
    return E_NOTIMPL;
}
