// A folder of its own under a shared working folder, for one task: two
// tasks at once (two threads, or two programs) never work in the same
// place, nor delete each other's files; the shared folder itself and what
// others keep there stay. The folder goes with the object, with everything
// in it.
#pragma once

#include "core/text/CString.h"

class CScratchFolder {
public:
    // base ends in '\'; the folder's name starts with prefix.
    CScratchFolder(const CString &base, LPCWSTR prefix);
    ~CScratchFolder();
    CScratchFolder(const CScratchFolder &) = delete;
    CScratchFolder &operator=(const CScratchFolder &) = delete;

    BOOL Created() const { return !m_path.IsEmpty(); }
    // With its trailing '\'; empty when the folder could not be made.
    const CString &Path() const { return m_path; }

private:
    CString m_path;
};
