// What the picture file drivers share: the codec calls of one format as a
// table, a codec object freed on scope exit, and what a format tells the
// roads that several formats walk alike (ImageRoads.h, ImageResize.h).
// Internal to the drivers.
#pragma once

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

// How a format walks the streamed road.
struct STREAMED_FORMAT {
    DECODER_CALLS calls;
    bool decoderReduces;     // JPEG: the decoder shrinks by up to 8 first
    bool bottomRowFirst;     // BMP
    bool emptySizeOnFailure; // the size pair becomes 0 x 0 when the file cannot be read
};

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
