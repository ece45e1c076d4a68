// A library for the loader's tests. Its DllMain keeps a journal of its calls in
// the environment, which outlives the library, and refuses to attach while
// LOADERTEST_REFUSE is set.
#include <cstdlib>
#include <string>

#include "platform/windows.h"

namespace {

HINSTANCE g_instance;
WCHAR g_fileName[MAX_PATH];

void Journal(char event)
{
    const char *old = std::getenv("LOADERTEST_JOURNAL");
    std::string journal = old ? old : "";
    journal += event;
    journal += char('0' + LOADERTEST_IDENTITY);
    setenv("LOADERTEST_JOURNAL", journal.c_str(), 1);
}

int Twice(int v)
{
    return 2 * v;
}

int Thrice(int v)
{
    return 3 * v;
}

}  // namespace

extern "C" {

PLATFORM_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH) {
        Journal('D');
        return TRUE;
    }
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    g_instance = instance;
    // The loader is re-entered from DllMain, with the module already known.
    GetModuleFileNameW(instance, g_fileName, MAX_PATH);
    Journal('A');
    return std::getenv("LOADERTEST_REFUSE") ? FALSE : TRUE;
}

PLATFORM_API int LoaderTest_Identity()
{
    return LOADERTEST_IDENTITY;
}

PLATFORM_API HINSTANCE LoaderTest_Instance()
{
    return g_instance;
}

PLATFORM_API const WCHAR *LoaderTest_FileName()
{
    return g_fileName;
}

// "Twice" is named only in the table; ordinal 11 has no name at all.
PLATFORM_API extern const MODULE_ORDINAL_EXPORT ModuleOrdinalExports[];
const MODULE_ORDINAL_EXPORT ModuleOrdinalExports[] = {
    {10, "Twice", reinterpret_cast<void *>(&Twice)},
    {11, nullptr, reinterpret_cast<void *>(&Thrice)},
    {0, nullptr, nullptr},
};

}  // extern "C"
