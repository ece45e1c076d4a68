#include "tools/tessaly/PartFolder.h"

#include <algorithm>

#include "core/CString.h"

namespace {

struct FindCloser {
    HANDLE handle;
    ~FindCloser() { FindClose(handle); }
};

}  // namespace

std::vector<std::u16string> PartFolder_Files(LPCWSTR folder, LPCWSTR except)
{
    std::vector<std::u16string> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(CString(folder) + u"*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    FindCloser closer{find};
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && _wcsicmp(data.cFileName, except) != 0)
            names.emplace_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    std::sort(names.begin(), names.end());
    return names;
}
