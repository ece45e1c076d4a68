/*
 * Keeps the profiles as numbered or named subkeys of one registry key, and the current profile of
 * each network as a text value holding its id. The exported C calls at the end check their
 * arguments, take g_storeLock and pass on to the mm1 functions, which take no lock themselves.
 * Those open the keys they need afresh on each call, so no state is cached between calls. Saving
 * may create a key and make it current; deleting passes "current" on to another profile.
 * ProfileRecord does the conversion between key and record.
 */
#include "ProfileStore.h"

#include <cstring>
#include <mutex>

#include "ProfileRecord.h"
#include "RegistryKey.h"
#include "TarvikCalls.h"
#include "platform/wstring.h"

namespace mm1 {

namespace {

constexpr LPCWSTR kConfigKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
constexpr LPCWSTR kProfilesKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting";
constexpr LPCWSTR kLastProfileNumber = u"LastProfileNumber";

// The value naming a network's current profile; null for an unknown network.
LPCWSTR CurrentValue(DWORD network)
{
    switch (network) {
    case MM1_NETWORK_GSM:
        return u"DefaultSetting";
    case MM1_NETWORK_CDMA:
        return u"DefaultSettingCdma";
    default:
        return nullptr;
    }
}

// An id names one key below the profiles: a path separator would reach
// another key.
bool IsValidId(const std::u16string &id)
{
    return !id.empty() && id.find(u'\\') == std::u16string::npos;
}

DWORD StoredNetwork(const RegistryKey &profile)
{
    // A missing "Network" value and a stored 0 both come out as GSM, so such profiles are found
    // when GSM looks for a successor.
    return ProfileNetwork(profile.ReadDword(u"Network").value_or(MM1_NETWORK_GSM));
}

// Creates the key of a new profile under the smallest number above the last
// one given whose key does not exist yet, so no id is ever given twice, even
// by two processes at once: only the one that creates a key gets it.
RegistryKey CreateNumberedProfile(const RegistryKey &profiles, std::u16string *id)
{
    RegistryKey config = RegistryKey::Create(HKEY_LOCAL_MACHINE, kConfigKey);
    if (!config)
        return RegistryKey();
    // With 7 as the last number and a key "8" already there, the loop passes over 8 and gives out
    // 9. The counter stays when a profile is deleted, so its number is not used again.
    DWORD last = config.ReadDword(kLastProfileNumber).value_or(0);
    // The number wraps to 0 after the largest DWORD, which ends the loop without a profile.
    for (DWORD number = last + 1; number != 0; ++number) {
        std::string digits = std::to_string(number);
        std::u16string name(digits.begin(), digits.end());
        bool created = false;
        RegistryKey key = profiles.CreateSubKey(name, &created);
        if (!key)
            return RegistryKey();
        // An existing key belongs to some other profile and must not be overwritten, so the next
        // number is tried.
        if (!created)
            continue;
        config.WriteDword(kLastProfileNumber, number);
        *id = name;
        return key;
    }
    return RegistryKey();
}

// An empty id asks for a new number, and the chosen one is put into *id. A given id is opened or
// created as it is, so saving under a known id updates that profile.
RegistryKey ProfileKeyFor(const RegistryKey &profiles, std::u16string *id)
{
    if (id->empty())
        return CreateNumberedProfile(profiles, id);
    if (!IsValidId(*id))
        return RegistryKey();
    return profiles.CreateSubKey(*id);
}

void MakeCurrent(const std::u16string &id, DWORD network)
{
    LPCWSTR value = CurrentValue(network);
    // An unknown network has no value to hold its current profile, so nothing is recorded.
    if (!value)
        return;
    if (RegistryKey config = RegistryKey::Create(HKEY_LOCAL_MACHINE, kConfigKey))
        config.WriteText(value, id);
}

std::optional<std::u16string> FirstProfileOf(const RegistryKey &profiles, DWORD network)
{
    for (DWORD i = 0;; ++i) {
        std::optional<std::u16string> id = profiles.SubKeyName(i);
        if (!id)
            return std::nullopt;
        // The first match in enumeration order wins; running out of subkeys is the only way to end
        // without one.
        if (StoredNetwork(profiles.OpenSubKey(*id)) == network)
            return id;
    }
}

// After a profile is deleted, every network whose current profile it was
// gets the first remaining profile of that network, or none.
void HandOnCurrent(const RegistryKey &profiles, const std::u16string &deletedId)
{
    RegistryKey config = RegistryKey::Open(HKEY_LOCAL_MACHINE, kConfigKey);
    if (!config)
        return;
    // Both networks are checked, since nothing keeps their values from naming the same profile.
    for (DWORD network : {DWORD(MM1_NETWORK_GSM), DWORD(MM1_NETWORK_CDMA)}) {
        LPCWSTR value = CurrentValue(network);
        std::optional<std::u16string> current = config.ReadText(value);
        // Registry key names ignore case, so the ids are compared the same way: a current "Abc" is
        // also hit by deleting "abc".
        if (!current || lstrcmpiW(current->c_str(), deletedId.c_str()) != 0)
            continue;
        // The deleted key must be gone by now, or this search could choose it again.
        if (std::optional<std::u16string> next = FirstProfileOf(profiles, network))
            config.WriteText(value, *next);
        else
            config.DeleteValue(value);
    }
}

}  // namespace

int StoredProfileCount()
{
    return int(RegistryKey::Open(HKEY_LOCAL_MACHINE, kProfilesKey).SubKeyCount());
}

bool LoadProfileAt(int index, MM1_CONFIG *cfg)
{
    // Cleared before any check, so each failing path leaves a zeroed record and no remains of the
    // caller's data.
    std::memset(cfg, 0, sizeof(*cfg));
    if (index < 0)
        return false;
    RegistryKey profiles = RegistryKey::Open(HKEY_LOCAL_MACHINE, kProfilesKey);
    std::optional<std::u16string> id = profiles.SubKeyName(DWORD(index));
    if (!id)
        return false;
    RegistryKey key = profiles.OpenSubKey(*id);
    if (!key)
        return false;
    ReadProfile(key, *id, cfg);
    return true;
}

bool SaveProfile(MM1_CONFIG *cfg, bool makeCurrent)
{
    if (ProfileName(*cfg).empty())
        return false;
    RegistryKey profiles = RegistryKey::Create(HKEY_LOCAL_MACHINE, kProfilesKey);
    if (!profiles)
        return false;
    // A local copy, because ProfileKeyFor may fill in a new number; cfg gets it only after the
    // values are written.
    std::u16string id = ProfileId(*cfg);
    RegistryKey key = ProfileKeyFor(profiles, &id);
    if (!key || !WriteProfile(key, *cfg))
        return false;
    SetProfileId(cfg, id);
    // Comes last, so a profile whose values could not be written does not become current.
    if (makeCurrent)
        MakeCurrent(id, ProfileNetwork(cfg->network));
    return true;
}

bool DeleteProfile(const MM1_CONFIG &cfg)
{
    std::u16string id = ProfileId(cfg);
    // An empty id names no profile, and one with a separator could name a key further down; both
    // are refused before the store is opened.
    if (!IsValidId(id))
        return false;
    RegistryKey profiles = RegistryKey::Open(HKEY_LOCAL_MACHINE, kProfilesKey);
    if (!profiles.OpenSubKey(id) || !profiles.DeleteSubKey(id))
        return false;
    HandOnCurrent(profiles, id);
    return true;
}

std::optional<std::u16string> CurrentProfileId(int network)
{
    LPCWSTR value = CurrentValue(DWORD(network));
    if (!value)
        return std::nullopt;
    std::optional<std::u16string> id = RegistryKey::Open(HKEY_LOCAL_MACHINE, kConfigKey).ReadText(value);
    // The stored id may be left over from a profile that no longer exists, so its key must open
    // before the id counts.
    if (!id || !IsValidId(*id) || !RegistryKey::Open(HKEY_LOCAL_MACHINE, kProfilesKey).OpenSubKey(*id))
        return std::nullopt;
    return id;
}

bool LoadCurrentProfile(int network, MM1_CONFIG *cfg)
{
    std::optional<std::u16string> id = CurrentProfileId(network);
    RegistryKey key = id ? RegistryKey::Open(HKEY_LOCAL_MACHINE, kProfilesKey).OpenSubKey(*id) : RegistryKey();
    if (!key)
        return false;
    ReadProfile(key, *id, cfg);
    // The network asked for overrides the one in the key, so the record agrees with the network
    // whose current profile it is.
    cfg->network = DWORD(network);
    return true;
}

}  // namespace mm1

namespace {

// Profile calls come from several threads; each works on the store alone.
std::mutex g_storeLock;

}  // namespace

using namespace mm1;

extern "C" {

int Tarvik_ProfileCount()
{
    std::lock_guard<std::mutex> hold(g_storeLock);
    return StoredProfileCount();
}

int Tarvik_LoadProfile(int index, MM1_CONFIG *cfg)
{
    if (!cfg)
        return 0;
    std::lock_guard<std::mutex> hold(g_storeLock);
    return LoadProfileAt(index, cfg) ? 1 : 0;
}

int Tarvik_SaveProfile(MM1_CONFIG *cfg, int makeCurrent)
{
    if (!cfg)
        return 0;
    std::lock_guard<std::mutex> hold(g_storeLock);
    return SaveProfile(cfg, makeCurrent != 0) ? 1 : 0;
}

int Tarvik_DeleteProfile(const MM1_CONFIG *cfg)
{
    if (!cfg)
        return 0;
    std::lock_guard<std::mutex> hold(g_storeLock);
    return DeleteProfile(*cfg) ? 1 : 0;
}

int Tarvik_GetCurrentProfileId(int network, WCHAR *out, int capacity)
{
    if (!out || capacity <= 0)
        return 0;
    // Set before the lookup, so the caller has an empty string whenever 0 is returned from here
    // on.
    out[0] = 0;
    std::lock_guard<std::mutex> hold(g_storeLock);
    std::optional<std::u16string> id = CurrentProfileId(network);
    // The closing NUL needs room too: an id of 3 characters wants a capacity of 4. An id that does
    // not fit is not cut but reported as none.
    if (!id || id->size() >= size_t(capacity))
        return 0;
    std::memcpy(out, id->c_str(), (id->size() + 1) * sizeof(WCHAR));
    return int(id->size());
}

// Returns 1 for a stored profile and 0 for the built-in one; cfg is filled in both cases, and only
// a null cfg leaves nothing filled.
int mm1_config_get_default(int network, MM1_CONFIG *cfg)
{
    if (!cfg)
        return 0;
    std::lock_guard<std::mutex> hold(g_storeLock);
    if (LoadCurrentProfile(network, cfg))
        return 1;
    *cfg = DefaultProfile(DWORD(network));
    return 0;
}

}  // extern "C"
