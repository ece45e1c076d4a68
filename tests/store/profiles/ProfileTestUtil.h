// Registry and protocol-library helpers of the profile tests.
#pragma once

#include <optional>
#include <string>

#include "core/files/RegUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/SettingsTestUtil.h"
#include "store/Mm1Config.h"

inline const WCHAR kMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
inline const WCHAR kCarrierListKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\CarrierList";

// Selects the network the core sees as current.
inline void SetCurrentNetwork(DWORD multiNetwork, DWORD lastScanned)
{
    Reg_WriteDword(kUiKey, u"MultiNetworkFlag", multiNetwork, FALSE, HKEY_LOCAL_MACHINE);
    Reg_WriteDword(u"\\Security\\RIL", u"LastScannedNetworkType", lastScanned, FALSE, HKEY_LOCAL_MACHINE);
}

struct ProfileDesc {
    LPCWSTR id;  // empty: the library assigns one
    LPCWSTR name;
    int network;
    DWORD maxSendSize;
    DWORD maxRecvSize;
    LPCWSTR connection;
};

// Stores a profile through the protocol library; 1 when it was stored.
inline int StoreProfile(const ProfileDesc &desc, int makeCurrent)
{
    CMm1Config config;
    if (*desc.id)
        config.SetProfileId(desc.id);
    config.SetProfileName(desc.name);
    config.SetMaxSendSize(desc.maxSendSize);
    config.SetMaxRecvSize(desc.maxRecvSize);
    if (desc.connection)
        config.SetConnectionName(desc.connection);
    config.m_config.network = static_cast<DWORD>(desc.network);
    return config.SaveProfile(makeCurrent);
}

// A record's text field, which need not end with a NUL.
inline std::u16string FieldText(const WCHAR (&field)[64])
{
    size_t length = 0;
    while (length < 64 && field[length])
        ++length;
    return std::u16string(field, length);
}

inline std::u16string CurrentProfileId(int network)
{
    WCHAR id[64] = {};
    Mm1_GetCurrentProfileId(network, id, 64);
    return id;
}

// Loads the profile with this id.
inline bool FindProfile(const std::u16string &id, MM1_CONFIG *out)
{
    int count = Mm1_ProfileCount();
    for (int i = 0; i < count; ++i) {
        if (Mm1_LoadProfile(i, out) && FieldText(out->profileId) == id)
            return true;
    }
    return false;
}
