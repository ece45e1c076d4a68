#include "user/DialogState.h"

#include <vector>

namespace plat::dlg {

namespace {

void Release(const DialogState &state)
{
    if (state.ownsFont)
        DeleteObject(state.font);
}

}  // namespace

DialogTable &DialogTable::Get()
{
    // Never destroyed: a thread may still close a dialog while the process exits.
    static DialogTable &table = *new DialogTable;
    return table;
}

void DialogTable::Add(HWND hwnd, const DialogState &state)
{
    // A dialog whose procedure was replaced may never have passed its
    // WM_DESTROY on; handles are never reused, so it is only found now.
    std::vector<DialogState> gone;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_dialogs.begin(); it != m_dialogs.end();) {
            if (IsWindow(it->first)) {
                ++it;
                continue;
            }
            gone.push_back(it->second);
            it = m_dialogs.erase(it);
        }
        m_dialogs[hwnd] = state;
    }
    for (const DialogState &g : gone)
        Release(g);
}

std::optional<DialogState> DialogTable::Find(HWND hwnd)
{
    std::lock_guard lock(m_mutex);
    auto it = m_dialogs.find(hwnd);
    if (it == m_dialogs.end())
        return std::nullopt;
    return it->second;
}

bool DialogTable::Change(HWND hwnd, const std::function<void(DialogState &)> &change)
{
    std::lock_guard lock(m_mutex);
    auto it = m_dialogs.find(hwnd);
    if (it == m_dialogs.end())
        return false;
    change(it->second);
    return true;
}

void DialogTable::Forget(HWND hwnd)
{
    std::optional<DialogState> state;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_dialogs.find(hwnd);
        if (it == m_dialogs.end())
            return;
        state = it->second;
        m_dialogs.erase(it);
    }
    Release(*state);
}

}  // namespace plat::dlg
