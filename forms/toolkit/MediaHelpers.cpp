#include "forms/toolkit/MediaHelpers.h"

#include "core/media/MediaFilters.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"

namespace {

const MEDIA_EXT_ROW *FirstRowOfType(MEDIA_TYPE type)
{
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE)
        if (row.type == type)
            return &row;
    return nullptr;
}

}  // namespace

BOOL Media_IsPlayableType(MEDIA_TYPE type)
{
    if (Media_Kind(type) == 0xFFFF)
        return FALSE;
    const MEDIA_EXT_ROW *row = FirstRowOfType(type);
    if (!row || row->supported.load(std::memory_order_relaxed) == 0)
        return FALSE;
    CString filter;
    Config_GetString(SETTING_STRING_MEDIA_PLAYER_FILTER, &filter, CONFIG_STRING_CHARS);
    CString item = CString(row->extension) + u";";
    return Str_Find(Filter_AsItemList(filter), item) != nullptr;
}
