// The SIM Manager and the own-number query over the device's registry state.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "CommsTestSupport.h"
#include "platform/comms.h"
#include "platform/registry.h"
#include "support/TestDevice.h"

namespace {

using commstest::SetDword;
using commstest::SetRaw;
using commstest::SetText;

// Writes one phonebook slot, a value named by its decimal index that holds "number|name".
// std::to_string gives narrow characters, so the digits are widened one at a time.
void SetSlot(int index, const std::u16string &text)
{
    std::u16string name;
    for (char c : std::to_string(index))
        name.push_back(char16_t(c));
    SetText(SIM_FDN_KEY, name.c_str(), text);
}

// An open SIM handle for one test, given back at its end.
class SimSession {
public:
    // A constructor cannot carry a fatal assertion, so a failed start is recorded and the test
    // goes on with whatever handle it got; the destructor therefore checks for null.
    SimSession() { EXPECT_EQ(S_OK, SimInitialize(SIM_INIT_NONE, nullptr, 0, &m_sim)); }
    ~SimSession()
    {
        if (m_sim)
            SimDeinitialize(m_sim);
    }
    SimSession(const SimSession &) = delete;
    SimSession &operator=(const SimSession &) = delete;
    HSIM Get() const { return m_sim; }

private:
    HSIM m_sim = nullptr;
};

// Puts a SIM in the device before each test. NoSim leaves the flag unset, so that its first call
// sees a device where nothing was ever written.
class Sim : public DeviceTest {
protected:
    void SetUp() override { SetDword(SIM_STATE_KEY, u"Present", 1); }
};

using NoSim = DeviceTest;
using Sms = DeviceTest;

TEST_F(NoSim, RefusesInitialisation)
{
    // Starts as something other than null, so the check below shows that a refused call clears the
    // handle.
    HSIM sim = reinterpret_cast<HSIM>(1);
    EXPECT_EQ(SIM_E_NOSIM, SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim));
    EXPECT_EQ(nullptr, sim);

    // A missing flag, a zero and a value of the wrong type must all read as no SIM.
    SetDword(SIM_STATE_KEY, u"Present", 0);
    EXPECT_EQ(SIM_E_NOSIM, SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim));
    // Any other process may have written the flag; text is not a DWORD.
    SetText(SIM_STATE_KEY, u"Present", u"1");
    EXPECT_EQ(SIM_E_NOSIM, SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim));
    EXPECT_EQ(E_POINTER, SimInitialize(SIM_INIT_NONE, nullptr, 0, nullptr));
}

TEST_F(Sim, FixedDiallingLockingStatus)
{
    SimSession session;
    // Neither TRUE nor FALSE, so the first check fails unless the call writes a result. The
    // missing FdnActive value is expected to read as off.
    BOOL active = -1;
    EXPECT_EQ(S_OK, SimGetLockingStatus(session.Get(), SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &active));
    EXPECT_FALSE(active);

    // The session stays open while the value changes, so the status has to be read from the
    // registry on each call and not remembered from SimInitialize.
    SetDword(SIM_STATE_KEY, u"FdnActive", 1);
    EXPECT_EQ(S_OK, SimGetLockingStatus(session.Get(), SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &active));
    EXPECT_TRUE(active);

    SetDword(SIM_STATE_KEY, u"FdnActive", 0);
    EXPECT_EQ(S_OK, SimGetLockingStatus(session.Get(), SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &active));
    EXPECT_FALSE(active);

    // Fixed dialling is the supported facility here; another one is refused rather than reported
    // as unlocked.
    EXPECT_EQ(SIM_E_NOTSUPPORTED, SimGetLockingStatus(session.Get(), 0x01, nullptr, &active));
}

TEST_F(Sim, HandlesAreCheckedAndTheSimCanBeTakenOut)
{
    HSIM sim = nullptr;
    ASSERT_EQ(S_OK, SimInitialize(SIM_INIT_SIMCARD_NOTIFICATIONS, nullptr, 0, &sim));
    ASSERT_NE(nullptr, sim);
    BOOL active = FALSE;
    // Taking the SIM out leaves the handle open: queries fail with SIM_E_NOSIM, but the handle can
    // still be closed.
    SetDword(SIM_STATE_KEY, u"Present", 0);
    EXPECT_EQ(SIM_E_NOSIM, SimGetLockingStatus(sim, SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &active));
    EXPECT_EQ(S_OK, SimDeinitialize(sim));

    EXPECT_EQ(E_HANDLE, SimDeinitialize(sim));
    // The SIM is still absent at this point, so E_HANDLE in place of SIM_E_NOSIM shows that the
    // handle is judged before the card.
    EXPECT_EQ(E_HANDLE, SimGetLockingStatus(sim, SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &active));
    EXPECT_EQ(E_HANDLE, SimDeinitialize(nullptr));
}

TEST_F(Sim, PhonebookStatusCountsFilledSlotsUpToTotal)
{
    SimSession session;
    // Both counts start at 99, so the zeros below must have been written by the call. Without a
    // FdnTotal value the phonebook has no slots.
    DWORD used = 99;
    DWORD total = 99;
    EXPECT_EQ(S_OK, SimGetPhonebookStatus(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, &used, &total));
    EXPECT_EQ(0u, used);
    EXPECT_EQ(0u, total);

    SetDword(SIM_STATE_KEY, u"FdnTotal", 5);
    SetSlot(1, u"+4712345678|Anna");
    SetSlot(2, u"");             // empty number: empty slot
    SetSlot(3, u"12345");
    SetDword(SIM_FDN_KEY, u"4", 7);  // not text: empty slot
    // A number with an empty name still fills its slot. Slots 1, 3 and 5 therefore count, giving 3
    // used of 5.
    SetSlot(5, u"555|");
    SetSlot(6, u"666");          // past the total
    EXPECT_EQ(S_OK, SimGetPhonebookStatus(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, &used, &total));
    EXPECT_EQ(3u, used);
    EXPECT_EQ(5u, total);

    // An absurd total is cut to SIM_MAX_PHONEBOOK_ENTRIES, which bounds the scan over slots. Slot
    // 6 now lies within the total, so the used count rises from 3 to 4.
    SetDword(SIM_STATE_KEY, u"FdnTotal", 0xFFFFFFFFu);
    EXPECT_EQ(S_OK, SimGetPhonebookStatus(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, &used, &total));
    EXPECT_EQ(4u, used);
    EXPECT_EQ(SIM_MAX_PHONEBOOK_ENTRIES, total);

    EXPECT_EQ(SIM_E_NOTSUPPORTED, SimGetPhonebookStatus(session.Get(), 3, &used, &total));
}

TEST_F(Sim, ReadsPhonebookEntries)
{
    SetDword(SIM_STATE_KEY, u"FdnTotal", 4);
    // The first bar alone separates number from name, so the name keeps the second one:
    // "Anna|Berg".
    SetSlot(1, u"+4712345678|Anna|Berg");
    SetSlot(2, u"12345");
    SetSlot(4, u"|no number");
    SimSession session;

    SIMPHONEBOOKENTRY entry{};
    ASSERT_EQ(S_OK, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 1, &entry));
    // The entry was zeroed before the call, so its size and parameter mask are filled in by the
    // call and not by the caller.
    EXPECT_EQ(sizeof(SIMPHONEBOOKENTRY), entry.cbSize);
    EXPECT_EQ(SIM_PARAM_PBE_ALL, entry.dwParams);
    EXPECT_EQ(u"+4712345678", std::u16string(entry.lpszAddress));
    EXPECT_EQ(u"Anna|Berg", std::u16string(entry.lpszText));
    // The leading plus decides the address type and also stays in the address text.
    EXPECT_EQ(SIM_ADDRTYPE_INTERNATIONAL, entry.dwAddressType);
    EXPECT_EQ(SIM_NUMPLAN_TELEPHONE, entry.dwNumPlan);

    // The text is filled without any terminator, so the empty name of slot 2 reads as empty only
    // if the call writes one over the old contents.
    std::fill(std::begin(entry.lpszText), std::end(entry.lpszText), u'x');
    ASSERT_EQ(S_OK, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 2, &entry));
    EXPECT_EQ(u"12345", std::u16string(entry.lpszAddress));
    EXPECT_EQ(u"", std::u16string(entry.lpszText));
    EXPECT_EQ(SIM_ADDRTYPE_UNKNOWN, entry.dwAddressType);

    // Indexes run from 1 to the total of 4, so 0, 5 and the largest DWORD are invalid. Slot 3 was
    // never written and slot 4 has no number; both lie in range and are reported as not found.
    struct {
        DWORD index;
        HRESULT expected;
    } const refused[] = {{0, SIM_E_INVALIDINDEX}, {3, SIM_E_NOTFOUND}, {4, SIM_E_NOTFOUND},
                         {5, SIM_E_INVALIDINDEX}, {0xFFFFFFFFu, SIM_E_INVALIDINDEX}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(c.expected, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, c.index, &entry));
    }
    EXPECT_EQ(SIM_E_NOTSUPPORTED, SimReadPhonebookEntry(session.Get(), 3, 1, &entry));
    EXPECT_EQ(E_POINTER, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 1, nullptr));
}

TEST_F(Sim, PhonebookDataWrittenByOthersIsBounded)
{
    SetDword(SIM_STATE_KEY, u"FdnTotal", 3);
    // Number and name are each 300 characters long and are expected back cut to 255, still
    // terminated.
    SetSlot(1, std::u16string(300, u'7') + u"|" + std::u16string(300, u'T'));
    // Without a terminator, and an odd byte count.
    const WCHAR bare[] = {u'4', u'2', u'4', u'2'};
    // The array takes 8 bytes, so 7 are stored: three whole characters and half of a fourth. The
    // reader must drop the half and end the text itself, which gives "424".
    SetRaw(SIM_FDN_KEY, u"2", REG_SZ, bare, sizeof(bare) - 1);
    // This many characters take twice COMMS_MAX_VALUE_BYTES, plus a terminator. A value over the
    // limit is expected to count as no entry, not to be cut.
    std::u16string huge(COMMS_MAX_VALUE_BYTES, u'9');
    SetText(SIM_FDN_KEY, u"3", huge);
    SimSession session;

    SIMPHONEBOOKENTRY entry{};
    ASSERT_EQ(S_OK, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 1, &entry));
    EXPECT_EQ(std::u16string(255, u'7'), std::u16string(entry.lpszAddress));
    EXPECT_EQ(std::u16string(255, u'T'), std::u16string(entry.lpszText));

    ASSERT_EQ(S_OK, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 2, &entry));
    EXPECT_EQ(u"424", std::u16string(entry.lpszAddress));

    EXPECT_EQ(SIM_E_NOTFOUND, SimReadPhonebookEntry(session.Get(), SIM_PBSTORAGE_FIXEDDIALING, 3, &entry));
}

TEST_F(Sms, OwnNumberUnsetFailsAndLeavesTheRecord)
{
    SMS_ADDRESS address{};
    // Marks in both fields show that none of the failed queries below writes to the record.
    address.smsatAddressType = 77;
    address.ptsAddress[0] = u'k';
    EXPECT_EQ(SMS_E_NOOWNNUMBER, SmsGetPhoneNumber(&address));
    SetText(SMS_STATE_KEY, u"OwnNumber", u"");
    EXPECT_EQ(SMS_E_NOOWNNUMBER, SmsGetPhoneNumber(&address));
    // A number stored as a DWORD is not text and counts as unset, just like a missing or an empty
    // value.
    SetDword(SMS_STATE_KEY, u"OwnNumber", 4791234);
    EXPECT_EQ(SMS_E_NOOWNNUMBER, SmsGetPhoneNumber(&address));
    EXPECT_EQ(77u, address.smsatAddressType);
    EXPECT_EQ(u'k', address.ptsAddress[0]);
    EXPECT_EQ(E_POINTER, SmsGetPhoneNumber(nullptr));
}

TEST_F(Sms, OwnNumberIsReported)
{
    // A leading plus makes the number international and is kept. A stored text of 400 characters
    // comes back as its first 255.
    struct {
        std::u16string stored;
        std::u16string expected;
        SMS_ADDRESS_TYPE type;
    } const cases[] = {
        {u"+4791234567", u"+4791234567", SMSAT_INTERNATIONAL},
        {u"91234567", u"91234567", SMSAT_UNKNOWN},
        {std::u16string(400, u'5'), std::u16string(255, u'5'), SMSAT_UNKNOWN},
    };
    for (const auto &c : cases) {
        // The length tells the cases apart without putting a 400-character number in the message.
        SCOPED_TRACE(c.stored.size());
        SetText(SMS_STATE_KEY, u"OwnNumber", c.stored);
        SMS_ADDRESS address{};
        ASSERT_EQ(S_OK, SmsGetPhoneNumber(&address));
        EXPECT_EQ(c.type, address.smsatAddressType);
        EXPECT_EQ(c.expected, std::u16string(address.ptsAddress));
    }
}

}  // namespace
