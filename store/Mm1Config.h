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
    BOOL SetMmscUri(LPCWSTR text);
    BOOL SetPort(DWORD value);
    BOOL SetMaxSendSize(DWORD value);
    BOOL SetMaxRecvSize(DWORD value);
    BOOL SetWap2(DWORD value);

    DWORD GetMaxSendSize() const { return m_config.maxSendSize; }
    DWORD GetMaxRecvSize() const { return m_config.maxRecvSize; }
    DWORD GetWap2() const { return m_config.wap2; }
    void GetProfileName(CString *out) const;
    void GetConnectionName(CString *out) const;

    MM1_CONFIG m_config;
};

int Mm1Config_GetProfileCount();
