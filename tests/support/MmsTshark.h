// What tshark reads in bare MMS PDUs, next to what our own decoder reads in
// them, one line per PDU: type, transaction id, Message-ID, the four status
// fields, content location and tshark's malformed mark (empty).
#pragma once

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "MmsPdu.h"
#include "support/MmsPcap.h"
#include "support/TestDevice.h"

// Of the MMS PDUs in a capture.
inline std::string TsharkMmsFieldsOf(const std::string &pcapPath)
{
    return HostOutput("tshark -r '" + pcapPath +
                      "' -T fields -E separator=/t -e mmse.message_type -e mmse.transaction_id -e mmse.message_id "
                      "-e mmse.response_status -e mmse.retrieve_status -e mmse.status -e mmse.read_status "
                      "-e mmse.content_location -e _ws.malformed 2>/dev/null");
}

// Of bare PDUs, written to a capture at pcapPath first.
inline std::string TsharkMmsFields(const std::vector<std::string> &pdus, const std::string &pcapPath)
{
    std::ofstream(pcapPath, std::ios::binary) << MmsPcap(pdus);
    return TsharkMmsFieldsOf(pcapPath);
}

inline std::string DecodedMmsFields(const std::vector<std::string> &pdus)
{
    auto hex = [](uint8_t value) {
        char text[8];
        snprintf(text, sizeof text, "0x%02x", unsigned(value));
        return std::string(text);
    };
    auto token = [&](const std::optional<uint8_t> &value) { return value ? hex(*value) : std::string(); };
    std::string out;
    for (const std::string &bytes : pdus) {
        const mms::DecodedPdu decoded =
            mms::DecodePdu({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
        const mms::Pdu &pdu = decoded.pdu;
        out += hex(pdu.messageType) + "\t" + pdu.transactionId.value_or("") + "\t" + pdu.messageId.value_or("") +
               "\t" + token(pdu.responseStatus) + "\t" + token(pdu.retrieveStatus) + "\t" + token(pdu.status) +
               "\t" + token(pdu.readStatus) + "\t" + pdu.contentLocation.value_or("") + "\t" +
               (decoded.error ? "malformed" : "") + "\n";
    }
    return out;
}
