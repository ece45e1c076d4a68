// The key that describes the simulated network, opened for one call and
// closed with the object. Another process wrote it: a value of the wrong type
// or size reads as missing.
#pragma once

#include <optional>

#include "platform/holders.h"
#include "platform/registry.h"

class StateKey {
public:
    StateKey();

    // The REG_DWORD value as a signed number; none when the key or the value
    // is missing or not a DWORD.
    std::optional<int> ReadInt(LPCWSTR name) const;
    bool IsSet(LPCWSTR name) const { return ReadInt(name).value_or(0) != 0; }

private:
    RegKeyHandle m_key;
};
