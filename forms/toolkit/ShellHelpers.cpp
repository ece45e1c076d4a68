#include "forms/toolkit/ShellHelpers.h"

BOOL Shell_OpenDocument(LPCWSTR path)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = u"open";
    info.lpFile = path;
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info);
}
