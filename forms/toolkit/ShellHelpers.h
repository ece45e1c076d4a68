// Files the forms hand to other programs or read in bulk: opening a file
// or an address with the shell, opening a temporary copy of a file, the
// size of a file, the slide text's temporary file and a text rewritten as
// UTF-8.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// Opens a file or an address with the verb "open", shown normally, with no
// owner window; the shell's result.
BOOL Shell_OpenDocument(LPCWSTR path);
// Copies the file into "UATemp\" of the temporary folder, which is emptied
// first so that it only ever holds the newest copy, and opens the copy with
// the verb "open", shown normally, owned by owner; the shell's result. A
// failed copy is left for the shell to report. 0 for an empty path. The only
// road by which a file reaches the shell, and only on the user's command: a
// program, installer, shortcut or script is refused with a message box on
// owner, nothing copied or opened (0).
BOOL Shell_OpenTempCopy(LPCWSTR path, HWND owner);
// The size of an existing file opened for shared reading; 0 for an empty
// path, a missing or empty file, or a failure.
DWORD File_QuerySize(LPCWSTR path);
// The contents temporary folder's "Temp.txt", where a slide text is written
// before it joins the slide.
void Path_GetTempTextFile(CString *out);
// Writes target anew as EF BB BF and the source's text in UTF-8; the source
// is decoded by its byte-order mark (FF FE, FE FF, EF BB BF) or else as
// ANSI text. 0 when the source cannot be read or is empty, memory is short
// or the target cannot be written.
BOOL File_WriteUtf8Text(LPCWSTR source, LPCWSTR target);
