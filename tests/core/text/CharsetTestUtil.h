// Helpers shared by the charset tests.
#pragma once

#include <string>
#include <vector>

#include "core/text/CString.h"
#include "support/CStringText.h"

// Bytes in a heap block of exactly their size, so that a read past the end
// is caught by the address sanitizer.
inline std::vector<BYTE> Bytes(const std::string &s)
{
    return std::vector<BYTE>(s.begin(), s.end());
}

inline std::string AsString(const BYTE *bytes, int count)
{
    return std::string(reinterpret_cast<const char *>(bytes), static_cast<size_t>(count));
}
