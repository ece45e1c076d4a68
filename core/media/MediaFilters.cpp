/*
 * Works on lists of file extensions written as text, each item closed by ';', and maps the
 * resolution setting to a capture size. AnyItem is the walker under Filter_HasItem and
 * Filter_Intersect, while Filter_Subtract and the picker filter run their own loops.
 * Filter_Lowered and Filter_AsItemList bring settings text into the form the matching needs, since
 * items are compared with letters as written.
 */
#include "core/media/MediaFilters.h"

#include <iterator>

#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"

namespace {

constexpr WCHAR kItemEnd = u';';

struct CAPTURE_SIZE {
    int width;
    int height;
};

// By DefaultResolution; any other value captures at no size.
constexpr CAPTURE_SIZE kCaptureSizes[] = {
    {160, 120}, {320, 240}, {640, 480}, {1024, 768}, {1280, 1024},
};

// Calls visit with each non-empty item of list, its ';' included, until
// visit returns true; whether one did.
template <class Visit>
bool AnyItem(const CString &list, Visit visit)
{
    // ".jpg;;.gif;x" yields ".jpg;" and ".gif;": the empty item is skipped and the tail without
    // ';' is dropped.
    for (int start = 0; start < list.GetLength();) {
        const int end = list.Find(kItemEnd, start);
        if (end < 0)
            break;
        if (end > start && visit(list.Mid(start, end - start + 1)))
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

BOOL Filter_HasItem(LPCWSTR list, LPCWSTR item)
{
    return AnyItem(CString(list), [item](const CString &candidate) { return lstrcmpW(candidate, item) == 0; });
}

BOOL Filter_Intersect(LPCWSTR list, LPCWSTR filter, CString *out)
{
    if (!out)
        return FALSE;
    CString kept;
    AnyItem(CString(list), [&](const CString &item) {
        if (Filter_HasItem(filter, item))
            kept += item;
        // False keeps AnyItem walking, so the whole list is seen.
        return false;
    });
    *out = kept;
    return TRUE;
}

BOOL Filter_Subtract(LPCWSTR items, LPCWSTR list, CString *out)
{
    if (!out)
        return FALSE;
    CString rest(list);
    // Stars go before the comparison: subtracting ".jpg;" from "*.jpg;*.gif;abc" leaves
    // ".gif;abc".
    rest.Remove(u'*');
    CString kept;
    int start = 0;
    for (int end = rest.Find(kItemEnd); end >= 0; end = rest.Find(kItemEnd, start)) {
        const CString item = rest.Mid(start, end - start + 1);
        // An empty item is a bare ';' here, which Filter_HasItem never finds, so it stays in the
        // result.
        if (!Filter_HasItem(items, item))
            kept += item;
        start = end + 1;
    }
    kept += rest.Mid(start);
    *out = kept;
    return TRUE;
}

CString Filter_Lowered(const CString &text)
{
    CString lower(text);
    const int length = lower.GetLength();
    if (length == 0)
        return lower;
    LPWSTR chars = lower.GetBuffer(length);
    if (!chars)
        return CString();
    CharLowerBuffW(chars, length);
    lower.ReleaseBuffer(length);
    return lower;
}

CString Filter_AsItemList(const CString &list)
{
    CString items = Filter_Lowered(list);
    // The empty test comes first because it guards the index; empty text becomes a bare ';'.
    if (items.IsEmpty() || items[items.GetLength() - 1] != kItemEnd)
        items += kItemEnd;
    return items;
}

BOOL Config_BuildObjectPickerFilter(CString *out)
{
    if (!out)
        return FALSE;
    out->Empty();
    CString show;
    CString hide;
    Config_GetString(SETTING_STRING_PICKER_SHOW_FILTER, &show, CONFIG_STRING_CHARS);
    Config_GetString(SETTING_STRING_PICKER_HIDE_FILTER, &hide, CONFIG_STRING_CHARS);
    if (show.IsEmpty())
        return TRUE;
    // A lone star is passed on as it is; the hide list is not applied to it here.
    if (lstrcmpW(show, u"*") == 0) {
        *out = show;
        return TRUE;
    }

    const CString shown = Filter_AsItemList(show);
    const CString hidden = Filter_AsItemList(hide);
    CString filter;
    for (int start = 0; start < shown.GetLength();) {
        // Filter_AsItemList has put a ';' at the end, so Find cannot fail here. With show
        // ".gz;.jpg" and hide ".tar.gz", ".gz;" is dropped and ".jpg;" stays.
        const int end = shown.Find(kItemEnd, start);
        const CString item = shown.Mid(start, end - start + 1);
        // Anywhere in the hide list, so hiding errs on the side of hiding.
        if (!Str_Find(hidden, item))
            filter += item;
        start = end + 1;
    }
    *out = filter;
    return TRUE;
}

BOOL File_IsSupportedMediaFile(LPCWSTR path)
{
    CString extension;
    if (!Path_Split(path, nullptr, nullptr, &extension))
        return FALSE;
    // Without an extension the key would be a bare ';', which every filter holds.
    if (extension.IsEmpty())
        return FALSE;
    // Text files are accepted before any filter is read.
    if (_wcsicmp(extension, u".txt") == 0 || _wcsicmp(extension, u".text") == 0)
        return TRUE;
    CString filters;
    Config_GetAllMediaFilters(&filters);
    // The key starts with its dot, so ".peg" never matches the tail of ".jpeg".
    return Str_Find(Filter_Lowered(filters), Filter_Lowered(extension) + kItemEnd) != nullptr;
}

int *Config_GetCaptureSize(int size[2])
{
    if (!size)
        return size;
    const DWORD resolution = Config_GetDword(SETTING_DWORD_DEFAULT_RESOLUTION);
    // The value is unsigned, so this one bound is enough: 2 gives 640 × 480, 5 gives 0 × 0.
    const bool known = resolution < std::size(kCaptureSizes);
    size[0] = known ? kCaptureSizes[resolution].width : 0;
    size[1] = known ? kCaptureSizes[resolution].height : 0;
    return size;
}
