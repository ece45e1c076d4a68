// The picture codec library's calls and records, as the system binds them by
// name at run time ("Glimra.dll"). Records cross the library boundary, hold
// no pointers and keep their byte layout.
//
// Every call returns 0 on success and a non-zero GLIMRA_E_* code on failure.
// "Init" and "GetInfoFromFile" calls take a stream opened by the caller and
// read the picture from the stream's current position; every other call
// takes the codec handle that an "Init" call wrote through its out pointer.
// The library never opens a path.
//
// Rows: several rows passed or delivered in one call lie
// ((width * bits per pixel + 31) / 32) * 4 bytes apart; only the bytes a row's
// pixels need are written. Colour rows are B,G,R (24 bits) or B,G,R,A (32
// bits); 8-bit rows are colour indices when a table comes with them and grey
// levels otherwise; 1- and 4-bit rows are packed with the first pixel in the
// highest bits. BMP delivers its bottom row first, every other format its top
// row first. Colour tables are RGBQUAD entries {blue, green, red, 0}.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/types.h"

#define GLIMRA_API __attribute__((visibility("default")))

// Pictures wider or taller than this are refused.
#define GLIMRA_MAX_DIMENSION 16384

// The budget of a decode: at most this many pixels (16 megapixels, 4 bytes
// each at most) are ever materialised, whatever a file declares. A JPEG
// larger than the budget is delivered at the largest reduction that fits it;
// a picture of another format whose declared size exceeds it is refused by
// its DecodeInit with GLIMRA_E_TOO_LARGE, before any pixel buffer exists.
// GetInfoFromFile still reports the declared size. The frames a GIF decoder
// holds (one byte a pixel) share GLIMRA_MAX_PIXELS * 4 bytes.
#define GLIMRA_MAX_PIXELS (16 * 1024 * 1024)

enum {
    GLIMRA_OK = 0,
    GLIMRA_E_ARGUMENT = 1,     // null or out-of-range argument, wrong kind of handle
    GLIMRA_E_FORMAT = 2,       // not a picture of this format, or corrupt data
    GLIMRA_E_UNSUPPORTED = 3,  // a variant or depth the library does not handle
    GLIMRA_E_TOO_LARGE = 4,    // wider or taller than GLIMRA_MAX_DIMENSION, or over GLIMRA_MAX_PIXELS
    GLIMRA_E_MEMORY = 5,
    GLIMRA_E_IO = 6,           // the stream ran dry or refused a write or seek
    GLIMRA_E_STATE = 7,        // no more rows, or a call out of order
};

// The library's view of the system's stream record: kind 1 reads and writes
// the file handle through the platform's file calls, kind 2 the memory buffer
// at handle (size bytes, position kept within 0..size and updated in place).
struct GLIMRA_STREAM {
    void *handle;
    uint32_t kind;
    uint32_t size;
    uint32_t position;
};
static_assert(offsetof(GLIMRA_STREAM, kind) == sizeof(void *));
static_assert(offsetof(GLIMRA_STREAM, position) == sizeof(void *) + 8);

#define GLIMRA_STREAM_FILE 1
#define GLIMRA_STREAM_MEMORY 2

// An opaque codec object made by an "Init" call and freed by its "Uninit".
typedef void *GLIMRA_HANDLE;

// Picture headers in and out are 40-byte BITMAPINFOHEADERs. Decoders report
// a positive height, the bits per pixel of the rows they deliver, biClrUsed =
// entries of the table that comes with the rows (0 without one) and, for BMP,
// biCompression 3 when 16-bit rows need the masks of BMP_DecodeGetMask.
// Encoders read width, height, bits per pixel and biClrUsed (0 means 2^bpp
// for tables) of the header they are given.
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// GIF logical screen.
struct GIF_GLOBAL_INFO {
    WORD width;                // +0
    WORD height;               // +2
    DWORD colorResolution;     // +4: bits per pixel of the global table (1-8)
    DWORD hasGlobalTable;      // +8
    DWORD backgroundIndex;     // +12
    DWORD aspectRatio;         // +16: the file's pixel-aspect byte
};
static_assert(sizeof(GIF_GLOBAL_INFO) == 20);
static_assert(offsetof(GIF_GLOBAL_INFO, backgroundIndex) == 12);

// One GIF frame. Delays are in 1/100 s.
struct GIF_FRAME_INFO {
    WORD left;                 // +0
    WORD top;                  // +2
    WORD width;                // +4
    WORD height;               // +6
    WORD colorResolution;      // +8: bits per pixel of the table in force
    WORD delay;                // +10
    DWORD disposal;            // +12: 0-3 as stored
    DWORD hasLocalTable;       // +16
    DWORD interlaced;          // +20: as stored; the encoder always writes rows in order
    DWORD hasTransparency;     // +24
    DWORD transparentIndex;    // +28
};
static_assert(sizeof(GIF_FRAME_INFO) == 32);
static_assert(offsetof(GIF_FRAME_INFO, delay) == 10);
static_assert(offsetof(GIF_FRAME_INFO, interlaced) == 20);
static_assert(offsetof(GIF_FRAME_INFO, transparentIndex) == 28);

// Parameters of a GIF encoder, shaped like a bitmap header: only the bits
// per pixel of the rows are read (8, or 0 taken as 8); the rest is zero.
struct GIF_ENCODE_PARAMS {
    DWORD size;                // +0
    LONG width;                // +4
    LONG height;               // +8
    WORD planes;               // +12
    WORD bitsPerPixel;         // +14
    BYTE reserved[24];         // +16
};
static_assert(sizeof(GIF_ENCODE_PARAMS) == 40);
static_assert(offsetof(GIF_ENCODE_PARAMS, bitsPerPixel) == 14);

// How a PNG decoder delivers its rows: `passes` times `rows` calls of one
// line each (7 passes for an interlaced picture, each pass over all rows into
// the same row buffers), each row needing `rowBytes` bytes.
struct PNG_DECODE_INFO {
    DWORD passes;              // +0: 1 or 7
    DWORD rows;                // +4
    DWORD rowBytes;            // +8
    DWORD width;               // +12
    DWORD bitDepth;            // +16: as stored in the file
    DWORD colorType;           // +20: as stored in the file
    DWORD reserved[4];         // +24
};
static_assert(sizeof(PNG_DECODE_INFO) == 40);
static_assert(offsetof(PNG_DECODE_INFO, rowBytes) == 8);

// ---------------------------------------------------------------------------
// Call types. Common shapes:
//   DecodeInit(stream, out handle)
//   DecodeSetDimension(handle, in/out width, in/out height): the request in,
//     the size that will be delivered out (JPEG picks 1/1, 1/2, 1/4 or 1/8:
//     the smallest output not smaller than the request; a request of 0 or less
//     asks for the full size; either way no larger than GLIMRA_MAX_PIXELS
//     allows, which is also what a JPEG delivers without the call; the other
//     formats always deliver the full size)
//   DecodeGetInfoHeader(handle, header out)
//   DecodeGetColorTab(handle, table or null, in/out size in bytes: in, the
//     table's capacity; out, the size of the table; null table: size only)
//   DecodeScanLines(handle, rows out, line count, out index of the first row
//     delivered (within the pass or frame; may be null), out lines delivered
//     (may be null)): fails when no row could be delivered
//   EncodeInit(stream, header of the picture, out handle)
//   EncodeScanLines(handle, index of the first row (must follow the previous
//     call; BMP and WBMP ignore it), line count, rows, out lines written (may
//     be null))
//   GetInfoFromFile(stream, out width, out height, out bits per pixel of the
//     rows a decoder would deliver; each may be null)

// JPEG
typedef int JPEG_DecodeInit_Fn(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle);
typedef int JPEG_DecodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int JPEG_DecodeSetDimension_Fn(GLIMRA_HANDLE handle, int *width, int *height);
typedef int JPEG_DecodeGetInfoHeader_Fn(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
typedef int JPEG_DecodeScanLines_Fn(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
typedef int JPEG_EncodeInit_Fn(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
typedef int JPEG_EncodeScanLines_Fn(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
typedef int JPEG_EncodeSetQuality_Fn(GLIMRA_HANDLE handle, int quality);  // 1-100, default 75
typedef int JPEG_EncodeUninit_Fn(GLIMRA_HANDLE handle);  // finishes the file
typedef int JPEG_GetInfoFromFile_Fn(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel);
// Whole segments (FF En or FF FE, 16-bit big-endian length counting itself,
// payload), written right after SOI in the order given; the library's own
// JFIF APP0 and Adobe APP14 are left out when the block carries one. Call
// before the first row.
typedef int JPEG_EncodeSetExifData_Fn(GLIMRA_HANDLE handle, const BYTE *data, int length);

// BMP
typedef int BMP_DecodeInit_Fn(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle);
typedef int BMP_DecodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int BMP_DecodeGetInfoHeader_Fn(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
typedef int BMP_DecodeGetColorTab_Fn(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
// masks[3]: red, green, blue of the 16-bit rows (5-5-5 unless the file gives
// bit fields); 32-bit rows are always delivered as B,G,R,A.
typedef int BMP_DecodeGetMask_Fn(GLIMRA_HANDLE handle, DWORD *masks);
typedef int BMP_DecodeScanLines_Fn(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
typedef int BMP_EncodeInit_Fn(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
typedef int BMP_EncodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int BMP_EncodeSetColorTab_Fn(GLIMRA_HANDLE handle, const RGBQUAD *table);
// Rows bottom row first, padded to 4 bytes, at 1, 4, 8, 16 (5-5-5) or 24 bits.
typedef int BMP_EncodeScanLines_Fn(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
typedef int BMP_GetInfoFromFile_Fn(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel);
typedef int BMP_DecodeSetDimension_Fn(GLIMRA_HANDLE handle, int *width, int *height);

// GIF
typedef int GIF_DecodeInit_Fn(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle);
typedef int GIF_DecodeGetGlobInfo_Fn(GLIMRA_HANDLE handle, GIF_GLOBAL_INFO *info);
// Selects the frame whose rows come next and forgets the frame whose
// information was read last (so the colour table is the global one again).
typedef int GIF_DecodeSetFrameIndex_Fn(GLIMRA_HANDLE handle, int frameIndex);
// Also selects the frame for its rows; fails past the last frame.
typedef int GIF_DecodeGetFrameInfo_Fn(GLIMRA_HANDLE handle, GIF_FRAME_INFO *info, int frameIndex);
// The local table of the frame whose information was read last when it has
// one, else the global table; fails when there is none.
typedef int GIF_DecodeGetColorTab_Fn(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
// One index byte per pixel at the frame's width; the row index is the row's
// place within the frame (interlaced frames come in display order).
typedef int GIF_DecodeScanLines_Fn(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
typedef int GIF_DecodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int GIF_EncodeInit_Fn(GLIMRA_STREAM *stream, const GIF_ENCODE_PARAMS *params, GLIMRA_HANDLE *handle);
typedef int GIF_EncodeSetGlobalInfo_Fn(GLIMRA_HANDLE handle, const GIF_GLOBAL_INFO *info);
// Starts the next frame; the frame must lie within the screen.
typedef int GIF_EncodeSetFrameInfo_Fn(GLIMRA_HANDLE handle, const GIF_FRAME_INFO *info);
// After the global information: the global table; after a frame's
// information: that frame's local table. 1-256 entries.
typedef int GIF_EncodeSetColorTab_Fn(GLIMRA_HANDLE handle, const RGBQUAD *table, int entries);
// Index rows of the current frame, in order from its top row.
typedef int GIF_EncodeScanLines_Fn(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
// Finishes the file; fails (the file still ends properly) when a frame lacked
// rows, which were written as index 0.
typedef int GIF_EncodeUninit_Fn(GLIMRA_HANDLE handle);
// Sum of the frames' delays in 1/100 s.
typedef int GIF_GetDuration_Fn(GLIMRA_STREAM *stream, int *total);
// values[3]: frame count, loop block present (0/1), loop count (0 = forever).
typedef int GIF_GetGifInfo_Fn(GLIMRA_STREAM *stream, DWORD *values);
// (1, n): a NETSCAPE2.0 block with loop count n; (0, any): none. Before the
// first frame.
typedef int GIF_EncodeSetLoop_Fn(GLIMRA_HANDLE handle, int loopPresent, int loopCount);

// WBMP (type 0): 1-bit rows top row first, table {black, white}.
typedef int WBMP_DecodeInit_Fn(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle);
typedef int WBMP_DecodeGetInfoHeader_Fn(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
typedef int WBMP_DecodeGetColorTab_Fn(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
typedef int WBMP_DecodeScanLines_Fn(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
typedef int WBMP_DecodeUninit_Fn(GLIMRA_HANDLE handle);
// A 1-bit picture; set bits are white.
typedef int WBMP_EncodeInit_Fn(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
typedef int WBMP_EncodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int WBMP_EncodeScanLines_Fn(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
typedef int WBMP_GetInfoFromFile_Fn(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel);
typedef int WBMP_DecodeSetDimension_Fn(GLIMRA_HANDLE handle, int *width, int *height);

// PNG: grey at 1-16 bits delivers 8-bit grey, grey with alpha and RGBA
// deliver B,G,R,A, palettes come at 1, 4 or 8 bits with their table (2-bit
// palettes at 8). Encoding: 1, 4 and 8 bits as a palette once a table is set
// (grey without one), 16 (5-5-5) and 24 bits as 8-bit RGB.
typedef int PNG_DecodeInit_Fn(GLIMRA_STREAM *stream, GLIMRA_HANDLE *handle);
typedef int PNG_DecodeGetInfoHeader_Fn(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
typedef int PNG_DecodeGetColorTab_Fn(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
typedef int PNG_DecodeGetPngInfo_Fn(GLIMRA_HANDLE handle, PNG_DECODE_INFO *info);
typedef int PNG_DecodeScanLines_Fn(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
typedef int PNG_DecodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int PNG_EncodeInit_Fn(GLIMRA_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
typedef int PNG_EncodeScanLines_Fn(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
typedef int PNG_EncodeUninit_Fn(GLIMRA_HANDLE handle);
typedef int PNG_DecodeSetDimension_Fn(GLIMRA_HANDLE handle, int *width, int *height);
typedef int PNG_GetInfoFromFile_Fn(GLIMRA_STREAM *stream, int *width, int *height, int *bitsPerPixel);
// biClrUsed entries of the header (2^bpp when 0); before the first row.
typedef int PNG_EncodeSetColorTab_Fn(GLIMRA_HANDLE handle, const RGBQUAD *table);

// The exported names. Callers bind them with GetProcAddressW; the
// declarations keep the library's definitions to the types above.
extern "C" {
GLIMRA_API JPEG_DecodeInit_Fn JPEG_DecodeInit;
GLIMRA_API JPEG_DecodeUninit_Fn JPEG_DecodeUninit;
GLIMRA_API JPEG_DecodeSetDimension_Fn JPEG_DecodeSetDimension;
GLIMRA_API JPEG_DecodeGetInfoHeader_Fn JPEG_DecodeGetInfoHeader;
GLIMRA_API JPEG_DecodeScanLines_Fn JPEG_DecodeScanLines;
GLIMRA_API JPEG_EncodeInit_Fn JPEG_EncodeInit;
GLIMRA_API JPEG_EncodeScanLines_Fn JPEG_EncodeScanLines;
GLIMRA_API JPEG_EncodeSetQuality_Fn JPEG_EncodeSetQuality;
GLIMRA_API JPEG_EncodeUninit_Fn JPEG_EncodeUninit;
GLIMRA_API JPEG_GetInfoFromFile_Fn JPEG_GetInfoFromFile;
GLIMRA_API JPEG_EncodeSetExifData_Fn JPEG_EncodeSetExifData;

GLIMRA_API BMP_DecodeInit_Fn BMP_DecodeInit;
GLIMRA_API BMP_DecodeUninit_Fn BMP_DecodeUninit;
GLIMRA_API BMP_DecodeGetInfoHeader_Fn BMP_DecodeGetInfoHeader;
GLIMRA_API BMP_DecodeGetColorTab_Fn BMP_DecodeGetColorTab;
GLIMRA_API BMP_DecodeGetMask_Fn BMP_DecodeGetMask;
GLIMRA_API BMP_DecodeScanLines_Fn BMP_DecodeScanLines;
GLIMRA_API BMP_EncodeInit_Fn BMP_EncodeInit;
GLIMRA_API BMP_EncodeUninit_Fn BMP_EncodeUninit;
GLIMRA_API BMP_EncodeSetColorTab_Fn BMP_EncodeSetColorTab;
GLIMRA_API BMP_EncodeScanLines_Fn BMP_EncodeScanLines;
GLIMRA_API BMP_GetInfoFromFile_Fn BMP_GetInfoFromFile;
GLIMRA_API BMP_DecodeSetDimension_Fn BMP_DecodeSetDimension;

GLIMRA_API GIF_DecodeInit_Fn GIF_DecodeInit;
GLIMRA_API GIF_DecodeGetGlobInfo_Fn GIF_DecodeGetGlobInfo;
GLIMRA_API GIF_DecodeSetFrameIndex_Fn GIF_DecodeSetFrameIndex;
GLIMRA_API GIF_DecodeGetFrameInfo_Fn GIF_DecodeGetFrameInfo;
GLIMRA_API GIF_DecodeGetColorTab_Fn GIF_DecodeGetColorTab;
GLIMRA_API GIF_DecodeScanLines_Fn GIF_DecodeScanLines;
GLIMRA_API GIF_DecodeUninit_Fn GIF_DecodeUninit;
GLIMRA_API GIF_EncodeInit_Fn GIF_EncodeInit;
GLIMRA_API GIF_EncodeSetGlobalInfo_Fn GIF_EncodeSetGlobalInfo;
GLIMRA_API GIF_EncodeSetFrameInfo_Fn GIF_EncodeSetFrameInfo;
GLIMRA_API GIF_EncodeSetColorTab_Fn GIF_EncodeSetColorTab;
GLIMRA_API GIF_EncodeScanLines_Fn GIF_EncodeScanLines;
GLIMRA_API GIF_EncodeUninit_Fn GIF_EncodeUninit;
GLIMRA_API GIF_GetDuration_Fn GIF_GetDuration;
GLIMRA_API GIF_GetGifInfo_Fn GIF_GetGifInfo;
GLIMRA_API GIF_EncodeSetLoop_Fn GIF_EncodeSetLoop;

GLIMRA_API WBMP_DecodeInit_Fn WBMP_DecodeInit;
GLIMRA_API WBMP_DecodeGetInfoHeader_Fn WBMP_DecodeGetInfoHeader;
GLIMRA_API WBMP_DecodeGetColorTab_Fn WBMP_DecodeGetColorTab;
GLIMRA_API WBMP_DecodeScanLines_Fn WBMP_DecodeScanLines;
GLIMRA_API WBMP_DecodeUninit_Fn WBMP_DecodeUninit;
GLIMRA_API WBMP_EncodeInit_Fn WBMP_EncodeInit;
GLIMRA_API WBMP_EncodeUninit_Fn WBMP_EncodeUninit;
GLIMRA_API WBMP_EncodeScanLines_Fn WBMP_EncodeScanLines;
GLIMRA_API WBMP_GetInfoFromFile_Fn WBMP_GetInfoFromFile;
GLIMRA_API WBMP_DecodeSetDimension_Fn WBMP_DecodeSetDimension;

GLIMRA_API PNG_DecodeInit_Fn PNG_DecodeInit;
GLIMRA_API PNG_DecodeGetInfoHeader_Fn PNG_DecodeGetInfoHeader;
GLIMRA_API PNG_DecodeGetColorTab_Fn PNG_DecodeGetColorTab;
GLIMRA_API PNG_DecodeGetPngInfo_Fn PNG_DecodeGetPngInfo;
GLIMRA_API PNG_DecodeScanLines_Fn PNG_DecodeScanLines;
GLIMRA_API PNG_DecodeUninit_Fn PNG_DecodeUninit;
GLIMRA_API PNG_EncodeInit_Fn PNG_EncodeInit;
GLIMRA_API PNG_EncodeScanLines_Fn PNG_EncodeScanLines;
GLIMRA_API PNG_EncodeUninit_Fn PNG_EncodeUninit;
GLIMRA_API PNG_DecodeSetDimension_Fn PNG_DecodeSetDimension;
GLIMRA_API PNG_GetInfoFromFile_Fn PNG_GetInfoFromFile;
GLIMRA_API PNG_EncodeSetColorTab_Fn PNG_EncodeSetColorTab;
}
