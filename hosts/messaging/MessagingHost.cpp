#include "messaging/MessagingHost.h"

#include <string>
#include <vector>

namespace {

constexpr LPCWSTR kTitle = u"Messaging";
// Asks whatever an extension's command shows over the window (the settings
// sheet) to close.
constexpr UINT WM_HOST_END_COMMAND = 0x8000u + 15;  // WM_APP + 15

// The host's own menu items; the ChooseCommand ones carry their
// MAILHOST_COMMAND.
constexpr UINT kMenuOpen = 1;
constexpr UINT kMenuForward = 2;
constexpr UINT kMenuReply = 3;
constexpr UINT kMenuReplyAll = 4;

// Context: Open, Forward, Reply, Reply All. Main: Open, Respond > {Reply,
// Reply All, Forward}; without a message Open and Respond are grey.
HMENU BuildHostMenu(MAILHOST_MENU which, bool hasMessage)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    const UINT grey = hasMessage ? 0 : MF_GRAYED;
    InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_STRING | grey, kMenuOpen, u"Open");
    if (which == MAILHOST_MENU_CONTEXT) {
        InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuForward, u"Forward");
        InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuReply, u"Reply");
        InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuReplyAll, u"Reply All");
        return menu;
    }
    HMENU respond = CreatePopupMenu();
    if (!respond) {
        DestroyMenu(menu);
        return nullptr;
    }
    InsertMenuW(respond, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuReply, u"Reply");
    InsertMenuW(respond, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuReplyAll, u"Reply All");
    InsertMenuW(respond, UINT(-1), MF_BYPOSITION | MF_STRING, kMenuForward, u"Forward");
    InsertMenuW(menu, UINT(-1), MF_BYPOSITION | MF_POPUP | grey, UINT_PTR(respond), u"Respond");
    return menu;
}

// The conversation menu's own items. They stand for the conversation view's
// work, which is the platform's: each is only journalled.
constexpr UINT kConversationCall = 11;
constexpr UINT kConversationCopy = 12;
constexpr UINT kConversationPaste = 13;
constexpr UINT kConversationPicture = 14;
constexpr UINT kConversationVoiceNote = 15;
constexpr UINT kConversationFile = 16;
constexpr UINT kConversationClose = 17;

struct ConversationItem {
    UINT id;
    LPCWSTR path;
};
constexpr ConversationItem kConversationItems[] = {
    {kConversationCall, u"Call"},          {kConversationCopy, u"Edit>Copy"},
    {kConversationPaste, u"Edit>Paste"},   {kConversationPicture, u"Insert>Picture"},
    {kConversationVoiceNote, u"Insert>Voice note"}, {kConversationFile, u"Insert>File"},
    {kConversationClose, u"Close"},
};

// Call, Edit > {Copy, Paste}, Insert > {Picture, Voice note, File}, Close.
HMENU BuildConversationMenu()
{
    HMENU menu = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    HMENU insert = CreatePopupMenu();
    if (!menu || !edit || !insert) {
        for (HMENU made : {menu, edit, insert})
            if (made)
                DestroyMenu(made);
        return nullptr;
    }
    AppendMenuW(edit, MF_STRING, kConversationCopy, u"Copy");
    AppendMenuW(edit, MF_STRING, kConversationPaste, u"Paste");
    AppendMenuW(insert, MF_STRING, kConversationPicture, u"Picture");
    AppendMenuW(insert, MF_STRING, kConversationVoiceNote, u"Voice note");
    AppendMenuW(insert, MF_STRING, kConversationFile, u"File");
    AppendMenuW(menu, MF_STRING, kConversationCall, u"Call");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(edit), u"Edit");
    AppendMenuW(menu, MF_POPUP, UINT_PTR(insert), u"Insert");
    AppendMenuW(menu, MF_STRING, kConversationClose, u"Close");
    return menu;
}

// The conversation's object an extension of its menu gets. Its values mean
// nothing to this host yet: it journals them, with the request they came
// under.
class ConversationObject final : public IConversationObject {
public:
    ConversationObject(LONGLONG sequence, std::vector<BYTE> message)
        : m_sequence(sequence), m_message(std::move(message))
    {
    }
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        *out = static_cast<IUnknown *>(this);
        return S_OK;
    }
    // Lives on the host's stack for as long as its menu.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT HostPrivate(DWORD value) override { return Journal(u"conversation-private", value); }
    HRESULT Notify(DWORD value) override { return Journal(u"conversation", value); }

private:
    HRESULT Journal(LPCWSTR what, DWORD value)
    {
        SBinary id{ULONG(m_message.size()), m_message.data()};
        MailHost_AppendJournal("action", what, S_OK, value, m_sequence, &id);
        return S_OK;
    }

    LONGLONG m_sequence;
    std::vector<BYTE> m_message;
};

// A text of a compose request as the form takes it: null stays null.
LPCWSTR TextOf(const std::optional<std::u16string> &text)
{
    return text ? text->c_str() : nullptr;
}

template <class I>
ComRef<I> Share(I *object)
{
    if (object)
        object->AddRef();
    return ComRef<I>(object);
}

std::vector<BYTE> EntryIdOf(IMessage *message)
{
    return message ? BinaryProp(message, PR_ENTRYID).value_or(std::vector<BYTE>()) : std::vector<BYTE>();
}

// A line about the request of that sequence and the message of that id, if
// any.
void JournalRequest(const char *kind, LPCWSTR msgClass, HRESULT result, LONGLONG sequence,
                    const std::vector<BYTE> &messageId = {})
{
    SBinary id{ULONG(messageId.size()), const_cast<BYTE *>(messageId.data())};
    MailHost_AppendJournal(kind, msgClass, result, 0, sequence, messageId.empty() ? nullptr : &id);
}

// The journal's name of a chosen command; null for a number that is none.
const char *CommandKind(DWORD command)
{
    switch (command) {
    case MAILHOST_COMMAND_REPLY:
        return "reply";
    case MAILHOST_COMMAND_REPLYALL:
        return "replyall";
    case MAILHOST_COMMAND_FORWARD:
        return "forward";
    default:
        return nullptr;
    }
}

// The calls waiting in the closing window's queue, each to a host started
// for it, which serves it once this one has ended.
void HandOnTakenCalls(HWND hwnd)
{
    MSG msg;
    while (PeekMessageW(&msg, hwnd, WM_MAILHOST_REQUEST, WM_MAILHOST_REQUEST, PM_REMOVE)) {
        const std::string sequence = std::to_string(LONGLONG(msg.wParam));
        const std::u16string args = u"-RunInBKG -call " + std::u16string(sequence.begin(), sequence.end());
        if (!CreateProcessW(MAILHOST_PROGRAM, args.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                            nullptr))
            JournalRequest("request", nullptr, E_FAIL, LONGLONG(msg.wParam));
    }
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
    // The menu extensions are COM objects of this thread.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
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
    if (host->HeldBack(msg, wParam))
        return 0;
    switch (msg) {
    case WM_MAILHOST_REQUEST:
        host->Serve(LONGLONG(wParam));
        return 0;
    case WM_CLOSE:
        // Calls from now on find no host to post to, and start the next one;
        // those already taken go to the next one too.
        ChangeWindowMessageFilterEx(hwnd, WM_MAILHOST_REQUEST, MSGFLT_DISALLOW, nullptr);
        HandOnTakenCalls(hwnd);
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
        JournalRequest("request", nullptr, hr, sequence);
        return;
    }
    switch (request.call) {
    case MAILHOST_COMPOSEMESSAGE:
        Compose(sequence, request);
        break;
    case MAILHOST_DISPLAYMESSAGE:
        Display(sequence, request);
        break;
    case MAILHOST_SWITCHTOFOLDER:
        SwitchToFolder(sequence, request);
        break;
    case MAILHOST_CHOOSECOMMAND:
        ChooseCommand(sequence, request);
        break;
    case MAILHOST_SHOWMENU:
        ShowMenu(sequence, request);
        break;
    }
}

IFormProviderEx *MessagingHost::ProviderFor(const char *kind, const std::u16string &msgClass, LONGLONG sequence,
                                            IMessage *message)
{
    IFormProviderEx *provider = nullptr;
    HRESULT hr = m_providers.For(msgClass, &provider);
    if (FAILED(hr))
        JournalRequest(hr == MAPI_E_NO_SUPPORT ? "unhandled" : kind, msgClass.empty() ? nullptr : msgClass.c_str(),
                       hr, sequence, EntryIdOf(message));
    return provider;
}

ComRef<FormSite> MessagingHost::SiteFor(const char *kind, const std::u16string &msgClass, LONGLONG sequence,
                                        ComRef<IMessage> message, ComRef<IMessage> base)
{
    const std::vector<BYTE> id = EntryIdOf(message.Get());
    ComRef<FormSite> site;
    HRESULT hr = FormSite::Make(m_store, msgClass, sequence, std::move(message), std::move(base),
                                [this](FormSite *closed) { Forget(closed); }, &site);
    if (FAILED(hr))
        JournalRequest(kind, msgClass.c_str(), hr, sequence, id);
    return site;
}

void MessagingHost::OpenComposeForm(const char *kind, IFormProviderEx *provider, const std::u16string &msgClass,
                                    LONGLONG sequence, ComRef<IMessage> draft, FORMTYPE type, ComRef<IMessage> base,
                                    MESSAGEFIELDS *fields)
{
    CloseReadForms();
    ComRef<IMessage> made = Share(draft.Get());
    ComRef<FormSite> site = SiteFor(kind, msgClass, sequence, std::move(draft), std::move(base));
    if (!site) {
        m_store.Delete(made.Get());
        return;
    }
    HWND body = nullptr;
    IMessageFormEx *form = nullptr;
    HRESULT hr =
        provider->CreateComposeForm(site.Get(), made.Get(), type, site->Base(), fields, site->Frame(), &body, &form);
    site->Opened(kind, form, hr);
    if (FAILED(hr)) {
        // A request no form took leaves no draft behind.
        m_store.Delete(made.Get());
        return;
    }
    m_sites.push_back(std::move(site));
}

void MessagingHost::Compose(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    const std::u16string msgClass = request.messageClass.value_or(u"");
    IFormProviderEx *provider = ProviderFor("compose", msgClass, sequence, nullptr);
    if (!provider)
        return;
    ComRef<IMessage> draft;
    HRESULT hr = m_store.NewDraft(msgClass, &draft);
    if (FAILED(hr)) {
        JournalRequest("compose", msgClass.c_str(), hr, sequence);
        return;
    }
    // The request's files go onto the draft before a form sees it; one that
    // cannot be read is journalled and left out.
    for (const std::u16string &path : request.attachments) {
        hr = m_store.AttachFile(draft.Get(), path);
        if (FAILED(hr))
            JournalRequest("attach", msgClass.c_str(), hr, sequence, EntryIdOf(draft.Get()));
    }
    MESSAGEFIELDS fields{TextOf(request.to),      TextOf(request.cc),   TextOf(request.bcc),
                         TextOf(request.subject), TextOf(request.body), request.flags & MESSAGEFIELDS_DISCARDUNSAVED};
    OpenComposeForm("compose", provider, msgClass, sequence, std::move(draft), FORMTYPE_NEW, {}, &fields);
}

void MessagingHost::Display(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    ComRef<IMessage> message;
    HRESULT hr = m_store.OpenMessage(request.entryId, &message);
    if (FAILED(hr)) {
        JournalRequest("display", nullptr, hr, sequence, request.entryId);
        return;
    }
    const std::u16string msgClass = TextProp(message.Get(), PR_MESSAGE_CLASS).value_or(u"");
    const bool draft = m_store.InFolder(message.Get(), PR_STORE_DRAFTS_ENTRYID);
    IFormProviderEx *provider = ProviderFor(draft ? "edit" : "display", msgClass, sequence, message.Get());
    if (!provider)
        return;
    if (draft) {
        Edit(sequence, provider, msgClass, std::move(message));
        return;
    }
    ComRef<FormSite> site = SiteFor("display", msgClass, sequence, std::move(message));
    if (!site)
        return;
    HWND body = nullptr;
    IMessageFormEx *form = nullptr;
    hr = provider->CreateReadForm(site.Get(), site->Message(), site->Frame(), &body, &form);
    site->Opened("display", form, hr);
    if (SUCCEEDED(hr))
        m_sites.push_back(std::move(site));
}

// A draft is shown as the user left it: the form loads the message itself,
// with nothing to start from. Whatever happens, the draft is the user's and
// stays.
void MessagingHost::Edit(LONGLONG sequence, IFormProviderEx *provider, const std::u16string &msgClass,
                         ComRef<IMessage> draft)
{
    ComRef<FormSite> site = SiteFor("edit", msgClass, sequence, std::move(draft));
    if (!site)
        return;
    HWND body = nullptr;
    IMessageFormEx *form = nullptr;
    HRESULT hr = provider->CreateComposeForm(site.Get(), site->Message(), FORMTYPE_LOAD, nullptr, nullptr,
                                             site->Frame(), &body, &form);
    site->Opened("edit", form, hr);
    if (SUCCEEDED(hr))
        m_sites.push_back(std::move(site));
}

void MessagingHost::ChooseCommand(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    const char *kind = CommandKind(request.command);
    if (!kind) {
        // A record of a refused call carries no command, and is not served.
        JournalRequest("command", nullptr, E_INVALIDARG, sequence);
        return;
    }
    ComRef<IMessage> base;
    HRESULT hr = m_store.OpenMessage(request.entryId, &base);
    if (FAILED(hr)) {
        JournalRequest(kind, nullptr, hr, sequence);
        return;
    }
    const std::u16string msgClass = TextProp(base.Get(), PR_MESSAGE_CLASS).value_or(u"");
    IFormProviderEx *provider = ProviderFor(kind, msgClass, sequence, nullptr);
    if (!provider)
        return;
    ComRef<IMessage> draft;
    hr = m_store.NewDraft(msgClass, &draft);
    if (FAILED(hr)) {
        JournalRequest(kind, msgClass.c_str(), hr, sequence);
        return;
    }
    // The form fills the header from the base message; the body is all the
    // user brought.
    MESSAGEFIELDS fields{nullptr, nullptr, nullptr, nullptr, TextOf(request.body), 0};
    OpenComposeForm(kind, provider, msgClass, sequence, std::move(draft), FORMTYPE(request.command), std::move(base),
                    &fields);
}

void MessagingHost::SwitchToFolder(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    ComRef<IMAPIFolder> folder;
    HRESULT hr = m_store.OpenFolder(request.entryId, &folder);
    std::optional<std::u16string> name = SUCCEEDED(hr) ? TextProp(folder.Get(), PR_DISPLAY_NAME) : std::nullopt;
    if (SUCCEEDED(hr) && !name)
        hr = MAPI_E_NOT_FOUND;
    if (name && m_window)
        SetWindowTextW(m_window, name->c_str());
    JournalRequest("folder", TextOf(name), hr, sequence);
}

void MessagingHost::ShowConversationMenu(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    ComRef<IMessage> message;
    HRESULT hr = m_store.OpenMessage(request.entryId, &message);
    HMENU menu = SUCCEEDED(hr) ? BuildConversationMenu() : nullptr;
    if (!menu) {
        JournalRequest("menu", nullptr, FAILED(hr) ? hr : E_OUTOFMEMORY, sequence, request.entryId);
        return;
    }
    message.Reset();
    ConversationObject conversation(sequence, request.entryId);
    std::vector<MENU_SELECTION_ITEM> selection;
    selection.push_back({ITEMREF_TYPE_MESSAGE, request.entryId});
    selection.push_back({ITEMREF_TYPE_CONVERSATION, {}, static_cast<IConversationObject *>(&conversation)});
    const UINT command = TrackExtendedMenu(menu, u"Conversation", std::move(selection), sequence, request);
    DestroyMenu(menu);
    for (const ConversationItem &item : kConversationItems) {
        if (item.id == command) {
            SBinary id{ULONG(request.entryId.size()), const_cast<BYTE *>(request.entryId.data())};
            MailHost_AppendJournal("action", item.path, S_OK, 0, sequence, &id);
        }
    }
    ServeHeldBack();
}

UINT MessagingHost::TrackExtendedMenu(HMENU menu, LPCWSTR kind, std::vector<MENU_SELECTION_ITEM> selection,
                                      LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    // The extensions go before the menu is destroyed: they may hold its items.
    MenuExtensions extensions(m_window, u"Inbox", kind, std::move(selection));
    HRESULT hr = extensions.Extend(menu, UINT(GetMenuItemCount(menu)));
    // The listing first: its reader waits for the journal's line.
    MailHost_WriteMenu(Menu_Listing(menu).c_str());
    JournalRequest("menu", nullptr, hr, sequence, request.entryId);
    const UINT command = UINT(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, m_window, nullptr));
    if (extensions.Owns(command)) {
        hr = RunExtensionCommand(extensions, command);
        JournalRequest("invoke", nullptr, hr, sequence, request.entryId);
    }
    return command;
}

void MessagingHost::ShowMenu(LONGLONG sequence, const MAILHOST_REQUEST &request)
{
    const MAILHOST_MENU which = MAILHOST_MENU(request.command);
    if (which == MAILHOST_MENU_CONVERSATION) {
        ShowConversationMenu(sequence, request);
        return;
    }
    const bool hasMessage = !request.entryId.empty();
    // The message's folder, then the message; with nothing selected the
    // Inbox alone.
    std::vector<MENU_SELECTION_ITEM> selection;
    HRESULT hr = S_OK;
    if (hasMessage) {
        ComRef<IMessage> message;
        hr = m_store.OpenMessage(request.entryId, &message);
        std::optional<std::vector<BYTE>> folder =
            SUCCEEDED(hr) ? BinaryProp(message.Get(), PR_PARENT_ENTRYID) : std::nullopt;
        if (SUCCEEDED(hr) && !folder)
            hr = MAPI_E_NOT_FOUND;
        if (SUCCEEDED(hr)) {
            selection.push_back({ITEMREF_TYPE_FOLDER, std::move(*folder)});
            selection.push_back({ITEMREF_TYPE_MESSAGE, request.entryId});
        }
    } else {
        std::vector<BYTE> inbox;
        hr = m_store.StoreFolderId(PR_STORE_INBOX_ENTRYID, &inbox);
        if (SUCCEEDED(hr))
            selection.push_back({ITEMREF_TYPE_FOLDER, std::move(inbox)});
    }
    HMENU menu = SUCCEEDED(hr) ? BuildHostMenu(which, hasMessage) : nullptr;
    if (!menu) {
        JournalRequest("menu", nullptr, FAILED(hr) ? hr : E_OUTOFMEMORY, sequence, request.entryId);
        return;
    }
    const UINT command = TrackExtendedMenu(menu, which == MAILHOST_MENU_CONTEXT ? u"Context" : u"Main",
                                           std::move(selection), sequence, request);
    DestroyMenu(menu);
    // The host's own items take the roads of the calls they stand for.
    SBinary id{ULONG(request.entryId.size()), const_cast<BYTE *>(request.entryId.data())};
    switch (command) {
    case kMenuOpen:
        MailDisplayMessage(&id);
        break;
    case kMenuReply:
        MailHost_ChooseCommand(MAILHOST_COMMAND_REPLY, &id, nullptr);
        break;
    case kMenuReplyAll:
        MailHost_ChooseCommand(MAILHOST_COMMAND_REPLYALL, &id, nullptr);
        break;
    case kMenuForward:
        MailHost_ChooseCommand(MAILHOST_COMMAND_FORWARD, &id, nullptr);
        break;
    default:
        break;
    }
    ServeHeldBack();
}

HRESULT MessagingHost::RunExtensionCommand(MenuExtensions &extensions, UINT command)
{
    m_commandRunning = true;
    m_endAsked = false;
    HRESULT hr = extensions.Invoke(command);
    m_commandRunning = false;
    return hr;
}

bool MessagingHost::HeldBack(UINT msg, WPARAM wParam)
{
    if (!m_commandRunning || (msg != WM_MAILHOST_REQUEST && msg != WM_CLOSE))
        return false;
    m_heldBack.push_back(msg == WM_CLOSE ? std::nullopt : std::optional<LONGLONG>(LONGLONG(wParam)));
    // What the command shows (the settings sheet) listens for this on the
    // window and closes, so nothing waits behind it.
    if (!m_endAsked) {
        m_endAsked = true;
        SendMessageW(m_window, WM_HOST_END_COMMAND, 0, 0);
    }
    return true;
}

void MessagingHost::ServeHeldBack()
{
    std::vector<std::optional<LONGLONG>> held = std::move(m_heldBack);
    m_heldBack.clear();
    for (const std::optional<LONGLONG> &item : held) {
        if (!m_window)
            break;
        if (item)
            Serve(*item);
        else
            SendMessageW(m_window, WM_CLOSE, 0, 0);
    }
}

void MessagingHost::Forget(FormSite *site)
{
    m_sites.remove_if([site](const ComRef<FormSite> &held) { return held.Get() == site; });
}

void MessagingHost::CloseReadForms()
{
    std::vector<FormSite *> reading;
    for (const ComRef<FormSite> &site : m_sites)
        if (site->Reads())
            reading.push_back(site.Get());
    // A close takes its site off the list, so the list is not walked while
    // closing.
    for (FormSite *site : reading)
        site->Close();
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
