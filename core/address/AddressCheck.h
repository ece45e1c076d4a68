// The e-mail address rules: which texts are e-mail addresses, and which
// are valid ones, with the length bounds of the settings.
#pragma once

#include "core/text/CString.h"

// 1 for a valid address, 0 for an invalid one or a text without an at sign.
// With checkLength, -1 bounds take the settings' limits.
BOOL Addr_IsValidEmail(CString address, BOOL checkLength, int minLen, int maxLen);
// Whether the text is an e-mail address: the default length bounds and the
// rules of the at sign and '.', without the character test.
BOOL Addr_IsEmail(CString address);
// The phone-number rules: digits with '(' ')' '-' in their places and an
// optional leading '+'. The length is that of the number without its
// formatting; with checkLength, -1 bounds take the settings' limits.
BOOL Addr_IsValidPhoneNumber(CString number, BOOL checkLength, int minLen, int maxLen);
// As Addr_IsValidPhoneNumber; failing that, the number with every '.'
// removed, length checked.
BOOL Addr_IsValidPhoneOrDotted(CString number, BOOL checkLength, int minLen, int maxLen);
