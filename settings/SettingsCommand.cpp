/*
 * Runs the settings sheet over the owner window and returns when it is closed. COwnerHook first
 * puts Settings_OwnerWndProc on the owner, then the sheet and its pages are made, DoModal shows
 * them, and the pages go before the sheet they point to. The hook is the first local and so the
 * last to end: the owner's procedure is restored once the sheet is gone.
 */
#include "settings/SettingsCommand.h"

#include <memory>
#include <new>
#include <vector>

#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "settings/AboutPage.h"
#include "settings/BlackListPage.h"
#include "settings/OptionsPage.h"
#include "settings/ServerListPage.h"
#include "settings/SettingsSheet.h"

namespace {

// The owner's own procedure is back on it when the command ends, however
// it ends.
class COwnerHook {
public:
    explicit COwnerHook(HWND owner) : m_owner(owner)
    {
        Settings_Windows().ownerProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Settings_OwnerWndProc)));
    }
    // Without a saved procedure, or with the owner already destroyed, there is nothing to put
    // back. Clearing the shared record comes last, as it drops the saved procedure along with the
    // window handles.
    ~COwnerHook()
    {
        if (Settings_Windows().ownerProc && IsWindow(m_owner))
            SetWindowLongPtrW(m_owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Settings_Windows().ownerProc));
        Settings_Windows() = SETTINGS_WINDOWS{};
    }
    COwnerHook(const COwnerHook &) = delete;
    COwnerHook &operator=(const COwnerHook &) = delete;

private:
    HWND m_owner;
};

}  // namespace

HRESULT SettingsCommand_Run(HWND owner)
{
    COwnerHook hook(owner);
    // Declared in the reverse of the order they go: the about page first,
    // the sheet last.
    std::unique_ptr<CSettingsSheet> sheet(new (std::nothrow) CSettingsSheet(IDS_SETTINGS_CAPTION, owner, 0));
    if (!sheet)
        return S_OK;
    std::unique_ptr<COptionsPage> options(new (std::nothrow) COptionsPage(sheet.get()));
    if (!options)
        return S_OK;
    sheet->AddPage(options.get());
    std::unique_ptr<CBlackListPage> blackList(new (std::nothrow) CBlackListPage(sheet.get()));
    if (!blackList)
        return S_OK;
    // The page object is made either way; the setting decides whether it is shown.
    if (Config_GetDword(SETTING_DWORD_SUPPORT_BLACK_LIST))
        sheet->AddPage(blackList.get());
    std::vector<std::unique_ptr<CServerListPage>> servers;
    // Network 2 comes before network 1. With a single network the plain title is used, which
    // CServerListPage takes as network 1.
    const UINT titles[] = {IDS_SETTINGS_SERVERS_NETWORK2_TITLE, IDS_SETTINGS_SERVERS_NETWORK1_TITLE};
    const bool twoNetworks = Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1;
    for (UINT title : twoNetworks ? std::vector<UINT>(std::begin(titles), std::end(titles))
                                  : std::vector<UINT>{IDS_SETTINGS_SERVERS_TITLE}) {
        servers.emplace_back(new (std::nothrow) CServerListPage(sheet.get(), title));
        if (!servers.back())
            return S_OK;
        sheet->AddPage(servers.back().get());
    }
    std::unique_ptr<CAboutPage> about(new (std::nothrow) CAboutPage(sheet.get()));
    if (!about)
        return S_OK;
    sheet->AddPage(about.get());
    sheet->DoModal();
    about.reset();
    servers.clear();
    blackList.reset();
    options.reset();
    sheet.reset();
    return S_OK;
}
