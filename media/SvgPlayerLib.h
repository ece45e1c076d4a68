// The binding of the SVG player library "Vextor.dll": one process-wide object
// holding the module and the address of each entry, looked up by name on
// first use. Every wrapper refuses when the library is not loaded, a needed
// pointer is null or the entry is missing: -1 unless noted.
#pragma once

#include <mutex>

#include "outside/vextor/include/vextor/Vextor.h"
#include "platform/windows.h"

class CSvgPlayerLib {
public:
    static CSvgPlayerLib &Instance();

    CSvgPlayerLib(const CSvgPlayerLib &) = delete;
    CSvgPlayerLib &operator=(const CSvgPlayerLib &) = delete;

    // Frees a loaded module, loads path and forgets every cached address.
    // 1 when loaded; an empty path loads nothing and gives 0.
    BOOL Load(LPCWSTR path);
    void Unload();
    BOOL IsLoaded();

    // Null on refusal.
    VX_PLAYER CreatePlayer();
    int ReleasePlayer(VX_PLAYER player);
    // Null on refusal.
    VX_FILE OpenFile(VX_PLAYER player, LPCWSTR path);
    int CloseFile(VX_PLAYER player, VX_FILE file);
    // The entry's result; 0 on refusal.
    int SelectFile(VX_PLAYER player, VX_FILE file);
    int GetSVGInfo(VX_PLAYER player, VX_SVG_INFO *info);
    int SetDisplayParam(VX_PLAYER player, const VX_DISPLAY *display);
    int GetFirstFrame(VX_PLAYER player, LPCWSTR path, const VX_DISPLAY *display);
    int Play(VX_PLAYER player);
    int Pause(VX_PLAYER player);
    int Stop(VX_PLAYER player);
    int Pan(VX_PLAYER player, int dx, int dy);
    int InvalidateRect(VX_PLAYER player, int left, int top, int right, int bottom);
    int SetEvent(VX_PLAYER player, UINT message, int xOrKey, int y);
    int SetCallback(VX_PLAYER player, int kind, VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context);
    int Pack(VX_PLAYER player, LPCWSTR targetPath, LPCWSTR targetFolder, int what, int how);
    int ZoomByPoint(VX_PLAYER player, int x, int y, int step);

private:
    enum Entry {
        kCreatePlayer,
        kReleasePlayer,
        kOpenFile,
        kCloseFile,
        kSelectFile,
        kGetSVGInfo,
        kSetDisplayParam,
        kGetFirstFrame,
        kPlay,
        kPause,
        kPan,
        kInvalidateRect,
        kSetEvent,
        kSetCallback,
        kPack,
        kStop,
        kZoomByPoint,
        kEntryCount
    };

    CSvgPlayerLib() = default;

    // The cached or newly found address of an entry; null when the module is
    // not loaded or lacks it.
    FARPROC Lookup(Entry entry);
    template <typename Fn>
    Fn Get(Entry entry)
    {
        return ProcAs<Fn>(Lookup(entry));
    }

    std::mutex m_lock;
    HMODULE m_module = nullptr;
    FARPROC m_entries[kEntryCount] = {};
};
