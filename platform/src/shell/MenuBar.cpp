// The soft-key bar of a window: the bar made for it (which a property page's
// bar is, though its owner is the sheet), else a top-level window of the bar
// class that the window owns. Bars live in their owner's process, so only
// this process's windows are looked at.
#include "platform/shell.h"
#include "platform/wstring.h"
#include "shell/BarRegistry.h"
#include "shell/SoftKeyBar.h"

namespace {

struct BarSearch {
    HWND owner;
    HWND bar;
};

BOOL MatchBar(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<BarSearch *>(lParam);
    if (GetWindow(hwnd, GW_OWNER) != search->owner || !plat::softkeys::IsBarWindow(hwnd) ||
        plat::softkeys::IsRecordedBar(hwnd))
        return TRUE;
    search->bar = hwnd;
    return FALSE;
}

}  // namespace

namespace plat::softkeys {

bool IsBarWindow(HWND hwnd)
{
    WCHAR name[64];
    return GetClassNameW(hwnd, name, int(sizeof name / sizeof name[0])) > 0 && _wcsicmp(name, SHMENUBAR_CLASS) == 0;
}

}  // namespace plat::softkeys

extern "C" PLATFORM_API HWND SHFindMenuBar(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (HWND recorded = plat::softkeys::RecordedBarOf(hwnd))
        return recorded;
    BarSearch search{hwnd, nullptr};
    EnumWindows(MatchBar, reinterpret_cast<LPARAM>(&search));
    return search.bar;
}
