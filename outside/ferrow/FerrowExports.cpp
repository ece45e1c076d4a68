// The library's two calls, in the ordinal table through which the loader
// finds them; nothing is exported by name.
#include "StateKey.h"
#include "ferrow/Ferrow.h"
#include "platform/loader.h"
#include "platform/systime.h"

namespace {

// The zone as the time's milliseconds field carries it.
std::optional<WORD> ZoneField(const StateKey &state)
{
    int hours = state.ReadInt(FERROW_ZONE_HOURS).value_or(0);
    if (hours < -FERROW_MAX_ZONE_HOURS || hours > FERROW_MAX_ZONE_HOURS)
        return std::nullopt;
    return static_cast<WORD>(hours < 0 ? 65536 + hours : hours);
}

BOOL GetNetworkTime(SYSTEMTIME *time)
{
    if (!time)
        return FALSE;
    StateKey state;
    std::optional<WORD> zone = ZoneField(state);
    if (state.IsSet(FERROW_TIME_FAILS) || !zone)
        return FALSE;
    GetSystemTime(time);
    time->wMilliseconds = *zone;
    return TRUE;
}

BOOL GetServiceError(int result[2])
{
    if (!result)
        return FALSE;
    StateKey state;
    if (state.IsSet(FERROW_ERROR_FAILS))
        return FALSE;
    result[0] = state.ReadInt(FERROW_ERROR_KIND).value_or(FERROW_NO_ERROR);
    result[1] = state.ReadInt(FERROW_ERROR_CODE).value_or(0);
    return TRUE;
}

template <typename Fn>
void *Entry(Fn *fn)
{
    return reinterpret_cast<void *>(fn);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const MODULE_ORDINAL_EXPORT ModuleOrdinalExports[] = {
    {FERROW_ORDINAL_GET_SERVICE_ERROR, nullptr, Entry(&GetServiceError)},
    {FERROW_ORDINAL_GET_NETWORK_TIME, nullptr, Entry(&GetNetworkTime)},
    {0, nullptr, nullptr},
};
