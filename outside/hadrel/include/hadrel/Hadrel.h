// The QCP sound reader's calls and records, as the system binds them by name
// at run time ("Hadrel.dll"). A QCP file is a RIFF "QLCM" file: its "fmt "
// chunk names the codec by GUID and gives the packet size, an optional
// "vrat" chunk gives the packet count of a variable-rate file, and the
// "data" chunk holds the packets, 20 ms of sound each.
//
// The library opens no path itself: the caller hands it the C runtime's
// stream calls and every byte is read through them.
//
// Every call returns 0 on success and a negative HADREL_E_* code on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#define HADREL_API __attribute__((visibility("default")))

enum {
    HADREL_OK = 0,
    HADREL_E_ARGUMENT = -1,  // null argument or an incomplete operations record
    HADREL_E_OPEN = -2,      // the file could not be opened
    HADREL_E_READ = -3,      // reading or seeking failed
    HADREL_E_FORMAT = -4,    // not a QCP file, a chunk out of bounds, a missing chunk
    HADREL_E_MEMORY = -5,
};

// Codec codes of the media details.
enum {
    HADREL_CODEC_QCELP = 32,  // QCELP-13K, under either of its GUIDs
    HADREL_CODEC_EVRC = 48,
    HADREL_CODEC_SMV = 64,
};

// Milliseconds of sound in one packet.
#define HADREL_PACKET_MS 20

// The C runtime's stream; the library only passes it back to the calls below.
struct CRT_FILE;

// The stream calls, in this order, with the C runtime's conventions: open
// takes a path in the ANSI code page and a mode ("rb"), seek returns 0 on
// success, read returns whole items, close returns 0, tell returns -1 on
// failure.
struct HADREL_FILE_OPS {
    CRT_FILE *(*open)(const char *path, const char *mode);
    int (*seek)(CRT_FILE *file, long offset, int origin);
    size_t (*read)(void *buffer, size_t size, size_t count, CRT_FILE *file);
    int (*close)(CRT_FILE *file);
    long (*tell)(CRT_FILE *file);
};

typedef void *HADREL_HANDLE;

// Exactly three 32-bit words.
struct HADREL_MEDIA_DETAILS {
    uint32_t durationMs;   // packet count * HADREL_PACKET_MS
    uint32_t packetCount;  // from "vrat", else data size / packet size
    uint32_t codec;        // HADREL_CODEC_*
};
static_assert(sizeof(HADREL_MEDIA_DETAILS) == 12, "three 32-bit words");

extern "C" {
// Opens and parses the file; on success *handle is an open reader (keeping
// the stream open until EmQcpCloseFile), on failure it is null and nothing
// stays open. The operations record is copied.
HADREL_API int EmQcpOpenFile(HADREL_HANDLE *handle, const char *path, const HADREL_FILE_OPS *ops);
HADREL_API int EmQcpGetMediaDetails(HADREL_HANDLE handle, HADREL_MEDIA_DETAILS *details);
// Closes the stream and frees the reader; a null handle is refused.
HADREL_API int EmQcpCloseFile(HADREL_HANDLE handle);
}

typedef int (*HADREL_OPEN_FILE_PROC)(HADREL_HANDLE *handle, const char *path, const HADREL_FILE_OPS *ops);
typedef int (*HADREL_GET_MEDIA_DETAILS_PROC)(HADREL_HANDLE handle, HADREL_MEDIA_DETAILS *details);
typedef int (*HADREL_CLOSE_FILE_PROC)(HADREL_HANDLE handle);
