// PNG encoding over libpng: 1-, 4- and 8-bit rows as a palette (grey when no
// table was set), 16-bit (5-5-5) and 24-bit rows as 8-bit RGB.
#pragma once

#include <memory>

#include "Codec.h"
#include "PngIo.h"

namespace glimra {

class PngEncoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x504E4745;  // "PNGE"

    explicit PngEncoder(GLIMRA_STREAM *stream);
    ~PngEncoder() override;

    int Open(const BITMAPINFOHEADER *header);
    int SetColorTab(const RGBQUAD *table);
    int ScanLines(int rowIndex, int count, const BYTE *rows, int *lines);
    int Finish();

private:
    // libpng runs under png_jmpbuf in these.
    int WriteHeader();
    int WriteRows(const BYTE *rows, int count, int *done);
    int WriteEnd();

    const BYTE *PrepareRow(const BYTE *row);
    int Fail(int code);

    PngChannel m_channel;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
    EncodeShape m_shape;
    png_color m_palette[256] = {};
    bool m_hasPalette = false;
    std::unique_ptr<BYTE[]> m_rgbRow;  // 5-5-5 rows widened to RGB
    uint32_t m_written = 0;
    bool m_started = false;
    bool m_failed = false;
};

}  // namespace glimra
