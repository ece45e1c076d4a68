/*
 * Waits on one handle while dispatching the calling thread's messages, recomputing the remaining
 * time on each pass.
 */
#include "core/framework/MessageWait.h"

BOOL Wait_AnsweringMessages(HANDLE handle, DWORD ms)
{
    const DWORD deadline = GetTickCount() + ms;
    for (;;) {
        const DWORD now = GetTickCount();
        // The signed difference survives tick wrap: from 0xFFFFFFF0, 100 ms end at 0x54, leaving
        // 68 at 0x10.
        const DWORD left = LONG(deadline - now) > 0 ? deadline - now : 0;
        const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0)
            return TRUE;
        if (woken != WAIT_OBJECT_0 + 1)
            return FALSE;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}
