// Menus: every menu of the process in one table, and the drafts that menu
// templates are read into before they get handles.
#pragma once

#include <cstdint>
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
    UINT type = MFT_STRING;    // MFT_STRING or MFT_SEPARATOR, with the break flags
    UINT state = MFS_ENABLED;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HILITE, MF_DEFAULT
    UINT id = 0;
    HMENU subMenu = nullptr;   // destroyed with the menu that holds it
    std::u16string text;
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
        HMENU holder = menu;
        size_t index = item;
        if (!FindMenu(menu) || (!byPosition && !FindCommand(menu, item, &holder, &index)))
            return false;
        const Menu *found = FindMenu(holder);
        if (index >= found->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return false;
        }
        fn(found->items[index]);
        return true;
    }
    // -1 with ERROR_INVALID_MENU_HANDLE for a bad handle.
    int Count(HMENU menu);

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

    std::mutex m_lock;
    std::unordered_map<HMENU, std::unique_ptr<Menu>> m_menus;
    uintptr_t m_next = 0x4D0000;
};

}  // namespace plat
