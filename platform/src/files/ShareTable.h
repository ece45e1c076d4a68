// The sharing modes of the open files of this process.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "files/FileObject.h"

namespace plat {

class ShareTable {
public:
    static ShareTable &Instance();

    // Admits an open of a file unless it conflicts with the file's other opens
    // (an access the others do not share, or a share that refuses theirs).
    // Returns its ticket, 0 on a conflict.
    uint64_t Admit(const FileKey &key, DWORD access, DWORD share);
    void Remove(const FileKey &key, uint64_t ticket);
    bool IsOpen(const FileKey &key) const;

private:
    struct Open {
        uint64_t ticket;
        DWORD access;
        DWORD share;
    };
    bool AllowsLocked(const FileKey &key, DWORD access, DWORD share) const;

    mutable std::mutex m_lock;
    std::map<FileKey, std::vector<Open>> m_opens;
    uint64_t m_nextTicket = 1;
};

}  // namespace plat
