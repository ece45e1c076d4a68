/*
 * Builds a bar's keys from a menu and then serves toolbar-style reads and writes on them. The menu
 * is read once, in the constructor; after that the key list alone holds the state. Calls that name
 * a key first turn its command or position into an index, with -1 for no match, and then work on
 * that entry.
 */
#include "shell/SoftKeyList.h"

#include <algorithm>

#include "resource/Menus.h"
#include "user/PopupMenu.h"

namespace plat::softkeys {

SoftKeyList::SoftKeyList(HMENU menu)
{
    std::vector<MenuItem> items;
    if (!menu || !MenuTable::Instance().Items(menu, &items))
        return;
    for (const MenuItem &item : items) {
        // Skipped separators take no index: item, separator, item gives keys 0 and 1.
        if (item.Separator())
            continue;
        SoftKey key;
        key.popup = item.subMenu;
        key.command = item.subMenu ? 0 : int(item.id);
        key.text = menus::ShownLabel(item.text);
        key.state = item.Enabled() ? TBSTATE_ENABLED : 0;
        m_keys.push_back(std::move(key));
    }
}

bool SoftKeyList::Enable(int command, bool enable)
{
    int index = FindCommand(command);
    if (index < 0)
        return false;
    BYTE &state = m_keys[size_t(index)].state;
    // Changes the enabled bit alone; the other state bits stay as they were.
    state = BYTE(enable ? state | TBSTATE_ENABLED : state & ~TBSTATE_ENABLED);
    return true;
}

bool SoftKeyList::IsEnabled(int command) const
{
    int index = FindCommand(command);
    return index >= 0 && (m_keys[size_t(index)].state & TBSTATE_ENABLED);
}

bool SoftKeyList::SetInfo(WPARAM id, const TBBUTTONINFOW *info)
{
    if (!info || info->cbSize != sizeof(TBBUTTONINFOW))
        return false;
    int index = Find(id, info->dwMask);
    if (index < 0)
        return false;
    SoftKey &key = m_keys[size_t(index)];
    if (info->dwMask & TBIF_TEXT)
        key.text = menus::ShownLabel(info->pszText ? info->pszText : u"");
    if (info->dwMask & TBIF_STATE)
        key.state = info->fsState;
    // A popup key keeps its command 0; the call still succeeds and applies the other fields.
    if ((info->dwMask & TBIF_COMMAND) && !key.popup)
        key.command = info->idCommand;
    if (info->dwMask & TBIF_IMAGE)
        key.image = info->iImage;
    if (info->dwMask & TBIF_LPARAM)
        key.lParam = info->lParam;
    return true;
}

int SoftKeyList::GetInfo(WPARAM id, TBBUTTONINFOW *info) const
{
    if (!info || info->cbSize != sizeof(TBBUTTONINFOW))
        return -1;
    int index = Find(id, info->dwMask);
    if (index < 0)
        return -1;
    const SoftKey &key = m_keys[size_t(index)];
    // These fields are filled whatever the mask says; only the text depends on it.
    info->idCommand = key.command;
    info->iImage = key.image;
    info->fsState = key.state;
    info->fsStyle = 0;  // every key is a plain button
    info->lParam = key.lParam;
    if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
        // The capacity includes the terminating zero: with room for 5, "Options" is cut to "Opti".
        size_t count = std::min(key.text.size(), size_t(info->cchText - 1));
        std::copy_n(key.text.begin(), count, info->pszText);
        info->pszText[count] = 0;
    }
    return index;
}

int SoftKeyList::FindCommand(int command) const
{
    // Popup keys are passed over, so looking up command 0 cannot hit one; they are reached by
    // index. Of several keys with one command, the first wins.
    auto it = std::find_if(m_keys.begin(), m_keys.end(),
                           [command](const SoftKey &k) { return !k.popup && k.command == command; });
    return it == m_keys.end() ? -1 : int(it - m_keys.begin());
}

int SoftKeyList::Find(WPARAM id, DWORD mask) const
{
    if (!(mask & TBIF_BYINDEX))
        return FindCommand(int(id));
    return id < m_keys.size() ? int(id) : -1;
}

bool SoftKey::Grey() const
{
    // An indeterminate key is drawn grey even with its enabled bit set, while IsEnabled still
    // reports it as enabled.
    return !(state & TBSTATE_ENABLED) || (state & TBSTATE_INDETERMINATE);
}

}  // namespace plat::softkeys
