// One MMS centre profile of the protocol library, held in the library's own
// record and read and written through it.
#pragma once

#include "core/text/CString.h"
#include "tarvik/Tarvik.h"

class CMm1Config {
public:
    CMm1Config();
    virtual ~CMm1Config();
    CMm1Config(const CMm1Config &) = delete;
    CMm1Config &operator=(const CMm1Config &) = delete;

    void Clear();
    BOOL LoadDefaults(int network);
    BOOL LoadProfile(int index);
    BOOL LoadProfileChecked(int index);
    int SaveProfile(int flag);

    BOOL SetProfileId(LPCWSTR text);
    BOOL SetProfileName(LPCWSTR text);
    BOOL SetConnectionName(LPCWSTR text);
    BOOL SetGateway(LPCWSTR text);
    // SetGateway that takes an empty text as no gateway.
    BOOL SetOrClearGateway(LPCWSTR text);
    BOOL SetMmscUri(LPCWSTR text);
    BOOL SetPort(DWORD value);
    BOOL SetMaxSendSize(DWORD value);
    BOOL SetMaxRecvSize(DWORD value);
    BOOL SetWap2(DWORD value);

    BOOL SetPortOrTimeout(DWORD value);
    BOOL SetLogOption(DWORD value);
    // At most 255 characters; 0 and nothing changed for an empty text.
    BOOL SetLogFolder(LPCWSTR text);
    BOOL SetNetwork(DWORD value);

    DWORD GetPort() const { return m_config.port; }
    DWORD IsChangeable() const { return m_config.changeable; }
    DWORD GetNetwork() const { return m_config.network; }
    void GetProfileId(CString *out) const;
    // The 8-bit fields as the ANSI code page reads them.
    void GetGateway(CString *out) const;
    void GetMmscUri(CString *out) const;
    DWORD GetMaxSendSize() const { return m_config.maxSendSize; }
    DWORD GetMaxRecvSize() const { return m_config.maxRecvSize; }
    DWORD GetWap2() const { return m_config.wap2; }
    void GetProfileName(CString *out) const;
    void GetConnectionName(CString *out) const;

    MM1_CONFIG m_config;
};

int Mm1Config_GetProfileCount();
// Deletes the profile at index of the library; 0 past the last one.
BOOL Mm1Config_DeleteProfile(int index);
// The id of the network's current profile; empty when it has none.
CString Mm1Config_GetCurrentProfileId(int network);

// A profile's default message sizes (index 0-5 of the size-name table) under
// its key; the operator's limits when it has none. 0 for another index.
DWORD Config_GetProfileSize(int index, LPCWSTR profileId);
BOOL Config_SetProfileSize(int index, LPCWSTR profileId, DWORD value);
