// HTTP transfers of MM1 PDUs over libcurl: the profile chooses the MMS
// centre and the proxy, the MDN headers go with every request, and every
// failure becomes one of the library's result codes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tarvik/Tarvik.h"

namespace mm1 {

struct TransferOptions {
    // The current profile of the session's network.
    const MM1_CONFIG *profile = nullptr;
    // MM1_NETWORK_GSM or MM1_NETWORK_CDMA: picks the MDN header key.
    int network = MM1_NETWORK_GSM;
    // Called on the calling thread when the percentage rises; false stops
    // the transfer with MM1_RESULT_CANCELLED.
    std::function<bool(int percent)> progress;
    // Set from any thread to end the transfer within one second
    // (MM1_RESULT_CANCELLED).
    const std::atomic<bool> *cancel = nullptr;
};

struct HttpAnswer {
    long status = 0;            // 0 when no answer arrived
    std::string contentType;    // as sent, parameters kept
    std::vector<uint8_t> body;  // POST answers and non-2xx GET answers, at most 64 KB
};

// Chunks of a GET body as they arrive: 0 to go on, or a result code (say
// MM1_RESULT_NO_SPACE) that ends the transfer with that code.
using BodySink = std::function<int(const uint8_t *bytes, size_t count)>;

// POSTs a PDU to the profile's MMS centre. 0 when a 2xx answer arrived (in
// answer); else MM1_RESULT_* or the HTTP status.
int Post(const TransferOptions &options, const std::vector<uint8_t> &pdu, HttpAnswer &answer);

// GETs location (http or https only: anything else, a control character or
// a space gives MM1_RESULT_FAILED with no request). A 2xx body goes to sink;
// past limit bytes (0: none) MM1_RESULT_TOO_LARGE. notifiedSize scales the
// progress when the answer has no Content-Length.
int Get(const TransferOptions &options, const std::string &location, uint64_t limit, uint64_t notifiedSize,
        const BodySink &sink, HttpAnswer &answer);

}  // namespace mm1
