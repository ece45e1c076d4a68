// Helpers of the tests run against the local MMS centre: PDUs decoded with
// their failure reported, the centre's journal, the MMS pushes a device
// received, and the centre's fault controls. Only for test programs that
// link the centre's library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Mmsc.h"
#include "MmsPdu.h"
#include "platform/push.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace mmsc_test {

inline mms::Pdu Decode(const std::string &bytes)
{
    mms::DecodedPdu decoded = mms::DecodePdu({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    EXPECT_FALSE(decoded.error) << (decoded.error ? decoded.error->reason : "");
    return decoded.pdu;
}

inline std::vector<mmsc::JournalRecord> JournalOf(const mmsc::Centre &centre)
{
    auto records = mmsc::ReadJournal(centre.JournalPath());
    EXPECT_TRUE(records.has_value());
    return records.value_or(std::vector<mmsc::JournalRecord>{});
}

// The bodies of the MMS pushes waiting on the device, oldest first, taken.
// The device becomes the process's device.
inline std::vector<std::string> TakePushBodies(const TestDevice &device)
{
    Test_SetDevice(device.Root().c_str());
    std::vector<std::string> bodies;
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    EXPECT_EQ(PushRouter_Open(u"application/vnd.wap.mms-message", nullptr, &router, &event), S_OK);
    if (!router)
        return bodies;
    PUSHMSG message{};
    message.cbSize = sizeof message;
    while (PushRouter_GetMessage(router, &message) == S_OK) {
        bodies.emplace_back(reinterpret_cast<char *>(message.pbBody), message.cbBody);
        PushRouter_FreeMessage(&message);
    }
    PushRouter_Close(router);
    return bodies;
}

// The centre's fault controls: a fault of the action, its settings given by
// set.
template <class Set>
mmsc::Fault MakeFault(mmsc::Fault::Action action, Set set)
{
    mmsc::Fault fault;
    fault.action = action;
    set(fault);
    return fault;
}

inline mmsc::Fault HttpFault(int status)
{
    return MakeFault(mmsc::Fault::Action::HttpStatus, [&](mmsc::Fault &f) { f.httpStatus = status; });
}

inline mmsc::Fault StatusFault(uint8_t status, std::string text = "")
{
    return MakeFault(mmsc::Fault::Action::PduStatus, [&](mmsc::Fault &f) {
        f.status = status;
        f.text = std::move(text);
    });
}

inline mmsc::Fault BytesFault(std::string contentType, std::string body)
{
    return MakeFault(mmsc::Fault::Action::Bytes, [&](mmsc::Fault &f) {
        f.contentType = std::move(contentType);
        f.body = std::move(body);
    });
}

inline mmsc::Fault StallFault(int ms)
{
    return MakeFault(mmsc::Fault::Action::Stall, [&](mmsc::Fault &f) { f.stallMs = ms; });
}

inline mmsc::Fault StallAnswerFault(int ms)
{
    return MakeFault(mmsc::Fault::Action::StallAnswer, [&](mmsc::Fault &f) { f.stallMs = ms; });
}

inline mmsc::Fault CloseFault()
{
    return MakeFault(mmsc::Fault::Action::Close, [](mmsc::Fault &) {});
}

}  // namespace mmsc_test
