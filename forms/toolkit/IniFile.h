// The ini reader: a text file of [sections] and key = value lines, parsed
// once when opened; lookups then answer from the records in memory. Paths,
// names and values are 8-bit ANSI text.
#pragma once

#include <memory>

#include "platform/windows.h"

class CIniFile;

#define INI_TYPE_INT 1
#define INI_TYPE_STRING 2

// One lookup: a null section means the section "default". size is the
// buffer's capacity in bytes; a string found leaves its length there.
struct INI_QUERY {
    LPCSTR section;
    LPCSTR key;
    void *buffer;
    DWORD type;
    DWORD size;
};

// The parsed file, or null for a null path, a path that does not convert,
// an unreadable or malformed file. A missing file gives an object without
// sections; nothing is created for it, because a read must never leave a
// file behind that changes where the next reader looks.
CIniFile *IniFile_Open(LPCSTR path);
// 1 when the key was found and its value stored, else 0.
BOOL IniFile_GetValue(CIniFile *ini, INI_QUERY *query);
void IniFile_Close(CIniFile *ini);

struct IniFileCloser {
    void operator()(CIniFile *ini) const { IniFile_Close(ini); }
};
using IniFilePtr = std::unique_ptr<CIniFile, IniFileCloser>;
