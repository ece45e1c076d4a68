/*
 * Decodes GIF files through giflib. Open walks the whole file once, storing each frame with its
 * colour table, timing and, if asked for, its pixels; loop data is noted on the way. The later
 * calls answer from these stored frames and from giflib's screen fields. SetFrameIndex and
 * GetFrameInfo both choose the frame that ScanLines delivers and rewind it to its first row, but
 * only GetFrameInfo makes GetColorTab prefer that frame's local table.
 */
#include "GifDecoder.h"

#include <cstring>

namespace glimra {

namespace {

int CodeFromGifRead(int gifError)
{
    switch (gifError) {
    case D_GIF_ERR_READ_FAILED:
        return GLIMRA_E_IO;
    case D_GIF_ERR_NOT_ENOUGH_MEM:
        return GLIMRA_E_MEMORY;
    // Any other giflib error is treated as malformed data.
    default:
        return GLIMRA_E_FORMAT;
    }
}

bool IsLoopBlockName(const GifByteType *block)
{
    // The first byte is the block's length. Testing it first means the 11 name bytes are compared
    // only when they are present.
    return block[0] == 11 && (std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0 ||
                              std::memcmp(block + 1, "ANIMEXTS1.0", 11) == 0);
}

}  // namespace

GifDecoder::GifDecoder(GLIMRA_STREAM *stream) : CodecObject(kKind), m_stream(stream) {}

GifDecoder::~GifDecoder()
{
    // Open leaves m_gif in place when it fails after DGifOpen, so closing it here covers those
    // paths as well. It runs before m_stream, which giflib reads through, is destroyed.
    if (m_gif)
        DGifCloseFile(m_gif, nullptr);
}

int GifDecoder::Open(bool withPixels)
{
    if (!m_stream.IsUsable())
        return GLIMRA_E_ARGUMENT;
    m_withPixels = withPixels;
    int error = 0;
    // giflib keeps the address of m_stream, so this object must not move while m_gif is open.
    m_gif = DGifOpen(&m_stream, GifReadFromStream, &error);
    if (!m_gif)
        return CodeFromGifRead(error);
    int result = CheckPictureSize(m_gif->SWidth, m_gif->SHeight);
    if (result != GLIMRA_OK)
        return result;
    // The screen is what callers compose the frames on.
    if (withPixels && !WithinBudget(m_gif->SWidth, m_gif->SHeight))
        return GLIMRA_E_TOO_LARGE;
    m_globalEntries = GifTableFromMap(m_gif->SColorMap, m_globalTable);
    result = ReadRecords();
    if (result != GLIMRA_OK)
        return result;
    // A file with a valid screen but no image is refused.
    return m_frames.empty() ? GLIMRA_E_FORMAT : GLIMRA_OK;
}

// Reads records until the terminator. An error in any record fails the whole open, even if earlier
// frames were decoded, and so does a file that stops before its terminator.
int GifDecoder::ReadRecords()
{
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(m_gif, &type) == GIF_ERROR)
            return CodeFromGifRead(m_gif->Error);
        int result = GLIMRA_OK;
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE:
            result = ReadFrame();
            break;
        case EXTENSION_RECORD_TYPE:
            result = ReadExtension();
            break;
        case TERMINATE_RECORD_TYPE:
            return GLIMRA_OK;
        default:
            return GLIMRA_E_FORMAT;
        }
        if (result != GLIMRA_OK)
            return result;
    }
}

int GifDecoder::ReadFrame()
{
    if (DGifGetImageDesc(m_gif) == GIF_ERROR)
        return CodeFromGifRead(m_gif->Error);
    // This refers to giflib's own descriptor, which the next image overwrites, so the frame takes
    // a copy.
    const GifImageDesc &desc = m_gif->Image;
    int result = CheckPictureSize(desc.Width, desc.Height);
    if (result != GLIMRA_OK)
        return result;
    m_frames.emplace_back();
    GifFrame &frame = m_frames.back();
    frame.desc = desc;
    // giflib owns the colour map and frees it when it reads the next image. The stored copy
    // therefore drops the pointer, and the colours are taken from the original descriptor below.
    frame.desc.ColorMap = nullptr;
    frame.localEntries = GifTableFromMap(desc.ColorMap, frame.localTable);
    frame.localBits = desc.ColorMap ? static_cast<uint32_t>(desc.ColorMap->BitsPerPixel) : 0;
    frame.control = m_pendingControl;
    // A graphics control block applies to one frame. Without this reset, a following frame that
    // has none would inherit the delay, disposal and transparency.
    m_pendingControl = GraphicsControlBlock{0, false, 0, NO_TRANSPARENT_COLOR};
    // Either branch has to consume the image data, because the next record type is read from right
    // behind it.
    return m_withPixels ? ReadPixels(&frame) : SkipPixels();
}

int GifDecoder::ReadPixels(GifFrame *frame)
{
    auto width = static_cast<uint32_t>(frame->desc.Width);
    auto height = static_cast<uint32_t>(frame->desc.Height);
    uint64_t bytes = static_cast<uint64_t>(width) * height;
    // All frames of an animation are held decoded, within the budget.
    m_pixelBytes += bytes;
    // Checked before allocating. Frames take one byte per pixel while kBudgetBytes allows four, so
    // together they may hold up to four times the pixels allowed for a single frame.
    if (!WithinBudget(width, height) || m_pixelBytes > kBudgetBytes)
        return GLIMRA_E_TOO_LARGE;
    frame->pixels.reset(new (std::nothrow) BYTE[bytes]);
    if (!frame->pixels)
        return GLIMRA_E_MEMORY;
    // Interlaced frames arrive in four passes; each row goes to its place.
    static const uint32_t kStart[] = {0, 4, 2, 1};
    // For a height of 10 the passes deliver rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
    // and 9. In very low frames some passes have no rows.
    static const uint32_t kStep[] = {8, 8, 4, 2};
    int passes = frame->desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        uint32_t start = frame->desc.Interlace ? kStart[pass] : 0;
        uint32_t step = frame->desc.Interlace ? kStep[pass] : 1;
        for (uint32_t row = start; row < height; row += step) {
            if (DGifGetLine(m_gif, frame->pixels.get() + static_cast<size_t>(row) * width, static_cast<int>(width)) ==
                GIF_ERROR)
                return CodeFromGifRead(m_gif->Error);
        }
    }
    return GLIMRA_OK;
}

// Steps over the compressed data block by block without decoding it. giflib sets the block to null
// at the end of the data, and stopping earlier would leave the stream in the middle of the image.
int GifDecoder::SkipPixels()
{
    int codeSize = 0;
    GifByteType *block = nullptr;
    if (DGifGetCode(m_gif, &codeSize, &block) == GIF_ERROR)
        return CodeFromGifRead(m_gif->Error);
    while (block) {
        if (DGifGetCodeNext(m_gif, &block) == GIF_ERROR)
            return CodeFromGifRead(m_gif->Error);
    }
    return GLIMRA_OK;
}

int GifDecoder::ReadExtension()
{
    int code = 0;
    GifByteType *block = nullptr;
    if (DGifGetExtension(m_gif, &code, &block) == GIF_ERROR)
        return CodeFromGifRead(m_gif->Error);
    // The first byte is the length and the data follows. giflib rejects a length other than 4, and
    // the pending control then stays as it was.
    if (block && code == GRAPHICS_EXT_FUNC_CODE)
        DGifExtensionToGCB(block[0], block + 1, &m_pendingControl);
    // Decided from the name block before the loop, since block is replaced there by the data
    // blocks that follow.
    bool loopBlock = block && code == APPLICATION_EXT_FUNC_CODE && IsLoopBlockName(block);
    while (block) {
        if (DGifGetExtensionNext(m_gif, &block) == GIF_ERROR)
            return CodeFromGifRead(m_gif->Error);
        if (block && loopBlock) {
            NoteApplicationBlock(block);
            // Only the first sub-block after the name is examined; the rest are read to reach the
            // end of the extension.
            loopBlock = false;
        }
    }
    return GLIMRA_OK;
}

// The loop sub-block: length 3, id 1, count (little-endian, 0 = forever).
void GifDecoder::NoteApplicationBlock(GifByteType *block)
{
    // Length 3 guarantees that the bytes up to block[3] belong to this block. Count bytes 5, 0
    // give 5, and 0, 1 give 256.
    if (block[0] < 3 || block[1] != 1)
        return;
    m_hasLoop = true;
    m_loopCount = static_cast<uint32_t>(block[2]) | static_cast<uint32_t>(block[3]) << 8;
}

int GifDecoder::GetGlobInfo(GIF_GLOBAL_INFO *info) const
{
    if (!info)
        return GLIMRA_E_ARGUMENT;
    *info = GIF_GLOBAL_INFO{};
    info->width = static_cast<WORD>(m_gif->SWidth);
    info->height = static_cast<WORD>(m_gif->SHeight);
    // The depth of the global table wins when there is one; otherwise the screen's stated colour
    // resolution is reported.
    info->colorResolution = m_gif->SColorMap ? static_cast<DWORD>(m_gif->SColorMap->BitsPerPixel)
                                             : static_cast<DWORD>(m_gif->SColorResolution);
    info->hasGlobalTable = m_globalEntries > 0;
    info->backgroundIndex = static_cast<DWORD>(m_gif->SBackGroundColor);
    info->aspectRatio = m_gif->AspectByte;
    return GLIMRA_OK;
}

int GifDecoder::SetFrameIndex(int index)
{
    // Cleared even when the index is refused, so GetColorTab returns to the global table. The
    // frame and row that ScanLines is at change only for a valid index.
    m_infoFrame = -1;
    if (index < 0 || static_cast<size_t>(index) >= m_frames.size())
        return GLIMRA_E_STATE;
    m_rowFrame = index;
    m_nextRow = 0;
    return GLIMRA_OK;
}

int GifDecoder::GetFrameInfo(GIF_FRAME_INFO *info, int index)
{
    if (!info)
        return GLIMRA_E_ARGUMENT;
    if (index < 0 || static_cast<size_t>(index) >= m_frames.size())
        return GLIMRA_E_STATE;
    const GifFrame &frame = m_frames[static_cast<size_t>(index)];
    *info = GIF_FRAME_INFO{};
    info->left = static_cast<WORD>(frame.desc.Left);
    info->top = static_cast<WORD>(frame.desc.Top);
    info->width = static_cast<WORD>(frame.desc.Width);
    info->height = static_cast<WORD>(frame.desc.Height);
    // The depth comes from the table the frame uses: its own, else the global one, else 8 bits
    // when the file has neither.
    uint32_t bits = frame.localEntries ? frame.localBits
                    : m_gif->SColorMap ? static_cast<uint32_t>(m_gif->SColorMap->BitsPerPixel)
                                       : 8;
    info->colorResolution = static_cast<WORD>(bits);
    info->delay = static_cast<WORD>(frame.control.DelayTime);
    info->disposal = static_cast<DWORD>(frame.control.DisposalMode) & 7;
    info->hasLocalTable = frame.localEntries > 0;
    info->interlaced = frame.desc.Interlace ? 1 : 0;
    // Index 0 can itself be transparent, so callers have to test this flag and not the index.
    info->hasTransparency = frame.control.TransparentColor != NO_TRANSPARENT_COLOR;
    info->transparentIndex = info->hasTransparency ? static_cast<DWORD>(frame.control.TransparentColor) : 0;
    m_infoFrame = index;
    // Asking for information also selects the frame for ScanLines and rewinds it, so a call made
    // halfway through a frame starts its rows again.
    m_rowFrame = index;
    m_nextRow = 0;
    return GLIMRA_OK;
}

int GifDecoder::GetColorTab(RGBQUAD *table, int *size) const
{
    if (m_infoFrame >= 0) {
        const GifFrame &frame = m_frames[static_cast<size_t>(m_infoFrame)];
        if (frame.localEntries)
            return ReportColorTable(frame.localTable, frame.localEntries, table, size);
    }
    // Also reached when the chosen frame has no local table. With no global table either,
    // ReportColorTable sets the size to 0 and returns GLIMRA_E_STATE.
    return ReportColorTable(m_globalTable, m_globalEntries, table, size);
}

int GifDecoder::ScanLines(BYTE *rows, int count, int *rowIndex, int *lines)
{
    // Zeroes the outputs first, so a refused call reports no rows.
    ReportRows(rowIndex, lines, 0, 0);
    if (!rows || count <= 0)
        return GLIMRA_E_ARGUMENT;
    // Needs a chosen frame and a decoder opened with pixels, since frames are otherwise stored
    // without them.
    if (m_rowFrame < 0 || !m_withPixels)
        return GLIMRA_E_STATE;
    const GifFrame &frame = m_frames[static_cast<size_t>(m_rowFrame)];
    auto width = static_cast<uint32_t>(frame.desc.Width);
    auto height = static_cast<uint32_t>(frame.desc.Height);
    // Past the last row the call is refused. A frame of 10 rows read 4 at a time gives 4, 4, 2 and
    // then GLIMRA_E_STATE.
    if (m_nextRow >= height)
        return GLIMRA_E_STATE;
    int first = static_cast<int>(m_nextRow);
    int done = 0;
    // Stored rows are packed but delivered rows are padded to 4 bytes. At width 5 the target
    // advances by 8 and the last 3 bytes of each row are left untouched.
    uint32_t stride = RowStride(width, 8);
    for (; done < count && m_nextRow < height; ++done, ++m_nextRow)
        std::memcpy(rows + static_cast<size_t>(done) * stride,
                    frame.pixels.get() + static_cast<size_t>(m_nextRow) * width, width);
    ReportRows(rowIndex, lines, first, done);
    return GLIMRA_OK;
}

uint32_t GifDecoder::TotalDelay() const
{
    // Sums the delays in GIF units of a hundredth of a second; frames without a control block add
    // 0.
    uint32_t total = 0;
    for (const GifFrame &frame : m_frames)
        total += static_cast<uint32_t>(frame.control.DelayTime);
    return total;
}

}  // namespace glimra
