// The platform's C runtime stream: buffered device files with the runtime's
// calling conventions, built on the device file calls (so paths never leave
// the device folder) and never on the host's stdio.
//
// Modes: "r", "w", "a", each with an optional "b" and an optional "+" ("r+b"
// and "rb+" alike); anything else fails with ERROR_INVALID_PARAMETER. "r"
// needs an existing file, "w" creates or truncates, "a" creates when missing
// and writes every block at the end of the file. "a" starts at the end; "a+"
// starts reading at the beginning.
//
// Text mode (no "b") writes "\n" as CR LF and reads CR LF as "\n" (a lone CR
// stays CR); binary mode passes bytes. Wide output (Crt_fwprintf,
// Crt_fputws) is stored as UTF-8 in either mode, then line ends as the mode
// says; narrow output is stored as given.
//
// Positions are byte offsets in the file in both modes: Crt_ftell tells the
// offset of the next byte on disk, and Crt_fseek takes such offsets, so a
// text line of n characters before "\n" advances the position by n + 2.
//
// On a "+" stream reading may follow writing and writing may follow reading
// without a seek in between: the stream flushes or drops its buffer itself.
// A stream is for one thread at a time.
#pragma once

#include "platform/types.h"

#ifndef EOF
#define EOF (-1)
#endif
#ifndef SEEK_SET
#define SEEK_SET 0
#endif
#ifndef SEEK_CUR
#define SEEK_CUR 1
#endif
#ifndef SEEK_END
#define SEEK_END 2
#endif

struct CRT_FILE;

extern "C" {
// Null with the last error set when the file cannot be opened or the mode is
// not one of the above.
PLATFORM_API CRT_FILE *Crt_wfopen(const WCHAR *path, const WCHAR *mode);
// The path is in the ANSI code page.
PLATFORM_API CRT_FILE *Crt_fopen(const char *path, const char *mode);
// Flushes and closes; 0, or EOF when the flush or the close failed (the
// stream is gone either way).
PLATFORM_API int Crt_fclose(CRT_FILE *file);
// Number of whole items moved; short at the end of the file or on an error.
PLATFORM_API size_t Crt_fread(void *buffer, size_t size, size_t count, CRT_FILE *file);
PLATFORM_API size_t Crt_fwrite(const void *buffer, size_t size, size_t count, CRT_FILE *file);
// 0, or -1 for an unknown origin, a position before the start or a failed
// flush.
PLATFORM_API int Crt_fseek(CRT_FILE *file, long offset, int origin);
// -1 on failure.
PLATFORM_API long Crt_ftell(CRT_FILE *file);
// Wide format through the platform formatter; number of wide characters
// formatted, or -1.
PLATFORM_API int Crt_fwprintf(CRT_FILE *file, const WCHAR *format, ...);
// Narrow format through the platform formatter; number of bytes, or -1.
PLATFORM_API int Crt_fprintf(CRT_FILE *file, const char *format, ...);
// 0 on success, EOF on failure.
PLATFORM_API int Crt_fputs(const char *text, CRT_FILE *file);
PLATFORM_API int Crt_fputws(const WCHAR *text, CRT_FILE *file);
}
