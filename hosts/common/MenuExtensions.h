// What a host application does for the menu extensions registered for one
// of its menus: it loads them in key order, hands each the selection through
// a site and lets it add to the popup, and runs the command a user chose
// from their items. The host names its key ("Inbox", "Context") and hands
// over the selection's references.
#pragma once

#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/shell.h"

// One selected item: its type (ITEMREF_TYPE_*) and its entry id, handed to
// the extensions as a pointer to its SBinary. An item that is no store
// entry (a PIM item's oid, the conversation's own object) sets ref instead,
// which is handed as it is.
struct MENU_SELECTION_ITEM {
    GUID type;
    std::vector<BYTE> id;
    const void *ref = nullptr;
};

// Extension k's commands.
constexpr UINT MENUEXT_FIRST_ID = 0x8000;
constexpr UINT MENUEXT_IDS_EACH = 0x100;

class MenuSite;

class MenuExtensions {
public:
    MenuExtensions(HWND owner, std::u16string host, std::u16string menu, std::vector<MENU_SELECTION_ITEM> selection);
    // Releases every extension and lets their libraries go.
    ~MenuExtensions();
    MenuExtensions(const MenuExtensions &) = delete;
    MenuExtensions &operator=(const MenuExtensions &) = delete;

    // Lets each extension add to the popup from the index on, each after
    // what the ones before inserted. The first failing QueryContextMenu
    // code, else S_OK.
    HRESULT Extend(HMENU popup, UINT index);
    bool Owns(UINT command) const;
    // Runs the extension's command as the platform does: its command string,
    // then InvokeCommand with it. E_INVALIDARG for a command no extension
    // gave out.
    HRESULT Invoke(UINT command);

private:
    HWND m_owner;
    std::u16string m_key;
    MenuSite *m_site;
    // Index k holds extension k; empty where one could not be made.
    std::vector<ComRef<IContextMenu>> m_extensions;
};

// The menu as lines: "<label>\t<enabled|grey>[\tcascade]", two blanks of
// indent per cascade level.
std::u16string Menu_Listing(HMENU menu);
