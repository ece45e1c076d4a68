// The soft-key bar of a window: a top-level window of the bar class that the
// window owns. Bars live in their owner's process, so only this process's
// windows are looked at.
#include "platform/shell.h"
#include "platform/wstring.h"

namespace {

struct BarSearch {
    HWND owner;
    HWND bar;
};

bool IsBarClass(HWND hwnd)
{
    WCHAR name[64];
    return GetClassNameW(hwnd, name, int(sizeof name / sizeof name[0])) > 0 && _wcsicmp(name, SHMENUBAR_CLASS) == 0;
}

BOOL MatchBar(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<BarSearch *>(lParam);
    if (GetWindow(hwnd, GW_OWNER) != search->owner || !IsBarClass(hwnd))
        return TRUE;
    search->bar = hwnd;
    return FALSE;
}

}  // namespace

extern "C" PLATFORM_API HWND SHFindMenuBar(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    BarSearch search{hwnd, nullptr};
    EnumWindows(MatchBar, reinterpret_cast<LPARAM>(&search));
    return search.bar;
}
