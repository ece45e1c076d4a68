// Text helpers only the forms need: a substring search from a start index
// and the folding of the full-width characters East Asian input methods
// type into numbers and addresses.
#pragma once

#include "core/text/CString.h"

// The index of the first occurrence of sub in text at or after start; -1
// when either text is empty, start lies beyond the text or sub is not there.
int Str_FindFrom(const CString &text, const CString &sub, int start);
// Folds the first min(length, maxLength) characters in place; that count
// minus 1, or -1 for a null or empty text or a maxLength below 1.
int Str_FullWidthToAscii(LPWSTR text, int maxLength);
// Full-width digits, Latin letters, the ideographic space and the symbols
// addresses use become ASCII; every other character is returned as it is.
WCHAR Str_FullWidthCharToAscii(WCHAR ch);
