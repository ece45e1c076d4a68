// Handing documents and addresses to the programs the shell opens them with.
#pragma once

#include "platform/windows.h"

// Opens a file or an address with the verb "open", shown normally, with no
// owner window; the shell's result.
BOOL Shell_OpenDocument(LPCWSTR path);
