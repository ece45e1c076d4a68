// A device file read whole, for the platform's own readers of documents.
#pragma once

#include <string>

#include "platform/types.h"

namespace plat::files {

// False when the file cannot be opened or read, or holds more than maxBytes:
// a reader never takes in more than it is willing to handle.
bool ReadWholeFile(LPCWSTR path, DWORD maxBytes, std::string *bytes);

}  // namespace plat::files
