/*
 * Decodes a PNG stream into rows laid out for a BITMAPINFOHEADER. Open creates the libpng objects
 * and reads the header, where the output format, the colour table and the number of passes are
 * settled; the getters then report these, and ScanLines delivers rows in as many calls as the
 * caller likes. libpng errors jump back to the setjmp of the running method, which returns the
 * code kept in m_channel. After a failed read, m_failed blocks further rows.
 */
#include "PngDecoder.h"

namespace glimra {

PngDecoder::PngDecoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_channel(stream) {}

PngDecoder::~PngDecoder()
{
    // Open can stop halfway, so either pointer may still be null here.
    if (m_png)
        png_destroy_read_struct(&m_png, m_info ? &m_info : nullptr, nullptr);
}

int PngDecoder::Open()
{
    if (!m_channel.stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    m_png = PngCreateReader(&m_channel);
    if (!m_png)
        return GLIMRA_E_MEMORY;
    m_info = png_create_info_struct(m_png);
    if (!m_info)
        return GLIMRA_E_MEMORY;
    return ReadHeader();
}

int PngDecoder::ReadHeader()
{
    // Set again in each method that calls libpng, because a jump into a function that has already
    // returned is undefined.
    if (setjmp(png_jmpbuf(m_png)))
        return m_channel.code;
    png_read_info(m_png, m_info);
    m_width = png_get_image_width(m_png, m_info);
    m_height = png_get_image_height(m_png, m_info);
    // The code is stored before png_error so that the error handler keeps it instead of putting
    // GLIMRA_E_FORMAT in its place.
    m_channel.code = CheckPictureSize(m_width, m_height);
    if (m_channel.code != GLIMRA_OK)
        png_error(m_png, "picture size");
    m_bitDepth = png_get_bit_depth(m_png, m_info);
    m_colorType = png_get_color_type(m_png, m_info);
    ChooseOutput();
    // Must come before png_read_update_info. The result is 7 for an interlaced picture and 1
    // otherwise.
    m_passes = static_cast<uint32_t>(png_set_interlace_handling(m_png));
    png_read_update_info(m_png, m_info);
    // libpng writes its own row length into buffers spaced by RowStride, so a longer row would run
    // past its slot.
    if (png_get_rowbytes(m_png, m_info) > RowStride(m_width, m_bitsPerPixel))
        png_error(m_png, "row size");
    return GLIMRA_OK;
}

// Runs under ReadHeader's setjmp, since the png_error calls here jump there. m_bitDepth and
// m_colorType keep the file's values; m_bitsPerPixel describes the rows handed out.
void PngDecoder::ChooseOutput()
{
    if (m_bitDepth == 16)
        png_set_strip_16(m_png);
    switch (m_colorType) {
    case PNG_COLOR_TYPE_GRAY:
        if (m_bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(m_png);
        m_bitsPerPixel = 8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(m_png);
        png_set_bgr(m_png);
        m_bitsPerPixel = 32;
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_bgr(m_png);
        m_bitsPerPixel = 24;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(m_png);
        m_bitsPerPixel = 32;
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        // There is no 2-bit output, so these indices are unpacked to one a byte and reported as 8
        // bits.
        if (m_bitDepth == 2)
            png_set_packing(m_png);
        m_bitsPerPixel = m_bitDepth == 2 ? 8 : static_cast<uint32_t>(m_bitDepth);
        png_colorp palette = nullptr;
        int count = 0;
        if (png_get_PLTE(m_png, m_info, &palette, &count) != PNG_INFO_PLTE || count <= 0)
            png_error(m_png, "palette");
        // The table is capped at what the depth can index: a 1-bit picture keeps at most 2 entries
        // even if the file lists more, and a 4-bit one with 10 keeps 10.
        m_tableEntries = static_cast<uint32_t>(count) < (1u << m_bitDepth) ? static_cast<uint32_t>(count)
                                                                             : 1u << m_bitDepth;
        for (uint32_t i = 0; i < m_tableEntries; ++i)
            m_table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
        break;
    }
    default:
        png_error(m_png, "colour type");
    }
}

int PngDecoder::GetInfoHeader(BITMAPINFOHEADER *header)
{
    if (!header)
        return GLIMRA_E_ARGUMENT;
    FillInfoHeader(header, m_width, m_height, m_bitsPerPixel, m_tableEntries);
    return GLIMRA_OK;
}

int PngDecoder::GetColorTab(RGBQUAD *table, int *size)
{
    return ReportColorTable(m_table, m_tableEntries, table, size);
}

int PngDecoder::GetPngInfo(PNG_DECODE_INFO *info)
{
    if (!info)
        return GLIMRA_E_ARGUMENT;
    *info = PNG_DECODE_INFO{};
    info->passes = m_passes;
    info->rows = m_height;
    info->rowBytes = RowStride(m_width, m_bitsPerPixel);
    info->width = m_width;
    info->bitDepth = static_cast<DWORD>(m_bitDepth);
    info->colorType = static_cast<DWORD>(m_colorType);
    return GLIMRA_OK;
}

int PngDecoder::ReadRows(BYTE *rows, int count, int *done)
{
    if (setjmp(png_jmpbuf(m_png)))
        return m_channel.code;
    uint32_t stride = RowStride(m_width, m_bitsPerPixel);
    uint64_t total = static_cast<uint64_t>(m_passes) * m_height;
    while (*done < count && m_delivered < total) {
        // In an interlaced picture each pass fills in only its own pixels, so the caller must pass
        // the same row again with its earlier contents intact.
        png_read_row(m_png, rows + static_cast<size_t>(*done) * stride, nullptr);
        ++m_delivered;
        ++*done;
    }
    return GLIMRA_OK;
}

int PngDecoder::ScanLines(BYTE *rows, int count, int *rowIndex, int *lines)
{
    ReportRows(rowIndex, lines, 0, 0);
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    if (m_failed || m_delivered >= static_cast<uint64_t>(m_passes) * m_height)
        return GLIMRA_E_STATE;
    // m_delivered counts rows over all passes. With height 10 and 7 passes there are 70 rows, and
    // after 23 of them the next has index 3. The state test above also keeps a zero height from
    // reaching this division.
    int first = static_cast<int>(m_delivered % m_height);
    int done = 0;
    int result = ReadRows(rows, count, &done);
    // Rows finished before an error are still reported, as done is raised row by row through its
    // pointer.
    ReportRows(rowIndex, lines, first, done);
    return result == GLIMRA_OK ? GLIMRA_OK : Fail(result);
}

int PngDecoder::Fail(int code)
{
    m_failed = true;
    return code;
}

}  // namespace glimra
