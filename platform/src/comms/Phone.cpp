// Placing a call. The device has no radio: the call is journalled for
// tests to read, and a number goes into the call log as an outgoing call.
#include <string>

#include "comms/CallLog.h"
#include "internal/Clock.h"
#include "internal/Journal.h"

using namespace plat::comms;

namespace {

std::u16string TextOf(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

FILETIME Now()
{
    uint64_t utc = plat::ClockUtc();
    return FILETIME{DWORD(utc), DWORD(utc >> 32)};
}

}  // namespace

extern "C" HRESULT PhoneMakeCall(PHONEMAKECALLINFO *info)
{
    if (!info || info->cbSize != sizeof(PHONEMAKECALLINFO))
        return E_INVALIDARG;
    std::u16string number = TextOf(info->pszDestAddress);
    if (number.size() > PHONE_MAX_NUMBER)
        return E_INVALIDARG;
    plat::JournalLaunch(u"phone", number, "call");
    // Without a number the dialer only opens: there is no call to log.
    if (number.empty())
        return S_OK;
    CallRecord call;
    call.start = call.end = Now();
    call.type = IOM_OUTGOING;
    call.number = number;
    call.name = TextOf(info->pszCalledParty);
    call.note = TextOf(info->pszComment);
    AddCall(call);
    return S_OK;
}
