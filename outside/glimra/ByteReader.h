// Sequential reading of a stream in blocks, for formats parsed byte by byte.
#pragma once

#include "CodecStream.h"

namespace glimra {

class ByteReader {
public:
    explicit ByteReader(CodecStream *stream) : m_stream(stream) {}

    // False when the stream has no more bytes.
    bool Next(BYTE *value)
    {
        if (m_at == m_length && !Refill())
            return false;
        *value = m_buffer[m_at++];
        return true;
    }

    bool Skip(uint32_t count)
    {
        BYTE ignored = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!Next(&ignored))
                return false;
        }
        return true;
    }

private:
    bool Refill()
    {
        m_length = m_stream->Read(m_buffer, sizeof(m_buffer));
        m_at = 0;
        return m_length > 0;
    }

    CodecStream *m_stream;
    BYTE m_buffer[4096] = {};
    uint32_t m_at = 0;
    uint32_t m_length = 0;
};

}  // namespace glimra
