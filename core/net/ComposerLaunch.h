// Handing a compose request to a composer: the outside composer program
// "Quiller.exe" when the device's Windows folder has it, through the request
// file "ReComposer.tmp" it reads, else the messaging application's compose
// call. Every deliverable that starts a compose window goes through here, so
// they all write the one request file the composer knows.
#pragma once

#include "core/text/CString.h"

// The six texts of a compose request, in the order of the request file.
struct COMPOSER_REQUEST {
    CString to;
    CString extra;   // a marker text for the composer
    CString subject;
    CString account;
    CString messageClass;
    CString body;
};

// Writes the request file anew: each text as its count of UTF-16 units (32
// bits, little-endian), then the units, without a terminator. FALSE when
// the file cannot be opened or written to its end; a file cut short is
// deleted, so that no composer reads half a request.
BOOL Composer_WriteRequestFile(LPCWSTR path, const COMPOSER_REQUEST &request);

// Hands the request over. *handedOff (may be null) tells whether it reached
// a composer: FALSE when the request file could not be written (nothing is
// started then), the composer could not be started, or the compose call
// failed. The launch flag is not used. Returns 1.
int Msg_LaunchComposer(BOOL launch, const CString &to, const CString &subject, const CString &account,
                       const CString &messageClass, const CString &body, const CString &extra, BOOL *handedOff);
// The same hand-off with the texts in the order the compose side builds
// them: to, subject, account, class, body, extra. Returns 1.
int Msg_LaunchComposer(const CString &to, const CString &subject, const CString &account,
                       const CString &messageClass, const CString &body, const CString &extra,
                       BOOL *handedOff = nullptr);
