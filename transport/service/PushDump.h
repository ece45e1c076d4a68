// Debug copies of the pushes the transport receives, in a series of ten
// files per kind of push that the newest copy rotates through.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

// The kinds the protocol library gives a push body.
enum PUSH_KIND {
    PUSH_KIND_NOTIFICATION = 1,
    PUSH_KIND_DELIVERY_REPORT = 2,
    PUSH_KIND_READ_REPORT = 3,
    PUSH_KIND_GENERAL = 9,
};

// The file of the series "<folder><stem>_<n><extension>", n 0 to 9, that the
// next copy goes to: the first that does not exist, else the one written
// longest ago. baseName is "<stem><extension>". 0 only without a folder or
// base name.
BOOL File_PickRotatingName(LPCWSTR folder, LPCWSTR baseName, CString *out);
// Writes a copy of the push body under the debug folder, in the series of
// its kind (any kind not named above goes to "wappush_unknown"), when the
// debug setting is on. 1 when the copy was written.
BOOL Transport_DumpPushPdu(int kind, const BYTE *body, DWORD length);
