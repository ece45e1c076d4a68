// The registry calls: argument rules and the buffer conventions callers
// rely on; the rows themselves are the store's.
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/registry.h"
#include "registry/KeyHandles.h"
#include "registry/RegFile.h"
#include "registry/Store.h"

using plat::reg::KeyHandles;
using plat::reg::KeyName;
using plat::reg::KeyRef;
using plat::reg::Store;

namespace {

// Runs work on the key a handle names.
template <typename Work>
LONG WithKey(HKEY handle, Work work)
{
    // The reference is a copy, so work runs without the handle table's lock and another thread
    // closing the handle does not disturb it.
    KeyRef key;
    return KeyHandles::Instance().Find(handle, &key) ? work(key) : ERROR_INVALID_HANDLE;
}

// Runs work on the key a handle names and the subkey path below it.
template <typename Work>
LONG WithPath(HKEY handle, LPCWSTR subKey, Work work)
{
    // The handle is looked up before the path is split, so a bad handle is the error reported even
    // when the path is bad too.
    return WithKey(handle, [&](const KeyRef &base) -> LONG {
        std::vector<KeyName> path;
        LONG e = plat::reg::SplitKeyPath(subKey, &path);
        return e != ERROR_SUCCESS ? e : work(base, path);
    });
}

// Data out by the registry's rules: no buffer asks for the size; a short
// buffer is left as it was and told the size needed.
LONG CopyData(const std::vector<BYTE> &data, LPBYTE buffer, LPDWORD size)
{
    // Sizes are handed out as a DWORD; longer data could not be described without cutting its
    // length short.
    if (data.size() > std::numeric_limits<DWORD>::max())
        return ERROR_BADDB;
    DWORD needed = DWORD(data.size());
    if (!buffer) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    // Callers make sure that size is not null when there is a buffer. With 8 octets of data, a
    // size of 6 becomes 8 and the buffer is not touched.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // Empty data may have a null pointer, which memcpy must not be given.
    if (needed)
        std::memcpy(buffer, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// The type is given back even when the data does not fit, so a caller learns it from the same call
// that tells the size.
LONG CopyValue(const plat::reg::Value &value, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (type)
        *type = value.type;
    return CopyData(value.data, data, size);
}

// Names out in characters: the buffer holds the terminator, the size
// returned does not. A short buffer is left as it was and told the size
// needed, terminator included.
LONG CopyName(const std::u16string &name, LPWSTR buffer, LPDWORD size)
{
    // Stricter than the data check by one, as the size needed includes the terminator and must
    // still fit a DWORD.
    if (name.size() >= std::numeric_limits<DWORD>::max())
        return ERROR_BADDB;
    // For the name "Run", a size of 3 is too short and becomes 4; a size of 4 is enough and comes
    // back as 3.
    if (*size <= name.size()) {
        *size = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = u'\0';
    *size = DWORD(name.size());
    return ERROR_SUCCESS;
}

// Keys carry no class (an empty one) and no write time.
void NoClassOrTime(LPWSTR cls, LPDWORD clsSize, LPFILETIME written)
{
    if (written)
        *written = {0, 0};
    if (!clsSize)
        return;
    // With a size of 0 there is no room even for the terminator, so the buffer is left alone.
    if (cls && *clsSize > 0)
        cls[0] = u'\0';
    *clsSize = 0;
}

// Cuts a text too long for the buffer and still ends it with a terminator: a reasonSize of 8 keeps
// 7 characters. The early return for 0 also keeps the subtraction below from wrapping round.
void CopyReason(const std::string &text, char *reason, DWORD reasonSize)
{
    if (!reason || reasonSize == 0)
        return;
    size_t n = std::min<size_t>(text.size(), reasonSize - 1);
    std::memcpy(reason, text.data(), n);
    reason[n] = '\0';
}

}  // namespace

// Opens the key, or makes it where it is missing, and gives out a new handle that the caller
// closes with RegCloseKey. The options, class, access rights and security attributes are accepted
// and ignored.
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                     LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyRef made;
    bool created = false;
    LONG e = WithPath(key, subKey, [&](const KeyRef &base, const std::vector<KeyName> &path) {
        return Store::Instance().CreateKey(base, path, &made, &created);
    });
    // On failure neither result nor disposition is written, and no handle is added that nobody
    // would close.
    if (e != ERROR_SUCCESS)
        return e;
    *result = KeyHandles::Instance().Add(made);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Unlike RegCreateKeyExW this asks the store only to open. The access rights are ignored, so the
// handle is not limited to what was asked for.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyRef opened;
    LONG e = WithPath(key, subKey, [&](const KeyRef &base, const std::vector<KeyName> &path) {
        return Store::Instance().OpenKey(base, path, &opened);
    });
    if (e != ERROR_SUCCESS)
        return e;
    *result = KeyHandles::Instance().Add(opened);
    return ERROR_SUCCESS;
}

// Closing a predefined root succeeds and changes nothing; closing any other handle twice gives
// ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key)
{
    return KeyHandles::Instance().Close(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    // Upholds what CopyData relies on. Having neither data nor size is allowed and just tells
    // whether the value exists, with its type if wanted.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    plat::reg::Value value;
    LONG e = WithKey(key, [&](const KeyRef &ref) {
        return Store::Instance().QueryValue(ref, plat::reg::MakeValueName(name), &value);
    });
    return e != ERROR_SUCCESS ? e : CopyValue(value, type, data, size);
}

// Stores the octets as given, whatever the type: no terminator is added to a string, nor is the
// size checked against the type here.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE *data, DWORD size)
{
    // Null data with a size of 0 is fine and stores an empty value.
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, [&](const KeyRef &ref) {
        return Store::Instance().SetValue(ref, plat::reg::MakeValueName(name), type,
                                          std::span<const BYTE>(data, data ? size : 0));
    });
}

// A null name, like an empty one, means the key's default value.
LONG RegDeleteValueW(HKEY key, LPCWSTR name)
{
    return WithKey(key, [&](const KeyRef &ref) {
        return Store::Instance().DeleteValue(ref, plat::reg::MakeValueName(name));
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    // An empty path deletes the key of the handle itself; a missing one is
    // more likely a mistake than that wish.
    if (!subKey)
        return ERROR_INVALID_PARAMETER;
    // A path of backslashes alone has no components either, so it names the handle's own key just
    // as "" does.
    return WithPath(key, subKey, [](const KeyRef &base, const std::vector<KeyName> &path) {
        return Store::Instance().DeleteKey(base, path);
    });
}

// Callers count index up from 0 until the store returns an error. nameSize is both input and
// output, so it has to be set to the buffer's size again before each call.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR cls, LPDWORD clsSize,
                   LPFILETIME written)
{
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    std::u16string found;
    LONG e = WithKey(key, [&](const KeyRef &ref) { return Store::Instance().EnumKey(ref, index, &found); });
    if (e == ERROR_SUCCESS)
        e = CopyName(found, name, nameSize);
    if (e == ERROR_SUCCESS)
        NoClassOrTime(cls, clsSize, written);
    return e;
}

// Works in two steps, name and then type and data. If the name is too short, type, data and
// dataSize are not touched; if only the data is too short, the name and its length have already
// been written.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize)
{
    // The name and its size are required, while the data may be left out; a data buffer without a
    // size is refused, as CopyData would read through it.
    if (!name || !nameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    plat::reg::Value value;
    LONG e = WithKey(key, [&](const KeyRef &ref) { return Store::Instance().EnumValue(ref, index, &value); });
    if (e == ERROR_SUCCESS)
        e = CopyName(value.name, name, nameSize);
    return e != ERROR_SUCCESS ? e : CopyValue(value, type, data, dataSize);
}

// Every output is optional, and none is written when the handle or the query fails.
LONG RegQueryInfoKeyW(HKEY key, LPWSTR cls, LPDWORD clsSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLen,
                      LPDWORD maxClassLen, LPDWORD values, LPDWORD maxValueNameLen, LPDWORD maxValueLen,
                      LPDWORD securityDescriptor, LPFILETIME written)
{
    plat::reg::KeyInfo info;
    LONG e = WithKey(key, [&](const KeyRef &ref) { return Store::Instance().QueryInfo(ref, &info); });
    if (e != ERROR_SUCCESS)
        return e;
    NoClassOrTime(cls, clsSize, written);
    // Pairs each output with its answer, so one loop does the null check for them all. Class and
    // security descriptor lengths are always 0, as keys carry neither here.
    const std::pair<LPDWORD, DWORD> answers[] = {
        {subKeys, info.subKeys}, {maxSubKeyLen, info.maxSubKeyLen},       {maxClassLen, 0},
        {values, info.values},   {maxValueNameLen, info.maxValueNameLen}, {maxValueLen, info.maxValueLen},
        {securityDescriptor, 0},
    };
    for (const auto &[out, answer] : answers)
        if (out)
            *out = answer;
    return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key)
{
    return WithKey(key, [](const KeyRef &ref) { return Store::Instance().Flush(ref); });
}

// There is no way to return an error, so a counter that cannot be read comes back as 0.
ULONGLONG Reg_GetChangeCounter()
{
    ULONGLONG counter = 0;
    return Store::Instance().ChangeCounter(&counter) == ERROR_SUCCESS ? counter : 0;
}

LONG Reg_BeginBatch()
{
    return Store::Instance().BeginBatch();
}

LONG Reg_EndBatch(BOOL commit)
{
    // Any nonzero value asks for a commit, not just TRUE.
    return Store::Instance().EndBatch(commit != FALSE);
}

// Loads the whole file before the store sees any of it, so a line that cannot be parsed leaves the
// registry as it was.
LONG Reg_ImportFile(const char *hostPath, DWORD *line, char *reason, DWORD reasonSize)
{
    // Both outputs are cleared first, so they hold no old text on success, on a null path or when
    // the store refuses the import.
    if (line)
        *line = 0;
    CopyReason({}, reason, reasonSize);
    if (!hostPath)
        return ERROR_INVALID_PARAMETER;
    plat::reg::RegFile file;
    plat::reg::RegFileError error;
    LONG e = plat::reg::LoadRegFile(hostPath, &file, &error);
    if (e == ERROR_SUCCESS)
        return Store::Instance().Import(file);
    if (line)
        *line = DWORD(std::min<size_t>(error.line, std::numeric_limits<DWORD>::max()));
    CopyReason(error.reason, reason, reasonSize);
    return e;
}
