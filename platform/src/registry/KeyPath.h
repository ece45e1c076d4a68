// Subkey paths as callers write them: components separated by backslashes.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::reg {

struct KeyName {
    std::u16string name;    // as the caller wrote it
    std::u16string folded;  // what names are compared by
};

// Splits a subkey path. Leading, trailing and doubled backslashes make empty
// components, which are skipped: "\a\\b\" names a\b. A null or empty path
// names the key itself (no components). A component longer than the
// platform's limit gives ERROR_INVALID_PARAMETER.
LONG SplitKeyPath(LPCWSTR path, std::vector<KeyName> *components);

// A value name; null is the key's default value, as is "".
KeyName MakeValueName(LPCWSTR name);

// Joins key names with backslashes.
std::u16string JoinKeyPath(const std::vector<std::u16string> &names);

}  // namespace plat::reg
