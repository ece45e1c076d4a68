#include "forms/toolkit/FolderFilter.h"

#include <vector>

#include "core/framework/Global.h"
#include "core/settings/Settings.h"

namespace {

constexpr WCHAR kEntryEnd = u';';

// The ';'-ended entries of a list, each with its ';'; empty entries left out.
std::vector<CString> EntriesOf(const CString &list)
{
    std::vector<CString> entries;
    for (int start = 0; start < list.GetLength();) {
        const int end = list.Find(kEntryEnd, start);
        if (end < 0)
            break;
        if (end > start)
            entries.push_back(list.Mid(start, end - start + 1));
        start = end + 1;
    }
    return entries;
}

bool HasEntry(const std::vector<CString> &entries, const CString &entry)
{
    for (const CString &candidate : entries) {
        if (lstrcmpW(candidate, entry) == 0)
            return true;
    }
    return false;
}

CString StringSetting(int id)
{
    CString value;
    Config_GetString(id, &value, CONFIG_STRING_CHARS);
    return value;
}

}  // namespace

BOOL Filter_Intersect(LPCWSTR list, LPCWSTR filter, CString *out)
{
    if (!out)
        return FALSE;
    const std::vector<CString> allowed = EntriesOf(CString(filter));
    CString kept;
    for (const CString &entry : EntriesOf(CString(list))) {
        if (HasEntry(allowed, entry))
            kept += entry;
    }
    *out = kept;
    return TRUE;
}

BOOL Filter_Subtract(LPCWSTR items, LPCWSTR list, CString *out)
{
    if (!out)
        return FALSE;
    const std::vector<CString> removed = EntriesOf(CString(items));
    CString rest(list);
    rest.Remove(u'*');
    CString kept;
    int start = 0;
    for (int end = rest.Find(kEntryEnd); end >= 0; end = rest.Find(kEntryEnd, start)) {
        const CString entry = rest.Mid(start, end - start + 1);
        if (!HasEntry(removed, entry))
            kept += entry;
        start = end + 1;
    }
    kept += rest.Mid(start);
    *out = kept;
    return TRUE;
}

BOOL Media_BuildFolderFilter(MEDIA_TYPE type, CString *out)
{
    if (!out)
        return FALSE;
    const CString creation = StringSetting(SETTING_STRING_CREATION_FILTER);
    CString list;
    if (Media_Kind(type) == MEDIA_KIND_OTHER) {
        QVR_Global *global = QVR_Global::PeekGlobal();
        CString picker = global ? global->m_strPickerFilter : CString();
        // "Any file" still means what a restricted message may hold: an
        // empty list here would leave a restricted pick with nothing.
        if (lstrcmpW(picker, u"*") == 0)
            picker = creation;
        Filter_Subtract(StringSetting(SETTING_STRING_PICKER_HIDE_FILTER), picker, &list);
    } else {
        Config_GetAllMediaFilters(&list);
    }
    return Filter_Intersect(list, creation, out);
}
