/*
 * Decides by form alone whether a text is an e-mail address or a phone number. E-mail texts pass a
 * length test and then one scan of their separators. Phone numbers are measured without their
 * formatting but checked character by character as written, with one flag for an open parenthesis
 * carried along the walk. Nothing is kept between calls, and a length bound of -1 is read from the
 * settings each time.
 */
#include "core/address/AddressCheck.h"

#include <algorithm>

#include "core/address/Address.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"

namespace {

// Floors and ceilings hold only for bounds taken from the settings; a bound passed by the caller
// is used as it is.
constexpr int kMinEmailFloor = 5;
constexpr int kMaxEmailCeiling = 312;
constexpr int kMaxLocalPart = 64;
constexpr int kMaxDomainPart = 255;
constexpr int kMinPhoneFloor = 2;
constexpr int kMaxPhoneCeiling = 200;
constexpr int kMinInternationalLength = 5;

bool LengthsFit(LPCWSTR text, int length, int minLen, int maxLen)
{
    if (minLen == -1)
        minLen = int(std::max<DWORD>(Config_GetDword(SETTING_DWORD_MIN_EMAIL_CHARS), kMinEmailFloor));
    // The unsigned minimum comes before the cast, so a huge setting ends at 312 and not as a
    // negative int.
    if (maxLen == -1)
        maxLen = int(std::min<DWORD>(Config_GetDword(SETTING_DWORD_MAX_EMAIL_CHARS), kMaxEmailCeiling));
    if (length < minLen || length > maxLen)
        return false;
    int at = 0;
    while (at < length && text[at] != u'@')
        ++at;
    if (at > kMaxLocalPart)
        return false;
    return at >= length || length - at - 1 <= kMaxDomainPart;
}

bool ForbiddenCharacter(WCHAR ch)
{
    // Only printable ASCII gets past this test, so the list below needs no control or accented
    // characters.
    if (Str_IsSpace(ch) || ch < 0x20 || ch > 0x7E)
        return true;
    static constexpr char16_t kForbidden[] = u":;,\\\"()<>[]";
    return std::char_traits<char16_t>::find(kForbidden, sizeof kForbidden / sizeof kForbidden[0] - 1, ch) != nullptr;
}

// The at-sign and '.' rules; the number of at signs, or -1 when broken.
int ScanSeparators(LPCWSTR text, int length, bool testCharacters)
{
    int ats = 0;
    for (int i = 0; i < length; ++i) {
        WCHAR ch = text[i];
        WCHAR before = i > 0 ? text[i - 1] : 0;
        if (testCharacters && ForbiddenCharacter(ch))
            return -1;
        if (ch == u'@') {
            // "a@b" gives 1, as the domain needs no '.'; "a.@b", "a@.b" and "a@b@c" give -1.
            if (ats > 0 || i == 0 || i == length - 1 || before == u'.')
                return -1;
            ++ats;
        } else if (ch == u'.') {
            if (i == 0 || i == length - 1 || before == u'@' || before == u'.')
                return -1;
        }
    }
    return ats;
}

bool PhoneLengthFits(int length, int minLen, int maxLen)
{
    if (minLen == -1)
        minLen = int(std::max<DWORD>(Config_GetDword(SETTING_DWORD_MIN_PHONE_CHARS), kMinPhoneFloor));
    if (maxLen == -1)
        maxLen = int(std::min<DWORD>(Config_GetDword(SETTING_DWORD_MAX_PHONE_CHARS), kMaxPhoneCeiling));
    return length >= minLen && length <= maxLen;
}

bool IsDigit(WCHAR ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Checks one character against the parentheses and dashes around it.
bool PhoneCharacterFits(LPCWSTR text, int i, int length, bool *open)
{
    WCHAR ch = text[i];
    WCHAR before = i > 0 ? text[i - 1] : 0;
    if (IsDigit(ch))
        return true;
    if (ch == u'(') {
        if (*open)
            return false;
        *open = true;
        return true;
    }
    if (ch == u')') {
        // Only one level of parentheses is possible; "()" and "(12-)" are refused.
        if (!*open || before == u'(' || before == u'-')
            return false;
        *open = false;
        return true;
    }
    if (ch == u'-')
        return i > 0 && i < length - 1 && before != u'(' && before != u'-';
    return false;
}

}  // namespace

BOOL Addr_IsValidEmail(CString address, BOOL checkLength, int minLen, int maxLen)
{
    int length = address.GetLength();
    if (checkLength && !LengthsFit(address, length, minLen, maxLen))
        return FALSE;
    int ats = ScanSeparators(address, length, true);
    return ats == 1;
}

BOOL Addr_IsEmail(CString address)
{
    int length = address.GetLength();
    if (!LengthsFit(address, length, -1, -1))
        return FALSE;
    return ScanSeparators(address, length, false) == 1;
}

BOOL Addr_IsValidPhoneNumber(CString number, BOOL checkLength, int minLen, int maxLen)
{
    // Formatting is taken off for the length alone; the loop below sees the original, so a blank
    // does not count but still makes the number invalid.
    CString formatted = number;
    Addr_StripPhoneFormatting(&formatted);
    int formattedLength = formatted.GetLength();
    if (checkLength && !PhoneLengthFits(formattedLength, minLen, maxLen))
        return FALSE;
    int length = number.GetLength();
    // Nothing at all is no number, whatever the bounds.
    if (length == 0)
        return FALSE;
    LPCWSTR text = number;
    int start = 0;
    bool open = false;
    if (text[0] == u'+') {
        // This minimum holds even without checkLength and includes the '+': "+1234" passes, "+123"
        // does not.
        if (formattedLength < kMinInternationalLength || length < 2)
            return FALSE;
        if (!IsDigit(text[1]) && text[1] != u'(')
            return FALSE;
        // The first two characters are judged here, so the loop starts at 2 and must be told of a
        // '(' already open, or the ')' of "+(49)30" would be refused.
        open = text[1] == u'(';
        start = 2;
    }
    for (int i = start; i < length; ++i) {
        if (!PhoneCharacterFits(text, i, length, &open))
            return FALSE;
    }
    return TRUE;
}

BOOL Addr_IsValidPhoneOrDotted(CString number, BOOL checkLength, int minLen, int maxLen)
{
    if (Addr_IsValidPhoneNumber(number, checkLength, minLen, maxLen))
        return TRUE;
    number.Replace(u".", u"");
    return Addr_IsValidPhoneNumber(number, TRUE, minLen, maxLen);
}
