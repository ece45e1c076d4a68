// Power. The device is always on: a request for another power state is only
// journalled, and the idle timer's resets are counted in a journal of their
// own. Both are the device's, whichever of its processes made them.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace plat {
namespace {

const char kPowerJournal[] = "power.journal";
const char kIdleJournal[] = "idle.journal";

std::string HexField(DWORD value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

DWORD NumberField(const std::string &field)
{
    return DWORD(strtoul(field.c_str(), nullptr, 0));
}

// A journal time back as a SYSTEMTIME; all zero when it does not read.
SYSTEMTIME TimeField(const std::string &field)
{
    SYSTEMTIME st{};
    unsigned y, mo, d, h, mi, s;
    if (sscanf(field.c_str(), "%u-%u-%uT%u:%u:%uZ", &y, &mo, &d, &h, &mi, &s) == 6)
        st = {WORD(y), WORD(mo), 0, WORD(d), WORD(h), WORD(mi), WORD(s), 0};
    return st;
}

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API DWORD SetSystemPowerState(LPCWSTR state, DWORD flags, DWORD options)
{
    using namespace plat;
    AppendJournal(kPowerJournal, {JournalTime(), std::to_string(GetCurrentProcessId()), ToUtf8(state),
                                  HexField(flags), HexField(options)});
    return ERROR_SUCCESS;
}

PLATFORM_API void SystemIdleTimerReset()
{
    using namespace plat;
    AppendJournal(kIdleJournal, {JournalTime(), std::to_string(GetCurrentProcessId())});
}

}  // extern "C"

PLATFORM_API std::vector<TEST_POWER_REQUEST> Test_ReadPowerJournal()
{
    using namespace plat;
    std::vector<TEST_POWER_REQUEST> requests;
    for (auto &f : ReadJournal(kPowerJournal, 5))
        requests.push_back({f[0], NumberField(f[1]), f[2], NumberField(f[3]), NumberField(f[4])});
    return requests;
}

PLATFORM_API TEST_IDLE_TIMER_RESETS Test_GetIdleTimerResets()
{
    using namespace plat;
    auto resets = ReadJournal(kIdleJournal, 2);
    if (resets.empty())
        return {0, {}};
    return {DWORD(resets.size()), TimeField(resets.back()[0])};
}
