// The call log over the registry, and its reading through "phone.dll".
// A log handle holds the calls as they were when it was opened, so a call
// written meanwhile neither shifts nor repeats the entries being read.
#include "comms/CallLog.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "comms/CommsState.h"
#include "platform/heap.h"
#include "platform/holders.h"
#include "platform/registry.h"
#include "platform/testing.h"

namespace plat::comms {

namespace {

constexpr size_t kSerialDigits = 8;
// The largest number that fits in kSerialDigits digits; the two constants must change together.
constexpr DWORD kLastSerial = 99999999;
constexpr DWORD kMaxKeyName = 64;

// A call with its key's serial, which ReadCalls needs to order calls that start at the same time.
struct SerialCall {
    DWORD serial;
    CallRecord call;
};

// Accepts exactly eight decimal digits, so "00000012" gives 12 while "12" gives nothing. Eight
// digits cannot overflow a DWORD.
std::optional<DWORD> SerialOf(std::u16string_view name)
{
    if (name.size() != kSerialDigits)
        return std::nullopt;
    DWORD serial = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        serial = serial * 10 + DWORD(c - u'0');
    }
    return serial;
}

// Pads with zeros so that SerialOf reads the name back. The serial must not exceed kLastSerial, or
// its last digits would be cut off.
std::u16string SerialName(DWORD serial)
{
    char digits[kSerialDigits + 1];
    std::snprintf(digits, sizeof digits, "%08u", unsigned(serial));
    return std::u16string(digits, digits + kSerialDigits);
}

std::u16string EntryPath(const std::u16string &name)
{
    return std::u16string(CALLLOG_KEY) + u"\\" + name;
}

// The serials of the log's keys, in no order.
std::vector<DWORD> Serials()
{
    std::vector<DWORD> serials;
    RegKeyHandle log;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, CALLLOG_KEY, 0, KEY_ENUMERATE_SUB_KEYS, log.Out()) != ERROR_SUCCESS)
        return serials;
    WCHAR name[kMaxKeyName];
    for (DWORD index = 0;; ++index) {
        // Reset on each pass, because RegEnumKeyExW overwrites it with the length of the name it
        // found.
        DWORD size = kMaxKeyName;
        LONG result = RegEnumKeyExW(log.Get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA)
            continue;  // a name far longer than a serial
        if (result != ERROR_SUCCESS)
            break;
        if (std::optional<DWORD> serial = SerialOf(std::u16string_view(name, size)))
            serials.push_back(*serial);
    }
    return serials;
}

bool ReadTime(const StateKey &key, LPCWSTR name, FILETIME *time)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // The size must be exactly eight, since the bytes are indexed below without further checks.
    if (!key.Value(name, &type, &data) || type != REG_BINARY || data.size() != 8)
        return false;
    // Joins four bytes, lowest first, whatever the machine's byte order. The low half of the time
    // comes first, as WriteTime stores it.
    auto dword = [&](size_t at) {
        return DWORD(data[at]) | DWORD(data[at + 1]) << 8 | DWORD(data[at + 2]) << 16 | DWORD(data[at + 3]) << 24;
    };
    *time = FILETIME{dword(0), dword(4)};
    return true;
}

bool ReadType(const StateKey &key, IOM *type)
{
    // Stands in for a missing Type and lies above IOM_OUTGOING, so the range check refuses it
    // along with unknown types.
    constexpr DWORD kInvalid = 0xFFFFFFFFu;
    DWORD value = key.Dword(u"Type", kInvalid);
    if (value > IOM_OUTGOING)
        return false;
    *type = IOM(value);
    return true;
}

// A missing text is empty; a value of another type spoils the entry.
bool ReadText(const StateKey &key, LPCWSTR name, std::u16string *text)
{
    std::optional<std::u16string> value = key.Text(name);
    // No text can mean a missing value or one of another type. The raw read tells them apart: if
    // it succeeds, the value exists and the entry is refused.
    if (!value) {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (key.Value(name, &type, &data))
            return false;
        value.emplace();
    }
    *text = value->substr(0, CALLLOG_MAX_TEXT);
    return true;
}

// Gives a call only when both times, the type and all four texts are acceptable, so a damaged or
// half-written key is left out whole.
std::optional<CallRecord> ReadCall(DWORD serial)
{
    StateKey key(EntryPath(SerialName(serial)).c_str());
    CallRecord call;
    if (!ReadTime(key, u"Start", &call.start) || !ReadTime(key, u"End", &call.end) || !ReadType(key, &call.type))
        return std::nullopt;
    if (!ReadText(key, u"Number", &call.number) || !ReadText(key, u"Name", &call.name) ||
        !ReadText(key, u"NameType", &call.nameType) || !ReadText(key, u"Note", &call.note))
        return std::nullopt;
    return call;
}

// The time as one 64-bit number, so that two times compare with a single test.
ULONGLONG Ticks(const FILETIME &time)
{
    return ULONGLONG(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

LONG WriteTime(HKEY key, LPCWSTR name, const FILETIME &time)
{
    BYTE bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = BYTE(time.dwLowDateTime >> (8 * i));
        bytes[4 + i] = BYTE(time.dwHighDateTime >> (8 * i));
    }
    return RegSetValueExW(key, name, 0, REG_BINARY, bytes, sizeof bytes);
}

// Stores the text as little-endian UTF-16 with its null, cut to the length ReadText also keeps.
// "A" becomes the bytes 41 00 00 00.
LONG WriteText(HKEY key, LPCWSTR name, const std::u16string &text)
{
    std::vector<BYTE> bytes;
    for (char16_t c : text.substr(0, CALLLOG_MAX_TEXT)) {
        bytes.push_back(BYTE(c));
        bytes.push_back(BYTE(c >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return RegSetValueExW(key, name, 0, REG_SZ, bytes.data(), DWORD(bytes.size()));
}

// The values go in after the key is made; a reader meanwhile finds no
// Start and passes the key over.
bool WriteCall(HKEY key, const CallRecord &call)
{
    BYTE type[4] = {BYTE(call.type), 0, 0, 0};
    // Start has to stay last. The chain stops at the first failure, so a key that was not
    // completely written has no Start and ReadCall rejects it.
    return WriteText(key, u"Number", call.number) == ERROR_SUCCESS && WriteText(key, u"Name", call.name) == ERROR_SUCCESS &&
           WriteText(key, u"NameType", call.nameType) == ERROR_SUCCESS &&
           WriteText(key, u"Note", call.note) == ERROR_SUCCESS &&
           RegSetValueExW(key, u"Type", 0, REG_DWORD, type, sizeof type) == ERROR_SUCCESS &&
           WriteTime(key, u"End", call.end) == ERROR_SUCCESS && WriteTime(key, u"Start", call.start) == ERROR_SUCCESS;
}

// Open logs: each handle is a number in this table and the calls it reads.
class LogHandles {
public:
    HANDLE Open(std::vector<CallRecord> calls)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers start at 1 and only count up, so a null handle is not found in the table and a
        // closed handle does not come to mean a later log.
        uintptr_t id = ++m_last;
        m_open.emplace(id, Cursor{std::move(calls), 0});
        return reinterpret_cast<HANDLE>(id);
    }

    bool Close(HANDLE log)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open.erase(reinterpret_cast<uintptr_t>(log)) != 0;
    }

    // The next call of an open log; false for a log that is not open.
    bool Next(HANDLE log, std::optional<CallRecord> *call)
    {
        // Held until the call is copied out, so a Close on another thread cannot free the list
        // meanwhile. Threads sharing a handle share its position and get successive calls.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_open.find(reinterpret_cast<uintptr_t>(log));
        if (it == m_open.end())
            return false;
        Cursor &cursor = it->second;
        // At the end of the log the result is true with an empty call, which callers must tell
        // apart from false for an unknown handle.
        call->reset();
        if (cursor.next < cursor.calls.size())
            *call = cursor.calls[cursor.next++];
        return true;
    }

private:
    // The snapshot and the index of the next call to hand out; next stops at calls.size().
    struct Cursor {
        std::vector<CallRecord> calls;
        size_t next;
    };

    std::mutex m_mutex;
    std::map<uintptr_t, Cursor> m_open;
    uintptr_t m_last = 0;
};

LogHandles &Handles()
{
    // Never destroyed: a thread may still read a log while the process exits.
    static LogHandles &handles = *new LogHandles;
    return handles;
}

// Copies the text into a LocalAlloc block with room for the null, which u16string's copy does not
// write. Null means out of memory.
LPWSTR LocalCopy(const std::u16string &text)
{
    auto *copy = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return nullptr;
    text.copy(copy, text.size());
    copy[text.size()] = u'\0';
    return copy;
}

HRESULT FillEntry(const CallRecord &call, CALLLOGENTRY *entry)
{
    // All four copies are made before the entry is touched. If one fails, the others are freed and
    // the caller's structure is unchanged.
    LPWSTR texts[] = {LocalCopy(call.number), LocalCopy(call.name), LocalCopy(call.nameType), LocalCopy(call.note)};
    if (std::find(std::begin(texts), std::end(texts), nullptr) != std::end(texts)) {
        for (LPWSTR text : texts)
            LocalFree(text);
        return E_OUTOFMEMORY;
    }
    *entry = CALLLOGENTRY{};
    // Set again after the reset to zero, so the caller can pass the same structure to the next
    // PhoneGetCallLogEntry, which checks this size.
    entry->cbSize = sizeof(CALLLOGENTRY);
    entry->ftStartTime = call.start;
    entry->ftEndTime = call.end;
    entry->iom = call.type;
    entry->fOutgoing = call.type == IOM_OUTGOING;
    entry->fConnected = call.type != IOM_MISSED;
    entry->fEnded = TRUE;
    entry->cidt = call.number.empty() ? CALLERIDTYPE_UNAVAILABLE : CALLERIDTYPE_AVAILABLE;
    // From here the four strings belong to the caller, as nothing in this code frees them after
    // success.
    entry->pszNumber = texts[0];
    entry->pszName = texts[1];
    entry->pszNameType = texts[2];
    entry->pszNote = texts[3];
    return S_OK;
}

}  // namespace

// Takes the serial after the highest in use, so gaps are not refilled: with 3 and 7 present it
// tries 8, and an empty log starts at 1. Returns false when the serials run out or the registry
// refuses.
bool AddCall(const CallRecord &call)
{
    std::vector<DWORD> serials = Serials();
    DWORD serial = serials.empty() ? 0 : *std::max_element(serials.begin(), serials.end());
    // Another process may take a serial between the look and the make.
    while (serial < kLastSerial) {
        ++serial;
        RegKeyHandle key;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, EntryPath(SerialName(serial)).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Out(), &disposition) != ERROR_SUCCESS)
            return false;
        // Any other disposition means the key already existed and holds someone else's call, so it
        // is left alone and the next serial is tried.
        if (disposition == REG_CREATED_NEW_KEY)
            return WriteCall(key.Get(), call);
    }
    return false;
}

std::vector<CallRecord> ReadCalls()
{
    std::vector<SerialCall> found;
    for (DWORD serial : Serials()) {
        if (std::optional<CallRecord> call = ReadCall(serial))
            found.push_back({serial, std::move(*call)});
    }
    // Newest start first. Equal starts fall back to the higher serial, so of calls 4 and 5 with
    // the same start, 5 comes first.
    std::sort(found.begin(), found.end(), [](const SerialCall &a, const SerialCall &b) {
        ULONGLONG ta = Ticks(a.call.start), tb = Ticks(b.call.start);
        return ta != tb ? ta > tb : a.serial > b.serial;
    });
    std::vector<CallRecord> calls;
    for (SerialCall &entry : found)
        calls.push_back(std::move(entry.call));
    return calls;
}

}  // namespace plat::comms

using namespace plat::comms;

extern "C" {

// Takes the snapshot here, once. A log key that cannot be opened gives an empty list, so this
// still returns S_OK and the first read gives S_FALSE.
HRESULT PhoneOpenCallLog(HANDLE *log)
{
    if (!log)
        return E_INVALIDARG;
    *log = Handles().Open(ReadCalls());
    return S_OK;
}

HRESULT PhoneGetCallLogEntry(HANDLE log, CALLLOGENTRY *entry)
{
    // Checked before Next, so a call with a wrong structure does not use up an entry.
    if (!entry || entry->cbSize != sizeof(CALLLOGENTRY))
        return E_INVALIDARG;
    std::optional<CallRecord> call;
    if (!Handles().Next(log, &call))
        return E_INVALIDARG;
    // S_FALSE marks the end of the log and leaves the entry as the caller passed it.
    return call ? FillEntry(*call, entry) : S_FALSE;
}

HRESULT PhoneCloseCallLog(HANDLE log)
{
    return Handles().Close(log) ? S_OK : E_INVALIDARG;
}

}  // extern "C"

PLATFORM_API bool Test_AddCallLogEntry(DWORD type, LPCWSTR number, LPCWSTR name, const FILETIME &start)
{
    // Refuses the types ReadType would refuse, which would otherwise be stored but not read back.
    if (type > IOM_OUTGOING)
        return false;
    CallRecord call;
    call.start = start;
    // The end equals the start, so the added call lasts no time.
    call.end = start;
    call.type = IOM(type);
    call.number = number ? number : u"";
    call.name = name ? name : u"";
    return AddCall(call);
}
