// The creation mode (setting DefaultCreationMode: 0 restricted, 1 warning,
// 2 free) judges every file that goes into a message being composed, and the
// whole message when it is saved, sent or packed: what a restricted message
// may hold (its core content) and how large it may grow (its content class).
#pragma once

#include "core/media/MediaTypes.h"
#include "platform/windows.h"

// Whether a file is content a restricted message may hold: not protected by
// DRM, its extension (with its dot, letters in any case) a whole entry of the
// creation filter, and a picture no larger than 640 x 480 upright or turned.
// A file without extension, or a picture whose size cannot be read, is not.
// In free mode every file is.
BOOL CreationMode_IsCoreContentFile(LPCWSTR path, MEDIA_TYPE type);
