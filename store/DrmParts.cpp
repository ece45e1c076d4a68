/*
 * Wraps a received part in the OMA DRM header for its type, passes it to the shell's DRM store and
 * puts the stored result in the part's place. The install works on a temporary copy in the same
 * folder, so the part itself stays as received until the final move. The header routines read the
 * whole file, edit it in memory and write it back over itself. The last two functions copy the
 * process-wide consume record out and set it again around a nested load.
 */
#include "store/DrmParts.h"

#include <string>
#include <string_view>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/media/ShellDrm.h"
#include "platform/holders.h"
#include "platform/shell.h"
#include "store/MsgContent.h"

namespace {

constexpr char kMessageHeader[] = "Content-Type: application/vnd.oma.drm.message";
constexpr char kContentHeader[] = "Content-Type: application/vnd.oma.drm.content";
constexpr char kMessageType[] = "application/vnd.oma.drm.message";
constexpr char kContentType[] = "application/vnd.oma.drm.content";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

void ReportFailure(HWND owner, HRESULT code, LPCWSTR path)
{
    const ShellDrm &shell = ShellDrm::Get();
    DWORD status = 0;
    if (shell.handleError)
        shell.handleError(owner, code, path, 0, &status);
}

// The open empties an existing file, so a caller that rewrites a file must have read it into
// memory first. Zero bytes count as success and leave an empty file.
bool WriteWholeFile(LPCWSTR path, std::string_view bytes)
{
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(bytes.size());
    return size == 0 || (WriteFile(file.Get(), bytes.data(), size, &written, nullptr) && written == size);
}

// The header text of a kind, empty for a kind that has none.
std::string_view HeaderText(int kind)
{
    switch (kind) {
    case DRM_HEADER_MESSAGE:
    case DRM_HEADER_MESSAGE_ALT:
        return kMessageHeader;
    case DRM_HEADER_CONTENT:
        return kContentHeader;
    default:
        return {};
    }
}

// The match is exact, case included. Null or another type gives 0, for which HeaderText is empty
// and Drm_AddContentHeader leaves the file alone.
int HeaderKindOf(const char *contentType)
{
    if (!contentType)
        return 0;
    const std::string_view type(contentType);
    if (type == kMessageType)
        return DRM_HEADER_MESSAGE;
    if (type == kContentType)
        return DRM_HEADER_CONTENT;
    return 0;
}

// A part name names one file of its folder, and never one of the names the
// install itself works with.
bool IsPlainPartName(LPCWSTR fileName)
{
    // The comparison ignores case, as file names do. A part with a temporary name would be its own
    // copy target and be deleted with it.
    return Part_IsPlainFileName(fileName) && lstrcmpiW(fileName, DRM_TEMP_HEADER_FILE) != 0 &&
           lstrcmpiW(fileName, DRM_TEMP_CONTENT_FILE) != 0;
}

}  // namespace

BOOL Drm_AddContentHeader(LPCWSTR path, int kind)
{
    const std::string_view header = HeaderText(kind);
    if (header.empty() || !path || !Drm_IsSupported())
        return FALSE;
    std::string contents;
    if (!File_ReadAll(path, &contents))
        return FALSE;
    // FALSE also means that the header is already there, so it does not by itself tell of a
    // failure.
    if (std::string_view(contents).substr(0, header.size()) == header)
        return FALSE;
    // Leading line breaks would add to the blank line that ends the header: "\r\n\r\nabc" is
    // written as the header, one "\r\n\r\n" and "abc".
    std::string_view body(contents);
    while (body.substr(0, kLineEnd.size()) == kLineEnd)
        body.remove_prefix(kLineEnd.size());
    std::string wrapped;
    wrapped.reserve(header.size() + kHeaderEnd.size() + body.size());
    wrapped.append(header).append(kHeaderEnd).append(body);
    return WriteWholeFile(path, wrapped);
}

BOOL Drm_StripContentHeader(LPCWSTR path, int kind)
{
    const std::string_view header = HeaderText(kind);
    if (header.empty() || !path || !Drm_IsSupported())
        return FALSE;
    std::string contents;
    if (!File_ReadAll(path, &contents))
        return FALSE;
    std::string_view body(contents);
    if (body.substr(0, header.size()) != header)
        return FALSE;
    body.remove_prefix(header.size());
    // At most one blank line goes, and only directly after the header; whatever else follows stays
    // in the body.
    if (body.substr(0, kHeaderEnd.size()) == kHeaderEnd)
        body.remove_prefix(kHeaderEnd.size());
    return WriteWholeFile(path, body);
}

BOOL Drm_InstallPart(LPCWSTR folder, LPCWSTR fileName, CString *innerType, const char *contentType, HWND owner)
{
    if (!Drm_IsSupported() || !folder || !IsPlainPartName(fileName))
        return FALSE;
    const ShellDrm &shell = ShellDrm::Get();
    if (!shell.storeContent)
        return FALSE;
    const CString base = Path_WithBackslash(folder);
    const CString full = base + fileName;
    const CString headerCopy = base + DRM_TEMP_HEADER_FILE;
    const CString installed = base + DRM_TEMP_CONTENT_FILE;
    if (!File_Copy(full, headerCopy, FALSE)) {
        File_Delete(headerCopy);
        return FALSE;
    }
    // The result is not needed: a copy that has its header, or whose type has none, goes to the
    // store unchanged.
    Drm_AddContentHeader(headerCopy, HeaderKindOf(contentType));

    WCHAR type[FILEDRM_MAX_TYPE] = {};
    const HRESULT result = shell.storeContent(headerCopy, installed, nullptr, type);
    type[FILEDRM_MAX_TYPE - 1] = 0;
    // The header copy has served its purpose whether or not the store took it, so it goes before
    // the result is examined.
    File_Delete(headerCopy);
    if (FAILED(result)) {
        File_Delete(installed);
        // The report names the part's own path, since the temporary files are already gone.
        ReportFailure(owner, result, full);
        return FALSE;
    }
    // The installed container takes the part's place under the part's name.
    if (!MoveFileExW(installed, full, MOVEFILE_REPLACE_EXISTING)) {
        File_Delete(installed);
        return FALSE;
    }
    if (innerType)
        *innerType = type;
    return TRUE;
}

HRESULT Drm_ShowRights(HWND owner, LPCWSTR path)
{
    if (!path || !Drm_IsSupported())
        return 0;
    const ShellDrm &shell = ShellDrm::Get();
    return shell.showLicenseInfo ? shell.showLicenseInfo(owner, path) : 0;
}

BOOL Drm_SaveConsumeRequest(DRM_CONSUME *request, DWORD *flag)
{
    if (!request && !flag)
        return FALSE;
    // One snapshot serves both outputs, so the flag always belongs to the record handed out with
    // it.
    const DRM_CONSUME record = Drm_GetConsumeRecord();
    if (request)
        *request = record;
    if (flag)
        *flag = record.flag;
    return TRUE;
}

void Drm_RestoreConsumeRequest(DWORD count, ULONG_PTR value, DWORD mode, DWORD flag)
{
    // The record's field order differs from the parameter order: flag comes last in the call but
    // first in the record.
    Drm_SetConsumeRecord(DRM_CONSUME{flag, count, value, mode});
}
