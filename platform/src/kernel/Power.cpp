// Power. The device is always on: a request for another power state is only
// journalled, and the idle timer's resets are counted in a journal of their
// own. Both are the device's, whichever of its processes made them. So are
// the devices' power requirements, kept in the run database beside the run
// table, which knows whether the process holding one still lives.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "internal/DeviceDb.h"
#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "user/RunTable.h"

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

// process is the holder's serial in the run table, pid what it showed as
// its process id; the row id is the handle.
constexpr const char *kRequirementsSchema =
    "CREATE TABLE IF NOT EXISTS power_requirements(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " process INTEGER NOT NULL, pid INTEGER NOT NULL, device BLOB NOT NULL, state INTEGER NOT NULL,"
    " flags INTEGER NOT NULL, time TEXT NOT NULL);";

// Made once and never destroyed: sessions may outlive static destruction.
wm::run::TablesMade &RequirementsMade()
{
    static wm::run::TablesMade &made = *new wm::run::TablesMade;
    return made;
}

class RequirementsSession : public wm::run::TablesSession {
public:
    RequirementsSession() : TablesSession(kRequirementsSchema, RequirementsMade()) {}
};

// The requirements of ended processes go with them, as their windows do.
void PurgeEndedHolders(devicedb::Database &db)
{
    std::vector<int64_t> processes;
    {
        devicedb::Statement q = db.Query("SELECT DISTINCT process FROM power_requirements");
        while (q.Row())
            processes.push_back(q.Int(0));
    }
    for (int64_t process : processes)
        if (!wm::run::ProcessAlive(uint32_t(process)))
            db.Query("DELETE FROM power_requirements WHERE process = ?").Bind(1, process).Run();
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

PLATFORM_API HANDLE SetPowerRequirement(LPCVOID device, CEDEVICE_POWER_STATE state, ULONG flags, LPCVOID, ULONG)
{
    using namespace plat;
    if (!device || state < D0 || state > D4 || !(flags & POWER_NAME)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RequirementsSession session;
    if (!session.Db()) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    // The id comes back from the statement itself: the process's threads
    // share the connection.
    devicedb::Statement insert = session.Db()->Query(
        "INSERT INTO power_requirements(process, pid, device, state, flags, time) VALUES(?, ?, ?, ?, ?, ?)"
        " RETURNING id");
    insert.Bind(1, wm::run::Serial())
        .Bind(2, GetCurrentProcessId())
        .Bind(3, std::u16string_view(static_cast<LPCWSTR>(device)))
        .Bind(4, int(state))
        .Bind(5, flags)
        .BindUtf8(6, JournalTime());
    HANDLE handle = insert.Row() ? HANDLE(uintptr_t(insert.Int(0))) : nullptr;
    if (!handle || insert.Run() != ERROR_SUCCESS) {
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    return handle;
}

PLATFORM_API DWORD ReleasePowerRequirement(HANDLE requirement)
{
    using namespace plat;
    RequirementsSession session;
    bool released = false;
    if (requirement && session.Db()) {
        devicedb::Statement remove =
            session.Db()->Query("DELETE FROM power_requirements WHERE id = ? AND process = ? RETURNING id");
        released = remove.Bind(1, int64_t(uintptr_t(requirement))).Bind(2, wm::run::Serial()).Row() &&
                   remove.Run() == ERROR_SUCCESS;
    }
    if (!released) {
        SetLastError(ERROR_INVALID_HANDLE);
        return ERROR_INVALID_HANDLE;
    }
    return ERROR_SUCCESS;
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

PLATFORM_API std::vector<TEST_POWER_REQUIREMENT> Test_ReadPowerRequirements()
{
    using namespace plat;
    std::vector<TEST_POWER_REQUIREMENT> requirements;
    RequirementsSession session;
    if (!session.Db())
        return requirements;
    PurgeEndedHolders(*session.Db());
    devicedb::Statement q =
        session.Db()->Query("SELECT id, device, state, flags, pid, time FROM power_requirements ORDER BY id");
    while (q.Row())
        requirements.push_back({HANDLE(uintptr_t(q.Int(0))), q.Text(1), int(q.Int(2)), DWORD(q.Int(3)),
                                DWORD(q.Int(4)), q.Utf8(5)});
    return requirements;
}
