// BMP decoding by hand: BI_RGB at 1, 2, 4, 8, 16, 24 and 32 bits, bit
// fields at 16 and 32, RLE8 and RLE4. Rows come bottom row first, also from
// top-down files; 2-bit rows are unpacked to 8 bits, 32-bit rows are B,G,R,A.
#pragma once

#include <memory>

#include "BmpRle.h"
#include "Codec.h"

namespace glimra {

class BmpDecoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x424D5044;  // "BMPD"

    explicit BmpDecoder(GLIMRA_STREAM *stream);
    ~BmpDecoder() override;

    int Open();
    int GetInfoHeader(BITMAPINFOHEADER *header) const;
    int GetColorTab(RGBQUAD *table, int *size) const;
    int GetMask(DWORD *masks) const;
    int ScanLines(BYTE *rows, int count, int *rowIndex, int *lines);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t BitsPerPixel() const { return m_outBits; }

private:
    int ReadHeaders();
    int ReadMasks(uint32_t headerSize, const BYTE *header);
    int ReadTable(uint32_t headerSize);
    int CheckLayout() const;
    int ReadRow(uint32_t index, BYTE *target);
    void ConvertRow(const BYTE *source, BYTE *target) const;

    CodecStream m_stream;
    uint32_t m_base = 0;         // stream offset of the file's first byte
    uint32_t m_bitsOffset = 0;   // of the pixel data, from m_base
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    bool m_topDown = false;
    uint32_t m_fileBits = 0;
    uint32_t m_compression = 0;
    uint32_t m_outBits = 0;
    DWORD m_masks[3] = {};       // red, green, blue
    RGBQUAD m_table[256] = {};
    uint32_t m_tableEntries = 0;
    std::unique_ptr<BYTE[]> m_fileRow;
    std::unique_ptr<BmpRle> m_rle;
    uint32_t m_nextRow = 0;
    bool m_failed = false;
};

}  // namespace glimra
