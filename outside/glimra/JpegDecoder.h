// JPEG decoding over libjpeg: rows B,G,R (grey pictures 8-bit grey), with
// the decoder's own reduction by 1, 2, 4 or 8, which also keeps a picture
// larger than the budget within it.
#pragma once

#include <memory>

#include "Codec.h"
#include "JpegIo.h"

namespace glimra {

class JpegDecoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x4A504744;  // "JPGD"

    explicit JpegDecoder(GLIMRA_STREAM *stream);
    ~JpegDecoder() override;

    int Open();
    int SetDimension(int *width, int *height);
    int GetInfoHeader(BITMAPINFOHEADER *header);
    int ScanLines(BYTE *rows, int count, int *rowIndex, int *lines);

    uint32_t SourceWidth() const { return m_info.image_width; }
    uint32_t SourceHeight() const { return m_info.image_height; }
    uint32_t BitsPerPixel() const { return m_grey ? 8 : 24; }

private:
    // These run libjpeg under the error trap; nothing with a destructor lives
    // in their frames.
    int ReadHeader();
    int ApplyScale(unsigned denominator);
    int StartDecompress();
    int ReadRows(BYTE *rows, int count, int *done);

    int Start();
    int Fail(int code);
    void ConvertCmyk(BYTE *target) const;

    JpegErrorTrap m_error;
    jpeg_decompress_struct m_info;
    JpegSource m_source;
    bool m_created = false;
    bool m_started = false;
    bool m_failed = false;
    bool m_grey = false;
    bool m_cmyk = false;
    unsigned m_leastDenominator = 1;  // the least reduction within the budget
    std::unique_ptr<BYTE[]> m_cmykRow;
};

}  // namespace glimra
