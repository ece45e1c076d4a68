// CString: the system's one text type. A reference-counted, copy-on-write
// UTF-16 string held as one pointer to its characters, with the block header
// {refs, length, alloc} right in front of them. Every empty string shares one
// static block whose count is negative and never changes.
#pragma once

#include <string_view>

#include "platform/windows.h"

#define CORE_EXPORT __attribute__((visibility("default")))

struct CSTRING_DATA {
    int32_t refs;     // sharers; negative = never share (the empty block)
    int32_t length;   // characters in use
    int32_t alloc;    // characters the block holds, terminator not counted
    WCHAR *data() { return reinterpret_cast<WCHAR *>(this + 1); }
};
static_assert(sizeof(CSTRING_DATA) == 12);

// The characters of the shared empty block. Inside the core these are the
// core's own variables; a library that shares another's block binds this to
// that library's GetAddress1.
WCHAR *CString_EmptyChars();

extern "C" {
// Address of the variable holding the empty block's header.
CORE_EXPORT CSTRING_DATA **GetAddress();
// Address of the variable holding the empty block's characters.
CORE_EXPORT WCHAR **GetAddress1();
}

class CString {
public:
    CString();
    CString(const CString &other);
    // A value at most 0xFFFF is a string resource id of the program's module.
    CString(LPCWSTR text);
    CString(LPCWSTR chars, int count);
    CString(WCHAR ch, int repeat);
    // ANSI text in the ANSI code page.
    explicit CString(LPCSTR ansi);
    ~CString();

    CString &operator=(const CString &other);
    CString &operator=(LPCWSTR text);
    CString &operator=(LPCSTR ansi);
    CString &operator=(WCHAR ch);

    CString &operator+=(const CString &other);
    CString &operator+=(LPCWSTR text);
    CString &operator+=(WCHAR ch);

    friend CString operator+(const CString &a, const CString &b);
    friend CString operator+(const CString &a, LPCWSTR b);
    friend CString operator+(LPCWSTR a, const CString &b);
    friend CString operator+(const CString &a, WCHAR ch);

    int GetLength() const { return GetData()->length; }
    BOOL IsEmpty() const { return GetData()->length == 0; }
    operator LPCWSTR() const { return m_pchData; }
    WCHAR GetAt(int index) const { return m_pchData[index]; }
    WCHAR operator[](int index) const { return m_pchData[index]; }
    CSTRING_DATA *GetData() const { return reinterpret_cast<CSTRING_DATA *>(m_pchData) - 1; }

    // Null when the larger block could not be allocated.
    LPWSTR GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    void Empty();

    CString Mid(int first, int count) const;
    CString Mid(int first) const { return Mid(first, INT32_MAX); }
    CString Left(int count) const;
    CString Right(int count) const;
    int Find(WCHAR ch, int start = 0) const;
    int ReverseFind(WCHAR ch) const;
    // The new length, or -1 when the allocation failed.
    int Insert(int index, LPCWSTR text);
    // The same for one character; a block without room is replaced by one of
    // exactly the new length.
    int Insert(int index, WCHAR ch);
    // The length the string had before the call.
    int Delete(int index, int count = 1);
    // The number of replacements.
    int Replace(LPCWSTR oldText, LPCWSTR newText);
    // Removes every ch; the number removed.
    int Remove(WCHAR ch);
    void TrimLeft();
    void TrimRight();

    // TRUE when the resource text is not empty.
    BOOL LoadString(HINSTANCE module, UINT id);
    void Format(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);
    // Formats like Format and appends the result.
    void AppendFormat(LPCWSTR format, ...);

    void AssignCopy(int count, LPCWSTR chars);
    void AssignAnsi(LPCSTR ansi);

protected:
    // The members below answer FALSE when an allocation failed; the string is
    // then unchanged, or empty where it had already let go of its block.
    BOOL AllocBuffer(int length);
    void Release();
    static void ReleaseData(CSTRING_DATA *data);
    BOOL MakeUnique();
    BOOL PrepareWrite(int length);
    // target holds count characters from index (its length) and room for
    // extra more.
    void AllocCopy(CString &target, int count, int index, int extra) const;
    BOOL ConcatCopy(int count1, LPCWSTR chars1, int count2, LPCWSTR chars2);
    void Append(int count, LPCWSTR chars);
    void Init() { m_pchData = CString_EmptyChars(); }
    BOOL HoldsEmptyBlock() const { return m_pchData == CString_EmptyChars(); }
    // Whether p points into this string's own block (it may move or change).
    BOOL PointsIntoBlock(LPCWSTR p) const;

    LPWSTR m_pchData;
};
static_assert(sizeof(CString) == sizeof(void *));
