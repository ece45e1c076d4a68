// Building pushes and taking them from a router, for the push router tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/push.h"

// A connectionless push (TID 0x2A, PDU type Push) of these header octets
// (Content-Type first) and body.
std::string ConnectionlessPush(const std::string &headers, const std::string &body);
// The same without a TID.
std::string ConnectionOrientedPush(const std::string &headers, const std::string &body);

struct TakenPush {
    DWORD flags;
    DWORD transactionId;
    std::string headers;
    std::string body;
};
// The next push of the router, freed again; none when GetMessage fails.
std::optional<TakenPush> TakePush(HPUSHROUTER router);

// Submits to the current device and returns the spool file's name.
std::string Submit(const std::string &push);
// Host path of the current device's spool folder.
std::string SpoolFolder();
// Names of the spool files, sorted: the pushes and any temporary file left
// behind (the writer's sequence counter is not listed).
std::vector<std::string> SpoolFiles();
