/*
 * Decides whether a file is protected and whether a right to it can be used, by asking the shell's
 * DRM functions that ShellDrm holds. Drm_CheckFile is the gate: it sorts a path into unprotected,
 * locked or forwardable, and Drm_CanUse builds on it with the right that suits the file's type.
 * Beside these checks, one open request is kept in QVR_Global's m_DrmConsume. It is copied in and
 * out under one lock, and the options for the engine and the picture loaders are made from such a
 * copy.
 */
#include "core/media/DrmChecks.h"

#include <mutex>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/media/MediaTypes.h"
#include "core/media/ShellDrm.h"
#include "core/settings/Settings.h"
#include "platform/shell.h"

namespace {


// The request is written by one thread and read by the engine's and the
// picture loaders' threads; the lock keeps every reader from a half record.
std::mutex g_consumeLock;

bool IsProtected(LPCWSTR path)
{
    const ShellDrm &shell = ShellDrm::Get();
    BOOL isDrm = FALSE;
    // A missing shell function or a failed call counts as not protected.
    return shell.isDrm && SUCCEEDED(shell.isDrm(path, &isDrm)) && isDrm;
}

bool RightUsable(HWND owner, LPCWSTR path, DWORD right, DWORD flags)
{
    const ShellDrm &shell = ShellDrm::Get();
    DWORD status = 0;
    // Only the call's success decides; the status it fills in is dropped.
    return shell.verifyRights && SUCCEEDED(shell.verifyRights(owner, path, right, flags, &status));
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

}  // namespace

BOOL Drm_IsSupported()
{
    return Config_GetDword(SETTING_DWORD_IS_SUPPORT_DRM) != 0;
}

int Drm_CheckFile(LPCWSTR path, BOOL withUi, HWND owner)
{
    // These tests come before any rights query, so a null path or a missing file also ends as
    // DRM_CHECK_NONE.
    if (!Drm_IsSupported() || !path || !File_Exists(path) || !IsProtected(path))
        return DRM_CHECK_NONE;
    const DWORD flags = withUi ? 0 : 1;
    return RightUsable(owner, path, FDRRF_FORWARD, flags) ? DRM_CHECK_FORWARDABLE : DRM_CHECK_LOCKED;
}

BOOL Drm_CanUse(LPCWSTR path)
{
    // DRM_CHECK_NONE covers missing files too, so TRUE here does not prove that the file exists.
    if (Drm_CheckFile(path, FALSE, nullptr) == DRM_CHECK_NONE)
        return TRUE;
    const DWORD right = UseRight(path);
    // A protected file that is neither picture, sound nor video has no right to ask for and is
    // refused.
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

DRM_CONSUME Drm_GetConsumeRecord()
{
    std::lock_guard<std::mutex> hold(g_consumeLock);
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_DrmConsume : DRM_CONSUME{0, 0, 0, FDRRF_DISPLAY};
}

void Drm_SetConsumeRecord(const DRM_CONSUME &record)
{
    std::lock_guard<std::mutex> hold(g_consumeLock);
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global)
        global->m_DrmConsume = record;
}

DRM_OPEN_OPTIONS Drm_GetOpenOptions(DWORD right)
{
    // Works on a copy, so the lock is already released when the options are built.
    const DRM_CONSUME record = Drm_GetConsumeRecord();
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
