/*
 * Builds the path for a new voice recording and turns a byte budget into a size limit, reading the
 * settings afresh at each call. Temporary and kept recordings share one stem and one choice of
 * extension.
 */
#include "core/files/RecordFiles.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/files/FileSpace.h"
#include "core/files/PathUtils.h"
#include "core/settings/Settings.h"

namespace {

constexpr WCHAR kRecordStem[] = u"record";
// What a QCELP file holds before its first frame.
constexpr int64_t kQcelpHeaderBytes = 229;

LPCWSTR RecordExtension()
{
    return Config_GetDword(SETTING_DWORD_RECORD_TYPE) ? u".amr" : u".qcp";
}

}  // namespace

BOOL Record_GetTempFileName(CString *out)
{
    if (!out)
        return FALSE;
    // The name is completed even when the folder could not be made, so only the result tells
    // whether it is usable.
    const BOOL made = Path_GetContentTempFolder(out);
    *out += kRecordStem;
    *out += RecordExtension();
    return made;
}

BOOL Record_MakeNewFileName(CString *out)
{
    if (!out)
        return FALSE;
    if (!Config_GetDword(SETTING_DWORD_ENABLE_SAVE_RECORD))
        return Record_GetTempFileName(out);
    Config_GetFolderUnlessBlank(SETTING_FOLDER_RECORD, out);
    if (out->IsEmpty())
        Config_GetFolderUnlessBlank(SETTING_FOLDER_SOUND, out);
    if (out->IsEmpty())
        return FALSE;
    *out = Path_WithBackslash(*out) + kRecordStem + RecordExtension();
    return Path_MakeUniqueFileName(out);
}

int Record_GetSizeLimit(DWORD budget)
{
    // Signed and 64 bits wide, so a budget below the header goes negative and ends as 0 where a
    // DWORD would wrap. With type 0, ratio 50 and budget 1029, the limit is 800 * 50 / 100 = 400.
    int64_t limit = int64_t(budget);
    if (!Config_GetDword(SETTING_DWORD_RECORD_TYPE))
        limit -= kQcelpHeaderBytes;
    if (limit <= 0)
        return 0;
    // Both factors fit 32 bits, so their product fits an unsigned 64.
    const uint64_t scaled = uint64_t(limit) * Config_GetDword(SETTING_DWORD_RECORD_RATIO) / 100;
    return int(std::min<uint64_t>(scaled, INT_MAX));
}
