#include "store/Mm1Config.h"

#include <cstring>

#include "core/net/Mm1Library.h"

namespace {

const DWORD kLibraryMarker = 1000;

// Text fields hold at most 63 characters so that a NUL always follows.
BOOL SetWideField(WCHAR (&field)[64], LPCWSTR text)
{
    if (!text || !*text)
        return FALSE;
    std::memset(field, 0, sizeof field);
    lstrcpynW(field, text, 64);
    return TRUE;
}

// A surrogate pair is one character.
int CharUnits(LPCWSTR p)
{
    return p[0] >= 0xD800 && p[0] <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF ? 2 : 1;
}

BOOL SetAnsiField(char (&field)[64], LPCWSTR text)
{
    if (!text || !*text)
        return FALSE;
    std::memset(field, 0, sizeof field);
    // One character at a time, so that a cut never splits a conversion and
    // the 64th byte stays NUL. The ANSI code page has one byte a character.
    int used = 0;
    for (LPCWSTR p = text; *p && used < 63; p += CharUnits(p)) {
        char byte = '?';
        WideCharToMultiByte(CP_ACP, 0, p, CharUnits(p), &byte, 1, nullptr, nullptr);
        field[used++] = byte;
    }
    return TRUE;
}

void CopyWideField(const WCHAR (&field)[64], CString *out)
{
    if (!out)
        return;
    // The library may hand back a field without its NUL.
    int length = 0;
    while (length < 64 && field[length])
        ++length;
    *out = CString(field, length);
}

}  // namespace

CMm1Config::CMm1Config()
{
    std::memset(&m_config, 0, sizeof m_config);
    m_config.reserved1076 = kLibraryMarker;
    m_config.changeable = 1;
}

CMm1Config::~CMm1Config()
{
    std::memset(&m_config, 0, sizeof m_config);
}

void CMm1Config::Clear()
{
    std::memset(&m_config, 0, sizeof m_config);
}

BOOL CMm1Config::LoadDefaults(int network)
{
    Mm1_GetDefaultConfig(network, &m_config);
    return TRUE;
}

BOOL CMm1Config::LoadProfile(int index)
{
    Clear();
    int count = Mm1_ProfileCount();
    if (count <= 0 || index < 0 || index >= count)
        return FALSE;
    return Mm1_LoadProfile(index, &m_config);
}

BOOL CMm1Config::LoadProfileChecked(int index)
{
    if (Mm1_ProfileCount() < index)
        return FALSE;
    return LoadProfile(index);
}

int CMm1Config::SaveProfile(int flag)
{
    return Mm1_SaveProfile(&m_config, flag);
}

BOOL CMm1Config::SetProfileId(LPCWSTR text)
{
    return SetWideField(m_config.profileId, text);
}

BOOL CMm1Config::SetProfileName(LPCWSTR text)
{
    return SetWideField(m_config.profileName, text);
}

BOOL CMm1Config::SetConnectionName(LPCWSTR text)
{
    return SetWideField(m_config.connection, text);
}

BOOL CMm1Config::SetGateway(LPCWSTR text)
{
    return SetAnsiField(m_config.gateway, text);
}

BOOL CMm1Config::SetMmscUri(LPCWSTR text)
{
    return SetAnsiField(m_config.mmscUri, text);
}

BOOL CMm1Config::SetPort(DWORD value)
{
    m_config.port = value;
    return TRUE;
}

BOOL CMm1Config::SetMaxSendSize(DWORD value)
{
    m_config.maxSendSize = value;
    return TRUE;
}

BOOL CMm1Config::SetMaxRecvSize(DWORD value)
{
    m_config.maxRecvSize = value;
    return TRUE;
}

BOOL CMm1Config::SetWap2(DWORD value)
{
    m_config.wap2 = value;
    return TRUE;
}

void CMm1Config::GetProfileName(CString *out) const
{
    CopyWideField(m_config.profileName, out);
}

void CMm1Config::GetConnectionName(CString *out) const
{
    CopyWideField(m_config.connection, out);
}

int Mm1Config_GetProfileCount()
{
    return Mm1_ProfileCount();
}
