// GIF decoding over giflib: every frame's index rows, tables and timing,
// read once when the decoder opens.
#pragma once

#include <memory>
#include <vector>

#include "Codec.h"
#include "GifIo.h"

namespace glimra {

struct GifFrame {
    GifImageDesc desc{};  // its ColorMap pointer is not kept
    GraphicsControlBlock control{0, false, 0, NO_TRANSPARENT_COLOR};
    RGBQUAD localTable[256] = {};
    uint32_t localEntries = 0;
    uint32_t localBits = 0;
    std::unique_ptr<BYTE[]> pixels;  // display order, width bytes a row
};

class GifDecoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x47494644;  // "GIFD"

    explicit GifDecoder(GLIMRA_STREAM *stream);
    ~GifDecoder() override;

    // Without pixels only the structure (frames, delays, loop) is read.
    int Open(bool withPixels = true);
    int GetGlobInfo(GIF_GLOBAL_INFO *info) const;
    int SetFrameIndex(int index);
    int GetFrameInfo(GIF_FRAME_INFO *info, int index);
    int GetColorTab(RGBQUAD *table, int *size) const;
    int ScanLines(BYTE *rows, int count, int *rowIndex, int *lines);

    size_t FrameCount() const { return m_frames.size(); }
    uint32_t TotalDelay() const;
    bool HasLoop() const { return m_hasLoop; }
    uint32_t LoopCount() const { return m_loopCount; }

private:
    int ReadRecords();
    int ReadFrame();
    int ReadPixels(GifFrame *frame);
    int SkipPixels();
    int ReadExtension();
    void NoteApplicationBlock(GifByteType *block);

    CodecStream m_stream;
    GifFileType *m_gif = nullptr;
    bool m_withPixels = true;
    uint64_t m_pixelBytes = 0;
    RGBQUAD m_globalTable[256] = {};
    uint32_t m_globalEntries = 0;
    std::vector<GifFrame> m_frames;
    GraphicsControlBlock m_pendingControl{0, false, 0, NO_TRANSPARENT_COLOR};
    bool m_hasLoop = false;
    uint32_t m_loopCount = 0;
    int m_rowFrame = -1;   // frame whose rows come next
    int m_infoFrame = -1;  // frame whose information was read last
    uint32_t m_nextRow = 0;
};

}  // namespace glimra
