/*
 * Walks the destination subkeys in the registry and reads the script that steers requests. Lookup
 * by index and lookup by GUID share one walk, ForEachDestination, which stops as soon as its
 * visitor returns true. Each call reads the registry again, so positions can shift between calls
 * if subkeys change.
 */
#include "comms/Destinations.h"

#include "comms/CommsState.h"
#include "platform/holders.h"

namespace plat::comms {

namespace {

// The longest key name the registry keeps, with its terminator.
constexpr DWORD kKeyNameChars = 256;

std::optional<Destination> ReadDestination(const std::u16string &subkey)
{
    StateKey key((std::u16string(CONNMGR_DESTINATIONS_KEY) + u"\\" + subkey).c_str());
    std::optional<std::u16string> text = key.Text(CONNMGR_GUID_VALUE);
    Destination destination{};
    if (!text || FAILED(CLSIDFromString(text->c_str(), &destination.guid)))
        return std::nullopt;
    // A missing description falls back to the subkey's name; one that is present but empty stays
    // empty.
    destination.description = key.Text(CONNMGR_DESCRIPTION_VALUE).value_or(subkey);
    return destination;
}

// Calls visit with each destination in order until it returns true.
template <class Visit>
void ForEachDestination(Visit visit)
{
    RegKeyHandle key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CONNMGR_DESTINATIONS_KEY, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        WCHAR name[kKeyNameChars];
        // Reset on each pass, because the enumeration overwrites it with the length of the name it
        // found.
        DWORD chars = kKeyNameChars;
        LONG e = RegEnumKeyExW(key.Get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        // A name too long for the buffer is skipped, not taken as the end of the list.
        if (e == ERROR_MORE_DATA)
            continue;
        if (e != ERROR_SUCCESS)
            return;
        std::optional<Destination> destination = ReadDestination(name);
        if (destination && visit(*destination))
            return;
    }
}

}  // namespace

std::optional<Destination> DestinationAt(int index)
{
    std::optional<Destination> found;
    int position = 0;
    ForEachDestination([&](const Destination &destination) {
        // Only readable destinations advance the position: with a good, a broken and a good
        // subkey, index 1 gives the third.
        if (position++ != index)
            return false;
        found = destination;
        return true;
    });
    return found;
}

bool DestinationExists(REFGUID guid)
{
    bool found = false;
    // The assignment's value is also the visitor's answer, so the walk ends at the first match.
    ForEachDestination([&](const Destination &destination) { return found = destination.guid == guid; });
    return found;
}

bool IsFailureStatus(DWORD status)
{
    return status > CONNMGR_STATUS_DISCONNECTED && status <= 0x2F;
}

ConnMgrScript ReadConnMgrScript()
{
    StateKey key(CONNMGR_SCRIPT_KEY);
    ConnMgrScript script;
    script.refuse = key.Dword(CONNMGR_REFUSE_VALUE, 0) != 0;
    script.path = key.Dword(CONNMGR_PATH_VALUE, 1) != 0;
    script.delay = key.Dword(CONNMGR_DELAY_VALUE, 1000);
    script.outcome = key.Dword(CONNMGR_OUTCOME_VALUE, CONNMGR_STATUS_CONNECTED);
    // Any other outcome, even a plain disconnect, is turned into a failed connection, so a request
    // ends up connected or failed.
    if (script.outcome != CONNMGR_STATUS_CONNECTED && !IsFailureStatus(script.outcome))
        script.outcome = CONNMGR_STATUS_CONNECTIONFAILED;
    script.probeReady = key.Dword(CONNMGR_PROBEREADY_VALUE, 0) != 0;
    return script;
}

}  // namespace plat::comms
