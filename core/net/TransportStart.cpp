#include "core/net/TransportStart.h"

#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/mapi.h"

namespace {

constexpr WCHAR kInboxInBackground[] = u"-RunInBKG";
constexpr DWORD kPassMs = 1000;

// Starts a program that then runs on its own: none of its handles is kept.
bool StartProgram(LPCWSTR program, LPCWSTR args)
{
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program, args, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

bool StartTransport()
{
    CString path;
    Config_GetString(SETTING_STRING_TRANSPORT_PATH, &path, CONFIG_STRING_CHARS);
    return StartProgram(path, nullptr);
}

}  // namespace

HWND Wnd_FindMainFrame()
{
    return FindWindowW(MMS_TRANSPORT_WND_CLASS, nullptr);
}

BOOL Transport_EnsureRunning(HWND *out)
{
    if (out)
        *out = nullptr;
    DWORD timeout = Config_GetDword(SETTING_DWORD_TRANSPORT_READY_TIMEOUT);
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND frame = Wnd_FindMainFrame()) {
            if (out)
                *out = frame;
            return TRUE;
        }
        // Started again on every pass: a copy that finds the transport
        // already running on the device ends at once.
        if (!StartTransport())
            return FALSE;
        Sleep(kPassMs);
        if (GetTickCount() - start > timeout)
            return FALSE;
    }
}

BOOL Inbox_EnsureRunning()
{
    if (!FindWindowW(MAILHOST_WINDOW_CLASS, nullptr)) {
        if (!StartProgram(MAILHOST_PROGRAM, kInboxInBackground))
            return FALSE;
        Sleep(kPassMs);
    }
    Transport_EnsureRunning(nullptr);
    return TRUE;
}
