#include "registry/PlatformState.h"

#include <span>
#include <string>

#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/shell.h"
#include "registry/Rows.h"

namespace plat::reg {

namespace {

constexpr int kCurrentUser = 1;
constexpr int kLocalMachine = 2;

// The name is the operator's to publish once registered; until then no
// operator profile is chosen by name.
constexpr LPCWSTR kNoOperatorName = u"";

// One value as the radio would have published it.
struct StateValue {
    int root;
    LPCWSTR key;
    LPCWSTR name;
    DWORD type;
    DWORD number;  // REG_DWORD
    LPCWSTR text;  // REG_SZ
};

// At home on a 3G network, radio on, no call, no data connection, loudest.
const StateValue kState[] = {
    {kLocalMachine, PHONE_STATE_KEY, PHONE_STATUS_VALUE, REG_DWORD, 0, nullptr},
    {kLocalMachine, PHONE_STATE_KEY, PHONE_OPERATOR_VALUE, REG_SZ, 0, kNoOperatorName},
    {kLocalMachine, CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, REG_DWORD, 0, nullptr},
    {kLocalMachine, CELLULAR_CONNECTIONS_KEY, CONNECTIONS_COUNT_VALUE, REG_DWORD, 0, nullptr},
    {kLocalMachine, RSSI_STATE_KEY, RSSI_CSAF_VALUE, REG_DWORD, RSSI_CSAF_3G, nullptr},
    {kLocalMachine, RIL_STATE_KEY, RIL_LAST_SCANNED_VALUE, REG_DWORD, 0, nullptr},
    {kCurrentUser, VOLUME_KEY, VOLUME_SYSTEM_VALUE, REG_DWORD, VOLUME_LOUDEST, nullptr},
    {kCurrentUser, VOLUME_KEY, VOLUME_RINGER_VALUE, REG_DWORD, VOLUME_LOUDEST, nullptr},
};

std::span<const BYTE> DataOf(const StateValue &value)
{
    if (value.type == REG_DWORD)
        return {reinterpret_cast<const BYTE *>(&value.number), sizeof value.number};
    std::u16string_view text(value.text);
    return {reinterpret_cast<const BYTE *>(text.data()), (text.size() + 1) * sizeof(WCHAR)};
}

LONG SeedStateValue(Database &db, const StateValue &value)
{
    return SeedValue(db, value.root, value.key, value.name, value.type, DataOf(value));
}

// The Connection Manager's destination networks, in the order it enumerates
// them.
struct DestinationSeed {
    LPCWSTR name;
    const GUID *guid;
};
const DestinationSeed kDestinations[] = {
    {CONNMGR_DEST_INTERNET_NAME, &CONNMGR_DEST_INTERNET},
    {CONNMGR_DEST_WAP_NAME, &CONNMGR_DEST_WAP},
};

LONG AddDestinations(Database &db)
{
    for (const DestinationSeed &destination : kDestinations) {
        std::u16string key = std::u16string(CONNMGR_DESTINATIONS_KEY) + u"\\" + destination.name;
        WCHAR guid[GUID_STRING_CHARS];
        StringFromGUID2(*destination.guid, guid, GUID_STRING_CHARS);
        LONG e =
            SeedStateValue(db, {kLocalMachine, key.c_str(), CONNMGR_DESCRIPTION_VALUE, REG_SZ, 0, destination.name});
        if (e == ERROR_SUCCESS)
            e = SeedStateValue(db, {kLocalMachine, key.c_str(), CONNMGR_GUID_VALUE, REG_SZ, 0, guid});
        if (e != ERROR_SUCCESS)
            return e;
    }
    return ERROR_SUCCESS;
}

// The sound formats the shell plays as event and ring tones, one subkey by
// extension.
constexpr LPCWSTR kEventSoundTypes[] = {u"wav", u"mid", u"midi", u"wma", u"mp3"};

LONG AddEventSoundTypes(Database &db)
{
    for (LPCWSTR type : kEventSoundTypes) {
        std::u16string key = std::u16string(EVENT_SOUNDS_KEY) + u"\\" + type;
        int64_t row = 0;
        LONG e = SeedKey(db, kLocalMachine, key.c_str(), &row);
        if (e != ERROR_SUCCESS)
            return e;
    }
    return ERROR_SUCCESS;
}

}  // namespace

LONG AddPlatformState(Database &db)
{
    for (const StateValue &value : kState) {
        LONG e = SeedStateValue(db, value);
        if (e != ERROR_SUCCESS)
            return e;
    }
    LONG e = AddDestinations(db);
    return e == ERROR_SUCCESS ? AddEventSoundTypes(db) : e;
}

}  // namespace plat::reg
