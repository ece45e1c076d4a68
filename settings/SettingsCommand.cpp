#include "settings/SettingsCommand.h"

// The sheet is not built into this library yet; the command has nothing to
// open and reports that it ran.
HRESULT SettingsCommand_Run(HWND)
{
    return S_OK;
}
