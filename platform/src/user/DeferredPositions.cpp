// Deferred positioning: moves gathered under a handle and applied together,
// in the order they were given, when the handle is ended.
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/kernel.h"
#include "platform/user.h"

namespace {

struct DeferredMove {
    HWND hwnd;
    HWND insertAfter;
    int x, y, cx, cy;
    UINT flags;
};

class DeferTable {
public:
    static DeferTable &Get()
    {
        static DeferTable &table = *new DeferTable;
        return table;
    }

    HDWP Open(size_t expected)
    {
        std::lock_guard lock(m_mutex);
        uintptr_t key = m_next++;
        m_open[key].reserve(expected);
        return HDWP(key);
    }

    bool Add(HDWP positions, const DeferredMove &move)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_open.find(uintptr_t(positions));
        if (it == m_open.end())
            return false;
        it->second.push_back(move);
        return true;
    }

    // The moves of an open handle, which is closed; none for a bad one.
    std::optional<std::vector<DeferredMove>> Close(HDWP positions)
    {
        std::lock_guard lock(m_mutex);
        auto node = m_open.extract(uintptr_t(positions));
        if (node.empty())
            return std::nullopt;
        return std::move(node.mapped());
    }

private:
    DeferTable() = default;

    std::mutex m_mutex;
    // Far from 0 and from the sentinel handle values.
    uintptr_t m_next = 0x4D500000;
    std::map<uintptr_t, std::vector<DeferredMove>> m_open;
};

}  // namespace

extern "C" PLATFORM_API HDWP BeginDeferWindowPos(int count)
{
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return DeferTable::Get().Open(size_t(count));
}

extern "C" PLATFORM_API HDWP DeferWindowPos(HDWP positions, HWND hwnd, HWND insertAfter, int x, int y, int cx,
                                            int cy, UINT flags)
{
    DeferTable &table = DeferTable::Get();
    if (!IsWindow(hwnd)) {
        table.Close(positions);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!table.Add(positions, DeferredMove{hwnd, insertAfter, x, y, cx, cy, flags})) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return positions;
}

extern "C" PLATFORM_API BOOL EndDeferWindowPos(HDWP positions)
{
    auto moves = DeferTable::Get().Close(positions);
    if (!moves) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    BOOL all = TRUE;
    // A window destroyed since its move was gathered fails alone.
    for (const DeferredMove &m : *moves)
        if (!SetWindowPos(m.hwnd, m.insertAfter, m.x, m.y, m.cx, m.cy, m.flags))
            all = FALSE;
    return all;
}
