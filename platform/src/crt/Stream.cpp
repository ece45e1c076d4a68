/*
 * Buffers reads and writes on one file handle and translates line ends in text mode. While
 * reading, the bytes from m_pos to m_end are read ahead; while writing, the first m_end bytes wait
 * to be written. Read and Write first switch the state, which settles what the other left in the
 * buffer, and then move single bytes through it. Seek empties the buffer, and Tell corrects the
 * handle's position by its content. Close has to be called to keep pending bytes, since the
 * destructor does not flush.
 */
#include "crt/Stream.h"

#include "platform/crt.h"
#include "platform/files.h"
#include "platform/kernel.h"

namespace {

constexpr size_t kBufferBytes = 4096;

}  // namespace

CRT_FILE::CRT_FILE(HANDLE handle, const plat::StreamMode &mode)
    : m_handle(handle), m_mode(mode), m_buffer(kBufferBytes)
{
}

CRT_FILE::~CRT_FILE()
{
    if (m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
}

bool CRT_FILE::Close()
{
    bool flushed = Flush();
    bool closed = CloseHandle(m_handle) != FALSE;
    // Marks the handle as gone, so the destructor does not close it twice.
    m_handle = INVALID_HANDLE_VALUE;
    return flushed && closed;
}

size_t CRT_FILE::Read(char *out, size_t bytes)
{
    if (!(m_mode.access & GENERIC_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (!StartReading())
        return 0;
    size_t n = 0;
    char c;
    while (n < bytes && NextByte(&c)) {
        char next;
        // Only a CR directly before LF is dropped; a lone CR is kept. Peeking may refill the
        // buffer, so a pair split between two fills is still recognised.
        if (m_mode.text && c == '\r' && PeekByte(&next) && next == '\n')
            NextByte(&c);
        out[n++] = c;
    }
    return n;
}

size_t CRT_FILE::Write(const char *data, size_t bytes)
{
    if (!(m_mode.access & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (!StartWriting())
        return 0;
    // Counts the source bytes whose output has wholly reached the file, which is the answer when a
    // later flush fails. A newline whose CR went out without its LF is not counted.
    size_t committed = 0;
    for (size_t i = 0; i < bytes; ++i) {
        if (m_mode.text && data[i] == '\n' && !Put('\r', &committed, i))
            return committed;
        if (!Put(data[i], &committed, i))
            return committed;
    }
    return bytes;
}

bool CRT_FILE::Seek(int64_t offset, int origin)
{
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!Flush())
        return false;
    int64_t target = offset;
    DWORD method = origin == SEEK_END ? FILE_END : FILE_BEGIN;
    // The handle is ahead of the caller by the bytes read ahead, so the target is made absolute:
    // with 4096 buffered and 10 consumed, +5 goes to 15.
    if (origin == SEEK_CUR) {
        int64_t here = Tell();
        if (here < 0)
            return false;
        target += here;
    }
    int64_t result;
    if (!SetHandlePosition(target, method, &result))
        return false;
    m_pos = m_end = 0;
    m_state = State::Idle;
    return true;
}

int64_t CRT_FILE::Tell()
{
    int64_t handle = HandlePosition();
    if (handle < 0)
        return -1;
    if (m_state == State::Reading)
        return handle - int64_t(m_end - m_pos);
    if (m_state == State::Writing)
        return handle + int64_t(m_end);
    return handle;
}

bool CRT_FILE::Flush()
{
    if (m_state != State::Writing || m_end == 0)
        return true;
    size_t pending = m_end;
    // Cleared before writing, so bytes the file refused are dropped and not tried again.
    m_end = 0;
    int64_t ignored;
    // Moves to the end before each write, as the file may have grown meanwhile.
    if (m_mode.append && !SetHandlePosition(0, FILE_END, &ignored))
        return false;
    DWORD written = 0;
    return WriteFile(m_handle, m_buffer.data(), DWORD(pending), &written, nullptr) && written == pending;
}

bool CRT_FILE::Fill()
{
    m_pos = m_end = 0;
    DWORD got = 0;
    // False means either an error or the end of the file; the buffer is empty in both cases.
    if (!ReadFile(m_handle, m_buffer.data(), DWORD(m_buffer.size()), &got, nullptr))
        return false;
    m_end = got;
    return got > 0;
}

bool CRT_FILE::NextByte(char *c)
{
    if (!PeekByte(c))
        return false;
    ++m_pos;
    return true;
}

bool CRT_FILE::PeekByte(char *c)
{
    if (m_pos == m_end && !Fill())
        return false;
    *c = m_buffer[m_pos];
    return true;
}

bool CRT_FILE::StartReading()
{
    // Pending bytes must go out first, because filling would overwrite them.
    if (m_state == State::Writing && !Flush())
        return false;
    m_state = State::Reading;
    return true;
}

// Bytes read ahead are given back to the file first, so a write lands where
// the caller's reading stopped.
bool CRT_FILE::StartWriting()
{
    if (m_state == State::Writing)
        return true;
    if (m_state == State::Reading)
        DropReadAhead();
    int64_t ignored;
    if (m_mode.append && !SetHandlePosition(0, FILE_END, &ignored))
        return false;
    m_state = State::Writing;
    return true;
}

void CRT_FILE::DropReadAhead()
{
    int64_t ignored;
    // With 4096 bytes held and 10 consumed, moves the handle back by 4086.
    if (m_end > m_pos)
        SetHandlePosition(-int64_t(m_end - m_pos), FILE_CURRENT, &ignored);
    m_pos = m_end = 0;
}

bool CRT_FILE::Put(char c, size_t *committed, size_t consumed)
{
    if (m_end == m_buffer.size()) {
        if (!Flush())
            return false;
        *committed = consumed;
    }
    m_buffer[m_end++] = c;
    return true;
}

int64_t CRT_FILE::HandlePosition()
{
    int64_t position;
    return SetHandlePosition(0, FILE_CURRENT, &position) ? position : -1;
}

bool CRT_FILE::SetHandlePosition(int64_t offset, DWORD method, int64_t *result)
{
    LONG high = LONG(offset >> 32);
    DWORD low = SetFilePointer(m_handle, LONG(uint32_t(offset)), &high, method);
    // The invalid value can also be the low half of a real position, so only the last error tells
    // a failure.
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS)
        return false;
    *result = int64_t((uint64_t(uint32_t(high)) << 32) | low);
    return true;
}
