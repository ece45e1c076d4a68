/*
 * Keeps the process's menus in one table keyed by handle and offers the calls that load, build,
 * search and destroy them. Public MenuTable methods take the lock once and then use private
 * helpers that expect it held, because the mutex is not recursive. Menus form trees: an item names
 * its sub-menu, and the sub-menu names its owner back. Both links have to change together, since
 * CanAdopt climbs the owners to prevent cycles and DestroyLocked walks down the items. Templates
 * are parsed into a draft before any handle is given out.
 */
#include "resource/Menus.h"

#include <algorithm>

#include "platform/kernel.h"
#include "resource/Resources.h"

namespace plat {

namespace {

// Menus nest a few levels; the command search stops this deep rather than
// recurse without bound through a menu built by calls.
constexpr int kMaxSearchDepth = 64;

constexpr UINT kApiTypeFlags = MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR | MF_OWNERDRAW;
constexpr UINT kApiStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

HMENU HandleAt(uintptr_t value)
{
    return reinterpret_cast<HMENU>(value);
}

// On entry cch is the buffer's room including the terminator, on return the length without it.
// "Paste" with cch 4 is stored as "Pas" and cch becomes 3. Without a buffer the full length is
// returned, so a caller can size one.
void CopyText(const std::u16string &text, MENUITEMINFOW *info)
{
    if (!info->dwTypeData) {
        info->cch = UINT(text.size());
        return;
    }
    // With no room, cch - 1 would wrap around to a huge count.
    if (info->cch == 0)
        return;
    size_t count = std::min<size_t>(text.size(), info->cch - 1);
    text.copy(info->dwTypeData, count);
    info->dwTypeData[count] = 0;
    info->cch = UINT(count);
}

}  // namespace

// Fills only the fields the flags call for, so out should be a fresh MenuItem.
bool ItemFromFlags(UINT flags, UINT_PTR idOrMenu, LPCWSTR text, MenuItem *out)
{
    if (flags & MF_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out->type = flags & kApiTypeFlags;
    out->state = flags & kApiStateFlags;
    if (flags & MF_POPUP)
        out->subMenu = HandleAt(idOrMenu);
    else
        out->id = UINT(idOrMenu);
    // An owner-drawn item keeps the pointer itself and never reads it as a string. The text of
    // other items is copied.
    if (out->OwnerDrawn())
        out->data = ULONG_PTR(text);
    else if (!out->Separator() && text)
        out->text = text;
    return true;
}

MenuTable &MenuTable::Instance()
{
    // Never destroyed: threads may still use menus while the process exits.
    static MenuTable *table = new MenuTable;
    return *table;
}

// Needs the lock held and sets the error itself. The returned pointer survives additions to the
// table, since each Menu is a separate heap object, but not the destruction of that menu.
Menu *MenuTable::FindMenu(HMENU menu)
{
    auto it = m_menus.find(menu);
    if (it == m_menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HMENU MenuTable::Add(std::unique_ptr<Menu> menu)
{
    HMENU handle = HandleAt(m_next);
    // The counter only moves up: the first handle is 0x4D0000, the next 0x4D0004.
    m_next += 4;
    m_menus.emplace(handle, std::move(menu));
    return handle;
}

HMENU MenuTable::Create(bool popup)
{
    std::lock_guard lock(m_lock);
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    return Add(std::move(menu));
}

HMENU MenuTable::Build(const MenuDraft &draft, bool popup)
{
    std::lock_guard lock(m_lock);
    return BuildLocked(draft, popup);
}

HMENU MenuTable::BuildLocked(const MenuDraft &draft, bool popup)
{
    auto menu = std::make_unique<Menu>();
    menu->popup = popup;
    // Add takes over the unique_ptr, but the Menu stays where it is. The pointer remains good
    // while the recursion below adds more menus and the map may rehash.
    Menu *raw = menu.get();
    HMENU handle = Add(std::move(menu));
    for (const MenuDraft::Item &draftItem : draft.items) {
        MenuItem item = draftItem.item;
        if (draftItem.popup) {
            item.subMenu = BuildLocked(*draftItem.popup, true);
            // Set directly, without CanAdopt: the sub-menu was created a moment ago and cannot
            // have an owner or form a cycle.
            m_menus[item.subMenu]->owner = handle;
        }
        raw->items.push_back(std::move(item));
    }
    return handle;
}

bool MenuTable::Destroy(HMENU menu)
{
    std::lock_guard lock(m_lock);
    Menu *found = FindMenu(menu);
    if (!found)
        return false;
    // The menu that held it keeps the item, without the sub-menu.
    if (Menu *owner = found->owner ? FindMenu(found->owner) : nullptr) {
        // Without this the owner's item would keep a handle that is no longer in the table.
        for (MenuItem &item : owner->items) {
            if (item.subMenu == menu)
                item.subMenu = nullptr;
        }
    }
    DestroyLocked(menu);
    return true;
}

// Destroys the menu and everything below it. It does not touch the item that held the menu, so the
// caller must clear or replace that. A handle that is already gone is skipped without an error.
void MenuTable::DestroyLocked(HMENU menu)
{
    auto it = m_menus.find(menu);
    if (it == m_menus.end())
        return;
    // The menu leaves the table before its sub-menus are destroyed, while doomed keeps its items
    // alive for the loop.
    std::unique_ptr<Menu> doomed = std::move(it->second);
    m_menus.erase(it);
    for (const MenuItem &item : doomed->items) {
        if (item.subMenu)
            DestroyLocked(item.subMenu);
    }
}

// Expects menu to be in the table already, as at() would throw otherwise. A sub that has an owner
// is refused, so no menu hangs from two items.
bool MenuTable::CanAdopt(HMENU menu, HMENU sub)
{
    Menu *child = FindMenu(sub);
    if (!child || child->owner) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // menu must not be sub itself or lie inside it.
    for (HMENU up = menu; up; up = m_menus.at(up)->owner) {
        // If A holds B, putting A into B climbs from B to A and stops here. Allowing it would
        // close a loop that DestroyLocked and the search would follow.
        if (up == sub) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    return true;
}

bool MenuTable::InsertLocked(HMENU menu, size_t index, const MenuItem &item)
{
    Menu *target = FindMenu(menu);
    // Every check comes before the first change, so a refused insert leaves both menus as they
    // were.
    if (!target || (item.subMenu && !CanAdopt(menu, item.subMenu)))
        return false;
    if (item.subMenu)
        m_menus.at(item.subMenu)->owner = menu;
    // AppendMenuW passes SIZE_MAX and relies on this to land at the end.
    index = std::min(index, target->items.size());
    target->items.insert(target->items.begin() + ptrdiff_t(index), item);
    return true;
}

bool MenuTable::Insert(HMENU menu, size_t index, const MenuItem &item)
{
    std::lock_guard lock(m_lock);
    return InsertLocked(menu, index, item);
}

bool MenuTable::InsertBeforeCommand(HMENU menu, UINT command, const MenuItem &item)
{
    std::lock_guard lock(m_lock);
    HMENU holder = nullptr;
    size_t index = 0;
    // FindMenu goes first so that a bad handle gets its own error instead of the one for a missing
    // item.
    if (!FindMenu(menu) || !FindCommand(menu, command, &holder, &index))
        return false;
    // The item goes into the menu where the command was found, which may be a sub-menu of the one
    // passed in.
    return InsertLocked(holder, index, item);
}

// Sets the error once, after the whole search has failed. SearchCommand sets none, as a miss in
// one sub-menu is normal while others are still to come.
bool MenuTable::FindCommand(HMENU menu, UINT command, HMENU *holder, size_t *index)
{
    if (SearchCommand(menu, command, holder, index, 0))
        return true;
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return false;
}

// Goes depth first in item order: a sub-menu at position 0 is searched before a plain item at
// position 1, and the first match wins when a command occurs twice.
bool MenuTable::SearchCommand(HMENU menu, UINT command, HMENU *holder, size_t *index, int depth)
{
    auto it = m_menus.find(menu);
    if (it == m_menus.end() || depth > kMaxSearchDepth)
        return false;
    const std::vector<MenuItem> &items = it->second->items;
    for (size_t i = 0; i < items.size(); ++i) {
        // An item with a sub-menu is only a way down, and its own id is never compared.
        if (items[i].subMenu) {
            if (SearchCommand(items[i].subMenu, command, holder, index, depth + 1))
                return true;
        } else if (items[i].id == command) {
            *holder = menu;
            *index = i;
            return true;
        }
    }
    return false;
}

// The pointer refers into the items vector, so it holds only under the lock and until that vector
// changes. By position it looks in menu itself, never in sub-menus.
MenuItem *MenuTable::Locate(HMENU menu, UINT item, bool byPosition, HMENU *holder, size_t *index)
{
    HMENU in = menu;
    size_t at = item;
    if (!FindMenu(menu) || (!byPosition && !FindCommand(menu, item, &in, &at)))
        return nullptr;
    Menu *found = FindMenu(in);
    // Rejects a position past the end. An index from FindCommand is within range already.
    if (at >= found->items.size()) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return nullptr;
    }
    if (holder)
        *holder = in;
    if (index)
        *index = at;
    return &found->items[at];
}

int MenuTable::Count(HMENU menu)
{
    std::lock_guard lock(m_lock);
    const Menu *found = FindMenu(menu);
    return found ? int(found->items.size()) : -1;
}

// Hands out a copy so that the caller can go through the items without holding the lock.
bool MenuTable::Items(HMENU menu, std::vector<MenuItem> *out)
{
    std::lock_guard lock(m_lock);
    const Menu *found = FindMenu(menu);
    if (!found)
        return false;
    *out = found->items;
    return true;
}

}  // namespace plat

using plat::MenuItem;
using plat::MenuTable;

extern "C" {

HMENU LoadMenuW(HINSTANCE module, LPCWSTR name)
{
    std::span<const BYTE> data;
    if (!plat::FindResourceBytes(module, RT_MENU, name, &data))
        return nullptr;
    // A malformed template fails while it is still a draft, so no half-built menu is left in the
    // table.
    plat::MenuDraft draft;
    if (!plat::ParseMenuTemplate(data, &draft)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    return MenuTable::Instance().Build(draft, false);
}

HMENU CreateMenu()
{
    return MenuTable::Instance().Create(false);
}

HMENU CreatePopupMenu()
{
    return MenuTable::Instance().Create(true);
}

BOOL DestroyMenu(HMENU menu)
{
    return MenuTable::Instance().Destroy(menu);
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    MenuItem item;
    if (!plat::ItemFromFlags(flags, idOrMenu, text, &item))
        return FALSE;
    return MenuTable::Instance().Insert(menu, SIZE_MAX, item);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text)
{
    MenuItem item;
    if (!plat::ItemFromFlags(flags & ~MF_BYPOSITION, idOrMenu, text, &item))
        return FALSE;
    // The position argument is an index with MF_BYPOSITION and otherwise the command to insert
    // before.
    if (flags & MF_BYPOSITION)
        return MenuTable::Instance().Insert(menu, position, item);
    return MenuTable::Instance().InsertBeforeCommand(menu, position, item);
}

HMENU GetSubMenu(HMENU menu, int position)
{
    HMENU sub = nullptr;
    // A negative position would turn into a large UINT. It returns here without setting an error.
    if (position < 0)
        return nullptr;
    MenuTable::Instance().WithItem(menu, UINT(position), true, [&](const MenuItem &item) { sub = item.subMenu; });
    return sub;
}

int GetMenuItemCount(HMENU menu)
{
    return MenuTable::Instance().Count(menu);
}

UINT GetMenuItemID(HMENU menu, int position)
{
    UINT id = UINT(-1);
    if (position < 0)
        return id;
    MenuTable::Instance().WithItem(menu, UINT(position), true, [&](const MenuItem &item) {
        // An item with a sub-menu gives UINT(-1), the same answer as a missing item.
        if (!item.subMenu)
            id = item.id;
    });
    return id;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Fills just the fields named in fMask, all under one lock, so they describe the item at a
    // single moment.
    return MenuTable::Instance().WithItem(menu, item, byPosition, [&](const MenuItem &found) {
        if (info->fMask & MIIM_ID)
            info->wID = found.id;
        if (info->fMask & MIIM_STATE)
            info->fState = found.state;
        if (info->fMask & MIIM_SUBMENU)
            info->hSubMenu = found.subMenu;
        if (info->fMask & MIIM_DATA)
            info->dwItemData = found.data;
        if (info->fMask & MIIM_TYPE) {
            info->fType = found.type;
            // These items have no text to give. The cch of 0 says so, and the caller's buffer is
            // not written.
            if (found.Separator() || found.OwnerDrawn())
                info->cch = 0;
            else
                plat::CopyText(found.text, info);
        }
    });
}

}  // extern "C"
