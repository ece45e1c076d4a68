// What the picture file drivers share: the codec calls of one format as a
// table, a codec object freed on scope exit, row conversion into 24 bits,
// and the roads that several formats walk alike (streamed decoding, writing
// a bitmap row by row, reading a size or a colour table, resizing a picture
// that has a table). Internal to the drivers.
#pragma once

#include <cstdint>

#include "media/CodecBinding.h"
#include "media/ImageFile.h"

// The codec calls a decoder road needs. getColorTab and getMask may be null
// when the format has none.
struct DECODER_CALLS {
    int (*getInfoFromFile)(IO_STREAM *stream, int *width, int *height, int *bpp);
    int (*init)(IO_STREAM *stream, GLIMRA_HANDLE *handle);
    int (*uninit)(GLIMRA_HANDLE handle);
    int (*setDimension)(GLIMRA_HANDLE handle, int *width, int *height);
    int (*getInfoHeader)(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
    int (*getColorTab)(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
    int (*getMask)(GLIMRA_HANDLE handle, DWORD *masks);
    int (*scanLines)(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
};

// The codec calls a writer needs; setColorTab may be null.
struct ENCODER_CALLS {
    int (*init)(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
    int (*uninit)(GLIMRA_HANDLE handle);
    int (*setColorTab)(GLIMRA_HANDLE handle, const RGBQUAD *table);
    int (*scanLines)(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
};

// A codec object made by an Init call, released by its Uninit on scope exit.
class CCodecObject {
public:
    typedef int (*UninitFn)(GLIMRA_HANDLE handle);
    explicit CCodecObject(UninitFn uninit) : m_uninit(uninit) {}
    ~CCodecObject() { Release(); }
    CCodecObject(const CCodecObject &) = delete;
    CCodecObject &operator=(const CCodecObject &) = delete;

    // Takes the result of an Init call; a failed Init leaves nothing to free.
    bool Made(int initResult)
    {
        if (initResult == 0 && m_handle)
            return true;
        m_handle = nullptr;
        return false;
    }
    // The Uninit result (0 also when nothing was made).
    int Release()
    {
        GLIMRA_HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle ? m_uninit(handle) : 0;
    }
    GLIMRA_HANDLE *Out() { return &m_handle; }
    GLIMRA_HANDLE Get() const { return m_handle; }

private:
    UninitFn m_uninit;
    GLIMRA_HANDLE m_handle = nullptr;
};

// A colour table as read from a decoder: always 256 entries, so that any
// index of a row of 8 bits or less stays inside it.
struct COLOR_TABLE {
    RGBQUAD entries[256];
    int count;   // entries the picture gave
};

// The picture's table ("size first, then the table"); false on a codec
// error or a size that is not whole entries within 256.
bool Image_ReadColorTable(int (*getColorTab)(GLIMRA_HANDLE, RGBQUAD *, int *), GLIMRA_HANDLE handle,
                          COLOR_TABLE *table);

// One decoded row of `width` pixels into a 24-bit row of the same width:
// 8-bit rows without a table as grey, others through Row_ConvertTo24.
void Image_RowTo24(BYTE *target, const BYTE *source, int width, int bpp, const RGBQUAD *table,
                   const DIB_COLOR_MASKS *masks, BOOL useMasks);

// Whether a decoder's header describes rows this side can hold: positive
// sides within the codec's cap, a size within the decode budget and a depth
// of 1, 4, 8, 16, 24 or 32.
bool Image_HeaderUsable(const BITMAPINFOHEADER &header);

// Whether a picture of this size is within the decode budget: at most
// GLIMRA_MAX_PIXELS pixels, whatever decoder the codec library has.
bool Image_SizeWithinBudget(int64_t width, int64_t height);
// The box shrunk, keeping its shape, to hold at most GLIMRA_MAX_PIXELS; a
// box within the budget stays as it is.
SIZE Image_BoxWithinBudget(const SIZE &box);

// How a format walks the streamed road.
struct STREAMED_FORMAT {
    DECODER_CALLS calls;
    bool decoderReduces;     // JPEG: the decoder shrinks by up to 8 first
    bool bottomRowFirst;     // BMP
    bool emptySizeOnFailure; // the size pair becomes 0 x 0 when the file cannot be read
};

// Decodes row by row straight into the scaler: only the fitted bitmap and a
// few rows are ever held. A decoding error ends the rows, and the rest of
// the picture stays white.
PACKED_DIB *Image_LoadStreamed(LPCWSTR path, SIZE *size, const STREAMED_FORMAT &format);

// Rows in the order a format's encoder takes them.
enum ROW_ORDER {
    ROWS_TOP_DOWN_INDEXED,   // top row first, with its index
    ROWS_BOTTOM_UP_ZERO,     // the order in memory, index 0
    ROWS_TOP_DOWN_ZERO,      // top row first, index 0
};

// Hook run after EncodeInit and the table, before the rows; false fails.
typedef bool (*ENCODER_PREPARE)(GLIMRA_HANDLE handle, const void *context);

struct WRITE_REQUEST {
    ENCODER_CALLS calls;
    ROW_ORDER order;
    bool ignoreRowErrors;
    ENCODER_PREPARE prepare;   // may be null
    const void *context;
};

// Creates the file and writes the bitmap through the encoder. 1 written.
BOOL Image_WriteDib(const PACKED_DIB *dib, LPCWSTR path, const WRITE_REQUEST &request);

// Size reader road: width and height as the file declares them, beyond the
// decode budget too, and the depth of the decoder's rows.
BOOL Image_ReadSize(LPCWSTR path, SIZE *size, int *bpp, const DECODER_CALLS &calls);

// The source's depth and colour table as its decoder reports them.
bool Image_ReadPalette(LPCWSTR path, const DECODER_CALLS &calls, int *bpp, COLOR_TABLE *table);

// The resize road of formats that keep their depth and table: 24- and
// 32-bit sources are written as 24 bits through Image_EncodeFile with
// `type`; others are reduced to the source's depth over its own table and
// written with `write`.
BOOL Image_ResizeKeepingDepth(LPCWSTR target, LPCWSTR source, SIZE *size, MEDIA_TYPE type,
                              const DECODER_CALLS &calls, BOOL (*write)(const PACKED_DIB *, LPCWSTR));

// Fits a size into the box as Scale_FitSize does; false for an empty box or
// a picture without a size.
bool Image_FitInto(int width, int height, const SIZE &box, int *fitWidth, int *fitHeight);
