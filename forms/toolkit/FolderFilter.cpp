#include "forms/toolkit/FolderFilter.h"

#include "core/framework/Global.h"
#include "core/settings/Settings.h"

namespace {

CString StringSetting(int id)
{
    CString value;
    Config_GetString(id, &value, CONFIG_STRING_CHARS);
    return value;
}

}  // namespace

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
