/*
 * Holds the load, write and query paths that several formats share, with the codec supplied as a
 * table of function pointers. Loading reads the picture's size, chooses the decode and target
 * sizes, then pulls one row at a time from the decoder, turns it into 24 bits and pushes it into a
 * scaler that writes straight into the new bitmap. Writing walks a bitmap's rows into an encoder
 * in the order the format asks for. Size and header checks come before the allocations they
 * protect. Streams, codecs, scaler and bitmap are held by scope objects, whose order of
 * declaration sets the order of release.
 */
#include "media/ImageRoads.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/ImageDispatch.h"
#include "media/Scaler.h"

namespace {

// Counted in bytes, as the codec's colour table calls do: 256 entries of 4 bytes make 1024.
constexpr int kMaxTableBytes = 256 * sizeof(RGBQUAD);

// A row of `bytes` bytes from the heap, or none when it is absurd.
bool AllocRow(std::vector<BYTE> *row, int64_t bytes)
{
    if (bytes <= 0 || bytes > INT_MAX)
        return false;
    row->assign(static_cast<size_t>(bytes), 0);
    return true;
}

// The colour handling of one decoder's rows.
struct ROW_COLORS {
    COLOR_TABLE table{};
    bool hasTable = false;
    // Read only when useMasks is set; 32-bit rows use this default as it stands.
    DIB_COLOR_MASKS masks = kDibMasks32;
    BOOL useMasks = FALSE;
};

// Settles once, before the first row, how the rows become 24-bit colours: through a table, through
// masks or directly. False means the picture cannot be decoded. A header with biClrUsed of 0 gives
// no table, and its 8-bit rows are later taken as grey levels.
bool ReadRowColors(const DECODER_CALLS &calls, GLIMRA_HANDLE handle, const BITMAPINFOHEADER &header,
                   ROW_COLORS *colors)
{
    if (header.biClrUsed && calls.getColorTab) {
        if (!Image_ReadColorTable(calls.getColorTab, handle, &colors->table))
            return false;
        colors->hasTable = colors->table.count > 0;
    }
    if (header.biBitCount == 32) {
        colors->useMasks = TRUE;
        return true;
    }
    // Only 16-bit rows with biCompression 3, BI_BITFIELDS in the Windows bitmap header, bring
    // their own masks. Other depths, and formats without a getMask call, are done here with
    // useMasks still FALSE.
    if (header.biBitCount != 16 || header.biCompression != 3 || !calls.getMask)
        return true;
    DWORD masks[3] = {};
    if (calls.getMask(handle, masks) != 0)
        return false;
    // A bit field of 0 has no position to read a colour from.
    if (!masks[0] || !masks[1] || !masks[2])
        return false;
    colors->masks = {masks[0], masks[1], masks[2]};
    colors->useMasks = TRUE;
    return true;
}

// The scaler, released on scope exit.
class CScaler {
public:
    ~CScaler() { Scaler_Destroy(m_scaler); }
    IMAGE_SCALER **Out() { return &m_scaler; }
    IMAGE_SCALER *Get() const { return m_scaler; }

private:
    IMAGE_SCALER *m_scaler = nullptr;
};

// Stops at the first row the decoder or the scaler refuses and reports nothing. The caller returns
// the bitmap all the same, so a picture that breaks off keeps the part that arrived.
void PushDecodedRows(const DECODER_CALLS &calls, GLIMRA_HANDLE handle, const BITMAPINFOHEADER &header,
                     const ROW_COLORS &colors, IMAGE_SCALER *scaler, std::vector<BYTE> &raw,
                     std::vector<BYTE> &row24)
{
    const int width = header.biWidth;
    const int bpp = header.biBitCount;
    // A null table is a signal: Image_RowTo24 then reads 8-bit rows as grey.
    const RGBQUAD *table = colors.hasTable ? colors.table.entries : nullptr;
    for (LONG y = 0; y < header.biHeight; ++y) {
        int rowIndex = 0;
        int lines = 0;
        if (calls.scanLines(handle, raw.data(), 1, &rowIndex, &lines) != 0)
            return;
        const BYTE *pushed = raw.data();
        // 24-bit rows go to the scaler straight from the raw buffer. That works because both
        // buffers have the same size at this depth, and the scaler was told the size of row24.
        if (bpp != 24) {
            Image_RowTo24(row24.data(), raw.data(), width, bpp, table, &colors.masks, colors.useMasks);
            pushed = row24.data();
        }
        if (Scaler_PushRows(scaler, pushed, 1) != SCALER_OK)
            return;
    }
}

}  // namespace

// The two results start as the box and are fitted in place. A fit with a side of 0 is refused, so
// callers don't go on to allocate an empty bitmap.
bool Image_FitInto(int width, int height, const SIZE &box, int *fitWidth, int *fitHeight)
{
    if (width <= 0 || height <= 0 || box.cx <= 0 || box.cy <= 0)
        return false;
    *fitWidth = box.cx;
    *fitHeight = box.cy;
    Scale_FitSize(width, height, fitWidth, fitHeight);
    return *fitWidth > 0 && *fitHeight > 0;
}

// The parameters are 64 bits wide so the product of two 32-bit sides cannot overflow: 65536 x
// 65536 would already be too much for an int. Exactly GLIMRA_MAX_PIXELS still passes.
bool Image_SizeWithinBudget(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width * height <= GLIMRA_MAX_PIXELS;
}

// Both sides must be above 0, as Image_DecodeFile checks beforehand; a 0 would end up as the
// divisor below.
SIZE Image_BoxWithinBudget(const SIZE &box)
{
    if (Image_SizeWithinBudget(box.cx, box.cy))
        return box;
    // The square root spreads the cut over both sides and so keeps their ratio: a box of four
    // times the budget gives 0.5, halving each side. The casts round down, and the floor of 1
    // keeps a thin side from vanishing.
    const double shrink = std::sqrt(GLIMRA_MAX_PIXELS / (static_cast<double>(box.cx) * box.cy));
    return SIZE{std::max<LONG>(1, static_cast<LONG>(box.cx * shrink)),
                std::max<LONG>(1, static_cast<LONG>(box.cy * shrink))};
}

// JPEG is exempt because its decoder can shrink the picture while decoding, so the size in the
// file is not the size that has to be held.
BOOL Image_PictureWithinBudget(MEDIA_TYPE type, SIZE size)
{
    return type == MEDIA_TYPE_JPEG || Image_SizeWithinBudget(size.cx, size.cy);
}

// Guards the allocations and row loops that rely on a decoder's header. Negative heights fail, as
// the loops count up to biHeight. The side limit and the pixel budget are separate tests: two
// sides may each pass and their product still fail.
bool Image_HeaderUsable(const BITMAPINFOHEADER &header)
{
    if (header.biWidth <= 0 || header.biHeight <= 0)
        return false;
    if (header.biWidth > GLIMRA_MAX_DIMENSION || header.biHeight > GLIMRA_MAX_DIMENSION ||
        !Image_SizeWithinBudget(header.biWidth, header.biHeight))
        return false;
    switch (header.biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32:
        return true;
    default:
        return false;
    }
}

bool Image_ReadColorTable(int (*getColorTab)(GLIMRA_HANDLE, RGBQUAD *, int *), GLIMRA_HANDLE handle,
                          COLOR_TABLE *table)
{
    *table = COLOR_TABLE{};
    int size = 0;
    // The first call passes no buffer and only asks for the table's size in bytes.
    if (getColorTab(handle, nullptr, &size) != 0)
        return false;
    // The size must be a whole number of entries within the array: 48 bytes are 16 entries, 50 are
    // refused. Values of 0 or less are ruled out first, before the remainder is taken with an
    // unsigned operand.
    if (size <= 0 || size > kMaxTableBytes || size % sizeof(RGBQUAD) != 0)
        return false;
    // The second call is offered the whole array; the entry count comes from the first answer,
    // since this variable may be changed by the call.
    int capacity = kMaxTableBytes;
    if (getColorTab(handle, table->entries, &capacity) != 0)
        return false;
    table->count = size / static_cast<int>(sizeof(RGBQUAD));
    return true;
}

void Image_RowTo24(BYTE *target, const BYTE *source, int width, int bpp, const RGBQUAD *table,
                   const DIB_COLOR_MASKS *masks, BOOL useMasks)
{
    // Without a table the bytes are grey levels. Source and target widths are equal, so the
    // resampler only widens the row to 24 bits and does not scale it.
    if (bpp == 8 && !table) {
        Row_Resample(target, source, width, width, 8);
        return;
    }
    Row_ConvertTo24(target, source, width, width, table, bpp, masks, useMasks);
}

PACKED_DIB *Image_LoadStreamed(LPCWSTR path, SIZE *size, const STREAMED_FORMAT &format)
{
    if (!size)
        return nullptr;
    // Kept before size is touched, because the same pair carries the box in and the result out.
    const SIZE box = *size;
    // Cleared up front, so every failure from here on leaves 0 x 0; such formats get their real
    // size only at the very end.
    if (format.emptySizeOnFailure)
        *size = SIZE{0, 0};
    if (!path || !*path || box.cx <= 0 || box.cy <= 0)
        return nullptr;
    StreamPtr stream(Image_OpenForDecode(path));
    if (!stream)
        return nullptr;
    const DECODER_CALLS &calls = format.calls;
    int width = 0;
    int height = 0;
    // Reading the info moves the stream, so it is set back to the start before the decoder is made
    // on it.
    if (calls.getInfoFromFile(stream.get(), &width, &height, nullptr) != 0 ||
        Stream_Seek(stream.get(), STREAM_SEEK_SET, 0) != 0)
        return nullptr;
    CCodecObject decoder(calls.uninit);
    if (!decoder.Made(calls.init(stream.get(), decoder.Out())))
        return nullptr;
    int fitWidth = 0;
    int fitHeight = 0;
    if (!Image_FitInto(width, height, box, &fitWidth, &fitHeight))
        return nullptr;
    if (!format.emptySizeOnFailure)
        *size = SIZE{fitWidth, fitHeight};
    int decodeWidth = width;
    int decodeHeight = height;
    // A reducing decoder is asked for a size chosen from the fitted one, and the scaler does the
    // rest. Other decoders deliver the full picture.
    if (format.decoderReduces) {
        decodeWidth = fitWidth;
        decodeHeight = fitHeight;
        Jpeg_ChooseDecodeScale(width, height, &decodeWidth, &decodeHeight);
    }
    BITMAPINFOHEADER header{};
    // The dimension is set before the header is read, and from here on the header, not the size
    // asked for, decides buffers and row count.
    if (calls.setDimension(decoder.Get(), &decodeWidth, &decodeHeight) != 0 ||
        calls.getInfoHeader(decoder.Get(), &header) != 0 || !Image_HeaderUsable(header))
        return nullptr;
    if (format.decoderReduces && header.biBitCount != 24 && header.biBitCount != 8)
        return nullptr;
    // A JPEG over the budget comes reduced below the box: the picture is
    // what the decoder delivers, never enlarged.
    if (header.biWidth < fitWidth || header.biHeight < fitHeight) {
        // Fitted again from the original sides, so rounding in the reduced size does not bend the
        // ratio. A 1000 x 500 picture fitted to 800 x 400 but delivered as 500 x 250 becomes 500 x
        // 250.
        if (!Image_FitInto(width, height, SIZE{header.biWidth, header.biHeight}, &fitWidth, &fitHeight))
            return nullptr;
        if (!format.emptySizeOnFailure)
            *size = SIZE{fitWidth, fitHeight};
    }
    ROW_COLORS colors;
    if (!ReadRowColors(calls, decoder.Get(), header, &colors))
        return nullptr;
    std::vector<BYTE> raw;
    std::vector<BYTE> row24;
    if (!AllocRow(&raw, Dib_RowBytes(header.biWidth, header.biBitCount)) ||
        !AllocRow(&row24, Dib_RowBytes(header.biWidth, 24)))
        return nullptr;
    DibPtr dib(Image_AllocDib(fitWidth, fitHeight, 24));
    if (!dib)
        return nullptr;
    // White beforehand, because decoding may stop early and the rows not reached keep this colour.
    Dib_Fill(dib.get(), 0xFF, 0xFF, 0xFF);
    // Declared after the bitmap, so the scaler is destroyed first, while the bits it writes to
    // still exist.
    CScaler scaler;
    if (Scaler_Create(header.biWidth, header.biHeight, static_cast<UINT>(row24.size()), fitWidth, fitHeight,
                      static_cast<UINT>(Dib_RowBytes(fitWidth, 24)), 24, Dib_GetBits(dib.get()), fitHeight,
                      format.bottomRowFirst ? 1 : 0, nullptr, nullptr, SCALE_FILTER_BOX, scaler.Out()) != SCALER_OK)
        return nullptr;
    PushDecodedRows(calls, decoder.Get(), header, colors, scaler.Get(), raw, row24);
    *size = SIZE{fitWidth, fitHeight};
    // Ownership passes to the caller, who frees the bitmap with Image_FreeDib.
    return dib.release();
}

BOOL Image_WriteDib(const PACKED_DIB *dib, LPCWSTR path, const WRITE_REQUEST &request)
{
    if (!Dib_IsUsable(dib) || !path || !*path)
        return FALSE;
    const BITMAPINFOHEADER &header = dib->header;
    if (header.biWidth <= 0 || header.biHeight <= 0)
        return FALSE;
    // Opened only after the bitmap has passed its checks, so an unusable one does not touch the
    // target. The encoder declared below is released before this stream closes.
    StreamPtr stream(Stream_OpenFile(path, STREAM_MODE_WRITE));
    if (!stream)
        return FALSE;
    const ENCODER_CALLS &calls = request.calls;
    CCodecObject encoder(calls.uninit);
    if (!encoder.Made(calls.init(stream.get(), &header, encoder.Out())))
        return FALSE;
    // The colour table lies directly behind the header in the bitmap's block; a biClrUsed of 0
    // means there is none to hand over.
    if (header.biClrUsed && calls.setColorTab &&
        calls.setColorTab(encoder.Get(), reinterpret_cast<const RGBQUAD *>(&dib->header + 1)) != 0)
        return FALSE;
    if (request.prepare && !request.prepare(encoder.Get(), request.context))
        return FALSE;
    const int64_t rowBytes = Dib_RowBytes(header.biWidth, header.biBitCount);
    const BYTE *bits = Dib_GetBits(dib);
    for (LONG i = 0; i < header.biHeight; ++i) {
        const bool memoryOrder = request.order == ROWS_BOTTOM_UP_ZERO;
        // Bitmap rows lie bottom first. With a height of 3, the first pass of a top-down format
        // reads memory row 2, while ROWS_BOTTOM_UP_ZERO reads row 0.
        const LONG memoryRow = memoryOrder ? i : header.biHeight - 1 - i;
        const int rowIndex = request.order == ROWS_TOP_DOWN_INDEXED ? i : 0;
        int lines = 0;
        const int result = calls.scanLines(encoder.Get(), rowIndex, 1, bits + memoryRow * rowBytes, &lines);
        // With ignoreRowErrors a refused row is skipped and the next one tried, and the Uninit
        // result at the end is disregarded as well.
        if (result != 0 && !request.ignoreRowErrors)
            return FALSE;
    }
    // Released here so the Uninit result can be part of the answer; the destructor then has
    // nothing left to do.
    const int finished = encoder.Release();
    return request.ignoreRowErrors || finished == 0;
}

// Asks the codec for the file's info without making a decoder. Size and bpp are written only on
// success.
BOOL Image_ReadSize(LPCWSTR path, SIZE *size, int *bpp, const DECODER_CALLS &calls)
{
    if (!path || !*path || !size)
        return FALSE;
    StreamPtr stream(Image_OpenForInfo(path));
    if (!stream)
        return FALSE;
    int width = 0;
    int height = 0;
    int depth = 0;
    if (calls.getInfoFromFile(stream.get(), &width, &height, &depth) != 0)
        return FALSE;
    *size = SIZE{width, height};
    if (bpp)
        *bpp = depth;
    return TRUE;
}

// Gives the depth and table that a resize wants to keep. A picture without a table is a success
// with a count of 0, which the resize code reads as grey at 8 bits.
bool Image_ReadPalette(LPCWSTR path, const DECODER_CALLS &calls, int *bpp, COLOR_TABLE *table)
{
    *table = COLOR_TABLE{};
    // Only the decode that follows may use up a right.
    StreamPtr stream(Image_OpenForInfo(path));
    if (!stream)
        return false;
    CCodecObject decoder(calls.uninit);
    if (!decoder.Made(calls.init(stream.get(), decoder.Out())))
        return false;
    BITMAPINFOHEADER header{};
    // The header is checked before its depth is passed on, so a caller sees only the six depths
    // that Image_HeaderUsable accepts.
    if (calls.getInfoHeader(decoder.Get(), &header) != 0 || !Image_HeaderUsable(header))
        return false;
    *bpp = header.biBitCount;
    if (!header.biClrUsed || !calls.getColorTab)
        return true;
    return Image_ReadColorTable(calls.getColorTab, decoder.Get(), table);
}
