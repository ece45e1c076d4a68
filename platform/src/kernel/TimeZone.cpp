// The time zone: a 172-byte little-endian record in HKLM\Time, shared by every
// process of the device, and local time derived from it on the platform clock.

#include <array>
#include <optional>

#include "internal/Clock.h"
#include "platform/kernel.h"
#include "platform/registry.h"
#include "platform/systime.h"

namespace plat {
namespace {

constexpr LPCWSTR kZoneKey = u"Time";
constexpr LPCWSTR kZoneValue = u"TimeZoneInformation";
// Three LONGs, two names of 32 two-byte characters and two dates of eight WORDs: 12 + 128 + 32 =
// 172.
constexpr DWORD kZoneSize = 172;
constexpr int64_t kTicksPerMinute = 60ll * 10000000;

using ZoneBytes = std::array<BYTE, kZoneSize>;

// Field by field, little-endian, in the record's order.
class ZoneWriter {
public:
    explicit ZoneWriter(ZoneBytes *out) : m_out(out) {}
    void Word(WORD v)
    {
        (*m_out)[m_pos++] = BYTE(v);
        (*m_out)[m_pos++] = BYTE(v >> 8);
    }
    // The low word goes first. A bias of -60 is 0xFFFFFFC4 and is stored as C4 FF FF FF.
    void Long(LONG v)
    {
        Word(WORD(uint32_t(v)));
        Word(WORD(uint32_t(v) >> 16));
    }
    // All 32 characters are written, whatever follows the terminator, so the fields behind a name
    // keep a fixed offset.
    void Name(const WCHAR (&name)[32])
    {
        for (WCHAR c : name)
            Word(WORD(c));
    }
    void Date(const SYSTEMTIME &st)
    {
        for (WORD v : {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                       st.wMilliseconds})
            Word(v);
    }

private:
    ZoneBytes *m_out;
    size_t m_pos = 0;
};

// Reads back what ZoneWriter wrote. Neither class checks its position against the end of the
// array: the calls in Serialize and Parse must add up to exactly kZoneSize.
class ZoneReader {
public:
    explicit ZoneReader(const ZoneBytes &in) : m_in(in) {}
    WORD Word()
    {
        WORD v = WORD(m_in[m_pos] | (m_in[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    LONG Long()
    {
        // The low word is read in a statement of its own, because the operands of | have no fixed
        // order of evaluation and each Word() call moves the position.
        uint32_t low = Word();
        return LONG(low | (uint32_t(Word()) << 16));
    }
    // Another process wrote the name: it always ends within its field here.
    void Name(WCHAR (&name)[32])
    {
        for (WCHAR &c : name)
            c = WCHAR(Word());
        name[31] = 0;
    }
    void Date(SYSTEMTIME *st)
    {
        for (WORD *v : {&st->wYear, &st->wMonth, &st->wDayOfWeek, &st->wDay, &st->wHour, &st->wMinute,
                        &st->wSecond, &st->wMilliseconds})
            *v = Word();
    }

private:
    const ZoneBytes &m_in;
    size_t m_pos = 0;
};

// The order of these calls is the stored format. Parse must make the matching calls in the same
// order, and a change to either makes records already in the registry read wrongly.
ZoneBytes Serialize(const TIME_ZONE_INFORMATION &tzi)
{
    ZoneBytes bytes{};
    ZoneWriter w(&bytes);
    w.Long(tzi.Bias);
    w.Name(tzi.StandardName);
    w.Date(tzi.StandardDate);
    w.Long(tzi.StandardBias);
    w.Name(tzi.DaylightName);
    w.Date(tzi.DaylightDate);
    w.Long(tzi.DaylightBias);
    return bytes;
}

TIME_ZONE_INFORMATION Parse(const ZoneBytes &bytes)
{
    TIME_ZONE_INFORMATION tzi{};
    ZoneReader r(bytes);
    tzi.Bias = r.Long();
    r.Name(tzi.StandardName);
    r.Date(&tzi.StandardDate);
    tzi.StandardBias = r.Long();
    r.Name(tzi.DaylightName);
    r.Date(&tzi.DaylightDate);
    tzi.DaylightBias = r.Long();
    return tzi;
}

// Closes the registry key on every way out of a function. Out() is meant for an object that holds
// no key yet, since a key already held would be overwritten without being closed.
class RegKey {
public:
    RegKey() = default;
    ~RegKey()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    RegKey(const RegKey &) = delete;
    RegKey &operator=(const RegKey &) = delete;
    PHKEY Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Fresh means that the key or the value does not exist, so no zone was ever stored; Unreadable
// covers other registry errors and a value of the wrong type or size.
enum class ZoneState { Fresh, Stored, Unreadable };

// Clears the caller's structure first, so any result but Stored leaves a zone with zero bias and
// no daylight rule.
ZoneState ReadZone(TIME_ZONE_INFORMATION *tzi)
{
    *tzi = {};
    RegKey key;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kZoneKey, 0, KEY_QUERY_VALUE, key.Out());
    if (rc == ERROR_FILE_NOT_FOUND)
        return ZoneState::Fresh;
    if (rc != ERROR_SUCCESS)
        return ZoneState::Unreadable;
    ZoneBytes bytes{};
    DWORD type = REG_NONE;
    // Goes in as the buffer's capacity and comes back as the value's length, which must match the
    // record exactly.
    DWORD size = kZoneSize;
    rc = RegQueryValueExW(key.Get(), kZoneValue, nullptr, &type, bytes.data(), &size);
    if (rc == ERROR_FILE_NOT_FOUND)
        return ZoneState::Fresh;
    if (rc != ERROR_SUCCESS || type != REG_BINARY || size != kZoneSize)
        return ZoneState::Unreadable;
    *tzi = Parse(bytes);
    return ZoneState::Stored;
}

// A zone without a transition month has no daylight time.
bool HasDaylightRule(const TIME_ZONE_INFORMATION &tzi)
{
    return tzi.StandardDate.wMonth != 0 && tzi.DaylightDate.wMonth != 0;
}

// wYear 0: an annual rule (week 1-5 of the month, 5 = the last, on a weekday);
// otherwise one absolute date.
bool IsValidRule(const SYSTEMTIME &rule)
{
    if (rule.wMonth < 1 || rule.wMonth > 12)
        return false;
    if (rule.wHour >= 24 || rule.wMinute >= 60 || rule.wSecond >= 60 || rule.wMilliseconds >= 1000)
        return false;
    if (rule.wYear != 0) {
        FILETIME ft;
        // The conversion serves as the calendar check: it refuses 30 February, for instance, and
        // years outside its range.
        return SystemTimeToFileTime(&rule, &ft) != FALSE;
    }
    // In an annual rule wDay is the week number, not a day of the month.
    return rule.wDay >= 1 && rule.wDay <= 5 && rule.wDayOfWeek <= 6;
}

// The two rules are checked only when both have a month; otherwise ZoneIdAt never uses them.
bool HasValidRules(const TIME_ZONE_INFORMATION &tzi)
{
    return !HasDaylightRule(tzi) || (IsValidRule(tzi.StandardDate) && IsValidRule(tzi.DaylightDate));
}

uint64_t FileTimeUnits(const FILETIME &ft)
{
    return (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::optional<int64_t> LocalFileTime(const SYSTEMTIME &st)
{
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft))
        return std::nullopt;
    // The cast cannot turn negative, as the conversion accepts no year past 30827.
    return int64_t(FileTimeUnits(ft));
}

// Local time of a transition in the given year.
std::optional<int64_t> TransitionLocal(const SYSTEMTIME &rule, int year)
{
    // An absolute rule gives its own date, whatever year was asked for.
    if (rule.wYear != 0)
        return LocalFileTime(rule);
    // Converting the first of the month there and back fills in its weekday in probe.
    SYSTEMTIME first = {WORD(year), rule.wMonth, 0, 1, 0, 0, 0, 0};
    FILETIME ft;
    SYSTEMTIME probe;
    if (!SystemTimeToFileTime(&first, &ft) || !FileTimeToSystemTime(&ft, &probe))
        return std::nullopt;
    // Moves from the first of the month to the first matching weekday, then on by whole weeks. If
    // the first is a Friday (5) and the rule asks for Sunday (0) in week 2, the day is 1 + 2 + 7 =
    // 10. In week 5 it is 31, which the loop below turns into 24 in a 30-day month. Days up to 28
    // exist in every month, so the loop leaves them alone.
    int day = 1 + (rule.wDayOfWeek - probe.wDayOfWeek + 7) % 7 + (rule.wDay - 1) * 7;
    SYSTEMTIME at = {WORD(year), rule.wMonth, 0, WORD(day), rule.wHour, rule.wMinute, rule.wSecond,
                     rule.wMilliseconds};
    // Week 5 means the last such weekday: step back while the day is past the month's end.
    while (at.wDay > 28 && !SystemTimeToFileTime(&at, &ft))
        at.wDay -= 7;
    return LocalFileTime(at);
}

DWORD ZoneIdAt(const TIME_ZONE_INFORMATION &tzi, uint64_t utc)
{
    if (!HasDaylightRule(tzi))
        return TIME_ZONE_ID_UNKNOWN;
    // Biases are minutes to add to local time to get UTC, and the seasonal part comes on top of
    // the common one.
    int64_t standardBias = int64_t(tzi.Bias) + tzi.StandardBias;
    int64_t daylightBias = int64_t(tzi.Bias) + tzi.DaylightBias;
    FILETIME ft;
    // Standard local time picks the year whose transitions apply. Near the start of 1601 the
    // subtraction can wrap to a huge value, which the conversion below refuses, and the answer is
    // then standard time.
    uint64_t standardLocal = uint64_t(int64_t(utc) - standardBias * kTicksPerMinute);
    ft = {DWORD(standardLocal), DWORD(standardLocal >> 32)};
    SYSTEMTIME now;
    if (!FileTimeToSystemTime(&ft, &now))
        return TIME_ZONE_ID_STANDARD;
    // Daylight begins at a standard-time instant and ends at a daylight-time one.
    auto startLocal = TransitionLocal(tzi.DaylightDate, now.wYear);
    auto endLocal = TransitionLocal(tzi.StandardDate, now.wYear);
    if (!startLocal || !endLocal)
        return TIME_ZONE_ID_STANDARD;
    // With Bias -60 and DaylightBias -60, a start at 02:00 local is 01:00 UTC, and an end at 03:00
    // local, two hours ahead, is 01:00 UTC as well.
    int64_t start = *startLocal + standardBias * kTicksPerMinute;
    int64_t end = *endLocal + daylightBias * kTicksPerMinute;
    // The start instant already counts as daylight time, the end instant no longer does.
    int64_t t = int64_t(utc);
    // In the southern hemisphere daylight time spans the turn of the year.
    bool daylight = start < end ? (t >= start && t < end) : (t >= start || t < end);
    return daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

// Minutes to add to local time for UTC at the given instant.
int64_t BiasAt(uint64_t utc)
{
    TIME_ZONE_INFORMATION tzi;
    // Without a stored zone the bias is 0 and local time equals UTC. A stored zone with invalid
    // rules still applies its plain Bias.
    if (ReadZone(&tzi) != ZoneState::Stored || !HasValidRules(tzi))
        return tzi.Bias;
    switch (ZoneIdAt(tzi, utc)) {
    case TIME_ZONE_ID_STANDARD:
        return int64_t(tzi.Bias) + tzi.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT:
        return int64_t(tzi.Bias) + tzi.DaylightBias;
    // No daylight rule: StandardBias is left out as well.
    default:
        return tzi.Bias;
    }
}

// Moves a file time by a number of minutes; false when it leaves the range.
bool Shift(const FILETIME *in, int64_t minutes, LPFILETIME out)
{
    if (!in || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    int64_t v = int64_t(FileTimeUnits(*in));
    int64_t delta = minutes * kTicksPerMinute;
    // The limits are tested before adding, because signed overflow is undefined. A negative v is
    // an input with its top bit set, beyond the range of file times.
    if (v < 0 || (delta < 0 && v < -delta) || (delta > 0 && v > INT64_MAX - delta)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    uint64_t r = uint64_t(v + delta);
    *out = {DWORD(r), DWORD(r >> 32)};
    return true;
}

}  // namespace
}  // namespace plat

extern "C" {

PLATFORM_API DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION tzi)
{
    if (!tzi) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    switch (plat::ReadZone(tzi)) {
    case plat::ZoneState::Fresh:
        // The caller gets the zeroed structure, which describes UTC.
        return TIME_ZONE_ID_UNKNOWN;
    case plat::ZoneState::Unreadable:
        SetLastError(ERROR_INVALID_DATA);
        return TIME_ZONE_ID_INVALID;
    case plat::ZoneState::Stored:
        break;
    }
    // On this failure the structure already holds the stored fields.
    if (!plat::HasValidRules(*tzi)) {
        SetLastError(ERROR_INVALID_DATA);
        return TIME_ZONE_ID_INVALID;
    }
    return plat::ZoneIdAt(*tzi, plat::ClockUtc());
}

PLATFORM_API BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION *tzi)
{
    // The same check as on reading, so a zone written here is not turned down later by
    // GetTimeZoneInformation for its rules.
    if (!tzi || !plat::HasValidRules(*tzi)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    plat::RegKey key;
    // Creates the key when it is absent, the case that ReadZone reports as Fresh.
    LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, plat::kZoneKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, key.Out(), nullptr);
    if (rc == ERROR_SUCCESS) {
        plat::ZoneBytes bytes = plat::Serialize(*tzi);
        rc = RegSetValueExW(key.Get(), plat::kZoneValue, 0, REG_BINARY, bytes.data(), plat::kZoneSize);
    }
    if (rc != ERROR_SUCCESS) {
        // The registry calls return their error code, so it is passed on to the thread's last
        // error here.
        SetLastError(DWORD(rc));
        return FALSE;
    }
    return TRUE;
}

// Uses the bias in force now, whatever the time converted.
PLATFORM_API BOOL FileTimeToLocalFileTime(const FILETIME *ft, LPFILETIME local)
{
    // Local time is UTC minus the bias: a bias of -60 moves the time forward by an hour.
    return plat::Shift(ft, -plat::BiasAt(plat::ClockUtc()), local);
}

PLATFORM_API BOOL LocalFileTimeToFileTime(const FILETIME *local, LPFILETIME ft)
{
    // Undoes FileTimeToLocalFileTime only while the bias stays the same between the two calls.
    return plat::Shift(local, plat::BiasAt(plat::ClockUtc()), ft);
}

PLATFORM_API void GetLocalTime(LPSYSTEMTIME st)
{
    // One clock reading serves both the bias and the conversion, so a transition between two
    // readings cannot mix them.
    uint64_t utc = plat::ClockUtc();
    FILETIME now = {DWORD(utc), DWORD(utc >> 32)};
    FILETIME local;
    // If the shift would leave the range, the caller gets UTC.
    if (!plat::Shift(&now, -plat::BiasAt(utc), &local))
        local = now;
    FileTimeToSystemTime(&local, st);
}

}  // extern "C"
