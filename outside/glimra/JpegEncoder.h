// JPEG encoding over libjpeg from B,G,R or 8-bit grey rows, with header
// segments the caller carries over from another file.
#pragma once

#include <vector>

#include "Codec.h"
#include "JpegIo.h"

namespace glimra {

class JpegEncoder : public CodecObject {
public:
    static constexpr uint32_t kKind = 0x4A504745;  // "JPGE"

    explicit JpegEncoder(GLIMRA_STREAM *stream);
    ~JpegEncoder() override;

    int Open(const BITMAPINFOHEADER *header);
    int SetQuality(int quality);
    int SetSegments(const BYTE *data, int length);
    int ScanLines(int rowIndex, int count, const BYTE *rows, int *lines);
    // Completes the file; fails when rows are missing or a write failed.
    int Finish();

private:
    struct Segment {
        int marker;
        size_t offset;  // of the payload within m_segments
        unsigned length;
    };

    int Setup();
    int StartCompress();
    int WriteRows(const BYTE *rows, int count, int *done);
    int FinishCompress();
    int Fail(int code);

    JpegErrorTrap m_error;
    jpeg_compress_struct m_info;
    JpegDestination m_destination;
    EncodeShape m_shape;
    int m_quality = 75;
    std::vector<BYTE> m_segments;
    std::vector<Segment> m_segmentList;
    bool m_created = false;
    bool m_started = false;
    bool m_failed = false;
};

}  // namespace glimra
