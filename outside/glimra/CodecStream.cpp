/*
 * Reads, writes and positions the caller's stream record, choosing between file calls and a memory
 * buffer by its kind. The current position lives in the file handle or in the record itself, so it
 * is shared with whoever else uses that stream. Each operation first checks IsUsable and reports
 * failure through a zero count or false.
 */
#include "CodecStream.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace glimra {

bool CodecStream::IsUsable() const
{
    if (!m_stream)
        return false;
    if (m_stream->kind == GLIMRA_STREAM_FILE)
        return m_stream->handle && m_stream->handle != INVALID_HANDLE_VALUE;
    // A null buffer is accepted when its size is 0, as an empty stream.
    if (m_stream->kind == GLIMRA_STREAM_MEMORY)
        return m_stream->handle || m_stream->size == 0;
    return false;
}

uint32_t CodecStream::Read(void *buffer, uint32_t count)
{
    if (!IsUsable() || count == 0)
        return 0;
    if (m_stream->kind == GLIMRA_STREAM_FILE) {
        DWORD done = 0;
        // A failed read returns 0, just as the end of the file does.
        return ReadFile(m_stream->handle, buffer, count, &done, nullptr) ? done : 0;
    }
    // Must come before the subtraction below, which would wrap if the position were past the size.
    if (m_stream->position >= m_stream->size)
        return 0;
    uint32_t n = std::min(count, m_stream->size - m_stream->position);
    std::memcpy(buffer, static_cast<const BYTE *>(m_stream->handle) + m_stream->position, n);
    m_stream->position += n;
    return n;
}

uint32_t CodecStream::Write(const void *buffer, uint32_t count)
{
    if (!IsUsable() || count == 0)
        return 0;
    if (m_stream->kind == GLIMRA_STREAM_FILE) {
        DWORD done = 0;
        return WriteFile(m_stream->handle, buffer, count, &done, nullptr) ? done : 0;
    }
    // A memory buffer does not grow. With 10 bytes left, a write of 20 stores 10, and WriteAll
    // then reports failure.
    if (m_stream->position >= m_stream->size)
        return 0;
    uint32_t n = std::min(count, m_stream->size - m_stream->position);
    std::memcpy(static_cast<BYTE *>(m_stream->handle) + m_stream->position, buffer, n);
    m_stream->position += n;
    return n;
}

bool CodecStream::SeekTo(uint32_t offset)
{
    if (!IsUsable())
        return false;
    if (m_stream->kind == GLIMRA_STREAM_FILE) {
        // The offset is passed as a signed LONG, so a larger value would turn negative.
        if (offset > 0x7FFFFFFFu)
            return false;
        return SetFilePointer(m_stream->handle, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset;
    }
    // An offset equal to the size is allowed; the next read then returns 0.
    if (offset > m_stream->size)
        return false;
    m_stream->position = offset;
    return true;
}

bool CodecStream::Tell(uint32_t *offset)
{
    if (!IsUsable())
        return false;
    if (m_stream->kind == GLIMRA_STREAM_MEMORY) {
        *offset = m_stream->position;
        return true;
    }
    // Moving by zero from the current position is how the position is queried.
    DWORD at = SetFilePointer(m_stream->handle, 0, nullptr, FILE_CURRENT);
    if (at == INVALID_SET_FILE_POINTER)
        return false;
    *offset = at;
    return true;
}

}  // namespace glimra
