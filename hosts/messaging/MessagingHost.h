// The messaging host's main window "Inbox.MainWnd" and the requests it
// serves: the Mail* calls of any process of the device, which it reads back
// from their records, and the forms it opens for them.
#pragma once

#include <list>
#include <optional>
#include <vector>

#include "common/MenuExtensions.h"
#include "messaging/FormProviders.h"
#include "messaging/FormSite.h"
#include "messaging/MailStore.h"

class MessagingHost {
public:
    MessagingHost() = default;
    ~MessagingHost();
    MessagingHost(const MessagingHost &) = delete;
    MessagingHost &operator=(const MessagingHost &) = delete;

    // Makes the window, shown unless in the background, with the start's own
    // call ahead of any other, and logs on.
    bool Start(bool background, std::optional<LONGLONG> call);
    HWND Window() const { return m_window; }
    // Runs until the window is closed.
    void Run();

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool OnCreate(HWND hwnd);
    void Serve(LONGLONG sequence);
    void Compose(LONGLONG sequence, const MAILHOST_REQUEST &request);
    void Display(LONGLONG sequence, const MAILHOST_REQUEST &request);
    void Edit(LONGLONG sequence, IFormProviderEx *provider, const std::u16string &msgClass,
              ComRef<IMessage> draft);
    void ChooseCommand(LONGLONG sequence, const MAILHOST_REQUEST &request);
    void SwitchToFolder(LONGLONG sequence, const MAILHOST_REQUEST &request);
    // The Main or Context menu with the Inbox's menu extensions, and the
    // command chosen from it.
    void ShowMenu(LONGLONG sequence, const MAILHOST_REQUEST &request);
    // The conversation menu of the request's message: the host's own items,
    // which are only journalled, and the conversation's menu extensions.
    void ShowConversationMenu(LONGLONG sequence, const MAILHOST_REQUEST &request);
    // Runs an extension's command; what reaches the window meanwhile waits
    // for it, and the first of it asks the command to end.
    HRESULT RunExtensionCommand(MenuExtensions &extensions, UINT command);
    // Hands the menu to the extensions registered under Inbox\KIND, lists and
    // journals it, tracks it and runs an extension's command; the command
    // chosen, 0 when none.
    UINT TrackExtendedMenu(HMENU menu, LPCWSTR kind, std::vector<MENU_SELECTION_ITEM> selection, LONGLONG sequence,
                           const MAILHOST_REQUEST &request);
    // Whether the message waits for the running command, kept in order.
    bool HeldBack(UINT msg, WPARAM wParam);
    void ServeHeldBack();
    // The class's provider, or null with the reason journalled.
    IFormProviderEx *ProviderFor(const char *kind, const std::u16string &msgClass, LONGLONG sequence,
                                 IMessage *message);
    // A site for the message, or nothing with the reason journalled.
    ComRef<FormSite> SiteFor(const char *kind, const std::u16string &msgClass, LONGLONG sequence,
                             ComRef<IMessage> message, ComRef<IMessage> base = {});
    // A compose form on a draft this request made; a draft no form took is
    // deleted again.
    void OpenComposeForm(const char *kind, IFormProviderEx *provider, const std::u16string &msgClass,
                         LONGLONG sequence, ComRef<IMessage> draft, FORMTYPE type, ComRef<IMessage> base,
                         MESSAGEFIELDS *fields);
    void Forget(FormSite *site);
    void CloseForms();
    // The message being read goes when the user writes: one forms library
    // serves one form at a time, and a reply or forward from a read form
    // would otherwise be refused while it stays.
    void CloseReadForms();

    MailStore m_store;
    FormProviders m_providers;
    std::list<ComRef<FormSite>> m_sites;
    HWND m_window = nullptr;
    std::optional<LONGLONG> m_firstCall;
    // While an extension's command runs: the requests and close that came
    // meanwhile, in order (a close as nullopt).
    bool m_commandRunning = false;
    bool m_endAsked = false;
    std::vector<std::optional<LONGLONG>> m_heldBack;
};
