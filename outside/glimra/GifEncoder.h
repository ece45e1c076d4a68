// GIF encoding over giflib: a logical screen with its table and loop block,
// then frames with their timing, transparency and local tables, each written
// row by row as it arrives.
#pragma once

#include <memory>

#include "Codec.h"
#include "GifIo.h"

namespace glimra {

class GifEncoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x47494645;  // "GIFE"

    explicit GifEncoder(GLIMRA_STREAM *stream);
    ~GifEncoder() override;

    int Open(const GIF_ENCODE_PARAMS *params);
    int SetGlobalInfo(const GIF_GLOBAL_INFO *info);
    int SetLoop(int present, int count);
    int SetFrameInfo(const GIF_FRAME_INFO *info);
    int SetColorTab(const RGBQUAD *table, int entries);
    int ScanLines(int rowIndex, int count, const BYTE *rows, int *lines);
    // Ends the file; fails when anything went wrong or rows were missing.
    int Finish();

private:
    int WriteScreen();
    int WriteLoop();
    int WriteFrameStart();
    int WriteRow(const BYTE *row);
    int CompleteFrame();
    int Fail(int code);

    CodecStream m_stream;
    GifFileType *m_gif = nullptr;
    GIF_GLOBAL_INFO m_global{};
    bool m_hasGlobal = false;
    ColorMapObject *m_globalMap = nullptr;
    bool m_hasLoop = false;
    uint32_t m_loopCount = 0;
    bool m_screenWritten = false;
    GIF_FRAME_INFO m_frame{};
    bool m_frameOpen = false;
    bool m_frameStarted = false;
    ColorMapObject *m_localMap = nullptr;
    uint32_t m_rowsWritten = 0;
    std::unique_ptr<BYTE[]> m_row;  // giflib masks the line it is given
    uint32_t m_framesWritten = 0;
    bool m_rowsMissing = false;
    bool m_failed = false;
};

}  // namespace glimra
