/*
 * Compresses B,G,R or grey rows into a JPEG through libjpeg. Open fixes the picture's shape, and
 * the quality and carried segments are only stored until the first ScanLines starts compression
 * and writes the segments ahead of the image data. Rows must then come in order, and Finish
 * succeeds only once all of them are in. A libjpeg error while starting or writing rows sets
 * m_failed and ends the encoder's use.
 */
#include "JpegEncoder.h"

namespace glimra {

namespace {

constexpr int kMarkerApp0 = 0xE0;
constexpr int kMarkerApp14 = 0xEE;
constexpr int kMarkerComment = 0xFE;

bool IsCarriedMarker(int marker)
{
    // Accepts APP0 to APP15 and comments; markers that describe the image itself have to come from
    // libjpeg.
    return (marker >= 0xE0 && marker <= 0xEF) || marker == kMarkerComment;
}

}  // namespace

JpegEncoder::JpegEncoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_error{}, m_info{}, m_destination(stream) {}

JpegEncoder::~JpegEncoder()
{
    if (m_created)
        jpeg_destroy_compress(&m_info);
}

int JpegEncoder::Open(const BITMAPINFOHEADER *header)
{
    if (!m_destination.stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    // The shape is checked before libjpeg is set up, so a refused header leaves nothing to
    // destroy.
    int result = ReadEncodeShape(header, &m_shape);
    if (result != GLIMRA_OK)
        return result;
    if (m_shape.bitsPerPixel != 24 && m_shape.bitsPerPixel != 8)
        return GLIMRA_E_UNSUPPORTED;
    m_info.err = JpegInstallTrap(&m_error);
    jpeg_create_compress(&m_info);
    m_created = true;
    m_destination.Attach(&m_info);
    return Setup();
}

int JpegEncoder::Setup()
{
    if (setjmp(m_error.jump))
        return m_error.code;
    m_info.image_width = m_shape.width;
    m_info.image_height = m_shape.height;
    bool grey = m_shape.bitsPerPixel == 8;
    m_info.input_components = grey ? 1 : 3;
    m_info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    // The defaults depend on the input colour space, so the fields above must be set first.
    jpeg_set_defaults(&m_info);
    return GLIMRA_OK;
}

int JpegEncoder::SetQuality(int quality)
{
    if (quality < 1 || quality > 100)
        return GLIMRA_E_ARGUMENT;
    if (m_started || m_failed)
        return GLIMRA_E_STATE;
    // Takes effect in StartCompress, which is why a change after the first row is refused.
    m_quality = quality;
    return GLIMRA_OK;
}

int JpegEncoder::SetSegments(const BYTE *data, int length)
{
    if (!data || length <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_started || m_failed)
        return GLIMRA_E_STATE;
    std::vector<Segment> list;
    size_t at = 0;
    size_t total = static_cast<size_t>(length);
    while (at < total) {
        if (total - at < 4 || data[at] != 0xFF || !IsCarriedMarker(data[at + 1]))
            return GLIMRA_E_FORMAT;
        // The length is stored high byte first and includes its own two bytes. A value of 8 means
        // 6 payload bytes starting at at + 4, and the next segment begins 10 bytes further on.
        unsigned segmentLength = static_cast<unsigned>(data[at + 2]) << 8 | data[at + 3];
        if (segmentLength < 2 || segmentLength > total - at - 2)
            return GLIMRA_E_FORMAT;
        list.push_back({data[at + 1], at + 4, segmentLength - 2});
        at += 2 + segmentLength;
    }
    // Stored only once the whole buffer has parsed, so malformed data leaves the earlier segments
    // in force.
    m_segments.assign(data, data + total);
    m_segmentList = std::move(list);
    return GLIMRA_OK;
}

int JpegEncoder::StartCompress()
{
    if (setjmp(m_error.jump))
        return m_error.code;
    jpeg_set_quality(&m_info, m_quality, TRUE);
    for (const Segment &segment : m_segmentList) {
        // A carried APP0 or APP14 replaces the one libjpeg would write, which would otherwise
        // appear twice.
        if (segment.marker == kMarkerApp0)
            m_info.write_JFIF_header = FALSE;
        if (segment.marker == kMarkerApp14)
            m_info.write_Adobe_marker = FALSE;
    }
    jpeg_start_compress(&m_info, TRUE);
    // Markers are allowed only between the start and the first row, and they keep the caller's
    // order.
    for (const Segment &segment : m_segmentList)
        jpeg_write_marker(&m_info, segment.marker, m_segments.data() + segment.offset, segment.length);
    return GLIMRA_OK;
}

int JpegEncoder::WriteRows(const BYTE *rows, int count, int *done)
{
    if (setjmp(m_error.jump))
        return m_error.code;
    uint32_t stride = RowStride(m_shape.width, m_shape.bitsPerPixel);
    while (*done < count) {
        // libjpeg's row type is not const, though it only reads the samples.
        auto row = const_cast<JSAMPROW>(rows + static_cast<size_t>(*done) * stride);
        jpeg_write_scanlines(&m_info, &row, 1);
        ++*done;
    }
    return GLIMRA_OK;
}

int JpegEncoder::ScanLines(int rowIndex, int count, const BYTE *rows, int *lines)
{
    if (lines)
        *lines = 0;
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_failed)
        return GLIMRA_E_STATE;
    // next_scanline is 0 before the start, so this check also makes the first call begin at row 0.
    if (static_cast<uint32_t>(rowIndex) != m_info.next_scanline ||
        static_cast<uint64_t>(count) > m_shape.height - m_info.next_scanline)
        return GLIMRA_E_STATE;
    if (!m_started) {
        int result = StartCompress();
        if (result != GLIMRA_OK)
            return Fail(result);
        m_started = true;
    }
    int done = 0;
    int result = WriteRows(rows, count, &done);
    if (lines)
        *lines = done;
    return result == GLIMRA_OK ? GLIMRA_OK : Fail(result);
}

int JpegEncoder::FinishCompress()
{
    if (setjmp(m_error.jump))
        return m_error.code;
    jpeg_finish_compress(&m_info);
    return GLIMRA_OK;
}

int JpegEncoder::Finish()
{
    if (m_failed)
        return GLIMRA_E_STATE;
    // Missing rows are caught here, before libjpeg would raise its own error; unlike the GIF
    // encoder, nothing is padded.
    if (!m_started || m_info.next_scanline < m_shape.height)
        return GLIMRA_E_STATE;
    return FinishCompress();
}

int JpegEncoder::Fail(int code)
{
    m_failed = true;
    return code;
}

}  // namespace glimra
