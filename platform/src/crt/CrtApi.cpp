/*
 * Provides C-style file functions on top of CRT_FILE, which does the buffering and line end
 * translation. The functions check their arguments, turn paths, formats and item counts into plain
 * text or bytes, and report failure through their return values. Wide text is written as UTF-8,
 * while narrow text goes out byte for byte. A stream comes from Crt_wfopen, which Crt_fopen calls
 * after widening its arguments, and has to end with Crt_fclose, which writes what is still
 * buffered and frees the object.
 */
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "crt/Stream.h"
#include "internal/Utf.h"
#include "platform/crt.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/kernel.h"
#include "platform/nls.h"

namespace {

// Narrow output is allowed to grow to this before it is taken for a runaway
// format.
constexpr size_t kMaxNarrowOutput = size_t(1) << 26;

CRT_FILE *FailOpen(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

bool WriteWide(CRT_FILE *file, std::u16string_view text)
{
    std::string bytes = plat::ToUtf8(text);
    return file->Write(bytes.data(), bytes.size()) == bytes.size();
}

// Total bytes of count items of size bytes; false when it does not fit.
bool ItemBytes(size_t size, size_t count, size_t *bytes)
{
    // Dividing tests for overflow without causing it, and a size of 0 is let through before it
    // could divide.
    if (size != 0 && count > SIZE_MAX / size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    *bytes = size * count;
    return true;
}

bool FormatNarrow(const char *format, va_list args, std::string *out)
{
    // Doubles the buffer until the output fits. Each try needs its own copy of the arguments,
    // since formatting uses them up. An output that exactly fills the room is accepted, because
    // the length comes from n and not from a terminator.
    for (size_t room = 256; room <= kMaxNarrowOutput; room *= 2) {
        out->resize(room);
        va_list copy;
        va_copy(copy, args);
        int n = _vsnprintf(out->data(), room, format, copy);
        va_end(copy);
        if (n >= 0 && size_t(n) <= room) {
            out->resize(size_t(n));
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

PLATFORM_API CRT_FILE *Crt_wfopen(const WCHAR *path, const WCHAR *mode)
{
    plat::StreamMode parsed;
    if (!path || !mode || !plat::ParseStreamMode(mode, &parsed))
        return FailOpen(ERROR_INVALID_PARAMETER);
    HANDLE handle = CreateFileW(path, parsed.access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                parsed.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    CRT_FILE *file = new (std::nothrow) CRT_FILE(handle, parsed);
    if (!file) {
        // No stream owns the handle yet, so it is closed here. The error is set afterwards, as
        // closing could change it.
        CloseHandle(handle);
        return FailOpen(ERROR_NOT_ENOUGH_MEMORY);
    }
    if (parsed.startAtEnd && !file->Seek(0, SEEK_END)) {
        // The destructor closes the handle.
        delete file;
        return nullptr;
    }
    return file;
}

PLATFORM_API CRT_FILE *Crt_fopen(const char *path, const char *mode)
{
    if (!path || !mode)
        return FailOpen(ERROR_INVALID_PARAMETER);
    // A length of -1 includes the terminator in the count.
    int units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (units <= 0)
        return nullptr;
    std::u16string widePath(size_t(units), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath.data(), units) != units)
        return nullptr;
    // Mode letters are ASCII; any other byte makes the mode invalid.
    std::u16string wideMode;
    // Going through unsigned char keeps a byte such as 0xE9 at U+00E9 instead of sign-extending it
    // to U+FFE9.
    for (const char *c = mode; *c; ++c)
        wideMode += char16_t(static_cast<unsigned char>(*c));
    return Crt_wfopen(widePath.c_str(), wideMode.c_str());
}

PLATFORM_API int Crt_fclose(CRT_FILE *file)
{
    if (!file)
        return EOF;
    bool ok = file->Close();
    // The stream is freed even when closing failed, so the caller must not use or close it again.
    delete file;
    return ok ? 0 : EOF;
}

PLATFORM_API size_t Crt_fread(void *buffer, size_t size, size_t count, CRT_FILE *file)
{
    size_t bytes;
    // Stopping at 0 bytes also keeps a size of 0 from reaching the division below.
    if (!file || !buffer || !ItemBytes(size, count, &bytes) || bytes == 0)
        return 0;
    // Counts whole items only: 10 bytes read with a size of 4 return 2, though the last 2 bytes
    // are consumed as well.
    return file->Read(static_cast<char *>(buffer), bytes) / size;
}

PLATFORM_API size_t Crt_fwrite(const void *buffer, size_t size, size_t count, CRT_FILE *file)
{
    size_t bytes;
    if (!file || !buffer || !ItemBytes(size, count, &bytes) || bytes == 0)
        return 0;
    return file->Write(static_cast<const char *>(buffer), bytes) / size;
}

PLATFORM_API int Crt_fseek(CRT_FILE *file, long offset, int origin)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return file->Seek(offset, origin) ? 0 : -1;
}

PLATFORM_API long Crt_ftell(CRT_FILE *file)
{
    if (!file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return long(file->Tell());
}

PLATFORM_API int Crt_fwprintf(CRT_FILE *file, const WCHAR *format, ...)
{
    if (!file || !format)
        return -1;
    va_list args;
    va_start(args, format);
    va_list measure;
    // Measuring uses up an argument list, so it gets a copy and the original is left for the real
    // formatting.
    va_copy(measure, args);
    int count = _vscwprintf(format, measure);
    va_end(measure);
    std::u16string text;
    if (count >= 0) {
        // One extra unit for the terminator, which is not written to the file.
        text.resize(size_t(count) + 1);
        count = _vsnwprintf(text.data(), text.size(), format, args);
    }
    va_end(args);
    if (count < 0)
        return -1;
    // The result counts UTF-16 units, not file bytes: "é" returns 1 but writes 2 bytes.
    return WriteWide(file, std::u16string_view(text.data(), size_t(count))) ? count : -1;
}

PLATFORM_API int Crt_fprintf(CRT_FILE *file, const char *format, ...)
{
    if (!file || !format)
        return -1;
    va_list args;
    va_start(args, format);
    std::string text;
    bool formatted = FormatNarrow(format, args, &text);
    va_end(args);
    if (!formatted)
        return -1;
    // Counted before line end translation: "a\n" returns 2, although a text stream stores 3 bytes.
    return file->Write(text.data(), text.size()) == text.size() ? int(text.size()) : -1;
}

PLATFORM_API int Crt_fputs(const char *text, CRT_FILE *file)
{
    if (!file || !text)
        return EOF;
    size_t length = std::strlen(text);
    return file->Write(text, length) == length ? 0 : EOF;
}

PLATFORM_API int Crt_fputws(const WCHAR *text, CRT_FILE *file)
{
    if (!file || !text)
        return EOF;
    return WriteWide(file, std::u16string_view(text)) ? 0 : EOF;
}

}  // extern "C"
