// A window thread's wait for another thread or event: it runs the messages
// sent or posted to its windows meanwhile, so that a thread that sends to
// one of them is answered instead of both stalling.
#pragma once

#include "platform/windows.h"

// 1 when the handle was signalled within ms milliseconds of the platform
// clock; 0 on time-out or a failed wait.
BOOL Wait_AnsweringMessages(HANDLE handle, DWORD ms);
