// The retry clock of the transport: a user notification that sets the named
// event "RetryTimerEvent" once its time has come, so that the retry thread
// sleeps through the minute without a timer of its own and the device may
// sleep too.
#pragma once

#include "platform/windows.h"

// Makes (or opens) the auto-reset event "RetryTimerEvent" and sets a timed
// notification on it, due at local now + seconds. The caller clears
// *notification and closes *event. 0, with both null, when either fails.
BOOL Transport_ArmRetryTimer(DWORD seconds, HANDLE *notification, HANDLE *event);
