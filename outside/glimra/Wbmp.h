// WBMP type 0 by hand: a two-byte header, width and height as multi-byte
// integers, then 1-bit rows top row first, each padded to whole bytes; a set
// bit is white.
#pragma once

#include <memory>

#include "ByteReader.h"
#include "Codec.h"

namespace glimra {

class WbmpDecoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x57424D44;  // "WBMD"

    explicit WbmpDecoder(GLIMRA_STREAM *stream);
    ~WbmpDecoder() override;

    int Open();
    int GetInfoHeader(BITMAPINFOHEADER *header) const;
    int GetColorTab(RGBQUAD *table, int *size) const;
    int ScanLines(BYTE *rows, int count, int *rowIndex, int *lines);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }

private:
    CodecStream m_stream;
    ByteReader m_reader;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_nextRow = 0;
    bool m_failed = false;
};

class WbmpEncoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x57424D45;  // "WBME"

    explicit WbmpEncoder(GLIMRA_STREAM *stream);
    ~WbmpEncoder() override;

    int Open(const BITMAPINFOHEADER *header);
    int ScanLines(int count, const BYTE *rows, int *lines);
    int Finish() const;

private:
    CodecStream m_stream;
    EncodeShape m_shape;
    uint32_t m_written = 0;
    bool m_failed = false;
};

}  // namespace glimra
