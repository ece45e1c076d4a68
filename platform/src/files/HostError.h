// Win32 error codes for host failures.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace plat {

DWORD ErrorFromErrno(int err);
// Sets the last error from errno and returns FALSE, for the one-line failure paths.
BOOL FailFromErrno();
BOOL Fail(DWORD error);
// The same for calls that answer a pointer.
std::nullptr_t FailNull(DWORD error);

}  // namespace plat
