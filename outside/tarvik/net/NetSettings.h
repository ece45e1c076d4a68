// The settings a transfer reads from the registry. Tarvik sits outside the
// core, so it reads them itself, at each transfer, with their built-in
// defaults when a value is missing or not a DWORD.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace mm1 {

// HTTPDefaultTimeout: milliseconds a transfer may spend connecting, or go
// without any byte moving; 0 means no bound.
DWORD StallTimeoutMs();

// MultiNetworkFlag: 1 when the device serves GSM and CDMA networks, whose
// operators want different MDN headers.
DWORD MultiNetworkFlag();

// Every REG_SZ value of an HKLM key as (name, text), in enumeration order.
// Names and texts longer than the bounds below are skipped, as is everything
// past the value count bound: the key is written by any process.
std::vector<std::pair<std::u16string, std::u16string>> ReadTextValues(const WCHAR *keyPath);

constexpr size_t kMaxValueNameChars = 128;
constexpr size_t kMaxValueTextChars = 512;
constexpr size_t kMaxValues = 64;

}  // namespace mm1
