// The extension lists a restricted folder scan of the media picker accepts,
// item lists as the media filters match them (core/media/MediaFilters.h).
#pragma once

#include "core/media/MediaFilters.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"

// The extensions a restricted scan for the type word's kind accepts: for
// kind 7 the picker filter (the creation filter when it is "*") less the
// entries the object picker hides, for other kinds every media filter; in
// both cases only the entries the creation filter also lists. 0 for a null
// out, else 1.
BOOL Media_BuildFolderFilter(MEDIA_TYPE type, CString *out);
