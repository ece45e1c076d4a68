// An open device file, closed when it goes out of scope.
#pragma once

#include "platform/windows.h"

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle()
    {
        if (IsOpen())
            CloseHandle(m_handle);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE Get() const { return m_handle; }
    // Bytes read; 0 when reading fails.
    DWORD Read(void *buffer, DWORD count) const
    {
        DWORD read = 0;
        return ReadFile(m_handle, buffer, count, &read, nullptr) ? read : 0;
    }

private:
    HANDLE m_handle;
};
