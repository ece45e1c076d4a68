// Placing calls and reading the call log: what the phone journals, the log's
// order and its checks of values another process wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommsTestSupport.h"
#include "platform/comms.h"
#include "platform/heap.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

using commstest::SetDword;
using commstest::SetRaw;
using commstest::SetText;

// The third field is the day of the week, left 0 because SystemTimeToFileTime ignores it. The rest
// reads 14 May 2026, 09:30:00, the moment the journal test expects as "2026-05-14T09:30:00Z".
constexpr SYSTEMTIME kCallDay = {2026, 5, 0, 14, 9, 30, 0, 0};

// A time on the call day with seconds at zero, so At(9, 30) equals the moment the test clock is
// set to.
FILETIME At(WORD hour, WORD minute)
{
    SYSTEMTIME st = kCallDay;
    st.wHour = hour;
    st.wMinute = minute;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

// What one read of the log gave, its texts copied and freed.
struct ReadCall {
    FILETIME start;
    IOM iom;
    BOOL outgoing;
    std::u16string number, name, nameType, note;
};

// Takes ownership of a text the log handed out: copies it, then frees it with LocalFree, which
// returns null on success. A null text becomes "<null>", so a comparison with an empty string
// tells null from empty.
std::u16string Take(LPWSTR text)
{
    std::u16string copy = text ? text : u"<null>";
    EXPECT_EQ(LocalFree(text), nullptr);
    return copy;
}

// Every entry of a freshly opened log, and the result that ended the read.
std::vector<ReadCall> ReadLog(HRESULT *end = nullptr)
{
    std::vector<ReadCall> calls;
    HANDLE log = nullptr;
    EXPECT_EQ(PhoneOpenCallLog(&log), S_OK);
    HRESULT hr = S_OK;
    for (;;) {
        // A zeroed record for each read, since the texts of the previous one have already been
        // freed. The size must be set because the call refuses a record of the wrong size.
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof(entry);
        hr = PhoneGetCallLogEntry(log, &entry);
        // Both the normal end, S_FALSE, and an error stop the loop; a caller that must tell them
        // apart passes end.
        if (hr != S_OK)
            break;
        // Each Take frees its text, so the pointers in entry are dead after this statement and
        // only the copies live on.
        calls.push_back({entry.ftStartTime, entry.iom, entry.fOutgoing, Take(entry.pszNumber), Take(entry.pszName),
                         Take(entry.pszNameType), Take(entry.pszNote)});
    }
    EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
    if (end)
        *end = hr;
    return calls;
}

// Each call is a subkey of the log named by its serial, such as CALLLOG_KEY\00000001.
std::u16string EntryKey(const char16_t *serial)
{
    return std::u16string(CALLLOG_KEY) + u"\\" + serial;
}

// A well-formed entry written as another process would.
void WriteEntry(const char16_t *serial, const FILETIME &start, DWORD type, const std::u16string &number)
{
    std::u16string key = EntryKey(serial);
    // The time is stored as the raw bytes of the FILETIME. End gets the same value, which makes a
    // call of no length.
    SetRaw(key.c_str(), u"Start", REG_BINARY, &start, sizeof start);
    SetRaw(key.c_str(), u"End", REG_BINARY, &start, sizeof start);
    // Type holds the IOM value itself. Name and note are not written, so tests can also see how
    // missing texts are read.
    SetDword(key.c_str(), u"Type", type);
    SetText(key.c_str(), u"Number", number);
}

// Places a call with default flags. Either text may be null, and the result is handed back
// unchecked so that tests can expect a refusal.
HRESULT Dial(LPCWSTR number, LPCWSTR party = nullptr)
{
    PHONEMAKECALLINFO info{sizeof(info), PMCF_DEFAULT, number, nullptr, party, nullptr};
    return PhoneMakeCall(&info);
}

class PhoneTest : public DeviceTest {
protected:
    // Runs before each test body, so a call placed without moving the clock starts at 09:30. The
    // destructor gives the host clock back even when an assertion ended the test early.
    PhoneTest() { Test_DriveClock(kCallDay); }
    ~PhoneTest() override { Test_UseHostClock(); }
};

}  // namespace

TEST_F(PhoneTest, CallIsJournalledAndHeadsTheLog)
{
    // Starts at 08:00, before the clock's 09:30, so the call dialled next has to be read ahead of
    // it.
    ASSERT_TRUE(Test_AddCallLogEntry(IOM_INCOMING, u"+4930111", u"Older", At(8, 0)));
    ASSERT_EQ(Dial(u"+49 30 222", u"Ann"), S_OK);

    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].program, "phone");
    // The number is journalled as it was given, spaces included.
    EXPECT_EQ(journal[0].args, "+49 30 222");
    EXPECT_EQ(journal[0].outcome, "call");
    EXPECT_EQ(journal[0].time, "2026-05-14T09:30:00Z");

    std::vector<ReadCall> calls = ReadLog();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, u"+49 30 222");
    EXPECT_EQ(calls[0].name, u"Ann");
    EXPECT_EQ(calls[0].iom, IOM_OUTGOING);
    EXPECT_TRUE(calls[0].outgoing);
    FILETIME now = At(9, 30);
    // CompareFileTime returns 0 for equal times: the entry's start comes from the driven clock,
    // not the host's.
    EXPECT_EQ(CompareFileTime(&calls[0].start, &now), 0);
    EXPECT_EQ(calls[1].number, u"+4930111");
}

TEST_F(PhoneTest, EmptyNumberOpensTheDialerWithoutALogEntry)
{
    // The casts give both elements one type; a braced list of a literal and nullptr could not be
    // deduced.
    for (LPCWSTR number : {static_cast<LPCWSTR>(u""), static_cast<LPCWSTR>(nullptr)})
        EXPECT_EQ(Dial(number), S_OK);
    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 2u);
    for (const TEST_LAUNCH &launch : journal) {
        EXPECT_EQ(launch.program, "phone");
        EXPECT_EQ(launch.args, "");
        EXPECT_EQ(launch.outcome, "call");
    }
    EXPECT_TRUE(ReadLog().empty());
}

TEST_F(PhoneTest, BadRequestsPlaceNoCall)
{
    // The longest number that is accepted. One more character is refused below, and this one is
    // dialled at the end to pin the limit from both sides.
    const std::u16string longest(PHONE_MAX_NUMBER, u'5');
    EXPECT_EQ(Dial((longest + u"5").c_str()), E_INVALIDARG);
    EXPECT_EQ(PhoneMakeCall(nullptr), E_INVALIDARG);
    PHONEMAKECALLINFO small{sizeof(PHONEMAKECALLINFO) - 1, PMCF_DEFAULT, u"123", nullptr, nullptr, nullptr};
    EXPECT_EQ(PhoneMakeCall(&small), E_INVALIDARG);
    // Checked before the valid call, so an empty journal shows that none of the three refusals
    // launched anything.
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());

    EXPECT_EQ(Dial(longest.c_str()), S_OK);
    EXPECT_EQ(Test_ReadLaunchJournal().size(), 1u);
}

TEST_F(PhoneTest, LogReadsNewestFirstAndEndsWithFalse)
{
    // Serials and start times disagree on purpose: 07:00, 09:00, 08:00. Reading by serial alone
    // would give another order than the one expected.
    WriteEntry(u"00000001", At(7, 0), IOM_MISSED, u"111");
    WriteEntry(u"00000002", At(9, 0), IOM_INCOMING, u"222");
    WriteEntry(u"00000003", At(8, 0), IOM_OUTGOING, u"333");
    // Same start as 00000002 but written later: it counts as newer.
    WriteEntry(u"00000004", At(9, 0), IOM_MISSED, u"444");

    HRESULT end = S_OK;
    std::vector<ReadCall> calls = ReadLog(&end);
    EXPECT_EQ(end, S_FALSE);
    std::vector<std::u16string> numbers;
    for (const ReadCall &call : calls)
        numbers.push_back(call.number);
    // The two calls at 09:00 come first, the higher serial 4 before 2, then 08:00 and 07:00.
    EXPECT_EQ(numbers, (std::vector<std::u16string>{u"444", u"222", u"333", u"111"}));
    EXPECT_EQ(calls[1].iom, IOM_INCOMING);
    EXPECT_FALSE(calls[1].outgoing);
    EXPECT_EQ(calls[0].name, u"");  // missing texts read as empty, never null
}

TEST_F(PhoneTest, EntriesOfAnotherShapeAreSkipped)
{
    // One value that replaces its well-formed counterpart, or is added, in an otherwise good
    // entry.
    struct Fault {
        const char *what;
        LPCWSTR value;
        DWORD type;
        std::vector<BYTE> data;
    };
    // The bytes are little-endian, so {3, 0, 0, 0} is the number 3. {'1', 0, 0, 0} is the UTF-16
    // text "1" with its terminator, so in that case only the registry type is wrong.
    const std::vector<Fault> faults = {
        {"start as a number", u"Start", REG_DWORD, {1, 0, 0, 0}},
        {"start of 7 bytes", u"Start", REG_BINARY, {1, 2, 3, 4, 5, 6, 7}},
        {"unknown type", u"Type", REG_DWORD, {3, 0, 0, 0}},
        {"type as text", u"Type", REG_SZ, {'2', 0, 0, 0}},
        {"number as binary", u"Number", REG_BINARY, {'1', 0, 0, 0}},
        {"note as a number", u"Note", REG_DWORD, {1, 0, 0, 0}},
    };
    WriteEntry(u"00000001", At(7, 0), IOM_MISSED, u"good");
    WriteEntry(u"00000002", At(8, 0), IOM_MISSED, u"bad");
    ASSERT_EQ(ReadLog().size(), 2u);  // well formed, the second entry counts
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.what);
        // Writes the whole entry anew, so each round has exactly one fault.
        WriteEntry(u"00000002", At(8, 0), IOM_MISSED, u"bad");
        SetRaw(EntryKey(u"00000002").c_str(), fault.value, fault.type, fault.data.data(), DWORD(fault.data.size()));
        std::vector<ReadCall> calls = ReadLog();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].number, u"good");
        // WriteEntry does not touch Note, so without this deletion a bad note would stay on into
        // any later round.
        ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, EntryKey(u"00000002").c_str()), ERROR_SUCCESS);
    }
}

TEST_F(PhoneTest, MissingStartOrForeignKeyNamesAreNotCalls)
{
    WriteEntry(u"00000001", At(7, 0), IOM_MISSED, u"good");
    SetDword(EntryKey(u"00000002").c_str(), u"Type", IOM_MISSED);  // a call half written
    // Its values are all well formed, so only the key's name can be the reason it is left out.
    WriteEntry(u"notserial", At(8, 0), IOM_MISSED, u"other");
    std::vector<ReadCall> calls = ReadLog();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].number, u"good");

    // A call added now takes the serial after the highest, past the half-written one.
    ASSERT_TRUE(Test_AddCallLogEntry(IOM_OUTGOING, u"new", u"", At(9, 0)));
    HKEY key = nullptr;
    // RegOpenKeyExW does not create keys, so success proves the new call was stored under serial
    // 3.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, EntryKey(u"00000003").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadLog().front().number, u"new");
}

TEST_F(PhoneTest, TextsAreCutAt255Characters)
{
    // One text is far over the limit and the note below is a single character over, so a cut that
    // is off by one shows up.
    WriteEntry(u"00000001", At(7, 0), IOM_MISSED, std::u16string(300, u'7'));
    SetText(EntryKey(u"00000001").c_str(), u"Note", std::u16string(256, u'n'));
    std::vector<ReadCall> calls = ReadLog();
    ASSERT_EQ(calls.size(), 1u);
    // An overlong text is shortened and its entry kept, unlike the entries with a wrong value
    // type, which are skipped.
    EXPECT_EQ(calls[0].number, std::u16string(CALLLOG_MAX_TEXT, u'7'));
    EXPECT_EQ(calls[0].note, std::u16string(CALLLOG_MAX_TEXT, u'n'));
}

TEST_F(PhoneTest, HandlesAndRecordsAreChecked)
{
    WriteEntry(u"00000001", At(7, 0), IOM_MISSED, u"111");
    HANDLE log = nullptr;
    ASSERT_EQ(PhoneOpenCallLog(&log), S_OK);
    CALLLOGENTRY entry{};
    // One byte short of the record's size, the nearest value that has to be refused.
    entry.cbSize = sizeof(entry) - 1;
    EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), E_INVALIDARG);
    EXPECT_EQ(PhoneGetCallLogEntry(log, nullptr), E_INVALIDARG);
    entry.cbSize = sizeof(entry);
    EXPECT_EQ(PhoneGetCallLogEntry(reinterpret_cast<HANDLE>(uintptr_t(0xBAD)), &entry), E_INVALIDARG);
    EXPECT_EQ(PhoneOpenCallLog(nullptr), E_INVALIDARG);

    // The wrong-sized reads took nothing: the entry is still there.
    ASSERT_EQ(PhoneGetCallLogEntry(log, &entry), S_OK);
    EXPECT_EQ(Take(entry.pszNumber), u"111");
    // A successful read gives the caller four texts to free. Take has freed the number; these are
    // the other three.
    for (LPWSTR text : {entry.pszName, entry.pszNameType, entry.pszNote})
        LocalFree(text);
    EXPECT_EQ(PhoneCloseCallLog(log), S_OK);
    // Closing ends the handle's life: a second close and a later read are both refused.
    EXPECT_EQ(PhoneCloseCallLog(log), E_INVALIDARG);
    EXPECT_EQ(PhoneGetCallLogEntry(log, &entry), E_INVALIDARG);
}

TEST_F(PhoneTest, PhoneModuleServesItsCallsByOrdinal)
{
    HMODULE phone = LoadLibraryW(u"phone.dll");
    ASSERT_NE(phone, nullptr);
    // The functions have different signatures, so they are compared as plain addresses.
    const std::pair<DWORD, void *> entries[] = {
        {PHONE_ORDINAL_OPENCALLLOG, reinterpret_cast<void *>(&PhoneOpenCallLog)},
        {PHONE_ORDINAL_GETCALLLOGENTRY, reinterpret_cast<void *>(&PhoneGetCallLogEntry)},
        {PHONE_ORDINAL_CLOSECALLLOG, reinterpret_cast<void *>(&PhoneCloseCallLog)},
        {PHONE_ORDINAL_MAKECALL, reinterpret_cast<void *>(&PhoneMakeCall)},
    };
    // An ordinal is passed in place of the name pointer, as the bare number with the upper bits
    // zero.
    for (const auto &[ordinal, function] : entries)
        EXPECT_EQ(reinterpret_cast<void *>(GetProcAddressW(phone, reinterpret_cast<LPCWSTR>(uintptr_t(ordinal)))),
                  function)
            << ordinal;
    FreeLibrary(phone);
}
