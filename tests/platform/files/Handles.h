// Small helpers shared by the device file tests.
#pragma once

#include <string>

#include "platform/windows.h"
#include "tools/common/Utf8.h"

// Closes a file or find handle at the end of a scope.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    ~ScopedHandle() { Close(); }
    // A copy would close the same handle a second time.
    ScopedHandle(const ScopedHandle &) = delete;
    ScopedHandle &operator=(const ScopedHandle &) = delete;

    HANDLE Get() const { return m_h; }
    HANDLE Detach()
    {
        HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }
    // Both values count as no handle, so neither is passed to CloseHandle.
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    // Resetting the member lets Close be called early or twice, and the destructor then does
    // nothing more.
    void Close()
    {
        if (Valid())
            CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_h;
};

inline HANDLE OpenForRead(LPCWSTR path, DWORD share = FILE_SHARE_READ)
{
    return CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline std::string ReadAll(HANDLE file)
{
    std::string out;
    char buf[256];
    DWORD got = 0;
    // The loop ends at a count of zero but also on a failed read, so a failure looks like shorter
    // content to the caller.
    while (ReadFile(file, buf, sizeof(buf), &got, nullptr) && got > 0)
        out.append(buf, got);
    return out;
}
