// A centre on an ephemeral port with three devices, a raw-socket HTTP
// client and the devices' push spools read through the push router.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mmsc.h"
#include "MmsPdu.h"
#include "support/MmscTestSupport.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

struct HttpResult {
    int status = 0;  // 0: no answer (connection closed or refused)
    std::string contentType;
    std::string location;
    std::string body;
};

// One request on its own connection; target as sent on the request line.
HttpResult HttpCall(uint16_t port, const std::string &method, const std::string &target,
                    const std::string &contentType = {}, const std::string &body = {});

std::string Bytes(const mms::Pdu &pdu);
using mmsc_test::Decode;

class CentreTest : public ::testing::Test {
protected:
    static constexpr const char *kA = "+15550001";
    static constexpr const char *kB = "+15550002";
    static constexpr const char *kC = "+15550003";

    void SetUp() override;
    void TearDown() override;

    // POSTs a PDU as the device of the address ("" for plain /mms).
    HttpResult Post(const std::string &caller, const mms::Pdu &pdu);
    HttpResult PostBytes(const std::string &caller, const std::string &bytes,
                         const std::string &contentType = "application/vnd.wap.mms-message");
    HttpResult Get(const std::string &location);

    // The MMS PDUs waiting in a device's push spool, oldest first, taken.
    std::vector<mms::Pdu> TakePushes(const TestDevice &device);

    // An m-send-req from A with a two-part body, under a Transaction-ID of
    // its own ("S1" for the first): the same id again is a repeat.
    mms::Pdu SendRequest(std::vector<std::string> to);
    // Sends one; returns the Message-ID and B's notification.
    std::string SendAB(bool deliveryReport, mms::Pdu *notification);

    std::vector<mmsc::JournalRecord> Journal() const;

    TestDevice a, b, c;
    int requestsMade = 0;
    TempFolder data{"tessaly-mmsc"};
    std::unique_ptr<mmsc::Centre> centre;
};
