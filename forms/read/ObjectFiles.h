// What the read side does with one object file of a received message beyond
// showing it: saving it into one of the device's media folders, and handing
// a copy of it to the shell. The objects and the part list dialogs share
// both.
#pragma once

#include "core/media/MediaTypes.h"
#include "platform/windows.h"

// Saves the object file sourcePath into folder (ending in a backslash) as
// the user chooses: a name whose extension does not fit type is offered
// with the type's own extension (OK or Cancel); an existing file of that
// name is offered to the file-exists question, whose "keep both" saves
// under the first free "<name>_<n><ext>" and whose "replace" replaces it. A
// plain text (not HTML) is written as UTF-8 behind its mark, any other
// object copied byte for byte. The new file is written under a temporary
// name in the folder and only then moved into place, so a failed save
// leaves an existing file as it was and nothing of its own behind; the
// user is told of a full store and of any other failure, and where a save
// went. 1 when saved; 0 when cancelled or failed, or when the form window
// went away meanwhile.
BOOL Object_SaveToFolder(LPCWSTR folder, LPCWSTR sourcePath, MEDIA_TYPE type, HWND owner);

// Saves the object file as the Save command of the objects and the part
// list dialogs does: a sound in a container of video (3GPP, MP4, MPEG-4,
// 3G2) with the videos, a text as a file of its own in the generic folder,
// any other kind into the media folder of its kind (nothing for a kind
// without one); a vCard or vCalendar is opened with the shell instead. 1
// when saved or opened.
BOOL Object_SaveByKind(LPCWSTR path, MEDIA_TYPE type, HWND owner);

// Opens a copy of the file with the shell (Shell_OpenTempCopy, which
// refuses programs and scripts with its own message), then checks the free
// space. 0 for an empty path or when the shell did not take it.
BOOL Object_OpenWithShell(LPCWSTR path, HWND owner);
