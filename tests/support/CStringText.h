// CString values in expectations: compared as std::u16string (the whole
// stored text, NULs inside the length included), and printed as their text
// when an expectation fails.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/text/CString.h"

inline std::u16string S(const CString &text)
{
    return std::u16string(static_cast<LPCWSTR>(text), size_t(text.GetLength()));
}

inline void PrintTo(const CString &text, std::ostream *os)
{
    *os << ::testing::PrintToString(S(text));
}
