// Values of the compose window's own registry key that no numbered setting
// covers.
#pragma once

#include "platform/windows.h"

// The longest slide duration in ms the slide timing dialog accepts: the
// DWORD "MaxDuration", 999000 when absent.
DWORD Config_GetMaxDuration();

// Whether the blank template is the standing choice for a new message: the
// DWORD "AlwaysChooseCustom", 0 when absent. The template chooser writes it
// from its check box.
DWORD Config_GetAlwaysChooseCustom();
BOOL Config_SetAlwaysChooseCustom(DWORD value);
