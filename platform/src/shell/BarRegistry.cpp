// The process's soft-key bars as the key road sees them. The window manager
// asks with its lock held, so this keeps its own table and calls no window
// function.
#include <algorithm>
#include <map>
#include <mutex>

#include "shell/BarRegistry.h"

namespace plat::softkeys {

namespace {

// Keeps one table of soft-key bars for the process and answers from it which bars serve a window
// and whether a bar takes a key. The free functions forward to a single Registry, whose mutex
// guards each read and write of the table. A bar must be recorded before overrides can stick to
// it, and forgetting it drops them too. Lists are returned as copies, so callers walk them without
// the lock.
struct Entry {
    HWND bar = nullptr;
    HWND parent = nullptr;
    size_t keys = 0;
    std::map<UINT, DWORD> overrides;  // SHMBOF_ bits by key
};

class Registry {
public:
    static Registry &Get()
    {
        static Registry registry;
        return registry;
    }

    void Add(HWND bar, HWND parent, size_t keys)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(Entry{bar, parent, keys, {}});
    }

    void Remove(HWND bar)
    {
        std::lock_guard lock(m_mutex);
        // An unknown bar removes nothing.
        std::erase_if(m_entries, [bar](const Entry &e) { return e.bar == bar; });
    }

    std::vector<HWND> Serving(HWND parent)
    {
        std::lock_guard lock(m_mutex);
        std::vector<HWND> bars;
        for (const Entry &e : m_entries)
            if (e.parent == parent)
                bars.push_back(e.bar);
        return bars;
    }

    std::vector<HWND> All()
    {
        std::lock_guard lock(m_mutex);
        std::vector<HWND> bars;
        for (const Entry &e : m_entries)
            bars.push_back(e.bar);
        return bars;
    }

    bool Known(HWND bar)
    {
        std::lock_guard lock(m_mutex);
        return Find(bar) != nullptr;
    }

    void SetOverride(HWND bar, UINT vk, DWORD mask, DWORD values)
    {
        std::lock_guard lock(m_mutex);
        // Only the mask's bits change: stored 3 with mask 1 and values 2 becomes 2, as bit 0 is
        // cleared and the values' bit 1 lies outside the mask. A key without an entry starts from
        // 0.
        if (Entry *e = Find(bar))
            e->overrides[vk] = (e->overrides[vk] & ~mask) | (values & mask);
    }

    DWORD Override(HWND bar, UINT vk)
    {
        std::lock_guard lock(m_mutex);
        const Entry *e = Find(bar);
        if (!e)
            return 0;
        auto it = e->overrides.find(vk);
        return it == e->overrides.end() ? 0 : it->second;
    }

    bool Takes(HWND bar, UINT vk, bool down)
    {
        std::lock_guard lock(m_mutex);
        const Entry *e = Find(bar);
        if (!e)
            return false;
        auto it = e->overrides.find(vk);
        DWORD flags = it == e->overrides.end() ? 0 : it->second;
        // This test comes first, so such a key is taken on press and release alike, even a soft
        // key the bar has no key for.
        if (flags & SHMBOF_NODEFAULT)
            return true;
        // Soft keys are settled by the bar's key count alone; a NOTIFY bit does not matter for
        // them here.
        if (vk == VK_TSOFT1 || vk == VK_TSOFT2)
            return SoftKeyIndex(vk, e->keys) >= 0;
        // A notice without NODEFAULT: the bar hears the press and passes it on;
        // the release goes its usual road.
        return (flags & SHMBOF_NOTIFY) && down;
    }

private:
    // The caller must hold m_mutex: it is not recursive, so locking again here would deadlock. The
    // pointer is good only under that lock, since adding or removing a bar can move the entries.
    Entry *Find(HWND bar)
    {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [bar](const Entry &e) { return e.bar == bar; });
        return it == m_entries.end() ? nullptr : &*it;
    }

    std::mutex m_mutex;
    std::vector<Entry> m_entries;  // oldest first
};

}  // namespace

void RecordBar(HWND bar, HWND parent, size_t keys)
{
    Registry::Get().Add(bar, parent, keys);
}

void ForgetBar(HWND bar)
{
    Registry::Get().Remove(bar);
}

std::vector<HWND> BarsServing(HWND parent)
{
    return Registry::Get().Serving(parent);
}

std::vector<HWND> AllBars()
{
    return Registry::Get().All();
}

bool IsRecordedBar(HWND bar)
{
    return Registry::Get().Known(bar);
}

void SetOverride(HWND bar, UINT vk, DWORD mask, DWORD values)
{
    Registry::Get().SetOverride(bar, vk, mask, values);
}

DWORD OverrideOf(HWND bar, UINT vk)
{
    return Registry::Get().Override(bar, vk);
}

bool TakesKey(HWND bar, UINT vk, bool down)
{
    return Registry::Get().Takes(bar, vk, down);
}

int SoftKeyIndex(UINT vk, size_t keys)
{
    if (vk == VK_TSOFT1)
        return keys >= 1 ? 0 : -1;
    if (vk == VK_TSOFT2)
        return keys >= 2 ? int(keys - 1) : -1;
    return -1;
}

}  // namespace plat::softkeys
