/*
 * Wraps the protocol library's configuration record and the profiles the library keeps. Setters
 * and getters move text between strings and the fixed-size fields of the record; a setter changes
 * only memory, and SaveProfile hands the record to the library. Overlong text is cut so that a NUL
 * still fits, and reads are bounded by the field size. The functions at the end keep size limits
 * for each profile in the registry, with the general limits as the fallback.
 */
#include "store/Mm1Config.h"

#include <cstring>

#include "core/net/Mm1Library.h"
#include "core/settings/SettingsTables.h"
#include "core/files/RegUtils.h"
#include "store/OperatorProfile.h"

namespace {

const DWORD kLibraryMarker = 1000;

// A text field holds one character fewer than its size so that a NUL
// always follows.
template <int N>
BOOL SetWideField(WCHAR (&field)[N], LPCWSTR text)
{
    // Null or empty text is refused and the field keeps its value.
    if (!text || !*text)
        return FALSE;
    // Clears the whole field, so that no tail of a longer old value is left behind the new NUL.
    std::memset(field, 0, sizeof field);
    lstrcpynW(field, text, N);
    return TRUE;
}

// The library may hand back a field without its NUL.
template <class T, int N>
int FieldLength(const T (&field)[N])
{
    // A field of 64 without a NUL gives 64; the bound is tested before the character is read.
    int length = 0;
    while (length < N && field[length])
        ++length;
    return length;
}

// A surrogate pair is one character.
int CharUnits(LPCWSTR p)
{
    // p[1] is read only after a high surrogate, so at worst it is the NUL. A lone surrogate counts
    // as one unit.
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
        // Stands in when the call converts nothing. Each character takes one byte, a surrogate
        // pair too: of 70 characters 63 are stored, and field[63] stays NUL.
        char byte = '?';
        WideCharToMultiByte(CP_ACP, 0, p, CharUnits(p), &byte, 1, nullptr, nullptr);
        field[used++] = byte;
    }
    return TRUE;
}

void CopyAnsiField(const char (&field)[64], CString *out)
{
    if (!out)
        return;
    out->Empty();
    const int length = FieldLength(field);
    WCHAR wide[65] = {};
    // An explicit length is passed because the field may lack its NUL; the count returned then
    // includes none. An empty field skips the call, which rejects a length of 0.
    int made = length ? MultiByteToWideChar(CP_ACP, 0, field, length, wide, 64) : 0;
    *out = CString(wide, made > 0 ? made : 0);
}

void CopyWideField(const WCHAR (&field)[64], CString *out)
{
    if (!out)
        return;
    *out = CString(field, FieldLength(field));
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

// Also zeroes reserved1076 and changeable, so the record is not that of a newly constructed
// object.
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
    // Cleared before the index is checked, so a refused index leaves an empty record and not the
    // profile loaded earlier.
    Clear();
    int count = Mm1_ProfileCount();
    if (count <= 0 || index < 0 || index >= count)
        return FALSE;
    return Mm1_LoadProfile(index, &m_config);
}

BOOL CMm1Config::LoadProfileChecked(int index)
{
    // Returns before LoadProfile can clear the record, so the values loaded earlier stay.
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

BOOL CMm1Config::SetOrClearGateway(LPCWSTR text)
{
    // Null or empty text clears the gateway, where SetGateway would refuse it and keep the old
    // one.
    if (text && *text)
        return SetGateway(text);
    std::memset(m_config.gateway, 0, sizeof m_config.gateway);
    return TRUE;
}

BOOL CMm1Config::SetPortOrTimeout(DWORD value)
{
    m_config.portOrTimeout = value;
    return TRUE;
}

BOOL CMm1Config::SetLogOption(DWORD value)
{
    m_config.logOption = value;
    return TRUE;
}

BOOL CMm1Config::SetLogFolder(LPCWSTR text)
{
    return SetWideField(m_config.logFolder, text);
}

BOOL CMm1Config::SetNetwork(DWORD value)
{
    m_config.network = value;
    return TRUE;
}

void CMm1Config::GetProfileId(CString *out) const
{
    CopyWideField(m_config.profileId, out);
}

void CMm1Config::GetGateway(CString *out) const
{
    CopyAnsiField(m_config.gateway, out);
}

void CMm1Config::GetMmscUri(CString *out) const
{
    CopyAnsiField(m_config.mmscUri, out);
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

BOOL Mm1Config_DeleteProfile(int index)
{
    if (index < 0 || index >= Mm1_ProfileCount())
        return FALSE;
    CMm1Config profile;
    // The library deletes by record and not by index, so the profile has to be loaded first.
    profile.LoadProfile(index);
    Mm1_DeleteProfile(&profile.m_config);
    return TRUE;
}

CString Mm1Config_GetCurrentProfileId(int network)
{
    WCHAR id[64] = {};
    Mm1_GetCurrentProfileId(network, id, 64);
    // Ends the text even if the library filled all 64 characters; if it wrote nothing, the zeroed
    // buffer gives an empty id.
    id[63] = 0;
    return CString(id);
}

namespace {

CString ProfileKey(LPCWSTR profileId)
{
    // Prefix and id are joined directly, so any separator must be part of the prefix. A null id
    // gives the prefix alone.
    CString key;
    key.Format(u"%s%s", Setting_SizeNameKeyPrefix(), profileId ? profileId : u"");
    return key;
}

}  // namespace

DWORD Config_GetProfileSize(int index, LPCWSTR profileId)
{
    const SETTING_SIZE_NAME *row = Setting_FindSizeName(index);
    // An unknown index gives 0 and not a general limit, as no row tells send from receive.
    if (!row)
        return 0;
    const DWORD fallback = row->isSend ? Config_GetMaxSendSize() : Config_GetMaxRecvSize();
    // A read must not make a key: the library takes every key there for a
    // profile.
    const CString key = ProfileKey(profileId);
    if (!profileId || !*profileId || !Reg_SubKeyExists(key, HKEY_LOCAL_MACHINE))
        return fallback;
    // The fallback is passed on for a profile key that exists but lacks this value.
    return Reg_ReadDword(key, row->valueName, fallback, HKEY_LOCAL_MACHINE);
}

BOOL Config_SetProfileSize(int index, LPCWSTR profileId, DWORD value)
{
    // Uses the same row and key as Config_GetProfileSize, so with a non-empty id a stored value is
    // what the next read returns.
    const SETTING_SIZE_NAME *row = Setting_FindSizeName(index);
    if (!row)
        return FALSE;
    return Reg_WriteDword(ProfileKey(profileId), row->valueName, value, TRUE, HKEY_LOCAL_MACHINE);
}
