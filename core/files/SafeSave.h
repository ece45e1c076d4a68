// Files the user's lists live in: written beside the old file and put in its
// place only when complete, so a full disk or a failed write never leaves a
// half list; and the exact reads and writes their records are made of.
#pragma once

#include <functional>

#include "core/text/CString.h"
#include "platform/holders.h"

// Every byte asked for, or false.
bool File_ReadExactly(const FileHandle &file, void *data, DWORD size);
bool File_WriteExactly(const FileHandle &file, const void *data, DWORD size);
// A 32-bit character count followed by the UTF-16 characters, without a
// terminator.
bool File_WriteCountedText(const FileHandle &file, const CString &text);
// Creates "<path>.new" (shared reading), hands it to write and replaces path
// by it when write and the close succeeded; otherwise the new file is
// removed and path left as it was. 1 on success.
BOOL File_SaveReplacing(LPCWSTR path, const std::function<bool(const FileHandle &)> &write);
