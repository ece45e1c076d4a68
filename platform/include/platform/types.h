// Basic types of the device platform, with the widths the system's code was
// written against: DWORD/UINT/LONG are 32 bits everywhere, message parameters
// and handles are pointer-sized, text is UTF-16.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define PLATFORM_API __attribute__((visibility("default")))

// Two bytes on every host, unlike wchar_t, so literals need the u"" form; an L"" literal does not
// convert.
typedef char16_t WCHAR;
typedef WCHAR *LPWSTR, *PWSTR;
typedef const WCHAR *LPCWSTR, *PCWSTR;
typedef char CHAR;
typedef char *LPSTR;
typedef const char *LPCSTR;

typedef uint8_t BYTE;
typedef uint16_t WORD;
// Not unsigned long, which is 64 bits wide on LP64 hosts and would change record layouts and
// wraparound.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef int BOOL;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// Signed, so that the failure bit, bit 31, is the sign that SUCCEEDED and FAILED test.
typedef int32_t HRESULT;
typedef DWORD LCID;

// Pointer-sized because messages carry pointers; passing one through a DWORD would drop its upper
// half on a 64-bit host.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;

typedef void *LPVOID, *PVOID;
typedef const void *LPCVOID;
typedef BYTE *LPBYTE, *PBYTE;
typedef DWORD *LPDWORD, *PDWORD;
typedef WORD *LPWORD, *PWORD;
typedef LONG *LPLONG, *PLONG;
typedef BOOL *LPBOOL;

typedef void *HANDLE;
typedef HANDLE *PHANDLE, *LPHANDLE;
// The tag structs serve only to make distinct pointer types: an HWND passed as an HKEY does not
// compile. Each converts silently to HANDLE, a void pointer, but needs a cast back.
struct HKEY__;
typedef HKEY__ *HKEY;
typedef HKEY *PHKEY;
struct HINSTANCE__;
typedef HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
struct HWND__;
typedef HWND__ *HWND;

typedef intptr_t (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu
// All bits set, so a null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(uintptr_t)-1)

// LOWORD(0x00120034) is 0x0034 and HIWORD gives 0x0012. Both are unsigned: a packed -5 comes out
// as 65531 until it is cast to SHORT.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// a is the low half: MAKELONG(0x34, 0x12) is 0x00120034. The high half is widened to DWORD before
// the shift, since a WORD would promote to int and could shift into its sign bit.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME *LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

// 100-ns intervals since 1601-01-01 UTC.
struct FILETIME {
    // Low half first, with only 4-byte alignment; copy the halves into a ULARGE_INTEGER for
    // arithmetic. High 1 with low 0 is 4294967296 units, about 429.5 seconds.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME *LPFILETIME;

// Stored byte for byte in the registry, so the 172-byte layout is kept exactly.
struct TIME_ZONE_INFORMATION {
    LONG Bias;
    WCHAR StandardName[32];
    SYSTEMTIME StandardDate;
    LONG StandardBias;
    WCHAR DaylightName[32];
    SYSTEMTIME DaylightDate;
    LONG DaylightBias;
};
typedef TIME_ZONE_INFORMATION *LPTIME_ZONE_INFORMATION;
// 4 + 64 + 16 + 4 + 64 + 16 + 4 = 172, which holds only while WCHAR is two bytes; four-byte
// characters would make it 300.
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);

// The halves match QuadPart only on a little-endian host, as LowPart comes first. HighPart carries
// the sign here, but is unsigned in ULARGE_INTEGER.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};
typedef ULARGE_INTEGER *PULARGE_INTEGER;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;

// Incomplete here, so code with only this header can pass the pointer but not create or read the
// structure.
struct OVERLAPPED;
typedef OVERLAPPED *LPOVERLAPPED;

// The device's form of the find record: it carries the object id.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    // Room for 259 units and the terminator.
    WCHAR cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAW *LPWIN32_FIND_DATAW;

// Error codes set by the platform calls (GetLastError).
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_CURSOR_HANDLE 1402L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_NO_SCROLLBARS 1447L
#define ERROR_TIMEOUT 1460L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_NOT_ENOUGH_QUOTA 1816L

#define S_OK ((HRESULT)0)
// A success code other than S_OK: SUCCEEDED accepts it, while a comparison with S_OK does not.
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_ABORT ((HRESULT)0x80004004)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
// A function, not a macro, so a call passed as its argument runs once.
constexpr HRESULT HRESULT_FROM_WIN32(unsigned long x)
{
    // Zero and values with bit 31 set pass unchanged, so converting twice gives the same result. 5
    // becomes 0x80070005, and 14 becomes E_OUTOFMEMORY. Other values keep only their low 16 bits.
    return (HRESULT)x <= 0 ? (HRESULT)x : (HRESULT)((x & 0x0000FFFF) | (7 << 16) | 0x80000000);
}
