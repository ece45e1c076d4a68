// The file filters of the object picker and of the media the system plays,
// and the size the camera captures at.
#pragma once

#include "core/text/CString.h"

// The object picker's filter: "*" when the show list is "*", empty when it is
// empty, otherwise the lower-cased items of the show list, each with its ';',
// that do not occur in the hide list. 0 only for a null out.
BOOL Config_BuildObjectPickerFilter(CString *out);

// Text files (".txt", ".text") always, and any file whose extension is an
// item of one of the media filters; letter case is ignored.
BOOL File_IsSupportedMediaFile(LPCWSTR path);

// Width and height by the DefaultResolution setting: 160 × 120, 320 × 240,
// 640 × 480, 1024 × 768, 1280 × 1024 for 0 to 4, 0 × 0 otherwise. Returns size.
int *Config_GetCaptureSize(int size[2]);

// An item list is a run of items each ended by ';' (".jpg;.gif;"); text
// after the last ';' is no item. Items are matched whole, letters as
// written, so ".gz;" is no item of ".tar.gz;".

// Whether item, with its ';', is an item of list.
BOOL Filter_HasItem(LPCWSTR list, LPCWSTR item);
// The items of list that are items of filter too, in list order, each with
// its ';'. 0 for a null out, else 1.
BOOL Filter_Intersect(LPCWSTR list, LPCWSTR filter, CString *out);
// list without the items that items lists and without any '*'; text after
// list's last ';' is kept as it is. 0 for a null out, else 1.
BOOL Filter_Subtract(LPCWSTR items, LPCWSTR list, CString *out);

// The text in lower case.
CString Filter_Lowered(const CString &text);
// A ";"-separated filter list in lower case and ended with ";", as its items
// ("ext;") are matched.
CString Filter_AsItemList(const CString &list);
