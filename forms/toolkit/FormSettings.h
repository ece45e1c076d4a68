// The settings only the forms read and write: last-used folders, media
// folders, icon customisations, the compose send-option defaults, content
// class limits, the camera's video limit and the reply marker.
#pragma once

#include "core/media/MediaTypes.h"
#include "core/settings/ConfigMarkers.h"  // Config_ReadIpcMarker
#include "core/text/CString.h"
#include "platform/windows.h"

struct MMS_SEND_OPTIONS;

// The media kind Config_GetMediaFolder takes for a file of no known kind,
// beside core's MEDIA_KIND_*.
constexpr int MEDIA_KIND_UNKNOWN = 0xFFFF;

// Remembers the folder last used for a kind of the current-folder table
// (0-4); 0 for any other index.
BOOL Config_SetCurrentFolder(int index, LPCWSTR path, BOOL flush);
// The folder last used for a kind while it still exists, else the kind's
// default folder; out stays empty for an index outside 0-4.
CString *Config_GetCurrentFolder(int index, CString *out);
// The default folder of a media kind, ending with a backslash; for text the
// quick-text file as it is. Any other kind keeps what the caller passed,
// with the backslash appended. Returns 1.
BOOL Config_GetMediaFolder(CString *out, int mediaKind);
// The icon a device maker put in place of a UI element's (an id of the
// customisation table): the library holding it, the icon's id and its
// position relative to the element's rectangle. TRUE only when "ResDll" is
// set and "ResID" is not 0.
BOOL Config_GetUiCustomization(int elementId, CString *libraryPath, UINT *iconId, POINT *position);
// Stores the record's options as the user's defaults; 1 when every value was
// written. With absolute expiry times the expiry is kept as the time left.
BOOL Config_SaveSendOptions(const MMS_SEND_OPTIONS *options);
// Fills the record's options with the factory defaults; with absolute expiry
// times a factory expiry counts from now; without a factory priority or
// class, normal and personal. 0 for a null record.
BOOL Config_LoadFactorySendOptions(MMS_SEND_OPTIONS *options);
// The size limit of an MMS content class (1 text, 2 image rich, 3 video rich).
DWORD Config_GetContentClassLimit(int contentClass);
// The share of the message size a recorded clip may take, in percent (setting
// VideoFileRatio): its default -1 and anything above 95 count as 95.
DWORD Config_GetVideoFileRatio();
// The longest clip the camera may record for a message, in seconds; 0, no
// time limit, when the camera's video profile gives no bytes per second.
DWORD Camera_GetMaxVideoSeconds();
// Whether the device has a camera sensor to capture with.
BOOL Camera_HasSensor();
// Takes the reply request (Config_ReadIpcMarker) away once read. Returns 1.
BOOL Config_DeleteIpcMarker();
