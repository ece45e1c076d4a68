// BMP encoding by hand: file header, 40-byte header, colour table and the
// rows as given, bottom row first, at 1, 4, 8, 16 (5-5-5) or 24 bits.
#pragma once

#include <memory>

#include "Codec.h"
#include "CodecStream.h"

namespace glimra {

class BmpEncoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x424D5045;  // "BMPE"

    explicit BmpEncoder(GLIMRA_STREAM *stream);
    ~BmpEncoder() override;

    int Open(const BITMAPINFOHEADER *header);
    int SetColorTab(const RGBQUAD *table);
    int ScanLines(int count, const BYTE *rows, int *lines);
    int Finish();

private:
    int WriteHeaders();

    CodecStream m_stream;
    EncodeShape m_shape;
    RGBQUAD m_table[256] = {};
    std::unique_ptr<BYTE[]> m_row;
    uint32_t m_written = 0;
    bool m_started = false;
    bool m_failed = false;
};

}  // namespace glimra
