/*
 * Maps the status octet of an MMS answer to the caller's result code through plain switches,
 * without any state. Send and retrieve answers have a function each, because the same octet can
 * mean different things in them: 0xC1 gives 651 for a send but 652 for a retrieve. Values not
 * listed still fall into a class by their range, so there is a result for every octet.
 */
#include "ResultCodes.h"

namespace mm1 {

namespace {

constexpr int kTransientFailure = 650;
constexpr int kTransientAddress = 651;
constexpr int kTransientNotFound = 652;
constexpr int kTransientNetwork = 653;
constexpr int kFailure = 451;
constexpr int kServiceDenied = 452;
constexpr int kFormatCorrupt = 453;
constexpr int kAddressUnresolved = 454;
constexpr int kNotFound = 455;
constexpr int kContentRefused = 456;
constexpr int kReplyCharging = 457;
constexpr int kOtherPermanent = 458;

// The permanent statuses, both the legacy 0x81-0x88 ones and 0xE0-0xEB.
int Permanent(uint8_t status)
{
    switch (status) {
    case 0x81:
    case 0xE0:
        return kFailure;
    case 0x82:
    case 0xE1:
        return kServiceDenied;
    case 0x83:
    case 0xE2:
        return kFormatCorrupt;
    case 0x84:
    case 0xE3:
        return kAddressUnresolved;
    case 0x85:
    case 0xE4:
        return kNotFound;
    case 0x87:
    case 0x88:
    case 0xE5:
        return kContentRefused;
    case 0xE6:
    case 0xE7:
    case 0xE8:
    case 0xE9:
        return kReplyCharging;
    default:
        // Takes 0xEA and 0xEB as well as any value outside the known ranges, so an unknown status
        // is not retried.
        return kOtherPermanent;
    }
}

}  // namespace

int ResultOfResponseStatus(uint8_t status)
{
    switch (status) {
    case 0x80:
    case 0xC4:  // partial success: a retry would send the message twice
        return 0;
    case 0xC1:
        return kTransientAddress;
    case 0xC2:
        return kTransientNotFound;
    case 0x86:
    case 0xC3:
        return kTransientNetwork;
    default:
        // Unknown transient values count as the generic transient failure.
        if (status >= 0xC0 && status <= 0xDF)
            return kTransientFailure;
        // Success and the transient values are dealt with by now, 0x86 among them, which is why
        // Permanent has no case for it.
        return Permanent(status);
    }
}

int ResultOfRetrieveStatus(uint8_t status)
{
    switch (status) {
    case 0x80:
        return 0;
    case 0xC1:
        return kTransientNotFound;
    case 0xC2:
        return kTransientNetwork;
    case 0xE0:
        return kFailure;
    case 0xE1:
        return kServiceDenied;
    case 0xE2:
        return kNotFound;
    case 0xE3:
        return kContentRefused;
    default:
        // An unlisted value in this range, such as 0xC5, gives 650 and may be retried; anything
        // else unlisted, such as 0x81 or 0xE9, gives 458.
        if (status >= 0xC0 && status <= 0xDF)
            return kTransientFailure;
        return kOtherPermanent;
    }
}

}  // namespace mm1
