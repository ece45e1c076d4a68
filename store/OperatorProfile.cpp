/*
 * Makes the MMS centre profile of the operator named in the settings the current one, and reports
 * the size limits of the current network's defaults. Selection needs a carrier entry, then a
 * registry lookup decides between picking a stored profile and building a new one. Both ways fill
 * one config object, save it, and then record the operator's name in a setting, which lets the
 * next selection skip the search.
 */
#include "store/OperatorProfile.h"

#include "core/files/RegUtils.h"
#include "core/net/Network.h"
#include "core/settings/CarrierList.h"
#include "core/settings/Settings.h"
#include "store/Mm1Config.h"

namespace {

const WCHAR kProfilesKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting";

CString ReadSetting(int id)
{
    CString text;
    Config_GetString(id, &text, CONFIG_STRING_CHARS);
    return text;
}

// The operator's profile already exists: make it current unless it was the
// last one made current.
void SelectExistingProfile(CMm1Config *config, const CString &operatorName)
{
    // Written below after SaveProfile, so a match, ignoring case, means the profile needs no
    // second search. An empty value never matches.
    CString bak = ReadSetting(SETTING_STRING_OPERATOR_BAK_NAME);
    if (!bak.IsEmpty() && lstrcmpiW(bak, operatorName) == 0)
        return;
    int count = Mm1Config_GetProfileCount();
    for (int i = 0; i < count; ++i) {
        config->LoadProfileChecked(i);
        CString name;
        config->GetProfileName(&name);
        if (lstrcmpiW(name, operatorName) == 0) {
            config->SaveProfile(1);
            Config_SetString(SETTING_STRING_OPERATOR_BAK_NAME, operatorName, FALSE);
            return;
        }
        // The same object takes the next index, so the rejected profile is dropped first.
        config->Clear();
    }
}

struct CarrierEntry {
    CString name;
    CString gateway;
    CString mmscUri;
    int wap1Port = 0;
    int wap2Port = 0;
};

// A new profile keyed by the operator's name, from its carrier entry and the
// current network's defaults, so that it belongs to that network.
void CreateProfile(CMm1Config *config, const CString &operatorName, const CarrierEntry &entry)
{
    // Kept apart from config: just the size limits, connection name and network are taken over.
    CMm1Config defaults;
    defaults.LoadDefaults(Net_GetCurrentNetwork());

    config->SetProfileName(entry.name.IsEmpty() ? operatorName : entry.name);
    config->SetProfileId(operatorName);
    config->SetGateway(entry.gateway);
    config->SetMmscUri(entry.mmscUri);
    // Only a negative wap2Port selects WAP 1: ports 9201 and -1 give wap2 0 and port 9201, while
    // 9201 and 8080 give wap2 1 and port 8080.
    bool wap2 = entry.wap2Port >= 0;
    config->SetWap2(wap2 ? 1 : 0);
    config->SetPort(static_cast<DWORD>(wap2 ? entry.wap2Port : entry.wap1Port));
    config->SetMaxSendSize(defaults.GetMaxSendSize());
    config->SetMaxRecvSize(defaults.GetMaxRecvSize());
    CString connection;
    defaults.GetConnectionName(&connection);
    config->SetConnectionName(connection);
    config->m_config.network = defaults.m_config.network;

    config->SaveProfile(1);
    Config_SetString(SETTING_STRING_OPERATOR_BAK_NAME, operatorName, FALSE);
    config->Clear();
}

}  // namespace

BOOL Config_SelectOperatorMmscProfile()
{
    CString operatorName = ReadSetting(SETTING_STRING_CURRENT_OPERATOR);
    if (operatorName.IsEmpty() || !Config_HasCarrierEntry(operatorName))
        return FALSE;
    // Values the entry lacks are taken as empty or as their defaults.
    CarrierEntry entry;
    Config_ReadCarrierEntry(operatorName, &entry.name, &entry.gateway, &entry.mmscUri, &entry.wap1Port,
                            &entry.wap2Port);

    CMm1Config config;
    if (Reg_FindSubkey(kProfilesKey, operatorName, HKEY_LOCAL_MACHINE))
        SelectExistingProfile(&config, operatorName);
    else
        CreateProfile(&config, operatorName, entry);
    // Also reached when the profile was already current and nothing was written.
    return TRUE;
}

DWORD Config_GetMaxSendSize()
{
    CMm1Config config;
    config.LoadDefaults(Net_GetCurrentNetwork());
    return config.GetMaxSendSize();
}

DWORD Config_GetMaxRecvSize()
{
    CMm1Config config;
    config.LoadDefaults(Net_GetCurrentNetwork());
    return config.GetMaxRecvSize();
}
