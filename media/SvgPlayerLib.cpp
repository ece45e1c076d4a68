/*
 * Keeps the player DLL loaded and turns each wrapper call into a call of the exported function
 * with the matching name. A wrapper asks Get for its entry, which goes through Lookup to the
 * cached address or to the module, then checks its pointer arguments and calls. Load has to
 * succeed before a wrapper can do anything but refuse. Load, Unload, IsLoaded and Lookup share the
 * module handle and the address table under one mutex.
 */
#include "media/SvgPlayerLib.h"

namespace {

// Indexed by Entry, so the names must stand in the enum's order: kStop is 15 and "VX_Stop" is the
// element at index 15. The assertion in Lookup catches a missing or extra name, but not two
// swapped ones, which would call a function through the wrong signature.
const char *const kEntryNames[] = {
    "VX_CreatePlayer", "VX_ReleasePlayer", "VX_OpenFile", "VX_CloseFile",     "VX_SelectFile",
    "VX_GetSVGInfo",   "VX_SetDisplayParam", "VX_GetFirstFrame", "VX_Play",    "VX_Pause",
    "VX_Pan",          "VX_InvalidateRect", "VX_SetEvent",      "VX_SetCallback", "VX_Pack",
    "VX_Stop",         "VX_ZoomByPoint",
};

constexpr int kRefused = -1;

}  // namespace

CSvgPlayerLib &CSvgPlayerLib::Instance()
{
    static CSvgPlayerLib library;
    return library;
}

BOOL CSvgPlayerLib::Load(LPCWSTR path)
{
    // Refused before the lock, so a module that is already loaded stays loaded.
    if (!path || !*path)
        return FALSE;
    std::lock_guard<std::mutex> hold(m_lock);
    // The old module goes first, so when the new path fails to load nothing is loaded afterwards.
    if (m_module)
        FreeLibrary(m_module);
    m_module = LoadLibraryW(path);
    // Cached addresses point into the freed module and must not outlive it, even when the same
    // file is loaded again.
    for (FARPROC &address : m_entries)
        address = nullptr;
    return m_module != nullptr;
}

void CSvgPlayerLib::Unload()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_module)
        return;
    FreeLibrary(m_module);
    m_module = nullptr;
    for (FARPROC &address : m_entries)
        address = nullptr;
}

BOOL CSvgPlayerLib::IsLoaded()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_module != nullptr;
}

FARPROC CSvgPlayerLib::Lookup(Entry entry)
{
    static_assert(sizeof(kEntryNames) / sizeof(kEntryNames[0]) == kEntryCount);
    // The lock covers the lookup and not the call made through the address. A player callback can
    // therefore use another wrapper without deadlock, but Unload and Load must not run while a
    // wrapper call is still in progress.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_module)
        return nullptr;
    // An entry the module lacks stays null in the table, so it is searched for again on the next
    // call.
    if (!m_entries[entry])
        m_entries[entry] = GetProcAddressA(m_module, kEntryNames[entry]);
    return m_entries[entry];
}

VX_PLAYER CSvgPlayerLib::CreatePlayer()
{
    auto fn = Get<VX_CreatePlayerProc>(kCreatePlayer);
    return fn ? fn() : nullptr;
}

int CSvgPlayerLib::ReleasePlayer(VX_PLAYER player)
{
    auto fn = Get<VX_ReleasePlayerProc>(kReleasePlayer);
    return fn && player ? fn(player) : kRefused;
}

VX_FILE CSvgPlayerLib::OpenFile(VX_PLAYER player, LPCWSTR path)
{
    auto fn = Get<VX_OpenFileProc>(kOpenFile);
    return fn && player && path ? fn(player, path) : nullptr;
}

int CSvgPlayerLib::CloseFile(VX_PLAYER player, VX_FILE file)
{
    auto fn = Get<VX_CloseFileProc>(kCloseFile);
    return fn && player && file ? fn(player, file) : kRefused;
}

int CSvgPlayerLib::SelectFile(VX_PLAYER player, VX_FILE file)
{
    auto fn = Get<VX_SelectFileProc>(kSelectFile);
    return fn && player && file ? fn(player, file) : 0;
}

int CSvgPlayerLib::GetSVGInfo(VX_PLAYER player, VX_SVG_INFO *info)
{
    auto fn = Get<VX_GetSVGInfoProc>(kGetSVGInfo);
    return fn && player && info ? fn(player, info) : kRefused;
}

int CSvgPlayerLib::SetDisplayParam(VX_PLAYER player, const VX_DISPLAY *display)
{
    auto fn = Get<VX_SetDisplayParamProc>(kSetDisplayParam);
    return fn && player && display ? fn(player, display) : kRefused;
}

int CSvgPlayerLib::GetFirstFrame(VX_PLAYER player, LPCWSTR path, const VX_DISPLAY *display)
{
    auto fn = Get<VX_GetFirstFrameProc>(kGetFirstFrame);
    return fn && player && path && display ? fn(player, path, display) : kRefused;
}

int CSvgPlayerLib::Play(VX_PLAYER player)
{
    auto fn = Get<VX_PlayProc>(kPlay);
    return fn && player ? fn(player) : kRefused;
}

int CSvgPlayerLib::Pause(VX_PLAYER player)
{
    auto fn = Get<VX_PauseProc>(kPause);
    return fn && player ? fn(player) : kRefused;
}

int CSvgPlayerLib::Stop(VX_PLAYER player)
{
    auto fn = Get<VX_StopProc>(kStop);
    return fn && player ? fn(player) : kRefused;
}

int CSvgPlayerLib::Pan(VX_PLAYER player, int dx, int dy)
{
    auto fn = Get<VX_PanProc>(kPan);
    return fn && player ? fn(player, dx, dy) : kRefused;
}

int CSvgPlayerLib::InvalidateRect(VX_PLAYER player, int left, int top, int right, int bottom)
{
    auto fn = Get<VX_InvalidateRectProc>(kInvalidateRect);
    return fn && player ? fn(player, left, top, right, bottom) : kRefused;
}

int CSvgPlayerLib::SetEvent(VX_PLAYER player, UINT message, int xOrKey, int y)
{
    auto fn = Get<VX_SetEventProc>(kSetEvent);
    return fn && player ? fn(player, message, xOrKey, y) : kRefused;
}

int CSvgPlayerLib::SetCallback(VX_PLAYER player, int kind, VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context)
{
    auto fn = Get<VX_SetCallbackProc>(kSetCallback);
    // A null context is passed on; only the callback itself is required.
    return fn && player && callback ? fn(player, kind, callback, context) : kRefused;
}

int CSvgPlayerLib::Pack(VX_PLAYER player, LPCWSTR targetPath, LPCWSTR targetFolder, int what, int how)
{
    auto fn = Get<VX_PackProc>(kPack);
    return fn && player && targetPath && targetFolder ? fn(player, targetPath, targetFolder, what, how) : kRefused;
}

int CSvgPlayerLib::ZoomByPoint(VX_PLAYER player, int x, int y, int step)
{
    auto fn = Get<VX_ZoomByPointProc>(kZoomByPoint);
    return fn && player ? fn(player, x, y, step) : kRefused;
}
