// The platform's DRM message: what the error handler says, and its journal.
#pragma once

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/types.h"

namespace plat {

// Records one call of the error handler of this process.
void JournalDrmError(TEST_DRM_ERROR error);
std::vector<TEST_DRM_ERROR> ReadDrmErrorJournal();

// Shows the message box for a failure code on a file, over `owner`.
void ShowDrmErrorBox(HWND owner, HRESULT code, const std::u16string &path);

}  // namespace plat
