// The state behind a CRT_FILE: one device file handle and one buffer that
// holds either bytes read ahead or bytes waiting to be written, never both.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

struct StreamMode {
    DWORD access = 0;
    DWORD disposition = 0;
    bool text = true;
    bool append = false;
    bool startAtEnd = false;
};

// Parses "r", "w", "a" with an optional "b" and "+" in either order.
bool ParseStreamMode(std::u16string_view mode, StreamMode *out);

}  // namespace plat

struct CRT_FILE {
public:
    CRT_FILE(HANDLE handle, const plat::StreamMode &mode);
    ~CRT_FILE();
    CRT_FILE(const CRT_FILE &) = delete;
    CRT_FILE &operator=(const CRT_FILE &) = delete;

    // Bytes as the caller sees them: line ends translated in text mode.
    size_t Read(char *out, size_t bytes);
    // Source bytes accepted; fewer than asked only when the file refused.
    size_t Write(const char *data, size_t bytes);
    bool Seek(int64_t offset, int origin);
    int64_t Tell();
    // Writes pending bytes; false when the file refused them.
    bool Flush();
    // Flushes and closes the handle; false when either failed.
    bool Close();

private:
    enum class State { Idle, Reading, Writing };

    bool Fill();
    bool NextByte(char *c);
    bool PeekByte(char *c);
    bool StartReading();
    bool StartWriting();
    bool Put(char c, size_t *committed, size_t consumed);
    void DropReadAhead();
    int64_t HandlePosition();
    bool SetHandlePosition(int64_t offset, DWORD method, int64_t *result);

    HANDLE m_handle;
    plat::StreamMode m_mode;
    State m_state = State::Idle;
    std::vector<char> m_buffer;
    size_t m_pos = 0;  // next byte to hand out (reading)
    size_t m_end = 0;  // bytes held: read ahead, or waiting to be written
};
