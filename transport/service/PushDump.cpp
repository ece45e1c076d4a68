#include "transport/service/PushDump.h"

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/holders.h"

namespace {

constexpr int kSeriesLength = 10;

LPCWSTR BaseNameOf(int kind)
{
    switch (kind) {
    case PUSH_KIND_NOTIFICATION:
        return u"wappush_notification.dat";
    case PUSH_KIND_DELIVERY_REPORT:
        return u"wappush_deliveryreport.dat";
    case PUSH_KIND_READ_REPORT:
        return u"wappush_readreport.dat";
    case PUSH_KIND_GENERAL:
        return u"wappush_generalSMS.dat";
    default:
        return u"wappush_unknown.dat";
    }
}

CString Candidate(LPCWSTR folder, const CString &stem, int n, const CString &extension)
{
    CString path;
    path.Format(u"%s%s_%d%s", folder, static_cast<LPCWSTR>(stem), n, static_cast<LPCWSTR>(extension));
    return path;
}

// The last-write time of a file, or false when it does not exist.
bool LastWritten(LPCWSTR path, FILETIME *written)
{
    WIN32_FIND_DATAW found{};
    FindHandle search(FindFirstFileW(path, &found));
    if (!search)
        return false;
    *written = found.ftLastWriteTime;
    return true;
}

}  // namespace

BOOL File_PickRotatingName(LPCWSTR folder, LPCWSTR baseName, CString *out)
{
    if (!folder || !baseName || !*baseName || !out)
        return FALSE;
    const CString base(baseName);
    const int dot = base.ReverseFind(u'.');
    const CString stem = dot < 0 ? base : base.Left(dot);
    const CString extension = dot < 0 ? CString() : base.Mid(dot);
    int oldest = 0;
    FILETIME oldestTime{};
    for (int n = 0; n < kSeriesLength; ++n) {
        const CString path = Candidate(folder, stem, n, extension);
        FILETIME written{};
        if (!LastWritten(path, &written)) {
            *out = path;
            return TRUE;
        }
        if (n == 0 || CompareFileTime(&written, &oldestTime) < 0) {
            oldest = n;
            oldestTime = written;
        }
    }
    *out = Candidate(folder, stem, oldest, extension);
    return TRUE;
}

BOOL Transport_DumpPushPdu(int kind, const BYTE *body, DWORD length)
{
    if (!Config_GetDword(SETTING_DWORD_ENABLE_DEBUG) || !body)
        return FALSE;
    CString folder, path;
    Config_GetFolder(SETTING_FOLDER_DEBUG, &folder);
    if (!File_PickRotatingName(folder, BaseNameOf(kind), &path))
        return FALSE;
    FileHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return FALSE;
    DWORD written = 0;
    SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    const BOOL whole = WriteFile(file.Get(), body, length, &written, nullptr) && written == length;
    FlushFileBuffers(file.Get());
    return whole && file.Close();
}
