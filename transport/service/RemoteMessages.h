// Which of the transport window's messages other processes may send.
#pragma once

#include <span>

#include "platform/windows.h"

// The messages whose parameters are both integers and that the system sends
// from outside the transport's process. A message carrying a pointer is
// never among them: a pointer from another process, or a forged one, would
// be read and freed here.
std::span<const UINT> Transport_RemoteMessages();
// Lets exactly those messages into the window from other processes. Every
// other message stays refused across processes. 0 when the window refused a
// filter change.
BOOL Transport_AllowRemoteMessages(HWND hwnd);
