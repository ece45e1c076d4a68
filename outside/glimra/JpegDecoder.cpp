/*
 * Decodes a JPEG row by row through libjpeg into B,G,R or grey rows. Open reads the header and
 * settles the output colours and the least reduction; SetDimension may then reduce further, until
 * the first ScanLines starts decompression and fixes the size. The members that set the jump point
 * let libjpeg errors return as codes, and a failure in SetDimension or ScanLines sets m_failed,
 * which blocks further use.
 */
#include "JpegDecoder.h"

#include <cstring>

namespace glimra {

namespace {

// Whole-image buffers (progressive pictures) beyond this are refused rather
// than grown without bound.
constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;

uint32_t ScaledSide(uint32_t side, unsigned denominator)
{
    // Rounds up, so that a partly filled last block still counts: 1001 pixels reduced by 8 give
    // 126.
    return (side + denominator - 1) / denominator;
}

// The least reduction that brings the picture within the budget; 0 for none.
unsigned LeastDenominator(uint32_t width, uint32_t height)
{
    // Tried from full size downwards, so a picture that fits as it is stays unreduced.
    for (unsigned denominator : {1u, 2u, 4u, 8u}) {
        if (WithinBudget(ScaledSide(width, denominator), ScaledSide(height, denominator)))
            return denominator;
    }
    return 0;
}

}  // namespace

JpegDecoder::JpegDecoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_error{}, m_info{}, m_source(stream) {}

JpegDecoder::~JpegDecoder()
{
    // Without this flag a decoder whose Open stopped early would destroy a structure that was
    // never created.
    if (m_created)
        jpeg_destroy_decompress(&m_info);
}

int JpegDecoder::Open()
{
    if (!m_source.stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    // The error handler goes in before the create call, which reports its own errors through it;
    // the memory limit and the source follow, because creation resets the rest of the structure.
    m_info.err = JpegInstallTrap(&m_error);
    jpeg_create_decompress(&m_info);
    m_created = true;
    m_info.mem->max_memory_to_use = kMaxDecoderMemory;
    m_source.Attach(&m_info);
    int result = ReadHeader();
    if (result != GLIMRA_OK)
        return result;
    result = CheckPictureSize(m_info.image_width, m_info.image_height);
    if (result != GLIMRA_OK)
        return result;
    m_grey = m_info.jpeg_color_space == JCS_GRAYSCALE;
    m_cmyk = m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not into RGB, so both kinds are read as CMYK and converted
    // row by row in ConvertCmyk.
    m_info.out_color_space = m_grey ? JCS_GRAYSCALE : m_cmyk ? JCS_CMYK : JCS_EXT_BGR;
    m_leastDenominator = LeastDenominator(m_info.image_width, m_info.image_height);
    if (!m_leastDenominator)
        return GLIMRA_E_TOO_LARGE;
    return ApplyScale(m_leastDenominator);
}

int JpegDecoder::ReadHeader()
{
    // A libjpeg error lands here a second time with a non-zero value. The jump point is valid only
    // while this function runs, so each such member sets its own.
    if (setjmp(m_error.jump))
        return m_error.code;
    jpeg_read_header(&m_info, TRUE);
    return GLIMRA_OK;
}

int JpegDecoder::ApplyScale(unsigned denominator)
{
    if (setjmp(m_error.jump))
        return m_error.code;
    m_info.scale_num = 1;
    m_info.scale_denom = denominator;
    // Fills output_width and output_height without starting, so the size can be reported before
    // any row is read.
    jpeg_calc_output_dimensions(&m_info);
    return GLIMRA_OK;
}

int JpegDecoder::SetDimension(int *width, int *height)
{
    if (!width || !height)
        return GLIMRA_E_ARGUMENT;
    if (m_started || m_failed)
        return GLIMRA_E_STATE;
    // The smallest reduction that still covers the request, and never less
    // than the budget needs.
    unsigned chosen = m_leastDenominator;
    if (*width > 0 && *height > 0) {
        // Goes from the strongest reduction down and takes the first that still covers both sides.
        // For 4000x3000 and a request of 900x700, 8 gives 500x375 and is too small, while 4 gives
        // 1000x750 and is chosen. A request of zero or less goes back to the least reduction.
        for (unsigned denominator : {8u, 4u, 2u}) {
            if (denominator > chosen &&
                ScaledSide(m_info.image_width, denominator) >= static_cast<uint32_t>(*width) &&
                ScaledSide(m_info.image_height, denominator) >= static_cast<uint32_t>(*height)) {
                chosen = denominator;
                break;
            }
        }
    }
    int result = ApplyScale(chosen);
    if (result != GLIMRA_OK)
        return Fail(result);
    *width = static_cast<int>(m_info.output_width);
    *height = static_cast<int>(m_info.output_height);
    return GLIMRA_OK;
}

int JpegDecoder::GetInfoHeader(BITMAPINFOHEADER *header)
{
    if (!header)
        return GLIMRA_E_ARGUMENT;
    if (m_failed)
        return GLIMRA_E_STATE;
    // Describes the reduced picture, so a later SetDimension can make this header out of date.
    FillInfoHeader(header, m_info.output_width, m_info.output_height, BitsPerPixel(), 0);
    return GLIMRA_OK;
}

int JpegDecoder::StartDecompress()
{
    if (setjmp(m_error.jump))
        return m_error.code;
    jpeg_start_decompress(&m_info);
    return GLIMRA_OK;
}

int JpegDecoder::Start()
{
    int result = StartDecompress();
    if (result != GLIMRA_OK)
        return result;
    m_started = true;
    if (m_cmyk) {
        // A CMYK row takes four bytes a pixel while the caller's row has three, so it cannot be
        // decoded in place.
        m_cmykRow.reset(new (std::nothrow) BYTE[static_cast<size_t>(m_info.output_width) * 4]);
        if (!m_cmykRow)
            return GLIMRA_E_MEMORY;
    }
    return GLIMRA_OK;
}

int JpegDecoder::Fail(int code)
{
    m_failed = true;
    return code;
}

// Adobe writes CMYK inverted (0 = full ink); others store ink directly.
void JpegDecoder::ConvertCmyk(BYTE *target) const
{
    const BYTE *pixel = m_cmykRow.get();
    bool inverted = m_info.saw_Adobe_marker;
    for (uint32_t x = 0; x < m_info.output_width; ++x, pixel += 4, target += 3) {
        // Both conventions are brought to 255 for no ink, so that each product below directly
        // gives light.
        unsigned c = inverted ? pixel[0] : 255u - pixel[0];
        unsigned m = inverted ? pixel[1] : 255u - pixel[1];
        unsigned y = inverted ? pixel[2] : 255u - pixel[2];
        unsigned k = inverted ? pixel[3] : 255u - pixel[3];
        // With y at 200 and k at 128 blue becomes 200 * 128 / 255 = 100.
        target[0] = static_cast<BYTE>(y * k / 255);
        target[1] = static_cast<BYTE>(m * k / 255);
        target[2] = static_cast<BYTE>(c * k / 255);
    }
}

int JpegDecoder::ReadRows(BYTE *rows, int count, int *done)
{
    // Progress is counted through the pointer and not in a local, whose value would be unreliable
    // after the jump.
    if (setjmp(m_error.jump))
        return m_error.code;
    uint32_t stride = RowStride(m_info.output_width, BitsPerPixel());
    while (*done < count && m_info.output_scanline < m_info.output_height) {
        BYTE *target = rows + static_cast<size_t>(*done) * stride;
        JSAMPROW row = m_cmyk ? m_cmykRow.get() : target;
        jpeg_read_scanlines(&m_info, &row, 1);
        if (m_cmyk)
            ConvertCmyk(target);
        ++*done;
    }
    return GLIMRA_OK;
}

int JpegDecoder::ScanLines(BYTE *rows, int count, int *rowIndex, int *lines)
{
    ReportRows(rowIndex, lines, 0, 0);
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_failed)
        return GLIMRA_E_STATE;
    if (!m_started) {
        int result = Start();
        if (result != GLIMRA_OK)
            return Fail(result);
    }
    int first = static_cast<int>(m_info.output_scanline);
    // Asking again after the last row is an error but does not set m_failed.
    if (m_info.output_scanline >= m_info.output_height)
        return GLIMRA_E_STATE;
    int done = 0;
    int result = ReadRows(rows, count, &done);
    // Rows decoded before an error are still reported along with it.
    ReportRows(rowIndex, lines, first, done);
    return result == GLIMRA_OK ? GLIMRA_OK : Fail(result);
}

}  // namespace glimra
