// What the forms ask of a media type beyond what its type word tells.
#pragma once

#include "core/media/MediaTypes.h"

// TRUE when the media player plays the type: the first extension row of the
// type is supported and its extension is an item of MediaPlayerSupportFilter
// (string setting 16), without regard to case.
BOOL Media_IsPlayableType(MEDIA_TYPE type);
