// The Connection Manager's calls. Every request that gets past the argument
// checks and every release leaves a line in the device's "connmgr.journal",
// so a test can see what a caller asked for.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "comms/Connections.h"
#include "comms/Destinations.h"
#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/testing.h"

using namespace plat::comms;

namespace {

constexpr const char *kJournal = "connmgr.journal";
// Must equal the number of fields AppendCall writes, since Test_ReadConnMgrJournal indexes f[0] to
// f[11].
constexpr size_t kJournalFields = 12;

std::string GuidText(REFGUID guid)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(guid, text, GUID_STRING_CHARS);
    return plat::ToUtf8(text);
}

std::string HexText(DWORD value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
}

void AppendCall(const char *call, const CONNMGR_CONNECTIONINFO &info, LONG cacheTime, HRESULT result)
{
    plat::AppendJournal(kJournal, {plat::JournalTime(), std::to_string(GetCurrentProcessId()), call,
                                   GuidText(info.guidDestNet), HexText(info.dwParams), HexText(info.dwFlags),
                                   HexText(info.dwPriority), std::to_string(info.bExclusive),
                                   std::to_string(info.bDisabled), std::to_string(info.ulMaxConnLatency),
                                   std::to_string(cacheTime), HexText(DWORD(result))});
}

// A scripted refusal wins over the argument checks, so even an unknown destination then gives
// E_FAIL. On failure the handle is left as the caller set it, which is null.
HRESULT Establish(const CONNMGR_CONNECTIONINFO &info, HANDLE *connection)
{
    ConnMgrScript script = ReadConnMgrScript();
    if (script.refuse)
        return E_FAIL;
    if (!(info.dwParams & CONNMGR_PARAM_GUIDDESTNET) || !DestinationExists(info.guidDestNet))
        return E_INVALIDARG;
    *connection = OpenConnection(info, script);
    return S_OK;
}

DWORD Number(const std::string &text)
{
    // Base 0 reads both forms AppendCall writes: "0x1F" and "31" both give 31. Parsing unsigned
    // keeps results with the top bit set, such as 0x80004005, intact until they are cast back to
    // HRESULT.
    return DWORD(std::strtoul(text.c_str(), nullptr, 0));
}

}  // namespace

extern "C" {

HRESULT ConnMgrEnumDestinations(int index, CONNMGR_DESTINATION_INFO *info)
{
    if (!info)
        return E_INVALIDARG;
    // Callers count index up from 0 until E_FAIL marks the end; a negative index matches nothing.
    std::optional<Destination> destination = DestinationAt(index);
    if (!destination)
        return E_FAIL;
    *info = CONNMGR_DESTINATION_INFO{};
    info->guid = destination->guid;
    // copy writes no terminator; the structure zeroed just before supplies it, and a longer
    // description is cut.
    destination->description.copy(info->szDescription, CONNMGR_MAX_DESC - 1);
    return S_OK;
}

HRESULT ConnMgrEstablishConnection(CONNMGR_CONNECTIONINFO *info, HANDLE *connection)
{
    if (!info || !connection)
        return E_INVALIDARG;
    *connection = nullptr;
    if (info->cbSize != sizeof(CONNMGR_CONNECTIONINFO))
        return E_INVALIDARG;
    // Journalled after the attempt so the line carries its result, refusals included.
    HRESULT hr = Establish(*info, connection);
    AppendCall("request", *info, 0, hr);
    return hr;
}

HRESULT ConnMgrConnectionStatus(HANDLE connection, DWORD *status)
{
    if (!status)
        return E_INVALIDARG;
    return ConnectionStatus(connection, status) ? S_OK : E_HANDLE;
}

HRESULT ConnMgrReleaseConnection(HANDLE connection, LONG cacheTime)
{
    CONNMGR_CONNECTIONINFO info;
    // The request must be copied out before the handle is closed, because the journal line needs
    // it and the handle no longer leads to it afterwards. The order also keeps a handle of another
    // kind from being closed here.
    if (!ConnectionRequest(connection, &info) || !CloseHandle(connection))
        return E_HANDLE;
    // The cache time is only recorded; the connection has already ended.
    AppendCall("release", info, cacheTime, S_OK);
    return S_OK;
}

}  // extern "C"

PLATFORM_API std::vector<TEST_CONNMGR_CALL> Test_ReadConnMgrJournal()
{
    std::vector<TEST_CONNMGR_CALL> calls;
    // The fields follow AppendCall's order. The cache time is parsed as signed decimal because it
    // may be negative.
    for (const std::vector<std::string> &f : plat::ReadJournal(kJournal, kJournalFields)) {
        calls.push_back({f[0], Number(f[1]), f[2], f[3], Number(f[4]), Number(f[5]), Number(f[6]), BOOL(Number(f[7])),
                         BOOL(Number(f[8])), Number(f[9]), LONG(std::strtol(f[10].c_str(), nullptr, 10)),
                         HRESULT(Number(f[11]))});
    }
    return calls;
}

PLATFORM_API DWORD Test_ConnMgrSetStatus(const GUID *destination, DWORD status)
{
    // Zero means either that nothing changed or that the status is not one a connection can be
    // moved to.
    return MoveConnections(destination, status);
}
