// Three devices, A, B and C, each with its current profile pointed at a
// local MMS centre run in this process, and the protocol calls driven
// through the core's binding of the library, as the transport drives them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../tarvik/Mm1TestUtil.h"
#include "MmsPdu.h"
#include "Mmsc.h"
#include "core/net/Mm1Library.h"
#include "support/MmscTestSupport.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"

namespace mm1_centre {

struct Phone {
    explicit Phone(std::string number) : address(std::move(number)) {}
    std::string address;
    TestDevice device;
};

// A pushed MMS PDU as the router gave it.
struct Push {
    std::string body;
    const uint8_t *Data() const { return reinterpret_cast<const uint8_t *>(body.data()); }
    int Size() const { return int(body.size()); }
};

using mm1_test::SetMm1Setting;
using mm1_test::UseProfile;
// The UTF-16 text of an encoded string the library handed back.
using mm1_test::Wide;
using mmsc_test::Decode;

class CentreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the phone's device the process's device.
    void Use(const Phone &phone) const;
    // A package of two parts on the phone, at \out.dat; its bytes.
    std::string MakePackage(const Phone &phone) const;
    // A caller's encoded string (UTF-16LE, MIBenum 1000), freed at the end.
    void *String(const std::u16string &text);
    // Sends the phone's \out.dat to the list.
    int Send(const Phone &from, const std::u16string &to, bool deliveryReport, std::string *messageId);
    // Sends the phone's \out.dat with the info; the Message-ID, "" for none.
    int Send(const Phone &from, const MM1_SEND_INFO &info, std::string *messageId);
    // Every MMS push waiting on the phone, oldest first.
    std::vector<Push> TakePushes(const Phone &phone) const;
    // The one notification waiting on the phone, parsed (null fields when
    // there is none).
    MM1_NOTIFICATION_INFO TakeNotification(const Phone &phone);
    // Retrieves what a notification names into \in.dat.
    int Retrieve(const Phone &phone, const MM1_NOTIFICATION_INFO &notification, MM1_RETRIEVE_RESULT *result);
    // The requests of the journal that carry a PDU of the type, decoded.
    std::vector<mms::Pdu> Requests(uint8_t type) const;
    // The PDU types of the journal's requests, in order.
    std::vector<uint8_t> RequestTypes() const;
    std::vector<mmsc::JournalRecord> Journal() const;

    TempFolder data{"tessaly-mm1"};
    Phone a{"+15550001"};
    Phone b{"+15550002"};
    Phone c{"+15550003"};
    std::unique_ptr<mmsc::Centre> centre;
    void *session = nullptr;
    std::vector<void *> strings;
};

}  // namespace mm1_centre
