// The kinds of transport job and the results a job ends with, besides the
// protocol library's own failure codes, which are passed on unchanged.
#pragma once

enum TRANSPORT_JOB_TYPE {
    TRANSPORT_JOB_SEND = 1,
    TRANSPORT_JOB_RETRIEVE = 2,
    TRANSPORT_JOB_NOTIFY_RESPONSE = 3,
    TRANSPORT_JOB_READ_REPORT = 4,
    TRANSPORT_JOB_FORWARD = 5,
    TRANSPORT_JOB_REJECT = 6,
    TRANSPORT_JOB_EXPIRED = 7,
};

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
