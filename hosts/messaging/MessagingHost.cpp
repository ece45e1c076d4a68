#include "messaging/MessagingHost.h"

namespace {

constexpr LPCWSTR kTitle = u"Messaging";

// A text of a compose request as the form takes it: null stays null.
LPCWSTR TextOf(const std::optional<std::u16string> &text)
{
    return text ? text->c_str() : nullptr;
}

}  // namespace

MessagingHost::~MessagingHost()
{
    // Frames first, so that no window stays subclassed into a module the
    // providers' release or the modules' freeing takes away.
    CloseForms();
    if (m_window)
        DestroyWindow(m_window);
}

bool MessagingHost::Start(bool background, std::optional<LONGLONG> call)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    wc.lpszClassName = MAILHOST_WINDOW_CLASS;
    if (!RegisterClassW(&wc) || !FormSite::RegisterFrameClass())
        return false;
    // The window comes before the logon, so that starts waiting for it spend
    // their wait on nothing but its creation.
    m_firstCall = call;
    m_window = CreateWindowExW(0, MAILHOST_WINDOW_CLASS, kTitle, WS_POPUP | (background ? 0 : WS_VISIBLE), 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               nullptr, this);
    return m_window && SUCCEEDED(m_store.Logon());
}

// Before other processes can find the window, it takes the hand-off message
// and holds the start's own call first in its queue.
bool MessagingHost::OnCreate(HWND hwnd)
{
    if (m_firstCall && !PostMessageW(hwnd, WM_MAILHOST_REQUEST, WPARAM(*m_firstCall), 0))
        return false;
    return ChangeWindowMessageFilterEx(hwnd, WM_MAILHOST_REQUEST, MSGFLT_ALLOW, nullptr) != FALSE;
}

void MessagingHost::Run()
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LRESULT MessagingHost::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto *host = static_cast<MessagingHost *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(host));
        return host->OnCreate(hwnd) ? 0 : -1;
    }
    auto *host = reinterpret_cast<MessagingHost *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!host)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_MAILHOST_REQUEST:
        host->Serve(LONGLONG(wParam));
        return 0;
    case WM_CLOSE:
        // Calls from now on find no host to post to, and start the next one.
        ChangeWindowMessageFilterEx(hwnd, WM_MAILHOST_REQUEST, MSGFLT_DISALLOW, nullptr);
        host->CloseForms();
        host->m_window = nullptr;
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void MessagingHost::Serve(LONGLONG sequence)
{
    MAILHOST_REQUEST request;
    HRESULT hr = MailHost_ReadRequest(sequence, &request);
    if (FAILED(hr)) {
        MailHost_AppendJournal("request", nullptr, hr, 0);
        return;
    }
    switch (request.call) {
    case MAILHOST_COMPOSEMESSAGE:
        Compose(request);
        break;
    case MAILHOST_DISPLAYMESSAGE:
        Display(request);
        break;
    case MAILHOST_SWITCHTOFOLDER:
        SwitchToFolder(request);
        break;
    }
}

IFormProviderEx *MessagingHost::ProviderFor(const char *kind, const std::u16string &msgClass)
{
    IFormProviderEx *provider = nullptr;
    HRESULT hr = m_providers.For(msgClass, &provider);
    if (FAILED(hr))
        MailHost_AppendJournal(hr == MAPI_E_NO_SUPPORT ? "unhandled" : kind,
                               msgClass.empty() ? nullptr : msgClass.c_str(), hr, 0);
    return provider;
}

ComRef<FormSite> MessagingHost::SiteFor(const char *kind, const std::u16string &msgClass, ComRef<IMessage> message)
{
    ComRef<FormSite> site;
    HRESULT hr = FormSite::Make(m_store, msgClass, std::move(message), [this](FormSite *closed) { Forget(closed); },
                                &site);
    if (FAILED(hr))
        MailHost_AppendJournal(kind, msgClass.c_str(), hr, 0);
    return site;
}

void MessagingHost::Compose(const MAILHOST_REQUEST &request)
{
    const std::u16string msgClass = request.messageClass.value_or(u"");
    IFormProviderEx *provider = ProviderFor("compose", msgClass);
    if (!provider)
        return;
    ComRef<IMessage> draft;
    HRESULT hr = m_store.NewDraft(msgClass, &draft);
    if (FAILED(hr)) {
        MailHost_AppendJournal("compose", msgClass.c_str(), hr, 0);
        return;
    }
    // The request's files go onto the draft before a form sees it; one that
    // cannot be read is journalled and left out.
    for (const std::u16string &path : request.attachments) {
        hr = m_store.AttachFile(draft.Get(), path);
        if (FAILED(hr))
            MailHost_AppendJournal("attach", msgClass.c_str(), hr, 0);
    }
    IMessage *made = draft.Get();
    made->AddRef();
    ComRef<FormSite> site = SiteFor("compose", msgClass, std::move(draft));
    if (!site) {
        m_store.Delete(made);
        made->Release();
        return;
    }
    made->Release();
    MESSAGEFIELDS fields{TextOf(request.to),      TextOf(request.cc),   TextOf(request.bcc),
                         TextOf(request.subject), TextOf(request.body), request.flags & MESSAGEFIELDS_DISCARDUNSAVED};
    HWND body = nullptr;
    IMessageFormEx *form = nullptr;
    hr = provider->CreateComposeForm(site.Get(), site->Message(), FORMTYPE_NEW, nullptr, &fields, site->Frame(), &body,
                                     &form);
    site->Opened("compose", form, hr);
    if (FAILED(hr)) {
        // A request no form took leaves no draft behind.
        m_store.Delete(site->Message());
        return;
    }
    m_sites.push_back(std::move(site));
}

void MessagingHost::Display(const MAILHOST_REQUEST &request)
{
    ComRef<IMessage> message;
    HRESULT hr = m_store.OpenMessage(request.entryId, &message);
    if (FAILED(hr)) {
        MailHost_AppendJournal("display", nullptr, hr, 0);
        return;
    }
    const std::u16string msgClass = TextProp(message.Get(), PR_MESSAGE_CLASS).value_or(u"");
    IFormProviderEx *provider = ProviderFor("display", msgClass);
    ComRef<FormSite> site = provider ? SiteFor("display", msgClass, std::move(message)) : ComRef<FormSite>();
    if (!site)
        return;
    HWND body = nullptr;
    IMessageFormEx *form = nullptr;
    hr = provider->CreateReadForm(site.Get(), site->Message(), site->Frame(), &body, &form);
    site->Opened("display", form, hr);
    if (SUCCEEDED(hr))
        m_sites.push_back(std::move(site));
}

void MessagingHost::SwitchToFolder(const MAILHOST_REQUEST &request)
{
    ComRef<IMAPIFolder> folder;
    HRESULT hr = m_store.OpenFolder(request.entryId, &folder);
    std::optional<std::u16string> name = SUCCEEDED(hr) ? TextProp(folder.Get(), PR_DISPLAY_NAME) : std::nullopt;
    if (SUCCEEDED(hr) && !name)
        hr = MAPI_E_NOT_FOUND;
    if (name && m_window)
        SetWindowTextW(m_window, name->c_str());
    MailHost_AppendJournal("folder", TextOf(name), hr, 0);
}

void MessagingHost::Forget(FormSite *site)
{
    m_sites.remove_if([site](const ComRef<FormSite> &held) { return held.Get() == site; });
}

void MessagingHost::CloseForms()
{
    // A close takes its site off the list; one closing already is let go.
    while (!m_sites.empty()) {
        FormSite *site = m_sites.back().Get();
        site->Close();
        if (!m_sites.empty() && m_sites.back().Get() == site)
            m_sites.pop_back();
    }
}
