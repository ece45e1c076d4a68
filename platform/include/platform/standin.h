// Journals of the stand-ins: parts of the system that take the place of ones
// not built yet record every call they are asked in a journal of their own,
// so that tests and tools see what the callers asked without a screen.
//
// A journal is a text file of the device folder beside the platform's own
// journals, one line of tab-separated fields per call; every line is written
// with one append, so the processes of a device never interleave them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// The name is a plain file name ending in ".journal" (letters, digits, '.',
// '-' and '_'); any other name is refused (FALSE, ERROR_INVALID_NAME), so
// that no caller reaches outside the device folder. Tabs and line ends
// inside a field become blanks.
PLATFORM_API BOOL StandIn_AppendJournal(const char *name, const std::vector<std::u16string> &fields);
// The lines of the journal that have exactly `fields` fields, oldest first;
// empty for a refused name or a journal not written yet.
PLATFORM_API std::vector<std::vector<std::u16string>> StandIn_ReadJournal(const char *name, size_t fields);
