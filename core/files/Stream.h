// The byte stream handed around instead of a raw file handle: one record that
// reads or writes a file or a caller's memory buffer through the same plain
// functions.
#pragma once

#include "engine/Engine.h"  // DRM_OPEN_OPTIONS, which the media engine is handed too
#include "platform/windows.h"

enum {
    STREAM_KIND_FILE = 1,
    STREAM_KIND_MEMORY = 2,
};

// Any other kind makes every operation a no-op that returns 0.
struct IO_STREAM {
    HANDLE handle;     // the file handle, or the first byte of the buffer
    DWORD kind;        // STREAM_KIND_*
    DWORD size;        // memory: bytes in the buffer; files: 0
    DWORD position;    // memory: current offset within 0..size; files: 0
};

// Open modes: the low 16 bits count.
enum {
    STREAM_MODE_READ = 1,          // and every value outside 2-6
    STREAM_MODE_WRITE = 2,         // create always
    STREAM_MODE_APPEND = 3,        // open always, at the end
    STREAM_MODE_READWRITE = 4,     // open existing
    STREAM_MODE_CREATE_RW = 5,     // create always
    STREAM_MODE_APPEND_RW = 6,     // open always, at the end
    STREAM_MODE_DRM_READ = 0x101,  // read, honouring DRM (Stream_OpenDrmFile)
};

// Seek origins.
enum {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_END = 1,
    STREAM_SEEK_CUR = 2,
};

IO_STREAM *Stream_OpenFile(LPCWSTR path, DWORD mode);
// Opens for reading with mode STREAM_MODE_DRM_READ only: a protected file
// through the shell's file-DRM calls once its rights are verified, any other
// file as Stream_OpenFile does.
IO_STREAM *Stream_OpenDrmFile(LPCWSTR path, DWORD mode, const DRM_OPEN_OPTIONS *options);
// A stream over a buffer the caller keeps; closing it frees only the record.
IO_STREAM *Stream_OpenMemory(void *buffer, DWORD size);
// Files: the result of closing the handle; memory: 1; any other kind: 0, and
// the record stays.
int Stream_Close(IO_STREAM *stream);
DWORD Stream_GetSize(IO_STREAM *stream);
DWORD Stream_Read(IO_STREAM *stream, void *buffer, DWORD count);
DWORD Stream_Write(IO_STREAM *stream, const void *buffer, DWORD count);
// 0 on success; -1 when a file seek fails; 1 for an unknown origin on memory.
int Stream_Seek(IO_STREAM *stream, int origin, LONG offset);
DWORD Stream_Tell(IO_STREAM *stream);
