// The journal every fake module keeps: "+name" when it attaches, "-name" when
// it detaches, appended to GLOBALTEST_JOURNAL, which outlives the library.
#include <cstdlib>
#include <string>

#include "platform/windows.h"

namespace {

void Journal(char event)
{
    const char *old = std::getenv("GLOBALTEST_JOURNAL");
    std::string journal = old ? old : "";
    journal += event;
    journal += FAKE_MODULE_NAME;
    journal += ' ';
    setenv("GLOBALTEST_JOURNAL", journal.c_str(), 1);
}

}  // namespace

extern "C" PLATFORM_API BOOL DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Journal('+');
    else if (reason == DLL_PROCESS_DETACH)
        Journal('-');
    return TRUE;
}
