// The security policy watch of a window that offers sending or composing.
// The policy value may change while the window is covered; the user is told
// once, when the window is active again, and only when the value really
// differs from the one the window last knew.
#pragma once

#include "platform/regnotify.h"
#include "platform/windows.h"

class CPolicyWatch {
public:
    CPolicyWatch() = default;
    // Closes the notification.
    ~CPolicyWatch();
    CPolicyWatch(const CPolicyWatch &) = delete;
    CPolicyWatch &operator=(const CPolicyWatch &) = delete;

    // Keeps the policy value as it is now and has every change of it posted
    // to notified as WM_MMS_POLICY_CHANGED (the new value, 0). A second
    // start replaces the first watch. FALSE when the watch could not be made
    // (the value is still kept).
    BOOL Start(HWND notified);
    // WM_MMS_POLICY_CHANGED: the notice is due; when window is the active
    // window it is sent WM_ACTIVATE (WA_ACTIVE, 0) at once, else it waits for
    // the window's next activation.
    void OnChanged(HWND window);
    // WM_ACTIVATE of the window that tells the user: with a notice due and
    // WA_ACTIVE (a tap's WA_CLICKACTIVE does not count), the value is read
    // again and, when it differs from the kept one, kept and told in a box
    // over owner. TRUE when the box was shown.
    BOOL OnActivate(HWND owner, WPARAM wParam);

    // Setting 181 as last told: non-zero while sending is allowed.
    int m_nPolicy = 0;
    BOOL m_bPending = FALSE;
    HREGNOTIFY m_hNotify = nullptr;

private:
    void Close();
};
