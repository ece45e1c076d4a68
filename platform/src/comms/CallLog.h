// The device's call log: one registry key per call under CALLLOG_KEY, as
// comms.h describes it. Any process may have written there, so every read
// checks each value's type and size.
#pragma once

#include <string>
#include <vector>

#include "platform/comms.h"

namespace plat::comms {

struct CallRecord {
    FILETIME start{};
    FILETIME end{};
    IOM type = IOM_MISSED;
    std::u16string number;
    std::u16string name;
    std::u16string nameType;
    std::u16string note;
};

// Writes the call under the next free serial; false when the registry
// refused it.
bool AddCall(const CallRecord &call);
// The calls the log holds, newest first.
std::vector<CallRecord> ReadCalls();

}  // namespace plat::comms
