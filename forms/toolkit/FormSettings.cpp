/*
 * Reads and writes the forms' settings and keeps no copy of them here. Folder and icon functions
 * look an id up in a settings table whose row names the registry key or value; numeric settings go
 * by id through Config_GetDword and Config_SetDword. When expiry times are absolute, saving turns
 * one into the time left, and loading factory defaults turns a time left into an absolute time.
 * The clip limit combines send size, capped ratio and the camera profile's byte rate.
 */
#include "forms/toolkit/FormSettings.h"

#include <algorithm>

#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "core/net/MessageTime.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "store/MsgProps.h"
#include "store/OperatorProfile.h"
#include "store/SendDefaults.h"

namespace {

constexpr BYTE kSenderHidden = 128;
constexpr BYTE kSenderShown = 129;
// Below 100 so that the clip leaves room for the rest of the message.
constexpr DWORD kMaxVideoRatio = 95;

constexpr WCHAR kBytesPerSecond[] = u"VideoAudioFileSizePerSecond";

// Seconds since 1970 of the device's local time now.
LONGLONG NowSeconds()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return Time_SystemTimeToSeconds(&now, nullptr);
}

BOOL ExpiryIsAbsolute()
{
    return Config_GetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE) != 0;
}

// An absolute expiry time is kept as the time left: never negative.
DWORD StoredExpiry(DWORD expiry)
{
    if (!ExpiryIsAbsolute() || expiry == 0)
        return expiry;
    // The subtraction is signed 64-bit, so a time already past clamps to 0 instead of wrapping:
    // 3600 seconds ahead stores 3600, 60 seconds ago stores 0.
    return DWORD(std::max<LONGLONG>(LONGLONG(expiry) - NowSeconds(), 0));
}

// Opposite of StoredExpiry: with absolute times a factory value of 86400 becomes the local time
// one day from now, while 0 stays 0 rather than becoming the present moment.
DWORD FactoryExpiry()
{
    DWORD expiry = Config_GetDword(SETTING_DWORD_EXPIRY_TIME_FACTORY);
    if (!ExpiryIsAbsolute() || expiry == 0)
        return expiry;
    return DWORD(expiry + NowSeconds());
}

// Gives -1 for a kind not listed, which makes Config_GetMediaFolder leave the caller's path in
// place.
int FolderOfMediaKind(int mediaKind)
{
    switch (uint32_t(mediaKind)) {
    case MEDIA_KIND_PICTURE:
        return SETTING_FOLDER_PICTURE;
    case MEDIA_KIND_SOUND:
        return SETTING_FOLDER_SOUND;
    case MEDIA_KIND_VIDEO:
        return SETTING_FOLDER_VIDEO;
    case MEDIA_KIND_OTHER:
        return SETTING_FOLDER_GENERIC;
    case uint32_t(MEDIA_KIND_UNKNOWN):
        return SETTING_FOLDER_UNKNOWN;
    default:
        return -1;
    }
}

}  // namespace

BOOL Config_SetCurrentFolder(int index, LPCWSTR path, BOOL flush)
{
    const SETTING_CURRENT_FOLDER *row = Setting_FindCurrentFolder(index);
    if (!row || !path)
        return FALSE;
    return Reg_WriteString(Setting_CurrentFolderKeyPath(), row->valueName, path, flush, HKEY_LOCAL_MACHINE);
}

CString *Config_GetCurrentFolder(int index, CString *out)
{
    if (!out)
        return out;
    out->Empty();
    const SETTING_CURRENT_FOLDER *row = Setting_FindCurrentFolder(index);
    if (!row)
        return out;
    // The fallback below is not written back, so the remembered path counts again if its folder
    // returns.
    Reg_ReadString(Setting_CurrentFolderKeyPath(), row->valueName, out, MAX_PATH, HKEY_LOCAL_MACHINE);
    // A folder deleted since it was used sends the user back to the default.
    if (out->IsEmpty() || !File_Exists(*out))
        Config_GetFolder(row->fallbackFolderId, out);
    return out;
}

BOOL Config_GetMediaFolder(CString *out, int mediaKind)
{
    if (!out)
        return FALSE;
    if (uint32_t(mediaKind) == MEDIA_KIND_TEXT) {
        Config_GetFolder(SETTING_FOLDER_CANNED_TEXT, out);
        return TRUE;
    }
    int folder = FolderOfMediaKind(mediaKind);
    if (folder >= 0)
        Config_GetFolder(folder, out);
    // Emptiness is tested first because the index of the last character would be -1 in an empty
    // string.
    if (out->IsEmpty() || (*out)[out->GetLength() - 1] != u'\\')
        *out += u'\\';
    return TRUE;
}

BOOL Config_GetUiCustomization(int elementId, CString *libraryPath, UINT *iconId, POINT *position)
{
    const SETTING_CUSTOM_KEY *row = Setting_FindCustomKey(elementId);
    if (!row || !libraryPath || !iconId || !position)
        return FALSE;
    Reg_ReadString(row->keyPath, u"ResDll", libraryPath, MAX_PATH, HKEY_LOCAL_MACHINE);
    if (libraryPath->IsEmpty())
        return FALSE;
    *iconId = Reg_ReadDword(row->keyPath, u"ResID", 0, HKEY_LOCAL_MACHINE);
    // position is written only once both checks pass, but libraryPath and iconId have already
    // changed if this returns FALSE.
    if (*iconId == 0)
        return FALSE;
    // The cast lets a stored DWORD carry a negative offset: 0xFFFFFFFF becomes -1.
    position->x = LONG(Reg_ReadDword(row->keyPath, u"positionX", 0, HKEY_LOCAL_MACHINE));
    position->y = LONG(Reg_ReadDword(row->keyPath, u"positionY", 0, HKEY_LOCAL_MACHINE));
    return TRUE;
}

BOOL Config_SaveSendOptions(const MMS_SEND_OPTIONS *options)
{
    if (!options)
        return FALSE;
    const struct {
        int id;
        DWORD value;
    } values[] = {
        {SETTING_DWORD_NEED_DELIVERY_REPORT, options->deliveryReport},
        {SETTING_DWORD_NEED_READ_REPORT, options->readReport},
        {SETTING_DWORD_PRIORITY, options->priority},
        {SETTING_DWORD_EXPIRY_TIME, StoredExpiry(options->expiry)},
        {SETTING_DWORD_MESSAGE_CLASS, options->mmsClass},
        {SETTING_DWORD_SEND_ANONYMOUSLY, options->senderVisibility == kSenderHidden ? 1u : 0u},
    };
    BOOL written = TRUE;
    // The write stands left of &&, so one failure does not skip the remaining values; earlier
    // writes are not undone either.
    for (const auto &v : values)
        written = Config_SetDword(v.id, v.value, TRUE) && written;
    return written;
}

BOOL Config_LoadFactorySendOptions(MMS_SEND_OPTIONS *options)
{
    if (!options)
        return FALSE;
    options->deliveryReport = Config_GetDword(SETTING_DWORD_NEED_DELIVERY_REPORT_FACTORY);
    options->readReport = Config_GetDword(SETTING_DWORD_NEED_READ_REPORT_FACTORY);
    // A device without factory values for these resets them to what a
    // message without them carries, never to the unsendable built-in 0.
    options->priority = BYTE(Msg_ReadSendOptionDefault(SETTING_DWORD_PRIORITY_FACTORY, MMS_PRIORITY_NORMAL));
    options->mmsClass = BYTE(Msg_ReadSendOptionDefault(SETTING_DWORD_MESSAGE_CLASS_FACTORY, MMS_CLASS_PERSONAL));
    options->senderVisibility = Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY_FACTORY) ? kSenderHidden : kSenderShown;
    options->expiry = FactoryExpiry();
    return TRUE;
}

DWORD Config_GetContentClassLimit(int contentClass)
{
    // Class 2 reads the id base + 2, so the limits' ids must stay consecutive.
    return Config_GetDword(SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE + contentClass);
}

DWORD Config_GetVideoFileRatio()
{
    return std::min(Config_GetDword(SETTING_DWORD_VIDEO_FILE_RATIO), kMaxVideoRatio);
}

DWORD Camera_GetMaxVideoSeconds()
{
    const SETTING_DWORD *profiles = Setting_FindDword(SETTING_DWORD_CAMERA_VIDEO_PROFILE);
    if (!profiles)
        return 0;
    CString key;
    // The profile number names a subkey: profile 2 reads from subkey 2 of keyPath.
    key.Format(u"%s\\%d", profiles->keyPath, int(Config_GetDword(SETTING_DWORD_CAMERA_VIDEO_PROFILE)));
    ULONGLONG bytesPerSecond = Reg_ReadDword(key, kBytesPerSecond, 0, HKEY_LOCAL_MACHINE);
    // Without a rate the clip has no time limit; the size budget still bounds it.
    if (bytesPerSecond == 0)
        return 0;
    // The 100 undoes the percentage, and the 64-bit product avoids a 32-bit overflow. A
    // 300000-byte limit at 95 percent and 20000 bytes per second gives 28500000 / 2000000, cut
    // down to 14 seconds.
    return DWORD(ULONGLONG(Config_GetMaxSendSize()) * Config_GetVideoFileRatio() / (bytesPerSecond * 100));
}

BOOL Camera_HasSensor()
{
    // Unless this setting asks for the check, a sensor is assumed and its type is not read.
    if (Config_GetDword(SETTING_DWORD_NEED_JUDGE_CAMERA_SENSOR) == 0)
        return TRUE;
    return Config_GetDword(SETTING_DWORD_CAMERA_SENSOR_TYPE) != 0;
}

BOOL Config_DeleteIpcMarker()
{
    return Config_ClearIpcMarker();
}
