// The settings command of the Inbox's menu extension: the sheet with its
// pages, modal over the Inbox window, whose procedure watches for what must
// close it while it is up.
#pragma once

#include "platform/windows.h"

// S_OK whatever happens: the only failure is a page that could not be made,
// and the sheet is then not shown.
HRESULT SettingsCommand_Run(HWND owner);
