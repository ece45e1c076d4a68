// Byte access to the caller's stream record: files through the platform's
// file calls on the handle, memory buffers in place.
#pragma once

#include <cstdint>

#include "glimra/Glimra.h"

namespace glimra {

class CodecStream {
public:
    explicit CodecStream(GLIMRA_STREAM *stream) : m_stream(stream) {}

    bool IsUsable() const;
    // Bytes transferred; 0 at the end, on failure or for an unknown kind.
    uint32_t Read(void *buffer, uint32_t count);
    uint32_t Write(const void *buffer, uint32_t count);
    bool WriteAll(const void *buffer, uint32_t count) { return Write(buffer, count) == count; }
    bool ReadAll(void *buffer, uint32_t count) { return Read(buffer, count) == count; }
    // From the beginning of the stream.
    bool SeekTo(uint32_t offset);
    bool Tell(uint32_t *offset);

private:
    GLIMRA_STREAM *m_stream;
};

}  // namespace glimra
