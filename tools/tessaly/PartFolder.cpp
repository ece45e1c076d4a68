/*
 * Walks one folder level with the Win32 find calls, keeps the names that pass the filter and sorts
 * them at the end.
 */
#include "tools/tessaly/PartFolder.h"

#include <algorithm>

#include "core/text/CString.h"
#include "platform/holders.h"

std::vector<std::u16string> PartFolder_Files(LPCWSTR folder, LPCWSTR except)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    FindHandle find(FindFirstFileW(CString(folder) + u"*", &data));
    if (!find)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && _wcsicmp(data.cFileName, except) != 0)
            names.emplace_back(data.cFileName);
    } while (FindNextFileW(find.Get(), &data));
    // Orders by UTF-16 code unit, so "B" precedes "a".
    std::sort(names.begin(), names.end());
    return names;
}
