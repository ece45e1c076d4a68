// Helpers shared by the string tests.
#pragma once

#include <string>

#include "core/CString.h"

// The whole stored text, NULs inside the length included.
inline std::u16string Text(const CString &s)
{
    return std::u16string(static_cast<LPCWSTR>(s), s.GetLength());
}

inline CSTRING_DATA *SharedEmptyBlock()
{
    return *GetAddress();
}
