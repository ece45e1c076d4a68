/*
 * Writes a GIF in file order through giflib, holding each part back until the caller can no longer
 * change it. The global settings wait until the first SetFrameInfo, or Finish if no frame came,
 * puts out the screen and the loop block. A frame's header waits for its first row, so that
 * SetColorTab can still give the frame a local table. Write errors set m_failed, after which the
 * setters and ScanLines refuse to go on and Finish only closes the file.
 */
#include "GifEncoder.h"

#include <cstring>

namespace glimra {

namespace {

int CodeFromGifWrite(int gifError)
{
    switch (gifError) {
    case E_GIF_ERR_WRITE_FAILED:
        return GLIMRA_E_IO;
    case E_GIF_ERR_NOT_ENOUGH_MEM:
        return GLIMRA_E_MEMORY;
    default:
        return GLIMRA_E_FORMAT;
    }
}

}  // namespace

GifEncoder::GifEncoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream) {}

GifEncoder::~GifEncoder()
{
    // Finish leaves m_gif null, so this closes only an encoder dropped before Finish, and a close
    // error is lost here.
    if (m_gif)
        EGifCloseFile(m_gif, nullptr);
    GifFreeMapObject(m_globalMap);
    GifFreeMapObject(m_localMap);
}

int GifEncoder::Open(const GIF_ENCODE_PARAMS *params)
{
    if (!params || !m_stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    if (params->bitsPerPixel != 0 && params->bitsPerPixel != 8)
        return GLIMRA_E_UNSUPPORTED;
    int error = 0;
    m_gif = EGifOpen(&m_stream, GifWriteToStream, &error);
    if (!m_gif)
        return CodeFromGifWrite(error);
    // Extension blocks belong to GIF89a, and the version goes out with the screen, so it has to be
    // chosen before WriteScreen runs.
    EGifSetGifVersion(m_gif, true);
    return GLIMRA_OK;
}

int GifEncoder::SetGlobalInfo(const GIF_GLOBAL_INFO *info)
{
    if (!info)
        return GLIMRA_E_ARGUMENT;
    if (m_screenWritten || m_failed)
        return GLIMRA_E_STATE;
    int result = CheckPictureSize(info->width, info->height);
    // The size comes from the caller here and not from a file, so a format error is reported as a
    // bad argument.
    if (result != GLIMRA_OK)
        return result == GLIMRA_E_FORMAT ? GLIMRA_E_ARGUMENT : result;
    m_global = *info;
    m_hasGlobal = true;
    return GLIMRA_OK;
}

int GifEncoder::SetLoop(int present, int count)
{
    if (m_screenWritten || m_failed)
        return GLIMRA_E_STATE;
    // The loop block has two bytes for the count, hence the limit of 65535; without a loop the
    // count is ignored and stored as 0.
    if (present && (count < 0 || count > 0xFFFF))
        return GLIMRA_E_ARGUMENT;
    m_hasLoop = present != 0;
    m_loopCount = present ? static_cast<uint32_t>(count) : 0;
    return GLIMRA_OK;
}

int GifEncoder::SetColorTab(const RGBQUAD *table, int entries)
{
    if (!table || entries <= 0 || entries > 256)
        return GLIMRA_E_ARGUMENT;
    // The global table can be set until the screen is written, a local one only between
    // SetFrameInfo and the frame's first row.
    if (m_failed || m_frameStarted || (m_screenWritten && !m_frameOpen))
        return GLIMRA_E_STATE;
    ColorMapObject *map = GifMapFromTable(table, static_cast<uint32_t>(entries));
    if (!map)
        return GLIMRA_E_MEMORY;
    // The new map already exists at this point, so a failed allocation leaves the earlier table in
    // place.
    ColorMapObject *&slot = m_frameOpen ? m_localMap : m_globalMap;
    GifFreeMapObject(slot);
    slot = map;
    return GLIMRA_OK;
}

int GifEncoder::WriteScreen()
{
    if (!m_hasGlobal)
        return GLIMRA_E_STATE;
    int resolution = m_global.colorResolution >= 1 && m_global.colorResolution <= 8
                         ? static_cast<int>(m_global.colorResolution)
                         : 8;
    if (EGifPutScreenDesc(m_gif, m_global.width, m_global.height, resolution,
                          static_cast<int>(m_global.backgroundIndex & 0xFF), m_globalMap) == GIF_ERROR)
        return CodeFromGifWrite(m_gif->Error);
    m_screenWritten = true;
    return m_hasLoop ? WriteLoop() : GLIMRA_OK;
}

int GifEncoder::WriteLoop()
{
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // The count goes low byte first: 300 is 0x012C and is written as 0x2C, 0x01.
    const GifByteType data[] = {1, static_cast<GifByteType>(m_loopCount & 0xFF),
                                static_cast<GifByteType>(m_loopCount >> 8)};
    if (EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof(kName), kName) == GIF_ERROR ||
        EGifPutExtensionBlock(m_gif, sizeof(data), data) == GIF_ERROR ||
        EGifPutExtensionTrailer(m_gif) == GIF_ERROR)
        return CodeFromGifWrite(m_gif->Error);
    return GLIMRA_OK;
}

int GifEncoder::SetFrameInfo(const GIF_FRAME_INFO *info)
{
    if (!info)
        return GLIMRA_E_ARGUMENT;
    if (m_failed)
        return GLIMRA_E_STATE;
    // The previous frame is ended and the screen written before the new rectangle is checked. A
    // rectangle refused below therefore leaves no frame open, but it does not set m_failed, and
    // the caller may try again.
    int result = m_frameOpen ? CompleteFrame() : GLIMRA_OK;
    if (result == GLIMRA_OK && !m_screenWritten)
        result = WriteScreen();
    if (result != GLIMRA_OK)
        return Fail(result);
    if (info->width == 0 || info->height == 0 || info->left + info->width > m_global.width ||
        info->top + info->height > m_global.height)
        return GLIMRA_E_ARGUMENT;
    m_row.reset(new (std::nothrow) BYTE[info->width]);
    if (!m_row)
        return Fail(GLIMRA_E_MEMORY);
    m_frame = *info;
    m_frameOpen = true;
    m_frameStarted = false;
    m_rowsWritten = 0;
    return GLIMRA_OK;
}

int GifEncoder::WriteFrameStart()
{
    GraphicsControlBlock control{};
    // The disposal field of the control block is three bits wide, so larger values are cut to
    // 0..7.
    control.DisposalMode = static_cast<int>(m_frame.disposal & 7);
    control.DelayTime = m_frame.delay;
    control.TransparentColor = m_frame.hasTransparency ? static_cast<int>(m_frame.transparentIndex & 0xFF)
                                                       : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_ERROR)
        return CodeFromGifWrite(m_gif->Error);
    // giflib keeps its own copy of the last local table and forgets it
    // without freeing when the next frame has none; free it first.
    if (!m_localMap && m_gif->Image.ColorMap) {
        GifFreeMapObject(m_gif->Image.ColorMap);
        m_gif->Image.ColorMap = nullptr;
    }
    // Rows arrive in order, so the frame is never stored interlaced.
    if (EGifPutImageDesc(m_gif, m_frame.left, m_frame.top, m_frame.width, m_frame.height, false, m_localMap) ==
        GIF_ERROR)
        return CodeFromGifWrite(m_gif->Error);
    // giflib has its own copy by now; clearing the pointer also keeps this table from being
    // applied to the next frame.
    GifFreeMapObject(m_localMap);
    m_localMap = nullptr;
    m_frameStarted = true;
    ++m_framesWritten;
    return GLIMRA_OK;
}

int GifEncoder::WriteRow(const BYTE *row)
{
    // The caller's rows are const and giflib changes the line it gets, so each row goes through
    // m_row. A null row stands for a line of index 0.
    if (row)
        std::memcpy(m_row.get(), row, m_frame.width);
    else
        std::memset(m_row.get(), 0, m_frame.width);
    if (EGifPutLine(m_gif, m_row.get(), m_frame.width) == GIF_ERROR)
        return CodeFromGifWrite(m_gif->Error);
    ++m_rowsWritten;
    return GLIMRA_OK;
}

int GifEncoder::ScanLines(int rowIndex, int count, const BYTE *rows, int *lines)
{
    if (lines)
        *lines = 0;
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    // Rows must arrive in order without gaps. With 7 of 10 rows written, only rowIndex 7 with a
    // count of 1 to 3 is accepted; a negative index turns into a huge unsigned value and fails the
    // comparison.
    if (m_failed || !m_frameOpen || static_cast<uint32_t>(rowIndex) != m_rowsWritten ||
        static_cast<uint32_t>(count) > m_frame.height - m_rowsWritten)
        return GLIMRA_E_STATE;
    int result = m_frameStarted ? GLIMRA_OK : WriteFrameStart();
    uint32_t stride = RowStride(m_frame.width, 8);
    int done = 0;
    while (result == GLIMRA_OK && done < count) {
        result = WriteRow(rows + static_cast<size_t>(done) * stride);
        if (result == GLIMRA_OK)
            ++done;
    }
    if (lines)
        *lines = done;
    return result == GLIMRA_OK ? GLIMRA_OK : Fail(result);
}

// A frame that lacks rows is completed with index 0 so that the file stays
// readable; the encoder then reports the loss when it finishes.
int GifEncoder::CompleteFrame()
{
    // Cleared first, so that a frame is completed once even if the padding below fails.
    m_frameOpen = false;
    if (m_rowsWritten == m_frame.height)
        return GLIMRA_OK;
    m_rowsMissing = true;
    int result = m_frameStarted ? GLIMRA_OK : WriteFrameStart();
    while (result == GLIMRA_OK && m_rowsWritten < m_frame.height)
        result = WriteRow(nullptr);
    return result;
}

int GifEncoder::Finish()
{
    int result = m_failed ? GLIMRA_E_STATE : GLIMRA_OK;
    if (result == GLIMRA_OK && m_frameOpen)
        result = CompleteFrame();
    if (result == GLIMRA_OK && !m_screenWritten)
        result = WriteScreen();
    int error = 0;
    // The close runs even after a failure, but the earlier error wins over the one from closing.
    bool closed = EGifCloseFile(m_gif, &error) != GIF_ERROR;
    m_gif = nullptr;
    if (result != GLIMRA_OK)
        return result;
    if (!closed)
        return CodeFromGifWrite(error);
    // The file is complete at this point, yet padded rows or a total lack of frames still count as
    // an error for the caller.
    return m_rowsMissing || m_framesWritten == 0 ? GLIMRA_E_STATE : GLIMRA_OK;
}

int GifEncoder::Fail(int code)
{
    m_failed = true;
    return code;
}

}  // namespace glimra
