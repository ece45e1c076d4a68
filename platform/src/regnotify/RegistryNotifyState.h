// What a registry watch looks at and what it has seen of it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace plat::regnotify {

struct RegValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    bool operator==(const RegValue &) const = default;
};

// A value as it stands: empty when it does not exist.
using ValueState = std::optional<RegValue>;

// The key (and value) a watch is set on.
class WatchTarget {
public:
    // ERROR_INVALID_PARAMETER for a root that is not predefined or a key
    // path the registry would refuse. A null value name means every value.
    static LONG Make(HKEY root, LPCWSTR subKey, LPCWSTR valueName, WatchTarget *out);

    HKEY Root() const { return m_root; }
    const std::u16string &KeyPath() const { return m_keyPath; }
    bool AllValues() const { return m_allValues; }
    const std::u16string &ValueName() const { return m_valueName; }

    // Both take names folded (plat::FoldCase) and key paths as the registry
    // reports them: components joined by backslashes.
    // A value written or deleted in this key that the watch looks at.
    bool Covers(HKEY root, std::u16string_view foldedKey, std::u16string_view foldedValue) const;
    // A key made or deleted at or above the watched key.
    bool IsAtOrUnder(HKEY root, std::u16string_view foldedKey) const;

private:
    HKEY m_root = nullptr;
    std::u16string m_keyPath;
    std::u16string m_foldedKey;
    bool m_allValues = false;
    std::u16string m_valueName;
    std::u16string m_foldedValue;
};

// The watched part of a key: whether the key exists, and the watched values
// by folded name.
struct KeySnapshot {
    bool exists = false;
    std::map<std::u16string, RegValue> values;
};

// False when the registry could not be read; the caller keeps what it had.
bool ReadSnapshot(const WatchTarget &target, KeySnapshot *out);
bool ReadValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, ValueState *out);

// The snapshot after one value of the key became `value`.
KeySnapshot WithValue(KeySnapshot snapshot, const std::u16string &foldedName, const ValueState &value);

// What a watch reports on going from one snapshot to the next: the new state
// of every value that differs, or a single deletion when the key went away.
std::vector<ValueState> Differences(const KeySnapshot &before, const KeySnapshot &after);

}  // namespace plat::regnotify
