// The extension lists a restricted folder scan of the media picker accepts.
// A list is a run of entries each ended by ';' (".jpg;.gif;"); text after
// the last ';' is no entry. Entries are matched whole, so ".gz;" is not taken
// for part of ".tar.gz;".
#pragma once

#include "core/media/MediaTypes.h"
#include "core/text/CString.h"

// The extensions a restricted scan for the type word's kind accepts: for
// kind 7 the picker filter (the creation filter when it is "*") less the
// entries the object picker hides, for other kinds every media filter; in
// both cases only the entries the creation filter also lists. 0 for a null
// out, else 1.
BOOL Media_BuildFolderFilter(MEDIA_TYPE type, CString *out);
// The entries of list that are entries of filter too, in list order, each
// with its ';'; letters compared as written. 0 for a null out, else 1.
BOOL Filter_Intersect(LPCWSTR list, LPCWSTR filter, CString *out);
// list without the entries that items lists and without any '*'; text after
// list's last ';' is kept as it is. 0 for a null out, else 1.
BOOL Filter_Subtract(LPCWSTR items, LPCWSTR list, CString *out);
