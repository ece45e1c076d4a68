// One HTTP request and its answer over libcurl, run on the calling thread:
// progress reported there, a cancel from any thread or a stretch without
// any byte moving ending it within a fraction of a second, answers bounded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Road.h"
#include "Transfer.h"

namespace mm1 {

// Answers other than a GET's 2xx body are kept up to this size.
constexpr size_t kAnswerLimit = 64 * 1024;

struct Request {
    Road road;
    // Null for a GET.
    const std::vector<uint8_t> *postBody = nullptr;
    // Full header lines ("Name: value"; "Name:" removes one libcurl adds).
    std::vector<std::string> headers;
    // GET only: where a 2xx body goes, its bound (0: none), and the size
    // that scales the progress when the answer gives no length.
    const BodySink *sink = nullptr;
    uint64_t limit = 0;
    uint64_t notifiedSize = 0;
};

// 0 for a 2xx answer, the HTTP status of another, or a result code.
int Exchange(const TransferOptions &options, const Request &request, HttpAnswer &answer);

}  // namespace mm1
