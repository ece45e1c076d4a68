// PNG decoding over libpng: rows B,G,R or B,G,R,A, grey as 8 bits, palettes
// at 1, 4 or 8 bits with their table; interlaced pictures in seven passes.
#pragma once

#include "Codec.h"
#include "PngIo.h"

namespace glimra {

class PngDecoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x504E4744;  // "PNGD"

    explicit PngDecoder(GLIMRA_STREAM *stream);
    ~PngDecoder() override;

    int Open();
    int GetInfoHeader(BITMAPINFOHEADER *header);
    int GetColorTab(RGBQUAD *table, int *size);
    int GetPngInfo(PNG_DECODE_INFO *info);
    int ScanLines(BYTE *rows, int count, int *rowIndex, int *lines);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    uint32_t BitsPerPixel() const { return m_bitsPerPixel; }

private:
    // libpng runs under png_jmpbuf in these; nothing with a destructor lives
    // in their frames.
    int ReadHeader();
    int ReadRows(BYTE *rows, int count, int *done);

    void ChooseOutput();
    int Fail(int code);

    PngChannel m_channel;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int m_bitDepth = 0;
    int m_colorType = 0;
    uint32_t m_bitsPerPixel = 0;
    uint32_t m_passes = 1;
    uint32_t m_delivered = 0;
    RGBQUAD m_table[256] = {};
    uint32_t m_tableEntries = 0;
    bool m_failed = false;
};

}  // namespace glimra
