// The settings only the forms read and write: last-used folders, media
// folders, icon customisations, the compose send-option defaults, content
// class limits, the camera's video limit and the reply marker.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// The icon a device maker put in place of a UI element's (an id of the
// customisation table): the library holding it, the icon's id and its
// position relative to the element's rectangle. TRUE only when "ResDll" is
// set and "ResID" is not 0.
BOOL Config_GetUiCustomization(int elementId, CString *libraryPath, UINT *iconId, POINT *position);
