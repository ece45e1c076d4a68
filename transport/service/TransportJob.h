// The results a transport job ends with, besides the protocol library's own
// failure codes, which are passed on unchanged. The kinds of job are the
// transport window's contract (core/framework/TransportMessages.h).
#pragma once

#include "core/framework/TransportMessages.h"

enum TRANSPORT_RESULT {
    TRANSPORT_RESULT_OK = 0,
    // Wrong state, or a field the operation needs is missing.
    TRANSPORT_RESULT_UNUSABLE = -2,
    // The operation failed after a cancel request.
    TRANSPORT_RESULT_CANCELLED = -3,
    TRANSPORT_RESULT_NO_SPACE = -200,
    // The data connection could not be made.
    TRANSPORT_RESULT_CONNECTION_FAILED = -201,
};
