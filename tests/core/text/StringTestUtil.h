// Helpers shared by the string tests.
#pragma once

#include <string>

#include "core/text/CString.h"
#include "support/CStringText.h"

inline CSTRING_DATA *SharedEmptyBlock()
{
    return *GetAddress();
}
