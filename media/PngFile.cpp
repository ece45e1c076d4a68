/*
 * Loads, measures, writes and resizes PNG pictures. Unlike the JPEG driver, loading does not
 * stream: an interlaced picture is complete only after several passes, so all rows of a possibly
 * reduced picture are held in memory, converted to a 24-bit bitmap and then scaled to the fitted
 * size. Measuring, writing and resizing hand the codec tables to the shared roads. An error among
 * the rows does not have to lose the picture, since what was decoded before it is kept.
 */
#include "media/PngFile.h"

#include <climits>
#include <vector>

#include "media/ImageDispatch.h"
#include "media/ImageResize.h"
#include "media/ImageRoads.h"
#include "media/Scaler.h"

namespace {

// Used for reading the size and for the resize that keeps the depth; DecodeWhole calls the codec's
// entries itself.
constexpr DECODER_CALLS kPngDecoder = {
    Codec_PNG_GetInfoFromFile, Codec_PNG_DecodeInit, Codec_PNG_DecodeUninit, Codec_PNG_DecodeSetDimension,
    Codec_PNG_DecodeGetInfoHeader, Codec_PNG_DecodeGetColorTab, nullptr, Codec_PNG_DecodeScanLines,
};

constexpr ENCODER_CALLS kPngEncoder = {
    Codec_PNG_EncodeInit, Codec_PNG_EncodeUninit, Codec_PNG_EncodeSetColorTab, Codec_PNG_EncodeScanLines,
};

// PNG's interlacing (Adam7) has seven passes; a picture without interlacing has one.
constexpr DWORD kMaxPasses = 7;

// Every row of the reduced picture, as the decoder's passes leave them.
struct PNG_ROWS {
    std::vector<BYTE> bytes;
    DWORD rowBytes = 0;
    DWORD rows = 0;
    DWORD complete = 0;   // rows of the last pass delivered before an error
};

// Checks the decoder's figures before they size the buffer and drive the loops. Ten pixels of 4
// bits need (40 + 7) / 8 = 5 bytes, and such a row may be at most 8 * 10 + 64 = 144 bytes long.
bool RowsUsable(const PNG_DECODE_INFO &info, const BITMAPINFOHEADER &header)
{
    if (info.passes != 1 && info.passes != kMaxPasses)
        return false;
    if (info.rows != static_cast<DWORD>(header.biHeight))
        return false;
    // The pixels must fit in a row buffer; more than 8 bytes a pixel is no
    // row this side reads.
    const int64_t needed = (static_cast<int64_t>(header.biWidth) * header.biBitCount + 7) / 8;
    if (info.rowBytes < needed || info.rowBytes > 8 * static_cast<int64_t>(header.biWidth) + 64)
        return false;
    // Multiplied in 64 bits, so the product cannot wrap before it is compared.
    return static_cast<int64_t>(info.rowBytes) * info.rows <= INT_MAX;
}

// Each pass decodes one line into each row buffer in turn; libpng combines
// the passes of an interlaced picture into the same buffers.
bool DecodeRows(GLIMRA_HANDLE decoder, const PNG_DECODE_INFO &info, PNG_ROWS *rows)
{
    rows->rowBytes = info.rowBytes;
    rows->rows = info.rows;
    // Zeroed once, before the first pass; later passes must find the earlier pixels still in
    // place, so the buffer is not cleared between them.
    rows->bytes.assign(static_cast<size_t>(info.rowBytes) * info.rows, 0);
    for (DWORD pass = 0; pass < info.passes; ++pass) {
        for (DWORD r = 0; r < info.rows; ++r) {
            int rowIndex = 0;
            int lines = 0;
            BYTE *row = rows->bytes.data() + static_cast<size_t>(r) * info.rowBytes;
            // An error at row 5 of the first pass keeps rows 0 to 4. In a later pass all rows
            // count, and an error at the very first row leaves nothing, so the decode fails.
            if (Codec_PNG_DecodeScanLines(decoder, row, 1, &rowIndex, &lines) != 0) {
                // Rows of earlier passes hold a coarser picture: keep them.
                rows->complete = pass > 0 ? info.rows : r;
                return rows->complete > 0;
            }
        }
    }
    rows->complete = info.rows;
    return true;
}

// The decoded rows into the intermediate bitmap, top row last in memory.
void ConvertRows(const PNG_ROWS &rows, const BITMAPINFOHEADER &header, const COLOR_TABLE *table,
                 PACKED_DIB *intermediate)
{
    const int64_t rowBytes = Dib_RowBytes(header.biWidth, 24);
    BYTE *bits = Dib_GetBits(intermediate);
    const RGBQUAD *entries = table ? table->entries : nullptr;
    // Only delivered rows are converted; below them the bitmap keeps the white it was filled with.
    for (DWORD r = 0; r < rows.complete; ++r) {
        // With a height of 4, source row 0 goes to bitmap row 3 and source row 3 to bitmap row 0.
        BYTE *target = bits + (header.biHeight - 1 - static_cast<int64_t>(r)) * rowBytes;
        const BYTE *source = rows.bytes.data() + static_cast<size_t>(r) * rows.rowBytes;
        Image_RowTo24(target, source, header.biWidth, header.biBitCount, entries, &kDibMasks32,
                      header.biBitCount == 32);
    }
}

PACKED_DIB *DecodeWhole(LPCWSTR path, SIZE *size)
{
    StreamPtr stream(Image_OpenForDecode(path));
    if (!stream)
        return nullptr;
    int width = 0;
    int height = 0;
    // Reading the size moves the stream, and the decoder has to start at the file's first byte.
    if (Codec_PNG_GetInfoFromFile(stream.get(), &width, &height, nullptr) != 0 ||
        Stream_Seek(stream.get(), STREAM_SEEK_SET, 0) != 0)
        return nullptr;
    // Declared after the stream, so it is destroyed first: the decoder is closed while its stream
    // is still open.
    CCodecObject decoder(Codec_PNG_DecodeUninit);
    int fitWidth = 0;
    int fitHeight = 0;
    if (!decoder.Made(Codec_PNG_DecodeInit(stream.get(), decoder.Out())) ||
        !Image_FitInto(width, height, *size, &fitWidth, &fitHeight))
        return nullptr;
    // Kept apart from the fitted size: these two may be changed to a size the decoder can reduce
    // to, while the result must still have the fitted one.
    int decodeWidth = fitWidth;
    int decodeHeight = fitHeight;
    Jpeg_ChooseDecodeScale(width, height, &decodeWidth, &decodeHeight);
    // From here on the decoder's header, not the size asked for, gives the dimensions and depth of
    // the rows.
    BITMAPINFOHEADER header{};
    if (Codec_PNG_DecodeSetDimension(decoder.Get(), &decodeWidth, &decodeHeight) != 0 ||
        Codec_PNG_DecodeGetInfoHeader(decoder.Get(), &header) != 0 || !Image_HeaderUsable(header))
        return nullptr;
    COLOR_TABLE table;
    const bool hasTable = header.biClrUsed != 0;
    if (hasTable && !Image_ReadColorTable(Codec_PNG_DecodeGetColorTab, decoder.Get(), &table))
        return nullptr;
    PNG_DECODE_INFO info{};
    if (Codec_PNG_DecodeGetPngInfo(decoder.Get(), &info) != 0 || !RowsUsable(info, header))
        return nullptr;
    DibPtr intermediate(Image_AllocDib(header.biWidth, header.biHeight, 24));
    if (!intermediate)
        return nullptr;
    // Must come before the rows are converted, so that a picture cut short ends in white.
    Dib_Fill(intermediate.get(), 0xFF, 0xFF, 0xFF);
    PNG_ROWS rows;
    if (!DecodeRows(decoder.Get(), info, &rows))
        return nullptr;
    ConvertRows(rows, header, hasTable ? &table : nullptr, intermediate.get());
    DibPtr result(Image_AllocDib(fitWidth, fitHeight, 24));
    // Brings the decoder's size to the exact fitted size; the caller's size is set only once this
    // has worked.
    if (!result || !Image_ScaleDib(intermediate.get(), result.get()))
        return nullptr;
    *size = SIZE{fitWidth, fitHeight};
    return result.release();
}

}  // namespace

PACKED_DIB *Png_LoadScaledDib(LPCWSTR path, SIZE *size)
{
    if (!size)
        return nullptr;
    // The box is copied before the size is zeroed, so each failure below reports 0 x 0.
    const SIZE box = *size;
    *size = SIZE{0, 0};
    if (!path || !*path || box.cx <= 0 || box.cy <= 0)
        return nullptr;
    // Goes in as the box and comes back as the fitted size.
    SIZE fitted = box;
    PACKED_DIB *dib = DecodeWhole(path, &fitted);
    if (dib)
        *size = fitted;
    return dib;
}

BOOL Png_SaveDib(const PACKED_DIB *dib, LPCWSTR path)
{
    // No setup callback is passed, where JPEG sets its quality; a colour table reaches the file
    // through the encoder table's own entry.
    return Image_WriteDib(dib, path, WRITE_REQUEST{kPngEncoder, ROWS_TOP_DOWN_INDEXED, false, nullptr, nullptr});
}

BOOL Png_GetImageSize(LPCWSTR path, SIZE *size, int *bpp)
{
    return Image_ReadSize(path, size, bpp, kPngDecoder);
}

BOOL Png_ResizeFile(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type)
{
    // Png_SaveDib is handed over as the writer, so the shared resize ends in this driver's
    // encoder.
    return Image_ResizeKeepingDepth(target, source, size, type, kPngDecoder, Png_SaveDib);
}
