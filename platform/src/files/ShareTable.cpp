#include "files/ShareTable.h"

#include <algorithm>

#include "platform/files.h"

namespace plat {
namespace {

// An open without read or write access (attributes only) takes no part in
// sharing: it neither refuses others nor is refused.
bool UsesData(DWORD access)
{
    return (access & (GENERIC_READ | GENERIC_WRITE)) != 0;
}

bool Shares(DWORD access, DWORD share)
{
    if ((access & GENERIC_READ) && !(share & FILE_SHARE_READ))
        return false;
    return !(access & GENERIC_WRITE) || (share & FILE_SHARE_WRITE);
}

}  // namespace

ShareTable &ShareTable::Instance()
{
    // Never destroyed: threads of the process may still open files while it exits.
    static ShareTable &table = *new ShareTable;
    return table;
}

bool ShareTable::AllowsLocked(const FileKey &key, DWORD access, DWORD share) const
{
    auto it = m_opens.find(key);
    if (it == m_opens.end() || !UsesData(access))
        return true;
    return std::all_of(it->second.begin(), it->second.end(), [&](const Open &open) {
        return !UsesData(open.access) || (Shares(access, open.share) && Shares(open.access, share));
    });
}

uint64_t ShareTable::Admit(const FileKey &key, DWORD access, DWORD share)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!AllowsLocked(key, access, share))
        return 0;
    uint64_t ticket = m_nextTicket++;
    m_opens[key].push_back({ticket, access, share});
    return ticket;
}

void ShareTable::Remove(const FileKey &key, uint64_t ticket)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_opens.find(key);
    if (it == m_opens.end())
        return;
    std::erase_if(it->second, [ticket](const Open &open) { return open.ticket == ticket; });
    if (it->second.empty())
        m_opens.erase(it);
}

bool ShareTable::IsOpen(const FileKey &key) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_opens.count(key) != 0;
}

}  // namespace plat
