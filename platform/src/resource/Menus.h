// Menus: every menu of the process in one table, and the drafts that menu
// templates are read into before they get handles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel.h"
#include "platform/resource.h"

namespace plat {

struct MenuItem {
    UINT type = MFT_STRING;    // MFT_STRING, MFT_SEPARATOR or MFT_OWNERDRAW, with the break
                               // flags and MFT_RADIOCHECK
    UINT state = MFS_ENABLED;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;
    HMENU subMenu = nullptr;   // destroyed with the menu that holds it
    std::u16string text;
    ULONG_PTR data = 0;        // the application's; an owner-drawn item's draws from it

    bool Separator() const { return (type & MFT_SEPARATOR) != 0; }
    bool OwnerDrawn() const { return (type & MFT_OWNERDRAW) != 0; }
    bool Enabled() const { return !(state & (MF_GRAYED | MF_DISABLED)); }
};

struct Menu {
    bool popup = false;
    HMENU owner = nullptr;     // the menu this one is a sub-menu of
    std::vector<MenuItem> items;
};

// A menu as a template describes it, before it has handles.
struct MenuDraft {
    struct Item {
        MenuItem item;                   // subMenu stays null
        std::unique_ptr<MenuDraft> popup;
    };
    std::vector<Item> items;
};

// Reads an RT_MENU template (a version-0 header and the items, each popup's
// items following it up to the one marked MF_END). False when malformed.
bool ParseMenuTemplate(std::span<const BYTE> data, MenuDraft *out);

// The item AppendMenuW, InsertMenuW and ModifyMenuW describe: MF_STRING
// with text, MF_SEPARATOR, MF_OWNERDRAW with the text pointer as its data,
// or MF_POPUP with the sub-menu as idOrMenu. False for bitmap items.
bool ItemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR text, MenuItem *out);

// One lock guards the table. Handles are never given out twice, so the
// handle of a destroyed menu stays invalid.
class MenuTable {
public:
    static MenuTable &Instance();

    HMENU Create(bool popup);
    // The draft's menus with their own handles; the top one is popup or a bar.
    HMENU Build(const MenuDraft &draft, bool popup);
    bool Destroy(HMENU menu);
    // Inserts before index (past the end appends). item.subMenu, when set,
    // must be a menu that is no sub-menu yet and does not hold menu.
    bool Insert(HMENU menu, size_t index, const MenuItem &item);
    bool InsertBeforeCommand(HMENU menu, UINT command, const MenuItem &item);

    // Runs fn(const MenuItem &) on an item, by position or by command
    // (searched in the sub-menus too). False when there is no such item.
    template <typename Fn>
    bool WithItem(HMENU menu, UINT item, bool byPosition, Fn &&fn)
    {
        std::lock_guard lock(m_lock);
        const MenuItem *found = Locate(menu, item, byPosition, nullptr, nullptr);
        if (found)
            fn(*found);
        return found != nullptr;
    }
    // The same with fn(MenuItem &), which may change anything but the
    // item's sub-menu.
    template <typename Fn>
    bool EditItem(HMENU menu, UINT item, bool byPosition, Fn &&fn)
    {
        std::lock_guard lock(m_lock);
        MenuItem *found = Locate(menu, item, byPosition, nullptr, nullptr);
        if (found)
            fn(*found);
        return found != nullptr;
    }
    // -1 with ERROR_INVALID_MENU_HANDLE for a bad handle.
    int Count(HMENU menu);
    // A copy of the menu's items; false for a bad handle.
    bool Items(HMENU menu, std::vector<MenuItem> *out);

    // Takes the item out of its menu; its sub-menu is destroyed, or kept as a
    // menu of its own.
    bool Remove(HMENU menu, UINT item, bool byPosition, bool destroySubMenu);
    // Puts `with` where the item is. The old sub-menu is destroyed unless
    // `with` holds it; a new one must be free to adopt, as for Insert.
    bool Replace(HMENU menu, UINT item, bool byPosition, const MenuItem &with);
    // Gives the item another sub-menu (null for none); the old one becomes a
    // menu of its own. `edit` changes the rest of the same item first, and
    // only when the sub-menu can be adopted, so the call is all or nothing.
    bool SetSubMenu(HMENU menu, UINT item, bool byPosition, HMENU subMenu,
                    const std::function<void(MenuItem &)> &edit = {});
    // Checks `check` with a radio dot and clears the check of the other
    // items in first..last: positions in menu, or commands of the menu that
    // holds `check`. False when `check` is outside the range or missing.
    bool CheckRadio(HMENU menu, UINT first, UINT last, UINT check, bool byPosition);

private:
    MenuTable() = default;

    Menu *FindMenu(HMENU menu);
    HMENU Add(std::unique_ptr<Menu> menu);
    HMENU BuildLocked(const MenuDraft &draft, bool popup);
    void DestroyLocked(HMENU menu);
    // The menu holding the item with that command, at any depth below menu.
    bool FindCommand(HMENU menu, UINT command, HMENU *holder, size_t *index);
    bool SearchCommand(HMENU menu, UINT command, HMENU *holder, size_t *index, int depth);
    bool CanAdopt(HMENU menu, HMENU sub);
    bool InsertLocked(HMENU menu, size_t index, const MenuItem &item);
    // The item by position or by command, with the menu holding it and its
    // index there; null (with the error set) when there is none.
    MenuItem *Locate(HMENU menu, UINT item, bool byPosition, HMENU *holder, size_t *index);
    // Detaches a sub-menu from its item; the caller destroys it or not.
    void Release(HMENU subMenu, bool destroy);

    std::mutex m_lock;
    std::unordered_map<HMENU, std::unique_ptr<Menu>> m_menus;
    uintptr_t m_next = 0x4D0000;
};

}  // namespace plat
