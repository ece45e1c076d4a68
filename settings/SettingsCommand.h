// The Settings item of the Inbox menu: runs the MMS settings sheet, owned by
// the host's window, until it closes.
#pragma once

#include "platform/windows.h"

HRESULT SettingsCommand_Run(HWND owner);
