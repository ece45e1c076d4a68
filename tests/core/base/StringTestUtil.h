// Helpers shared by the string tests.
#pragma once

#include <string>

#include "core/CString.h"
#include "support/CStringText.h"

inline CSTRING_DATA *SharedEmptyBlock()
{
    return *GetAddress();
}
