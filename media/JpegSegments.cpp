/*
 * Collects a JPEG's application and comment segments into one buffer in two passes over the same
 * stream. The first pass walks the headers and adds up the bytes, the buffer is allocated to
 * exactly that size, and the second pass walks again and copies. Both passes use a walker that
 * reads from the stream's current position, so the stream must be set to the first marker before
 * each. The caller's pointers receive the buffer only after the whole copy has succeeded.
 */
#include "media/JpegSegments.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr BYTE kMarkerPrefix = 0xFF;
constexpr BYTE kStartOfImage = 0xD8;
constexpr BYTE kQuantTable = 0xDB;
constexpr BYTE kEndOfImage = 0xD9;
constexpr BYTE kStartOfScan = 0xDA;
// Offset of the first marker, just behind the two bytes of the start-of-image marker.
constexpr DWORD kFirstMarker = 2;

bool IsCarriedOver(BYTE marker)
{
    switch (marker) {
    case 0xE0: case 0xE1: case 0xE2:  // JFIF, EXIF, ICC profile
    case 0xED: case 0xEE:             // IPTC, Adobe
    case 0xFE:                        // comment
        return true;
    default:
        return false;
    }
}

// Reads the file's segment headers one after another.
class CSegmentWalker {
public:
    // Walking starts wherever the stream stands; the file size is taken once, as the bound for the
    // payloads.
    explicit CSegmentWalker(IO_STREAM *stream) : m_stream(stream), m_fileSize(Stream_GetSize(stream)) {}

    // END also when the bytes where a marker is due are no marker: the
    // segments before them still count.
    enum Step { SEGMENT, END, MALFORMED };

    // Reads the next marker and, unless it ends the header, its length,
    // leaving the stream at the payload.
    Step Next(BYTE *marker, DWORD *length)
    {
        BYTE bytes[2];
        if (Stream_Read(m_stream, bytes, 2) != 2)
            return MALFORMED;
        // The marker output is set only past this point, and the length only for a real segment,
        // so callers read them after SEGMENT alone.
        if (bytes[0] != kMarkerPrefix)
            return END;
        *marker = bytes[1];
        // Neither ends with a segment to skip over: compressed picture data follows a start of
        // scan, and nothing follows the end of image.
        if (*marker == kEndOfImage || *marker == kStartOfScan)
            return END;
        if (Stream_Read(m_stream, bytes, 2) != 2)
            return MALFORMED;
        *length = (static_cast<DWORD>(bytes[0]) << 8) | bytes[1];
        // A length counts its own two bytes; less would stand still or go back.
        if (*length < 2)
            return MALFORMED;
        // The payload must end within the file. A segment at offset 2 with length 16 has its
        // payload at 6, and its 14 bytes need a file of at least 20.
        const DWORD payloadStart = Stream_Tell(m_stream);
        if (payloadStart + (*length - 2) > m_fileSize)
            return MALFORMED;
        return SEGMENT;
    }

    // Valid only straight after Next returned SEGMENT, with the length it gave: the stream then
    // stands behind the length field, so length 16 moves 14 bytes on. Next has ruled out lengths
    // below 2, which would wrap around here.
    bool Skip(DWORD length) { return Stream_Seek(m_stream, STREAM_SEEK_CUR, static_cast<LONG>(length - 2)) == 0; }

private:
    IO_STREAM *m_stream;
    DWORD m_fileSize;
};

// First pass: the bytes and the number of the segments to carry over.
int CountSegments(IO_STREAM *stream, int64_t *total, int *count)
{
    CSegmentWalker walker(stream);
    for (;;) {
        BYTE marker = 0;
        DWORD length = 0;
        const CSegmentWalker::Step step = walker.Next(&marker, &length);
        if (step == CSegmentWalker::MALFORMED)
            return JPEG_SEGMENTS_MALFORMED;
        if (step == CSegmentWalker::END)
            return JPEG_SEGMENTS_OK;
        // The length leaves out the two marker bytes, so a segment of length 16 takes 18 bytes in
        // the buffer.
        if (IsCarriedOver(marker)) {
            *total += length + 2;
            ++*count;
        }
        if (!walker.Skip(length))
            return JPEG_SEGMENTS_MALFORMED;
    }
}

// Second pass: the counted segments copied whole, in file order.
int CopySegments(IO_STREAM *stream, BYTE *out, int count)
{
    CSegmentWalker walker(stream);
    BYTE *at = out;
    // Ends at the counted number, not at END. The buffer has room for exactly those segments, so
    // the count and the filter must be the same as in the first pass.
    while (count > 0) {
        BYTE marker = 0;
        DWORD length = 0;
        if (walker.Next(&marker, &length) != CSegmentWalker::SEGMENT)
            return JPEG_SEGMENTS_MALFORMED;
        if (!IsCarriedOver(marker)) {
            if (!walker.Skip(length))
                return JPEG_SEGMENTS_MALFORMED;
            continue;
        }
        *at++ = kMarkerPrefix;
        *at++ = marker;
        *at++ = static_cast<BYTE>(length >> 8);
        *at++ = static_cast<BYTE>(length);
        // Next left the stream at the payload, so this read also brings it to the following marker
        // and no Skip is needed.
        if (Stream_Read(stream, at, length - 2) != length - 2)
            return JPEG_SEGMENTS_MALFORMED;
        at += length - 2;
        --count;
    }
    return JPEG_SEGMENTS_OK;
}

int ReadSegments(IO_STREAM *stream, BYTE **segments, int *length)
{
    if (Stream_Seek(stream, STREAM_SEEK_SET, 0) != 0)
        return JPEG_SEGMENTS_MALFORMED;
    BYTE start[2];
    if (Stream_Read(stream, start, 2) != 2)
        return JPEG_SEGMENTS_MALFORMED;
    if (start[0] != kMarkerPrefix || start[1] != kStartOfImage)
        return JPEG_SEGMENTS_NOT_JPEG;
    BYTE next[2];
    if (Stream_Read(stream, next, 2) != 2)
        return JPEG_SEGMENTS_MALFORMED;
    // A quantisation table right behind the start of image is taken to mean no header segments:
    // success, with the outputs still null and 0.
    if (next[0] == kMarkerPrefix && next[1] == kQuantTable)
        return JPEG_SEGMENTS_OK;
    // The two bytes just looked at are the first marker, which the walker has to read again.
    if (Stream_Seek(stream, STREAM_SEEK_SET, kFirstMarker) != 0)
        return JPEG_SEGMENTS_MALFORMED;
    int64_t total = 0;
    int count = 0;
    const int counted = CountSegments(stream, &total, &count);
    if (counted != JPEG_SEGMENTS_OK)
        return counted;
    // Nothing to carry over is a success without a buffer, and malloc(0) is never asked for.
    if (total == 0)
        return JPEG_SEGMENTS_OK;
    // The length is handed back as an int.
    if (total > INT_MAX)
        return JPEG_SEGMENTS_MALFORMED;
    auto *buffer = static_cast<BYTE *>(std::malloc(static_cast<size_t>(total)));
    if (!buffer)
        return JPEG_SEGMENTS_NO_MEMORY;
    // The first pass left the stream at the end of the header, so it is set back before copying.
    // On failure the buffer is freed here, since the caller has not seen it yet.
    if (Stream_Seek(stream, STREAM_SEEK_SET, kFirstMarker) != 0 || CopySegments(stream, buffer, count) != 0) {
        std::free(buffer);
        return JPEG_SEGMENTS_MALFORMED;
    }
    *segments = buffer;
    *length = static_cast<int>(total);
    return JPEG_SEGMENTS_OK;
}

}  // namespace

// Once the arguments pass the check, the outputs are cleared first, so a caller may free the
// buffer whatever the result.
int Jpeg_ReadAppSegments(IO_STREAM *stream, BYTE **segments, int *length)
{
    if (!stream || !segments || !length)
        return JPEG_SEGMENTS_MALFORMED;
    *segments = nullptr;
    *length = 0;
    return ReadSegments(stream, segments, length);
}
