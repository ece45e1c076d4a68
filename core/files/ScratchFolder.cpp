/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction; an
 * empty m_path means none was made, so nothing is deleted.
 */
#include "core/files/ScratchFolder.h"

#include <atomic>

#include "core/files/FileUtils.h"

CScratchFolder::CScratchFolder(const CString &base, LPCWSTR prefix)
{
    enum { kAttempts = 100 };
    static std::atomic<unsigned> s_next{0};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        CString path;
        path.Format(u"%s%s%08X_%u\\", static_cast<LPCWSTR>(base), prefix, GetCurrentProcessId(), s_next++);
        if (CreateDirectoryW(path, nullptr)) {
            m_path = path;
            return;
        }
        // Another number helps only against a name already taken; any other error ends the search.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

CScratchFolder::~CScratchFolder()
{
    if (!m_path.IsEmpty())
        File_DeleteTree(m_path);
}
