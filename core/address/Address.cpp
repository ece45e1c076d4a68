/*
 * Takes apart, compares and rebuilds recipient lists, which are plain strings with ';' between the
 * entries. EntryWalker returns an entry only when a ';' follows it, so a list usually gets a
 * missing last ';' before it is walked. An entry is a bare address or has the form "Ann"<5550100>.
 * The phone's own number has two forms, the alpha tag and its display text, both read from the
 * settings; Addr_ShowAlphaTag and Addr_RestoreAlphaTag turn one into the other.
 * Addr_SplitRecipientList joins these parts: it separates names from addresses, looks up missing
 * names and fills three lists that run in step.
 */
#include "core/address/Address.h"

#include <array>
#include <new>

#include "core/address/AddressCheck.h"
#include "core/address/ContactFinder.h"
#include "core/files/FileUtils.h"
#include "core/net/OwnNumber.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"

namespace {

constexpr WCHAR kSeparator = u';';

// Looked up in this order, the first code found in the number winning; the
// order matters where one code begins another (886 before 86).
constexpr std::array<LPCWSTR, 126> kCountryCodes = {
    u"1", u"216", u"221", u"237", u"255", u"261", u"265", u"218", u"225", u"231", u"249", u"266",
    u"268", u"20", u"212", u"227", u"234", u"236", u"241", u"242", u"243", u"251", u"254", u"256",
    u"258", u"263", u"27", u"30", u"31", u"32", u"33", u"34", u"350", u"351", u"352", u"353",
    u"354", u"358", u"359", u"36", u"377", u"380", u"381", u"39", u"356", u"372", u"421", u"40",
    u"41", u"420", u"43", u"44", u"45", u"46", u"47", u"48", u"49", u"51", u"52", u"53", u"54",
    u"55", u"56", u"57", u"502", u"504", u"505", u"506", u"507", u"595", u"593", u"501", u"509",
    u"58", u"591", u"598", u"503", u"60", u"65", u"673", u"62", u"66", u"63", u"675", u"61", u"64",
    u"670", u"671", u"677", u"679", u"680", u"687", u"7", u"886", u"86", u"852", u"853", u"81",
    u"82", u"850", u"84", u"855", u"856", u"880", u"90", u"91", u"92", u"95", u"963", u"967",
    u"968", u"976", u"977", u"973", u"94", u"961", u"964", u"965", u"972", u"974", u"975", u"98",
    u"960", u"962", u"966", u"971",
};

BOOL EndsWithSeparator(const CString &list)
{
    int length = list.GetLength();
    return length > 0 && list[length - 1] == kSeparator;
}

void AppendSeparatorIfMissing(CString *list)
{
    if (!EndsWithSeparator(*list))
        *list += kSeparator;
}

// The entries of a list that are followed by ';', in order.
class EntryWalker {
public:
    // Keeps a reference, not a copy: the list must outlive the walker and stay unchanged while it
    // is walked. Callers that rewrite the list collect the result in a second string and assign it
    // afterwards.
    explicit EntryWalker(const CString &list) : m_list(list) {}

    BOOL Next(CString *entry)
    {
        int end = m_list.Find(kSeparator, m_pos);
        if (end < 0)
            return FALSE;
        *entry = m_list.Mid(m_pos, end - m_pos);
        m_pos = end + 1;
        return TRUE;
    }

private:
    const CString &m_list;
    int m_pos = 0;
};

CString DisplayEntry(const CString &name, const CString &address)
{
    return u"\"" + name + u"\"<" + address + u">;";
}

// Null when out of memory; otherwise a zero-filled copy of the entry.
LPWSTR CopyEntry(const CString &entry)
{
    int length = entry.GetLength();
    LPWSTR copy = new (std::nothrow) WCHAR[size_t(length) + 1]();
    if (copy)
        std::char_traits<WCHAR>::copy(copy, entry, size_t(length));
    return copy;
}

CString ReadString(int id)
{
    CString text;
    Config_GetString(id, &text, Config_StringCapacity(id));
    return text;
}

BOOL SameText(const CString &a, const CString &b)
{
    return wcscmp(a, b) == 0;
}

// Replaces every whole entry equal to from by to. Each separator is doubled
// first, so that neighbouring entries each keep their own pair of ';' and a
// text that merely contains from is left alone.
void ReplaceWholeEntries(CString *list, const CString &from, const CString &to)
{
    if (list->IsEmpty() || (*list)[0] != kSeparator)
        list->Insert(0, u";");
    AppendSeparatorIfMissing(list);
    // With from "123" and to "Me", the list "123;1234;" is ";123;1234;" before this line,
    // ";;123;;1234;;" after it, then ";;Me;;1234;;" and at last "Me;1234;". With single separators
    // two equal neighbours would share a ';' and the second would be missed.
    list->Replace(u";", u";;");
    list->Replace(u";" + from + u";", u";" + to + u";");
    list->Replace(u";;", u";");
    if (!list->IsEmpty() && (*list)[0] == kSeparator)
        list->Delete(0);
}

void Trim(CString *text)
{
    text->TrimLeft();
    text->TrimRight();
}

void RemoveTrailingSeparator(CString *text)
{
    if (EndsWithSeparator(*text))
        text->Delete(text->GetLength() - 1);
}

// A bad entry that becomes a valid number once its dots, or else its dashes,
// are gone; unchanged otherwise.
CString CleanNumber(const CString &entry)
{
    if (Addr_IsValidEmail(entry, TRUE, -1, -1) || Addr_IsValidPhoneNumber(entry, TRUE, -1, -1))
        return entry;
    for (LPCWSTR filler : {u".", u"-"}) {
        CString bare = entry;
        bare.Replace(filler, u"");
        if (Addr_IsValidPhoneNumber(bare, TRUE, -1, -1))
            return bare;
    }
    return entry;
}

// The three lists of a split recipient list, each entry followed by ';'.
struct RecipientLists {
    CString addresses;
    CString display;
    CString names;

    // Adds one entry to each list, so the same position in all three means the same recipient. The
    // address comes without its ';', while shown and name must already end with one.
    void Add(const CString &address, const CString &shown, const CString &name)
    {
        addresses += address + kSeparator;
        display += shown;
        names += name;
    }
};

// The alpha tag and its display text as list entries (each followed by ';').
struct AlphaTagEntries {
    CString tag;
    CString text;
    BOOL hasText = FALSE;

    AlphaTagEntries()
    {
        Config_GetAlphaTag(&tag, &text);
        // Tested before the separator goes on, since text is never empty afterwards.
        hasText = !text.IsEmpty();
        tag += kSeparator;
        text += kSeparator;
    }
};

BOOL IsValidRecipient(const CString &entry)
{
    return Addr_IsValidPhoneOrDotted(entry, TRUE, -1, -1) || Addr_IsValidEmail(entry, TRUE, -1, -1);
}

void AddBareAddress(const CString &address, const AlphaTagEntries &alphaTag, BOOL noLookup, RecipientLists *lists)
{
    // An empty tag is held as ";" and cannot match, because the address passed in is not empty.
    if (alphaTag.hasText && SameText(address + kSeparator, alphaTag.tag)) {
        lists->Add(address, alphaTag.text, alphaTag.text);
        return;
    }
    CString name = address;
    if (!noLookup)
        Addr_GetDisplayString(address, &name);
    if (SameText(name, address))
        lists->Add(address, address + kSeparator, address + kSeparator);
    else
        lists->Add(address, DisplayEntry(name, address), name + kSeparator);
}

// One number without the first code of the table it carries; a number
// whose code is not in the table keeps its '+'.
CString StripEntryCountryCode(CString number)
{
    int plus = number.Find(u'+');
    if (plus < 0 || plus + 1 >= number.GetLength())
        return number;
    WCHAR firstDigit = number[plus + 1];
    for (LPCWSTR code : kCountryCodes) {
        if (code[0] != firstDigit)
            continue;
        // "+8613" contains "+86", shrinks to "+13" and ends as "13". The '+' in the prefix keeps
        // an 86 further along in the number from matching.
        CString prefix = u"+" + CString(code);
        if (!Str_Find(number, prefix))
            continue;
        number.Replace(prefix, u"+");
        number.Replace(u"+", u"");
        break;
    }
    return number;
}

}  // namespace

void Addr_NormalizeList(CString *list, BOOL endWithSeparator)
{
    if (!list || list->IsEmpty())
        return;
    // One pass turns ";;;;" into ";;", so the replacement is repeated until there is nothing left
    // to replace.
    while (list->Replace(u";;", u";") > 0) {
    }
    int leading = 0;
    while (leading < list->GetLength() && (*list)[leading] == kSeparator)
        ++leading;
    if (leading > 0)
        list->Delete(0, leading);
    if (endWithSeparator)
        AppendSeparatorIfMissing(list);
}

int Addr_CountList(const CString &list)
{
    CString normal = list;
    Addr_NormalizeList(&normal, FALSE);
    if (normal.IsEmpty())
        return 0;
    // A last entry without ';' is counted up front: "a;b" starts at 1 and gains 1, "a;b;" starts
    // at 0 and gains 2.
    int count = EndsWithSeparator(normal) ? 0 : 1;
    for (int i = 0; i < normal.GetLength(); ++i)
        count += normal[i] == kSeparator;
    return count;
}

// The list is not normalised here, so empty entries count: "a;;b" gives 3, where Addr_CountList
// gives 2.
int Addr_CountRecipients(const CString &list)
{
    // Display names never hold a separator of their own once split at ';',
    // so the separators alone tell the count.
    if (list.IsEmpty())
        return 0;
    int count = EndsWithSeparator(list) ? 0 : 1;
    for (int i = 0; i < list.GetLength(); ++i)
        count += list[i] == kSeparator;
    return count;
}

int Addr_CountOwnNumber(CString *list)
{
    if (!list)
        return 0;
    CString tag;
    Config_GetAlphaTag(&tag, nullptr);
    if (tag.IsEmpty())
        return 0;
    // The caller's list is left with a ';' at both ends. Appending comes first so that an empty
    // list has a character at index 0 to test.
    AppendSeparatorIfMissing(list);
    if ((*list)[0] != kSeparator)
        list->Insert(0, u";");
    // Whole entries only: a tag "123" is not counted in "1234".
    EntryWalker walker(*list);
    CString entry;
    int count = 0;
    while (walker.Next(&entry))
        count += SameText(entry, tag);
    return count;
}

// TRUE means that there was something to work on, not that an entry was removed. Even without a
// match the list can come back with country codes stripped and a final ';' added.
BOOL Addr_RemoveNumberFromList(const CString &number, CString *list)
{
    if (number.IsEmpty() || !list || list->IsEmpty())
        return FALSE;
    CString key = number;
    Addr_StripPhoneFormatting(&key);
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE)) {
        Addr_StripCountryCode(&key);
        Addr_StripCountryCode(list);
    }
    AppendSeparatorIfMissing(list);
    if (key.IsEmpty())
        return TRUE;
    AppendSeparatorIfMissing(&key);

    constexpr int kMatchedChars = 7;  // six digits and the ';'
    // A key of up to six characters must equal the whole entry; matching by ending would let "123"
    // remove "555123" as well.
    if (key.GetLength() <= kMatchedChars) {
        key.Delete(key.GetLength() - 1);
        EntryWalker walker(*list);
        CString entry;
        CString kept;
        while (walker.Next(&entry)) {
            if (!SameText(entry, key))
                kept += entry + kSeparator;
        }
        *list = kept;
        return TRUE;
    }
    // The key holds no ';' before its last character, so each occurrence
    // lies inside one entry, which goes from its start through the ';'.
    key = key.Right(kMatchedChars);
    // Longer numbers match by their last six digits. For the key "234567;" in "15551234567;999;",
    // found is 5, start moves back to 0 and 12 characters go, leaving "999;". The search begins
    // anew each time because the deletion shifts the text.
    for (LPCWSTR hit = Str_Find(*list, key); hit; hit = Str_Find(*list, key)) {
        const int found = int(hit - static_cast<LPCWSTR>(*list));
        int start = found;
        while (start > 0 && (*list)[start - 1] != kSeparator)
            --start;
        list->Delete(start, found + kMatchedChars - start);
    }
    return TRUE;
}

// On success the caller owns the array and its count strings. A list with fewer than count entries
// fails as a whole and leaves *out null; entries beyond count are ignored.
BOOL Addr_SplitToArray(WCHAR ***out, const CString &list, int count)
{
    if (!out || count < 0)
        return FALSE;
    *out = nullptr;
    if (list.IsEmpty() || count == 0)
        return TRUE;
    CString normal = list;
    Addr_NormalizeList(&normal, TRUE);
    // Zero-filled, so slots not yet reached are null if the cleanup below has to run.
    WCHAR **array = new (std::nothrow) WCHAR *[size_t(count)]();
    if (!array)
        return FALSE;
    EntryWalker walker(normal);
    CString entry;
    for (int i = 0; i < count; ++i) {
        if (!walker.Next(&entry) || !(array[i] = CopyEntry(entry))) {
            Mem_FreePtrArray(array, count);
            return FALSE;
        }
    }
    *out = array;
    return TRUE;
}

// Reduces an address to the part used for comparing: an email address stays whole, while a number
// loses its country code if so configured and keeps its last characters. With a match length of 7,
// "15551234567" becomes "1234567".
void Addr_GetMatchKey(CString *address)
{
    if (!address)
        return;
    Addr_NormalizeList(address, FALSE);
    while (EndsWithSeparator(*address))
        address->Delete(address->GetLength() - 1);
    if (Addr_IsValidEmail(*address, TRUE, -1, -1))
        return;
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
        Addr_StripCountryCode(address);
    // A match length of 0 would make every number equal to every other.
    DWORD keep = Config_GetDword(SETTING_DWORD_TEL_MATCH_LENGTH);
    if (keep > 0 && DWORD(address->GetLength()) > keep)
        *address = address->Right(int(keep));
}

// Returns the index of the first match, or the number of entries walked when there is none, so
// found is needed to tell the two apart. It is set to 1 on a match and otherwise left alone, so
// the caller has to clear it first. The key must already have the form Addr_GetMatchKey gives,
// since only the entries are converted here.
int Addr_FindInList(const CString &key, CString list, int *found)
{
    EntryWalker walker(list);
    CString entry;
    int passed = 0;
    while (walker.Next(&entry)) {
        Addr_GetMatchKey(&entry);
        if (_wcsicmp(entry, key) == 0) {
            if (found)
                *found = 1;
            break;
        }
        ++passed;
    }
    return passed;
}

void Addr_StripCountryCode(CString *number)
{
    if (!number || number->Find(u'+') < 0)
        return;
    // Each entry on its own: a code found in one number says nothing about
    // the '+' of another country's number in the same list.
    CString stripped;
    int start = 0;
    for (int end = number->Find(kSeparator); end >= 0; end = number->Find(kSeparator, start)) {
        stripped += StripEntryCountryCode(number->Mid(start, end - start)) + kSeparator;
        start = end + 1;
    }
    // The last piece has no ';' after it. When the list ends with one this piece is empty, so the
    // list keeps its form: "+8613;+4420;" becomes "13;20;".
    stripped += StripEntryCountryCode(number->Mid(start));
    *number = stripped;
}

BOOL Addr_KeepDialDigits(CString *number)
{
    if (!number)
        return TRUE;
    number->TrimLeft();
    CString kept;
    for (int i = 0; i < number->GetLength(); ++i) {
        WCHAR ch = (*number)[i];
        // A '+' is kept only as the first character, which is why leading blanks go before the
        // loop: " +1 (555) 0100" gives "+15550100".
        if ((ch >= u'0' && ch <= u'9') || (ch == u'+' && i == 0))
            kept += ch;
    }
    *number = kept;
    return TRUE;
}

void Addr_CombineNamesAndAddresses(CString *addresses, CString names)
{
    if (!addresses)
        return;
    AppendSeparatorIfMissing(addresses);
    AppendSeparatorIfMissing(&names);
    EntryWalker addressWalker(*addresses);
    EntryWalker nameWalker(names);
    CString combined;
    CString address;
    CString name;
    BOOL namesLeft = TRUE;
    while (addressWalker.Next(&address)) {
        // Names are matched by position, and an empty address still uses up its name so that later
        // pairs stay aligned: "1;;3" with "A;B;C" gives "A"<1>;"C"<3>;. Once the names run out,
        // the remaining addresses stay bare.
        namesLeft = namesLeft && nameWalker.Next(&name);
        if (address.IsEmpty())
            continue;
        if (namesLeft && !name.IsEmpty())
            combined += DisplayEntry(name, address);
        else
            combined += address + kSeparator;
    }
    *addresses = combined;
}

BOOL Config_GetAlphaTag(CString *tag, CString *displayText)
{
    if (!tag && !displayText)
        return FALSE;
    if (tag) {
        Config_GetOwnAlphaTag(tag);
        // Addr_GetDisplayString strips its addresses under this same setting; a tag that kept its
        // country code would no longer match them.
        if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
            Addr_StripCountryCode(tag);
    }
    if (displayText)
        *displayText = ReadString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT);
    return TRUE;
}

BOOL Addr_ShowAlphaTag(CString *list)
{
    if (!list)
        return FALSE;
    CString tag;
    CString displayText;
    Config_GetAlphaTag(&tag, &displayText);
    if (tag.IsEmpty())
        return FALSE;
    // Without a display text the tag is shown as it is rather than dropped.
    if (!displayText.IsEmpty())
        ReplaceWholeEntries(list, tag, displayText);
    return TRUE;
}

void Addr_RestoreAlphaTag(CString *list)
{
    if (!list)
        return;
    CString tag;
    CString displayText;
    Config_GetAlphaTag(&tag, &displayText);
    if (displayText.IsEmpty() || tag.IsEmpty())
        return;
    ReplaceWholeEntries(list, displayText, tag);
}

void Addr_StripPhoneFormatting(CString *address)
{
    if (!address || address->Find(u'@') >= 0)
        return;
    CString tag;
    CString displayText;
    Config_GetAlphaTag(&tag, &displayText);
    // The tag and its display text may contain blanks or dashes of their own; stripping those
    // would keep Addr_RestoreAlphaTag from recognising the entry.
    if (SameText(*address, displayText) || SameText(*address, tag))
        return;
    for (LPCWSTR filler : {u"(", u")", u"-", u" "})
        address->Replace(filler, u"");
}

void Addr_StripDisplayName(CString *entry)
{
    if (!entry)
        return;
    // Takes what lies between the first '<' and the last '>': "Ann"<555-0100> yields 555-0100,
    // which the formatting step below turns into 5550100.
    int open = entry->Find(u'<');
    int close = entry->ReverseFind(u'>');
    if (open >= 0 && open < close)
        *entry = entry->Mid(open + 1, close - open - 1);
    Addr_StripPhoneFormatting(entry);
    Addr_RestoreAlphaTag(entry);
    // Restoring the alpha tag can add a final ';', which a single entry must not carry.
    RemoveTrailingSeparator(entry);
}

void Addr_StripDisplayNames(CString *list)
{
    if (!list || list->IsEmpty())
        return;
    CString source = *list;
    AppendSeparatorIfMissing(&source);
    EntryWalker walker(source);
    CString entry;
    CString stripped;
    while (walker.Next(&entry)) {
        Addr_StripDisplayName(&entry);
        stripped += entry + kSeparator;
    }
    *list = stripped;
}

// FALSE can come with a filled address: an entry such as <5550100> has an address but no name.
BOOL Addr_SplitNameAndAddress(const CString &entry, CString *address, CString *name)
{
    if (!address || !name)
        return FALSE;
    address->Empty();
    name->Empty();
    // The last '<' is taken, so a name may itself contain one.
    int open = entry.ReverseFind(u'<');
    int close = entry.ReverseFind(u'>');
    if (open < 0 || close < open)
        return FALSE;
    CString found = entry.Mid(open + 1, close - open - 1);
    Addr_StripDisplayNames(&found);
    // A single address: the separator the list form added is not part of it.
    RemoveTrailingSeparator(&found);
    if (!Addr_IsValidPhoneOrDotted(found, TRUE, -1, -1) && !Addr_IsValidEmail(found, TRUE, -1, -1))
        return FALSE;
    *address = found;
    CString text = entry.Left(open);
    Trim(&text);
    // Escaped quotes go together with their backslash before the plain ones; the other way round
    // the backslashes would stay in the name.
    text.Replace(u"\"\\\"", u"");
    text.Replace(u"\\\"", u"");
    text.Replace(u"\"", u"");
    *name = text;
    return !name->IsEmpty();
}

BOOL Addr_CleanNumbers(CString *list)
{
    if (!list || list->IsEmpty())
        return FALSE;
    BOOL hadSeparator = EndsWithSeparator(*list);
    CString source = *list;
    AppendSeparatorIfMissing(&source);
    EntryWalker walker(source);
    CString entry;
    CString cleaned;
    while (walker.Next(&entry))
        cleaned += CleanNumber(entry) + kSeparator;
    if (!hadSeparator)
        RemoveTrailingSeparator(&cleaned);
    *list = cleaned;
    return TRUE;
}

// Falls back to the stored CDMA number when the phone gives none; if that is empty too, out stays
// empty and nothing is saved. A missing country code is put in front, and the number is saved
// without '+' under both header settings. With the code "1", "5550100" is saved as "15550100" and,
// when withPlus is set, returned as "+15550100".
void Addr_GetOwnNumberSetMdn(CString *out, BOOL withPlus)
{
    if (!out)
        return;
    out->Empty();
    Sms_GetOwnNumber(out);
    if (out->IsEmpty())
        *out = ReadString(SETTING_STRING_CDMA_MDN);
    if (out->IsEmpty())
        return;
    CString countryCode = ReadString(SETTING_STRING_COUNTRY_CODE);
    int codeLength = countryCode.GetLength();
    if (codeLength < out->GetLength() && !SameText(out->Left(codeLength), countryCode))
        *out = countryCode + *out;
    CString mdn = *out;
    mdn.Replace(u"+", u"");
    MDN_HEADER_SETTINGS edition = Config_GetMdnHeaderSettings();
    Config_SetString(edition.first, mdn, TRUE);
    Config_SetString(edition.second, mdn, TRUE);
    if (withPlus && (*out)[0] != u'+')
        out->Insert(0, u"+");
}

BOOL Addr_SplitRecipientList(LPCWSTR list, CString *addresses, CString *display, CString *names, BOOL validate,
                             BOOL noLookup)
{
    if (!list || !*list || (!addresses && !display && !names))
        return FALSE;
    CString source = list;
    AppendSeparatorIfMissing(&source);
    AlphaTagEntries alphaTag;
    RecipientLists lists;
    EntryWalker walker(source);
    CString entry;
    CString address;
    CString name;
    while (walker.Next(&entry)) {
        if (entry.IsEmpty())
            continue;
        // The split has already checked the address of a named entry, so validate matters only for
        // the entries that get past this point.
        if (Addr_SplitNameAndAddress(entry, &address, &name)) {
            lists.Add(address, DisplayEntry(name, address), name + kSeparator);
            continue;
        }
        if (validate && !IsValidRecipient(entry))
            continue;
        AddBareAddress(entry, alphaTag, noLookup, &lists);
    }
    // Each output may be null. The others are replaced, not appended to, and come back empty,
    // still with TRUE, when no entry was accepted.
    if (addresses)
        *addresses = lists.addresses;
    if (display)
        *display = lists.display;
    if (names)
        *names = lists.names;
    return TRUE;
}

void Addr_GetDisplayString(CString address, CString *out)
{
    if (!out)
        return;
    out->Empty();
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
        Addr_StripCountryCode(&address);
    // This has to follow the country code step, because the tag searched for has been stripped in
    // the same way.
    Addr_ShowAlphaTag(&address);
    Addr_FormatWithContactNames(address, out, FALSE, FALSE);
}
