#include "store/DrmParts.h"

#include <mutex>
#include <string>
#include <string_view>

#include "core/FileUtils.h"
#include "core/Global.h"
#include "core/PathUtils.h"
#include "core/Settings.h"
#include "core/ShellDrm.h"
#include "platform/holders.h"
#include "platform/shell.h"
#include "store/MediaTypes.h"
#include "store/MsgContent.h"

namespace {

constexpr char kMessageHeader[] = "Content-Type: application/vnd.oma.drm.message";
constexpr char kContentHeader[] = "Content-Type: application/vnd.oma.drm.content";
constexpr char kMessageType[] = "application/vnd.oma.drm.message";
constexpr char kContentType[] = "application/vnd.oma.drm.content";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";

// The request is written by one thread and read by the engine's and the
// picture loaders' threads; the lock keeps every reader from a half record.
std::mutex g_consumeLock;

bool DrmSupported()
{
    return Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM) != 0;
}

bool IsProtected(LPCWSTR path)
{
    const ShellDrm &shell = ShellDrm::Get();
    BOOL isDrm = FALSE;
    return shell.isDrm && SUCCEEDED(shell.isDrm(path, &isDrm)) && isDrm;
}

bool RightUsable(HWND owner, LPCWSTR path, DWORD right, DWORD flags)
{
    const ShellDrm &shell = ShellDrm::Get();
    DWORD status = 0;
    return shell.verifyRights && SUCCEEDED(shell.verifyRights(owner, path, right, flags, &status));
}

void ReportFailure(HWND owner, HRESULT code, LPCWSTR path)
{
    const ShellDrm &shell = ShellDrm::Get();
    DWORD status = 0;
    if (shell.handleError)
        shell.handleError(owner, code, path, 0, &status);
}

// The right that using a file of this type asks for; 0 for a type that is
// neither shown nor played.
DWORD UseRight(LPCWSTR path)
{
    switch (Media_Kind(Media_TypeFromExtension(path, TRUE))) {
    case MEDIA_KIND_PICTURE:
        return FDRRF_DISPLAY;
    case MEDIA_KIND_SOUND:
    case MEDIA_KIND_VIDEO:
        return FDRRF_PLAY;
    default:
        return 0;
    }
}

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
    return Part_IsPlainFileName(fileName) && lstrcmpiW(fileName, DRM_TEMP_HEADER_FILE) != 0 &&
           lstrcmpiW(fileName, DRM_TEMP_CONTENT_FILE) != 0;
}

DRM_CONSUME ReadConsumeRecord()
{
    std::lock_guard<std::mutex> hold(g_consumeLock);
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_DrmConsume : DRM_CONSUME{0, 0, 0, FDRRF_DISPLAY};
}

}  // namespace

int Drm_CheckFile(LPCWSTR path, BOOL withUi, HWND owner)
{
    if (!DrmSupported() || !path || !File_Exists(path) || !IsProtected(path))
        return DRM_CHECK_NONE;
    const DWORD flags = withUi ? 0 : 1;
    return RightUsable(owner, path, FDRRF_FORWARD, flags) ? DRM_CHECK_FORWARDABLE : DRM_CHECK_LOCKED;
}

BOOL Drm_CanUse(LPCWSTR path)
{
    if (Drm_CheckFile(path, FALSE, nullptr) == DRM_CHECK_NONE)
        return TRUE;
    const DWORD right = UseRight(path);
    if (right == 0)
        return FALSE;
    return RightUsable(nullptr, path, right, 1);
}

BOOL Drm_SetOpenOptions(BOOL consume, HWND owner, BOOL checkFirst)
{
    std::lock_guard<std::mutex> hold(g_consumeLock);
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global) {
        global->m_DrmConsume = DRM_CONSUME{static_cast<DWORD>(checkFirst), static_cast<DWORD>(consume),
                                           reinterpret_cast<ULONG_PTR>(owner), FDRRF_DISPLAY};
    }
    return TRUE;
}

DRM_OPEN_OPTIONS Drm_GetOpenOptions(DWORD right)
{
    const DRM_CONSUME record = ReadConsumeRecord();
    return DRM_OPEN_OPTIONS{static_cast<BOOL>(record.count), reinterpret_cast<HWND>(record.value), right};
}

void Drm_EngineOpenOptions(DRM_OPEN_OPTIONS *options, LPCWSTR path, int use)
{
    if (!options)
        return;
    if (use == 1 || use == 2) {
        *options = DRM_OPEN_OPTIONS{0, nullptr, FDRRF_PLAY};
        return;
    }
    if (use != 0)
        return;
    *options = Drm_GetOpenOptions(FDRRF_PLAY);
    // A pending consume of usable protected content plays without prompting.
    if (options->consume && Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE && Drm_CanUse(path))
        options->ownerWindow = nullptr;
}

BOOL Drm_AddContentHeader(LPCWSTR path, int kind)
{
    const std::string_view header = HeaderText(kind);
    if (header.empty() || !path || !DrmSupported())
        return FALSE;
    std::string contents;
    if (!File_ReadAll(path, &contents))
        return FALSE;
    if (std::string_view(contents).substr(0, header.size()) == header)
        return FALSE;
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
    if (header.empty() || !path || !DrmSupported())
        return FALSE;
    std::string contents;
    if (!File_ReadAll(path, &contents))
        return FALSE;
    std::string_view body(contents);
    if (body.substr(0, header.size()) != header)
        return FALSE;
    body.remove_prefix(header.size());
    if (body.substr(0, kHeaderEnd.size()) == kHeaderEnd)
        body.remove_prefix(kHeaderEnd.size());
    return WriteWholeFile(path, body);
}

BOOL Drm_InstallPart(LPCWSTR folder, LPCWSTR fileName, CString *innerType, const char *contentType, HWND owner)
{
    if (!DrmSupported() || !folder || !IsPlainPartName(fileName))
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
    Drm_AddContentHeader(headerCopy, HeaderKindOf(contentType));

    WCHAR type[FILEDRM_MAX_TYPE] = {};
    const HRESULT result = shell.storeContent(headerCopy, installed, nullptr, type);
    type[FILEDRM_MAX_TYPE - 1] = 0;
    File_Delete(headerCopy);
    if (FAILED(result)) {
        File_Delete(installed);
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
