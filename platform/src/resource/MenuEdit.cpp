// Changing the items of existing menus: states, checks, removal, replacement
// and MENUITEMINFOW.
#include <algorithm>

#include "platform/kernel.h"
#include "resource/Menus.h"

namespace plat {

namespace {

constexpr UINT kEnableBits = MF_GRAYED | MF_DISABLED;
constexpr UINT kSettableTypes = MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RADIOCHECK | MFT_SEPARATOR | MFT_OWNERDRAW;
constexpr UINT kSettableStates = MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT;
// SetMenuItemInfoW refuses a mask with any bit outside these rather than ignoring the extra part.
constexpr UINT kKnownMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_TYPE | MIIM_DATA;

bool ByPosition(UINT flags)
{
    return (flags & MF_BYPOSITION) != 0;
}

// Replaces the whole type, so a flag the caller leaves out, such as MFT_RADIOCHECK, is cleared.
// Separators and owner-drawn items hold no text, and a null dwTypeData empties the text of the
// others.
void SetType(const MENUITEMINFOW &info, MenuItem *item)
{
    item->type = info.fType & kSettableTypes;
    if (item->Separator() || item->OwnerDrawn())
        item->text.clear();
    else
        item->text = info.dwTypeData ? info.dwTypeData : u"";
}

}  // namespace

// Runs with m_lock held. A menu that is kept must lose its owner, or CanAdopt would refuse it ever
// after.
void MenuTable::Release(HMENU subMenu, bool destroy)
{
    if (!subMenu)
        return;
    if (destroy) {
        DestroyLocked(subMenu);
        return;
    }
    if (Menu *sub = FindMenu(subMenu))
        sub->owner = nullptr;
}

bool MenuTable::Remove(HMENU menu, UINT item, bool byPosition, bool destroySubMenu)
{
    std::lock_guard lock(m_lock);
    HMENU holder = nullptr;
    size_t index = 0;
    MenuItem *found = Locate(menu, item, byPosition, &holder, &index);
    if (!found)
        return false;
    // The handle is copied out first because the erase below invalidates found.
    HMENU subMenu = found->subMenu;
    std::vector<MenuItem> &items = FindMenu(holder)->items;
    items.erase(items.begin() + ptrdiff_t(index));
    Release(subMenu, destroySubMenu);
    return true;
}

bool MenuTable::Replace(HMENU menu, UINT item, bool byPosition, const MenuItem &with)
{
    std::lock_guard lock(m_lock);
    HMENU holder = nullptr;
    MenuItem *found = Locate(menu, item, byPosition, &holder, nullptr);
    if (!found)
        return false;
    HMENU old = found->subMenu;
    // A sub-menu the item already holds has an owner, so CanAdopt would refuse it. It simply stays
    // in place.
    bool adopt = with.subMenu && with.subMenu != old;
    if (adopt && !CanAdopt(holder, with.subMenu))
        return false;
    MenuItem replaced = with;
    // An item that is not owner-drawn brings no data of its own, so the application's value
    // carries over from the old item.
    replaced.data = with.OwnerDrawn() ? with.data : found->data;
    *found = std::move(replaced);
    if (adopt)
        FindMenu(with.subMenu)->owner = holder;
    // Comes last, once the new item is in place. The new sub-menu cannot go down with the old one:
    // had it been inside, its owner would have made CanAdopt fail.
    if (old != with.subMenu)
        Release(old, true);
    return true;
}

bool MenuTable::SetSubMenu(HMENU menu, UINT item, bool byPosition, HMENU subMenu,
                           const std::function<void(MenuItem &)> &edit)
{
    std::lock_guard lock(m_lock);
    HMENU holder = nullptr;
    MenuItem *found = Locate(menu, item, byPosition, &holder, nullptr);
    if (!found)
        return false;
    // Setting the sub-menu the item already has needs no adoption and must not release it, so only
    // the edit runs.
    bool same = found->subMenu == subMenu;
    if (!same && subMenu && !CanAdopt(holder, subMenu))
        return false;
    if (edit)
        edit(*found);
    if (same)
        return true;
    // The old sub-menu is kept without an owner, where Replace would destroy it.
    Release(found->subMenu, false);
    found->subMenu = subMenu;
    if (subMenu)
        FindMenu(subMenu)->owner = holder;
    return true;
}

bool MenuTable::CheckRadio(HMENU menu, UINT first, UINT last, UINT check, bool byPosition)
{
    std::lock_guard lock(m_lock);
    HMENU holder = nullptr;
    size_t checkIndex = 0;
    // Every failure here ends in the same error, even a bad menu handle, for which Locate had set
    // another one.
    if (check < first || check > last || !Locate(menu, check, byPosition, &holder, &checkIndex)) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return false;
    }
    std::vector<MenuItem> &items = FindMenu(holder)->items;
    for (size_t i = 0; i < items.size(); ++i) {
        MenuItem &item = items[i];
        // The range is measured in positions or in commands. With commands 10 to 12 and check 11,
        // items 10 and 12 lose their check and dot, and items outside the range keep theirs.
        UINT key = byPosition ? UINT(i) : item.id;
        // By command, an item with a sub-menu is passed over, as the command search does not look
        // at its id either.
        if (key < first || key > last || (!byPosition && item.subMenu))
            continue;
        // Compares the index, not the id, so of several items with the same command only the one
        // Locate found is checked.
        if (i == checkIndex) {
            item.type |= MFT_RADIOCHECK;
            item.state |= MF_CHECKED;
        } else {
            item.type &= ~MFT_RADIOCHECK;
            item.state &= ~MF_CHECKED;
        }
    }
    return true;
}

}  // namespace plat

using plat::MenuItem;
using plat::MenuTable;

extern "C" {

// Returns the earlier enable bits, or UINT(-1) when the item is not found. Other state bits stay:
// a grayed and checked item given flags without enable bits ends up just checked.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    UINT previous = UINT(-1);
    MenuTable::Instance().EditItem(menu, item, plat::ByPosition(flags), [&](MenuItem &found) {
        previous = found.state & plat::kEnableBits;
        found.state = (found.state & ~plat::kEnableBits) | (flags & plat::kEnableBits);
    });
    return previous;
}

// Works like EnableMenuItem on the check bit alone. A radio dot is part of the type, so it is not
// touched here.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    DWORD previous = DWORD(-1);
    MenuTable::Instance().EditItem(menu, item, plat::ByPosition(flags), [&](MenuItem &found) {
        previous = found.state & MF_CHECKED;
        found.state = (found.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    });
    return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    return MenuTable::Instance().CheckRadio(menu, first, last, check, plat::ByPosition(flags));
}

// Also destroys the item's sub-menu with all menus below it, while RemoveMenu leaves the sub-menu
// usable under its own handle.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags)
{
    return MenuTable::Instance().Remove(menu, item, plat::ByPosition(flags), true);
}

BOOL RemoveMenu(HMENU menu, UINT item, UINT flags)
{
    return MenuTable::Instance().Remove(menu, item, plat::ByPosition(flags), false);
}

BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    MenuItem replacement;
    // MF_BYPOSITION says how to find the old item and is no part of the new one.
    if (!plat::ItemFromFlags(flags & ~MF_BYPOSITION, idNewItem, newItem, &replacement))
        return FALSE;
    return MenuTable::Instance().Replace(menu, item, plat::ByPosition(flags), replacement);
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOW) || (info->fMask & ~plat::kKnownMask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Changes just the fields named in fMask, but each of those as a whole: a state written here
    // drops the bits that fState lacks. It runs under the table's lock, so it must not call back
    // into MenuTable.
    auto edit = [&](MenuItem &found) {
        if (info->fMask & MIIM_ID)
            found.id = info->wID;
        if (info->fMask & MIIM_STATE)
            found.state = info->fState & plat::kSettableStates;
        if (info->fMask & MIIM_TYPE)
            plat::SetType(*info, &found);
        if (info->fMask & MIIM_DATA)
            found.data = info->dwItemData;
    };
    MenuTable &table = MenuTable::Instance();
    if (!(info->fMask & MIIM_SUBMENU))
        return table.EditItem(menu, item, byPosition, edit);
    // One lookup for both: a new command must not lead the sub-menu to
    // another item that already has it.
    return table.SetSubMenu(menu, item, byPosition, info->hSubMenu, edit);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags)
{
    // The text is copied out under the lock, and the caller's buffer is written after the lock is
    // released.
    std::u16string text;
    if (!MenuTable::Instance().WithItem(menu, item, plat::ByPosition(flags),
                                        [&](const MenuItem &found) { text = found.text; }))
        return 0;
    if (!buffer)
        return int(text.size());
    if (maxCount <= 0)
        return 0;
    // One place is kept for the terminator: "Open file" with maxCount 5 gives "Open" and returns
    // 4. A maxCount of 1 writes just the terminator.
    size_t count = std::min(text.size(), size_t(maxCount - 1));
    text.copy(buffer, count);
    buffer[count] = 0;
    return int(count);
}

}  // extern "C"
