// The binding of the picture codec library "Glimra.dll": where it is loaded
// from, and one wrapper per entry point that finds the entry by name, keeps
// its address, and answers -1 when the library or the entry is missing. The
// module handle lives in QVR_Global and is shared by the five format tables.
//
// The binding holds no lock: Codec_UnloadLibrary must not run while any
// thread is inside an entry.
#pragma once

#include "core/files/Stream.h"
#include "core/text/CString.h"
#include "glimra/Glimra.h"

// What a wrapper answers when the library or its entry cannot be found.
#define CODEC_E_MISSING (-1)

// The loader object of the codec library.
class CCodecModule {
public:
    // The path is ImageDecPath (folder setting 12) + fileName; empty without
    // a name.
    explicit CCodecModule(LPCWSTR fileName);
    virtual ~CCodecModule();
    CCodecModule(const CCodecModule &) = delete;
    CCodecModule &operator=(const CCodecModule &) = delete;

    // Loads the library into QVR_Global when no handle is there yet; whether
    // the handle is now non-zero.
    BOOL Load();
    // Load, then the entry's address, or null.
    FARPROC GetProc(LPCWSTR name);
    const CString &Path() const { return m_path; }

private:
    CString m_path;
};

// The five format tables are made on first use and read their path then;
// they go when the library or program that holds them unloads. Destroying
// them before frees the shared module too; the next use makes them afresh.
void Codec_DestroyBindings();
// Clears every entry cache, then frees the library when it is loaded. The
// next call of any entry loads it again.
void Codec_UnloadLibrary();
// The loader object the JPEG table uses (all five share the path).
const CCodecModule *Codec_Module();

// Entry wrappers: the entry's result (0 success), or CODEC_E_MISSING.
// JPEG
int Codec_JPEG_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle);
int Codec_JPEG_DecodeUninit(GLIMRA_HANDLE handle);
int Codec_JPEG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height);
int Codec_JPEG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
int Codec_JPEG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
int Codec_JPEG_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
int Codec_JPEG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
int Codec_JPEG_EncodeSetQuality(GLIMRA_HANDLE handle, int quality);
int Codec_JPEG_EncodeUninit(GLIMRA_HANDLE handle);
int Codec_JPEG_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel);
int Codec_JPEG_EncodeSetExifData(GLIMRA_HANDLE handle, const BYTE *data, int length);

// BMP
int Codec_BMP_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle);
int Codec_BMP_DecodeUninit(GLIMRA_HANDLE handle);
int Codec_BMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
int Codec_BMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
int Codec_BMP_DecodeGetMask(GLIMRA_HANDLE handle, DWORD *masks);
int Codec_BMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
int Codec_BMP_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
int Codec_BMP_EncodeUninit(GLIMRA_HANDLE handle);
int Codec_BMP_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table);
int Codec_BMP_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
int Codec_BMP_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel);
int Codec_BMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height);

// GIF
int Codec_GIF_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle);
int Codec_GIF_DecodeGetGlobInfo(GLIMRA_HANDLE handle, GIF_GLOBAL_INFO *info);
int Codec_GIF_DecodeSetFrameIndex(GLIMRA_HANDLE handle, int frameIndex);
int Codec_GIF_DecodeGetFrameInfo(GLIMRA_HANDLE handle, GIF_FRAME_INFO *info, int frameIndex);
int Codec_GIF_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
int Codec_GIF_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
int Codec_GIF_DecodeUninit(GLIMRA_HANDLE handle);
int Codec_GIF_EncodeInit(IO_STREAM *stream, const GIF_ENCODE_PARAMS *params, GLIMRA_HANDLE *handle);
int Codec_GIF_EncodeSetGlobalInfo(GLIMRA_HANDLE handle, const GIF_GLOBAL_INFO *info);
int Codec_GIF_EncodeSetFrameInfo(GLIMRA_HANDLE handle, const GIF_FRAME_INFO *info);
int Codec_GIF_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table, int entries);
int Codec_GIF_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
int Codec_GIF_EncodeUninit(GLIMRA_HANDLE handle);
int Codec_GIF_GetDuration(IO_STREAM *stream, int *total);
int Codec_GIF_GetGifInfo(IO_STREAM *stream, DWORD *values);
int Codec_GIF_EncodeSetLoop(GLIMRA_HANDLE handle, int loopPresent, int loopCount);

// WBMP
int Codec_WBMP_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle);
int Codec_WBMP_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
int Codec_WBMP_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
int Codec_WBMP_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
int Codec_WBMP_DecodeUninit(GLIMRA_HANDLE handle);
int Codec_WBMP_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
int Codec_WBMP_EncodeUninit(GLIMRA_HANDLE handle);
int Codec_WBMP_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
int Codec_WBMP_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel);
int Codec_WBMP_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height);

// PNG
int Codec_PNG_DecodeInit(IO_STREAM *stream, GLIMRA_HANDLE *handle);
int Codec_PNG_DecodeGetInfoHeader(GLIMRA_HANDLE handle, BITMAPINFOHEADER *header);
int Codec_PNG_DecodeGetColorTab(GLIMRA_HANDLE handle, RGBQUAD *table, int *size);
int Codec_PNG_DecodeGetPngInfo(GLIMRA_HANDLE handle, PNG_DECODE_INFO *info);
int Codec_PNG_DecodeScanLines(GLIMRA_HANDLE handle, BYTE *rows, int lineCount, int *rowIndex, int *lines);
int Codec_PNG_DecodeUninit(GLIMRA_HANDLE handle);
int Codec_PNG_EncodeInit(IO_STREAM *stream, const BITMAPINFOHEADER *header, GLIMRA_HANDLE *handle);
int Codec_PNG_EncodeScanLines(GLIMRA_HANDLE handle, int rowIndex, int lineCount, const BYTE *rows, int *lines);
int Codec_PNG_EncodeUninit(GLIMRA_HANDLE handle);
int Codec_PNG_DecodeSetDimension(GLIMRA_HANDLE handle, int *width, int *height);
int Codec_PNG_GetInfoFromFile(IO_STREAM *stream, int *width, int *height, int *bitsPerPixel);
int Codec_PNG_EncodeSetColorTab(GLIMRA_HANDLE handle, const RGBQUAD *table);
