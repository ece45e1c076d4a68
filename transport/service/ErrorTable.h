// What the user is told when a job fails: the text of each failure the
// protocol library, the worker or the network reports, whether another
// attempt may help, and from which error-handling level on it is shown.
#pragma once

#include "platform/types.h"

// The jobs a row applies to.
enum ERROR_JOB {
    ERRJOB_SEND = 0x1,
    ERRJOB_RETRIEVE = 0x10,
    ERRJOB_BOTH = ERRJOB_SEND | ERRJOB_RETRIEVE,
};

struct ERROR_TABLE_ROW {
    int code;
    UINT textId;
    BOOL retry;
    DWORD jobs;      // ERROR_JOB
    DWORD minLevel;  // the lowest ErrorHandleLevel that shows the text
    // The server refused the message for good: its notification goes.
    BOOL networkStatus;
    // No retry on the editions that define themselves as Marbek.
    BOOL noRetryOnMarbek;
};

// The first row for the code and the job (ERRJOB_SEND or ERRJOB_RETRIEVE);
// null when none. A code without a row stays retryable and has no text;
// a row's text is shown from its minLevel on.
const ERROR_TABLE_ROW *ErrorTable_Find(int code, DWORD job);
// Whether the row's failure is worth another attempt on this edition.
BOOL ErrorTable_Retry(const ERROR_TABLE_ROW &row);
