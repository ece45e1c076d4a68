/*
 * Turns a key and value name into a watch target, reads the watched part of the registry into
 * snapshots and works out what changed between two of them. WatchTarget::Make validates and folds
 * the names once, so that Covers and IsAtOrUnder can match by plain comparison. ReadSnapshot opens
 * the key afresh on each call and fills a map keyed by folded value name, the same form WithValue
 * takes for its name and Differences relies on to pair old values with new ones. A missing key or
 * value is an ordinary result here, not a failure.
 */
#include "regnotify/RegistryNotifyState.h"

#include "internal/Utf.h"
#include "registry/key_path.h"

namespace plat::regnotify {

namespace {

// Another writer may grow a value between asking its size and reading it.
constexpr int kReadAttempts = 4;

// Compares the handle itself, so a key the caller opened is refused even if it stands for the same
// place as one of these roots.
bool IsPredefinedRoot(HKEY root)
{
    return root == HKEY_CLASSES_ROOT || root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE ||
           root == HKEY_USERS;
}

// ERROR_KEY_DELETED comes from a handle whose key was deleted after it was opened, so it means
// absence as much as a name that is not found.
bool IsAbsence(LONG e)
{
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_KEY_DELETED;
}

// An opened key, closed when it goes out of scope.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    OpenedKey(const OpenedKey &) = delete;
    OpenedKey &operator=(const OpenedKey &) = delete;

    LONG Open(HKEY root, LPCWSTR path) { return RegOpenKeyExW(root, path, 0, KEY_READ, &m_key); }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Asks the size, then reads. If the value grew in between, the read gives ERROR_MORE_DATA and the
// loop asks again, up to kReadAttempts times.
LONG QueryValue(HKEY key, LPCWSTR name, RegValue *value)
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        DWORD size = 0;
        LONG e = RegQueryValueExW(key, name, nullptr, &value->type, nullptr, &size);
        if (e != ERROR_SUCCESS)
            return e;
        value->data.resize(size);
        e = RegQueryValueExW(key, name, nullptr, &value->type, value->data.data(), &size);
        if (e == ERROR_MORE_DATA)
            continue;
        // The value may also have shrunk since the first call, so the buffer is cut to what was
        // really read.
        if (e == ERROR_SUCCESS)
            value->data.resize(size);
        return e;
    }
    return ERROR_MORE_DATA;
}

// One pass over the key's values; ERROR_MORE_DATA when one grew meanwhile.
LONG EnumerateValues(HKEY key, std::map<std::u16string, RegValue> *values)
{
    DWORD count = 0, maxNameLen = 0, maxDataLen = 0;
    LONG e = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxNameLen,
                              &maxDataLen, nullptr, nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    values->clear();
    // The reported longest name leaves out the terminator, but RegEnumValueW needs room for it.
    std::u16string name(size_t(maxNameLen) + 1, u'\0');
    for (DWORD index = 0;; ++index) {
        // Both sizes go in as capacity and come back as length, so they are set again for each
        // value.
        DWORD nameSize = DWORD(name.size());
        RegValue value;
        value.data.resize(maxDataLen);
        DWORD dataSize = maxDataLen;
        e = RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &value.type, value.data.data(), &dataSize);
        if (e == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        // ERROR_MORE_DATA leaves here too, with the map part filled. ReadAllValues then starts
        // over, and the clear above drops the leftovers.
        if (e != ERROR_SUCCESS)
            return e;
        value.data.resize(dataSize);
        (*values)[FoldCase(std::u16string_view(name.data(), nameSize))] = std::move(value);
    }
}

LONG ReadAllValues(HKEY key, std::map<std::u16string, RegValue> *values)
{
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        LONG e = EnumerateValues(key, values);
        if (e != ERROR_MORE_DATA)
            return e;
    }
    return ERROR_MORE_DATA;
}

}  // namespace

LONG WatchTarget::Make(HKEY root, LPCWSTR subKey, LPCWSTR valueName, WatchTarget *out)
{
    std::vector<reg::KeyName> components;
    if (!IsPredefinedRoot(root) || reg::SplitKeyPath(subKey, &components) != ERROR_SUCCESS)
        return ERROR_INVALID_PARAMETER;
    WatchTarget target;
    target.m_root = root;
    for (const reg::KeyName &component : components) {
        // The separator goes between components only: "Software" and "App" give "Software\App",
        // with none at either end.
        if (!target.m_keyPath.empty()) {
            target.m_keyPath += u'\\';
            target.m_foldedKey += u'\\';
        }
        target.m_keyPath += component.name;
        target.m_foldedKey += component.folded;
    }
    target.m_allValues = valueName == nullptr;
    if (valueName) {
        reg::KeyName name = reg::MakeValueName(valueName);
        target.m_valueName = std::move(name.name);
        target.m_foldedValue = std::move(name.folded);
    }
    *out = std::move(target);
    return ERROR_SUCCESS;
}

// The key must match exactly, so a change in a subkey is not covered. When all values are watched,
// the value name is ignored.
bool WatchTarget::Covers(HKEY root, std::u16string_view foldedKey, std::u16string_view foldedValue) const
{
    return root == m_root && foldedKey == m_foldedKey && (m_allValues || foldedValue == m_foldedValue);
}

bool WatchTarget::IsAtOrUnder(HKEY root, std::u16string_view foldedKey) const
{
    if (root != m_root || !std::u16string_view(m_foldedKey).starts_with(foldedKey))
        return false;
    // A shared prefix counts only if it ends at a component boundary. For a watched "a\bc", "a"
    // matches because a backslash follows it, while "a\b" does not because "c" follows. An empty
    // path is the root itself, above everything.
    return m_foldedKey.size() == foldedKey.size() || foldedKey.empty() || m_foldedKey[foldedKey.size()] == u'\\';
}

// A missing key and a missing value both give an empty state and true. On false, *out is left
// untouched.
bool ReadValue(HKEY root, LPCWSTR keyPath, LPCWSTR valueName, ValueState *out)
{
    OpenedKey key;
    LONG e = key.Open(root, keyPath);
    RegValue value;
    if (e == ERROR_SUCCESS)
        e = QueryValue(key.Get(), valueName, &value);
    if (IsAbsence(e)) {
        out->reset();
        return true;
    }
    if (e != ERROR_SUCCESS)
        return false;
    *out = std::move(value);
    return true;
}

bool ReadSnapshot(const WatchTarget &target, KeySnapshot *out)
{
    OpenedKey key;
    LONG e = key.Open(target.Root(), target.KeyPath().c_str());
    if (IsAbsence(e)) {
        *out = {};
        return true;
    }
    if (e != ERROR_SUCCESS)
        return false;
    KeySnapshot snapshot;
    snapshot.exists = true;
    if (target.AllValues()) {
        e = ReadAllValues(key.Get(), &snapshot.values);
    } else {
        RegValue value;
        e = QueryValue(key.Get(), target.ValueName().c_str(), &value);
        if (e == ERROR_SUCCESS)
            snapshot.values[FoldCase(target.ValueName())] = std::move(value);
    }
    // The key went away between opening and reading, so the result is the same as if it had never
    // opened.
    if (e == ERROR_KEY_DELETED) {
        *out = {};
        return true;
    }
    // The key is there but the one watched value is not: a valid snapshot with exists set and no
    // values.
    if (e == ERROR_FILE_NOT_FOUND && !target.AllValues())
        e = ERROR_SUCCESS;
    if (e != ERROR_SUCCESS)
        return false;
    *out = std::move(snapshot);
    return true;
}

// Works on its own copy. Deleting a value leaves exists alone, since the key outlives its values.
KeySnapshot WithValue(KeySnapshot snapshot, const std::u16string &foldedName, const ValueState &value)
{
    if (value) {
        snapshot.exists = true;
        snapshot.values[foldedName] = *value;
    } else {
        snapshot.values.erase(foldedName);
    }
    return snapshot;
}

std::vector<ValueState> Differences(const KeySnapshot &before, const KeySnapshot &after)
{
    // One deletion stands for the whole key, however many values it held, even none.
    if (before.exists && !after.exists)
        return {ValueState()};
    std::vector<ValueState> changes;
    // Deletions come first, then new and changed values in folded-name order. A key that appears
    // without values reports nothing.
    for (const auto &[name, value] : before.values)
        if (!after.values.contains(name))
            changes.push_back(ValueState());
    for (const auto &[name, value] : after.values) {
        auto old = before.values.find(name);
        if (old == before.values.end() || !(old->second == value))
            changes.push_back(value);
    }
    return changes;
}

}  // namespace plat::regnotify
