// Where a new voice recording goes, and how large it may grow.
#pragma once

#include "core/text/CString.h"

// The one file every recording is made in while recordings are not kept:
// "record" with the extension of RecordType (".amr", or ".qcp" for 0) in
// the contents folder's "temp\". The compose side knows a recording by this
// name. 1 when the folder exists.
BOOL Record_GetTempFileName(CString *out);
// The path of the next recording. With EnableSaveRecord on, the first free
// "record_<n>" of RecordPath, else of SoundPath, folder made when missing;
// a blank value of both gives an empty out. Otherwise the temporary name.
// 1 when out names a file.
BOOL Record_MakeNewFileName(CString *out);
// The size limit of a recording for a sound's room of budget bytes: the
// budget less the 229 bytes a QCELP file's header takes when RecordType is
// 0, times RecordRatio percent, cut to a whole byte and held within
// 0 ... INT_MAX.
int Record_GetSizeLimit(DWORD budget);
