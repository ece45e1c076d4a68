/*
 * Draws GIF animations scaled into a 24-bit bitmap, writes shrunken copies of GIF files, and reads
 * a file's size, duration, loop and frame count. Playing and resizing share GifReader and the
 * index maps: MapRange turns a frame's source rectangle into an output span, FindInSpan places a
 * row the codec delivers, and source rows and columns that no map entry names are dropped. A
 * decoder keeps its canvas between calls, so frames must be asked for in order from 0, and frame 0
 * starts the animation anew. The resizer hands colour indices straight from reader to writer and
 * composes nothing.
 */
#include "media/GifAnim.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/files/FileUtils.h"
#include "media/CodecBinding.h"
#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"
#include "media/Scaler.h"

namespace {

// IndexMap_Build allocates with malloc, so the default deleter of unique_ptr, delete[], would be
// wrong here.
struct MapFreer {
    void operator()(int32_t *map) const { free(map); }
};
using IndexMap = std::unique_ptr<int32_t[], MapFreer>;

constexpr int kTableBytes = 256 * sizeof(RGBQUAD);

// An opened GIF and the codec's decoder over it, released together.
class GifReader {
public:
    GifReader() = default;
    // The body runs before the members are destroyed, so the codec lets go of the stream while it
    // is still open.
    ~GifReader()
    {
        if (m_handle)
            Codec_GIF_DecodeUninit(m_handle);
    }
    GifReader(const GifReader &) = delete;
    GifReader &operator=(const GifReader &) = delete;

    // Takes ownership of the stream at once, also when the open fails; a null stream simply gives
    // false.
    bool Open(IO_STREAM *stream)
    {
        m_stream.reset(stream);
        return m_stream && Codec_GIF_DecodeInit(m_stream.get(), &m_handle) == 0 && m_handle;
    }
    GLIMRA_HANDLE Handle() const { return m_handle; }

    // The frame's information; selecting the frame forgets the local table
    // of the one read before.
    bool ReadFrame(int n, GIF_FRAME_INFO *info) const
    {
        return Codec_GIF_DecodeSetFrameIndex(m_handle, n) == 0 && Codec_GIF_DecodeGetFrameInfo(m_handle, info, n) == 0;
    }
    // The local table of the frame read last, else the global one. The
    // number of entries, 0 when there is none.
    int ReadColors(RGBQUAD table[256]) const
    {
        // Goes in as the room in the table and comes back as the bytes filled: 256 bytes of
        // four-byte entries are 64 colours.
        int bytes = kTableBytes;
        if (Codec_GIF_DecodeGetColorTab(m_handle, table, &bytes) != 0 || bytes <= 0 || bytes > kTableBytes)
            return 0;
        return bytes / int(sizeof(RGBQUAD));
    }
    // The next row of the current frame and its index within the frame.
    bool ReadRow(BYTE *row, int *index) const
    {
        // A call that succeeds but delivers no row also counts as the end; otherwise the callers
        // would use an old line again.
        int lines = 0;
        return Codec_GIF_DecodeScanLines(m_handle, row, 1, index, &lines) == 0 && lines > 0;
    }

private:
    StreamPtr m_stream;
    GLIMRA_HANDLE m_handle = nullptr;
};

// A GIF being written: the target's stream and the codec's encoder.
class GifWriter {
public:
    GifWriter() = default;
    // Releases the encoder after a resize given up halfway. The result is lost here, so code that
    // needs it calls Finish itself.
    ~GifWriter() { Finish(); }
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    bool Open(LPCWSTR path)
    {
        m_stream.reset(Stream_OpenFile(path, STREAM_MODE_WRITE));
        if (!m_stream)
            return false;
        GIF_ENCODE_PARAMS params{};
        params.bitsPerPixel = 8;
        return Codec_GIF_EncodeInit(m_stream.get(), &params, &m_handle) == 0 && m_handle;
    }
    GLIMRA_HANDLE Handle() const { return m_handle; }
    // Ends the file; false when the codec could not finish it.
    bool Finish()
    {
        if (!m_handle)
            return false;
        const bool finished = Codec_GIF_EncodeUninit(m_handle) == 0;
        // Cleared so that the destructor does not end the same encoder twice; a second Finish
        // returns false.
        m_handle = nullptr;
        return finished;
    }

private:
    StreamPtr m_stream;
    GLIMRA_HANDLE m_handle = nullptr;
};

// The run of output indices whose map entries lie in [low, high). Maps only
// grow, and their -1 tail lies below every low.
struct Span {
    int first = 0;
    int count = 0;
};

// Skips entries up to the first hit and stops at the first miss after it. Map 0, 3, 5, 8 with the
// range [3, 7) gives first 1, count 2. When no entry falls inside, the count is 0.
Span MapRange(const int32_t *map, int count, int low, int high)
{
    Span span;
    for (int i = 0; i < count; i++) {
        if (map[i] < low || map[i] >= high) {
            if (span.count)
                break;
            continue;
        }
        if (!span.count)
            span.first = i;
        span.count++;
    }
    return span;
}

// The output index in the span whose map entry is source, or -1.
int FindInSpan(const int32_t *map, Span span, int source)
{
    // The binary search needs rising entries, which holds because a span leaves out the -1 tail.
    // It finds just the first of equal entries, so one source row fills at most one output row; a
    // map that enlarges would leave rows unfilled.
    const int32_t *begin = map + span.first, *end = begin + span.count;
    const int32_t *at = std::lower_bound(begin, end, source);
    return at != end && *at == source ? int(at - map) : -1;
}

// The step is source pixels per output pixel: 100 columns shown in 40 give 2.5 and the entries 0,
// 3, 5, 8 and so on up to 98. When shrinking, no entry reaches the source size, so there is no -1
// tail.
IndexMap BuildMap(int outputSize, int sourceSize)
{
    return IndexMap(IndexMap_Build(outputSize, sourceSize, double(sourceSize) / double(outputSize)));
}

// Output row r of a bottom-up bitmap counted from the top.
BYTE *RowFromTop(PACKED_DIB *dib, int r)
{
    // The last row comes first in memory: with a height of 4, row 0 from the top is the fourth
    // stored row.
    const int width = dib->header.biWidth, height = dib->header.biHeight;
    return Dib_GetBits(dib) + Dib_RowBytes(width, 24) * (height - 1 - r);
}

// A COLORREF keeps red in its lowest byte, while the bitmap stores blue, green, red. Pure red,
// 0x0000FF, becomes the bytes 0, 0, 255.
void PutColor(BYTE *pixel, COLORREF color)
{
    pixel[0] = BYTE(color >> 16);
    pixel[1] = BYTE(color >> 8);
    pixel[2] = BYTE(color);
}

// Both bitmaps must be 24-bit and of one size, as the length comes from the source alone. The
// decoder's two bitmaps are allocated that way.
void CopyPixels(const PACKED_DIB *from, PACKED_DIB *to)
{
    const int64_t bytes = Dib_RowBytes(from->header.biWidth, 24) * from->header.biHeight;
    std::memcpy(Dib_GetBits(to), Dib_GetBits(from), size_t(bytes));
}

// Three values of the codec's GIF information: frames, loop block, loop count.
bool ReadGifInfo(LPCWSTR path, DWORD values[3])
{
    if (!path || !*path)
        return false;
    StreamPtr stream(Image_OpenForInfo(path));
    return stream && Codec_GIF_GetGifInfo(stream.get(), values) == 0;
}

}  // namespace

struct GIF_DECODER {
    GifReader reader;
    GIF_GLOBAL_INFO global{};
    // Read once at opening, because after a frame with a local table the reader gives that table
    // instead. Stays black when the file has no global table.
    RGBQUAD globalColors[256]{};
    int outWidth = 0;
    int outHeight = 0;
    // Both maps lead from output positions to the GIF's logical screen, not to a frame; drawing
    // subtracts the frame's left and adds its top.
    IndexMap columns;
    IndexMap rows;
    DibPtr frame;             // composed so far
    DibPtr savedBackground;   // what a frame of disposal 3 restores
    // The frame decoded last. Its disposal takes effect only when the next frame is prepared, so
    // it must outlive the call.
    GIF_FRAME_INFO current{};
    // Set once the canvas has been saved in this pass of the animation; frame 0 clears it, so a
    // copy from an earlier pass is not restored.
    bool savedValid = false;
    COLORREF background = 0;
};

namespace {

void FillBackground(GIF_DECODER &d)
{
    Dib_Fill(d.frame.get(), BYTE(d.background >> 16), BYTE(d.background >> 8), BYTE(d.background));
}

// The output rectangle a frame's rectangle maps to.
void MapRectangle(const GIF_DECODER &d, const GIF_FRAME_INFO &f, Span *columns, Span *rows)
{
    *columns = MapRange(d.columns.get(), d.outWidth, f.left, f.left + f.width);
    *rows = MapRange(d.rows.get(), d.outHeight, f.top, f.top + f.height);
}

// Clears to the background the caller chose at opening, not to a colour from the GIF.
void FillRectangle(GIF_DECODER &d, const GIF_FRAME_INFO &f)
{
    Span columns, rows;
    MapRectangle(d, f, &columns, &rows);
    for (int r = rows.first; r < rows.first + rows.count; r++) {
        BYTE *row = RowFromTop(d.frame.get(), r);
        for (int c = columns.first; c < columns.first + columns.count; c++)
            PutColor(row + 3 * c, d.background);
    }
}

// The canvas the new frame is drawn on, as the previous frame's disposal
// leaves it.
void PrepareCanvas(GIF_DECODER &d, int n, const GIF_FRAME_INFO &previous)
{
    // Frame 0 ignores whatever was shown before, which is how a player loops: it asks for frame 0
    // again.
    if (n == 0) {
        FillBackground(d);
        d.savedValid = false;
        return;
    }
    // A run of frames with disposal 3 shares one saved canvas. If frame 1 has disposal 1 and
    // frames 2 and 3 have 3, the canvas is saved before frame 2 and restored before frames 3 and
    // 4. It must be saved before the new frame is drawn.
    if (d.current.disposal == 3 && previous.disposal != 3) {
        CopyPixels(d.frame.get(), d.savedBackground.get());
        d.savedValid = true;
    }
    if (previous.disposal == 3 && d.savedValid)
        CopyPixels(d.savedBackground.get(), d.frame.get());
    if (previous.disposal == 2)
        FillRectangle(d, previous);
}

// Draws the current frame's sampled pixels over the canvas.
void DrawFrame(GIF_DECODER &d, const RGBQUAD *colors)
{
    const GIF_FRAME_INFO &f = d.current;
    Span columns, rows;
    MapRectangle(d, f, &columns, &rows);
    if (!columns.count)
        return;
    std::vector<BYTE> line(f.width);
    int index = 0;
    // A row that cannot be read ends the drawing but keeps the rows already drawn, so a file cut
    // short still shows its upper part.
    for (int read = 0; read < f.height && d.reader.ReadRow(line.data(), &index); read++) {
        // The codec's row number counts from the frame's top. Rows that are not sampled must still
        // be read, since the reader only moves forward row by row.
        const int r = FindInSpan(d.rows.get(), rows, f.top + index);
        if (r < 0)
            continue;
        BYTE *out = RowFromTop(d.frame.get(), r);
        for (int c = columns.first; c < columns.first + columns.count; c++) {
            // The span holds only map entries inside the frame, so the subtraction stays within
            // the line: entry 14 in a frame at left 10 reads pixel 4.
            const BYTE pixel = line[d.columns[c] - f.left];
            if (f.hasTransparency && pixel == f.transparentIndex)
                continue;
            // RGBQUAD starts with blue, green, red, the bitmap's own order, so its first three
            // bytes are the pixel.
            std::memcpy(out + 3 * c, &colors[pixel], 3);
        }
    }
}

}  // namespace

int32_t *IndexMap_Build(int count, int sourceSize, double step)
{
    const int entries = std::max(count, 1);
    int32_t *map = static_cast<int32_t *>(malloc(sizeof(int32_t) * size_t(entries)));
    if (!map)
        return nullptr;
    int i = 0;
    for (; i < count; i++) {
        // Adding 0.5 before the cut rounds to the nearest source index: with a step of 2.5, index
        // 1 gives 3.0 and takes source 3, index 2 gives 5.5 and takes 5.
        const int source = int(0.5 + i * step);
        if (source >= sourceSize)
            break;
        map[i] = source;
    }
    std::fill(map + i, map + entries, -1);
    return map;
}

GIF_DECODER *Gif_OpenDecoder(LPCWSTR path, SIZE *size, COLORREF background)
{
    if (!path || !*path || !size || size->cx <= 0 || size->cy <= 0)
        return nullptr;
    // Held by a unique_ptr until the end, so every early return releases the stream, the codec and
    // the bitmaps.
    auto d = std::make_unique<GIF_DECODER>();
    if (!d->reader.Open(Image_OpenForDecode(path)) || Codec_GIF_DecodeGetGlobInfo(d->reader.Handle(), &d->global) != 0)
        return nullptr;
    const int width = d->global.width, height = d->global.height;
    // Checked on the size the file states, before any bitmap is allocated.
    if (!Image_PictureWithinBudget(MEDIA_TYPE_GIF, SIZE{width, height}))
        return nullptr;
    int outWidth = size->cx, outHeight = size->cy;
    Scale_FitSize(width, height, &outWidth, &outHeight);
    d->outWidth = outWidth;
    d->outHeight = outHeight;
    *size = SIZE{outWidth, outHeight};

    d->savedBackground.reset(Image_AllocDib(outWidth, outHeight, 24));
    d->frame.reset(Image_AllocDib(outWidth, outHeight, 24));
    if (!d->savedBackground || !d->frame)
        return nullptr;
    d->background = background;
    // Must come before the first ReadFrame, while the reader still gives the global table. A table
    // that is announced but cannot be read fails the opening.
    if (d->global.hasGlobalTable && !d->reader.ReadColors(d->globalColors))
        return nullptr;
    d->columns = BuildMap(outWidth, width);
    d->rows = BuildMap(outHeight, height);
    if (!d->columns || !d->rows)
        return nullptr;
    return d.release();
}

PACKED_DIB *Gif_DecodeFrame(GIF_DECODER *decoder, int n, int *error, int *delayMs)
{
    if (error)
        *error = 0;
    if (!decoder || n < 0 || !decoder->reader.Handle())
        return nullptr;
    GIF_DECODER &d = *decoder;
    // Copied before current is overwritten, because PrepareCanvas needs the old frame's rectangle
    // and disposal.
    const GIF_FRAME_INFO previous = d.current;
    GIF_FRAME_INFO info{};
    // A failure here leaves the canvas and the current frame as they were, so the caller can go on
    // with frame 0.
    if (!d.reader.ReadFrame(n, &info)) {
        if (error)
            *error = 1;
        return nullptr;
    }
    d.current = info;
    PrepareCanvas(d, n, previous);

    // Zeroed, so an index beyond the entries the file supplies draws black.
    RGBQUAD local[256]{};
    const RGBQUAD *colors = d.globalColors;
    if (d.current.hasLocalTable) {
        if (!d.reader.ReadColors(local))
            return nullptr;
        colors = local;
    }
    DrawFrame(d, colors);
    // GIF delays count hundredths of a second: 7 becomes 70 ms, and 0 becomes 10 ms so that a
    // player never waits for nothing.
    if (delayMs)
        *delayMs = d.current.delay ? d.current.delay * 10 : 10;
    return d.frame.get();
}

void Gif_CloseDecoder(GIF_DECODER *decoder)
{
    delete decoder;
}

PACKED_DIB *Gif_LoadFirstFrame(LPCWSTR path, SIZE *size, COLORREF background)
{
    std::unique_ptr<GIF_DECODER> decoder(Gif_OpenDecoder(path, size, background));
    if (!decoder || !Gif_DecodeFrame(decoder.get(), 0, nullptr, nullptr))
        return nullptr;
    // The bitmap passes to the caller; the rest of the decoder is freed on return.
    return decoder->frame.release();
}

BOOL Gif_GetImageSize(LPCWSTR path, SIZE *size, int *bpp)
{
    if (!path || !*path || !size)
        return FALSE;
    GifReader reader;
    GIF_GLOBAL_INFO global{};
    GIF_FRAME_INFO first{};
    if (!reader.Open(Image_OpenForInfo(path)) || Codec_GIF_DecodeGetGlobInfo(reader.Handle(), &global) != 0 ||
        Codec_GIF_DecodeGetFrameInfo(reader.Handle(), &first, 0) != 0)
        return FALSE;
    *size = SIZE{global.width, global.height};
    if (bpp)
        *bpp = std::max<int>(first.colorResolution, int(global.colorResolution));
    return TRUE;
}

LONG Gif_GetDurationMs(LPCWSTR path)
{
    if (!path || !*path)
        return -1;
    StreamPtr stream(Image_OpenForInfo(path));
    // In hundredths of a second: 250 gives 2500 ms, while 214748365 would give 2147483650 and is
    // held at 2147483647.
    int total = 0;
    if (!stream || Codec_GIF_GetDuration(stream.get(), &total) != 0 || total < 0)
        return -1;
    // Thousands of long frames would overflow the milliseconds.
    return LONG(std::min<int64_t>(int64_t(total) * 10, INT32_MAX));
}

BOOL Gif_GetLoopInfo(LPCWSTR path, int *loopPresent, int *loopCount)
{
    DWORD values[3]{};
    if (!ReadGifInfo(path, values))
        return FALSE;
    if (loopPresent)
        *loopPresent = int(values[1]);
    if (loopCount)
        *loopCount = int(values[2]);
    return TRUE;
}

int Gif_GetFrameCount(LPCWSTR path)
{
    DWORD values[3]{};
    return ReadGifInfo(path, values) ? int(values[0]) : -1;
}

namespace {

// Resizes one GIF into another over two codec objects, frame by frame.
class GifResizer {
public:
    // Keeps references to the reader and writer, so both must be open and outlive this object.
    GifResizer(GifReader &reader, GifWriter &writer, const GIF_GLOBAL_INFO &global, int width, int height)
        : m_reader(reader), m_writer(writer), m_global(global), m_width(width), m_height(height)
    {
    }

    // Writes in the order a GIF is laid out: screen and global table, loop block, frames. The
    // first frame the reader cannot give ends the loop, and a result without a single written
    // frame is a failure.
    bool Run(int loopPresent, int loopCount)
    {
        m_columns = BuildMap(m_width, m_global.width);
        m_rows = BuildMap(m_height, m_global.height);
        if (!m_columns || !m_rows || !WriteGlobal())
            return false;
        if (Codec_GIF_EncodeSetLoop(m_writer.Handle(), loopPresent, loopCount) != 0)
            return false;
        int written = 0;
        GIF_FRAME_INFO info{};
        for (int n = 0; m_reader.ReadFrame(n, &info); n++) {
            const int result = WriteFrame(info);
            if (result < 0)
                return false;
            written += result;
        }
        return written > 0 && m_writer.Finish();
    }

private:
    bool WriteGlobal()
    {
        GIF_GLOBAL_INFO global = m_global;
        // Resizing only shrinks, so the new sizes fit the 16 bits the format has for them.
        global.width = WORD(m_width);
        global.height = WORD(m_height);
        if (Codec_GIF_EncodeSetGlobalInfo(m_writer.Handle(), &global) != 0)
            return false;
        // Done before Run reads the first frame, so the reader gives the global table here.
        return !m_global.hasGlobalTable || CopyColors();
    }

    // The table the reader gives now (global, or the frame's local one).
    bool CopyColors()
    {
        RGBQUAD table[256]{};
        const int entries = m_reader.ReadColors(table);
        return entries > 0 && Codec_GIF_EncodeSetColorTab(m_writer.Handle(), table, entries) == 0;
    }

    // 1 written, 0 dropped (it samples no pixel), -1 failed.
    int WriteFrame(const GIF_FRAME_INFO &info)
    {
        const Span columns = MapRange(m_columns.get(), m_width, info.left, info.left + info.width);
        const Span rows = MapRange(m_rows.get(), m_height, info.top, info.top + info.height);
        // Small frames can fall between samples: with columns 0, 3, 5 a frame one pixel wide at
        // left 1 is not sampled at all.
        if (!columns.count || !rows.count)
            return 0;
        GIF_FRAME_INFO out = info;
        // The rectangle moves to output positions: with columns 0, 3, 5, 8 a frame at left 3 and 4
        // wide becomes left 1, width 2.
        out.left = WORD(columns.first);
        out.top = WORD(rows.first);
        out.width = WORD(columns.count);
        out.height = WORD(rows.count);
        out.interlaced = 0;
        if (Codec_GIF_EncodeSetFrameInfo(m_writer.Handle(), &out) != 0)
            return -1;
        if (info.hasLocalTable && !CopyColors())
            return -1;
        return WriteRows(info, columns, rows) ? 1 : -1;
    }

    bool WriteRows(const GIF_FRAME_INFO &info, Span columns, Span rows)
    {
        std::vector<BYTE> line(info.width), out(size_t(columns.count));
        int index = 0;
        // A source row that cannot be read ends the frame without failing it; only an encoder
        // error fails the resize.
        for (int read = 0; read < info.height && m_reader.ReadRow(line.data(), &index); read++) {
            const int r = FindInSpan(m_rows.get(), rows, info.top + index);
            if (r < 0)
                continue;
            // Indices are picked, never averaged, since a mean of two indices is an unrelated
            // colour. The transparent index therefore keeps its meaning too.
            for (int c = 0; c < columns.count; c++)
                out[size_t(c)] = line[size_t(m_columns[columns.first + c] - info.left)];
            // The encoder counts rows from the top of the output frame, not of the screen.
            if (Codec_GIF_EncodeScanLines(m_writer.Handle(), r - rows.first, 1, out.data(), nullptr) != 0)
                return false;
        }
        return true;
    }

    GifReader &m_reader;
    GifWriter &m_writer;
    const GIF_GLOBAL_INFO m_global;
    const int m_width;
    const int m_height;
    IndexMap m_columns;
    IndexMap m_rows;
};

// Tells Gif_ResizeFile what to do with the target: delete it, leave it alone or copy the source
// over.
enum class ResizeOutcome {
    Refused,        // nothing was written
    Failed,         // the target was created and holds a partial picture
    Written,
    FitsAlready,
};

ResizeOutcome ResizeInto(LPCWSTR target, LPCWSTR source, SIZE *size, int loopPresent, int loopCount)
{
    GifReader reader;
    GIF_GLOBAL_INFO global{};
    // Selecting frame 0 shows that the file holds a frame before the target is created.
    if (!reader.Open(Image_OpenForDecode(source)) || Codec_GIF_DecodeSetFrameIndex(reader.Handle(), 0) != 0 ||
        Codec_GIF_DecodeGetGlobInfo(reader.Handle(), &global) != 0 || !global.width || !global.height)
        return ResizeOutcome::Refused;
    // The tighter side decides: 400 by 300 into a box of 200 by 200 gives min(0.5, 0.67), so 200
    // by 150.
    const double f = std::min(double(size->cx) / global.width, double(size->cy) / global.height);
    const int width = std::max(int(global.width * f + 0.5), 1);
    // A scale just below 1 also counts as fitting when the width rounds back: 100 columns at 0.996
    // give 99.6, rounded to 100.
    if (f > 1.0 || width == global.width) {
        *size = SIZE{global.width, global.height};
        return ResizeOutcome::FitsAlready;
    }
    // Very flat pictures keep at least one row: 3 rows at 0.05 would round to 0.
    const int height = std::max(int(global.height * f + 0.5), 1);
    *size = SIZE{width, height};
    // Local, so the target is closed on return, before Gif_ResizeFile deletes a failed one.
    GifWriter writer;
    const bool written = writer.Open(target) && GifResizer(reader, writer, global, width, height).Run(loopPresent, loopCount);
    return written ? ResizeOutcome::Written : ResizeOutcome::Failed;
}

}  // namespace

BOOL Gif_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size)
{
    if (!target || !source || !*target || !*source || !size || size->cx <= 0 || size->cy <= 0)
        return FALSE;
    // The source is still being read while the target is written, so one file cannot be both.
    if (File_IsSameFile(target, source))
        return FALSE;
    int loopPresent = 0, loopCount = 0;
    // The result may be ignored: on failure both values stay 0 and the resize goes on without loop
    // information.
    Gif_GetLoopInfo(source, &loopPresent, &loopCount);
    switch (ResizeInto(target, source, size, loopPresent, loopCount)) {
    case ResizeOutcome::Written:
        return TRUE;
    case ResizeOutcome::FitsAlready:
        return File_Copy(source, target, FALSE);
    case ResizeOutcome::Failed:
        DeleteFileW(target);
        break;
    case ResizeOutcome::Refused:
        break;
    }
    return FALSE;
}
