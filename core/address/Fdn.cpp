/*
 * Decides whether a message may go to its recipients while fixed dialling is in force.
 * Addr_CheckFdnRecipients settles from the settings and the SIM whether the check applies, then
 * passes the three lists on with one SIM handle. Each list is split into entries, and each phone
 * number gets its own FdnMatcher, which is run over the stored numbers until one matches. The
 * stored numbers are read again for each recipient, and the first refused recipient ends the
 * check.
 */
#include "core/address/Fdn.h"

#include <algorithm>

#include "core/address/AddressCheck.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

// Compares stored fixed-dialling numbers with one recipient number.
class FdnMatcher {
public:
    explicit FdnMatcher(const CString &number) : m_number(number), m_length(Config_GetDword(SETTING_DWORD_TEL_MATCH_LENGTH)) {}

    BOOL Matches(CString stored) const
    {
        // The parameter is a copy, so the caller's text keeps its dashes.
        stored.Remove(u'-');
        // An empty slot allows nothing, even an empty number.
        if (stored.IsEmpty())
            return FALSE;
        // A match length of 0 compares whole numbers rather than letting
        // every stored number allow every recipient.
        if (m_length == 0 || DWORD(m_number.GetLength()) < m_length)
            return wcscmp(stored, m_number) == 0;
        // With a match length of 7, stored "+1-555-0100" becomes "+15550100" and its tail
        // "5550100" equals recipient "5550100". A stored number shorter than the tail cannot
        // match, since the recipient's tail has the full length.
        int tail = int(m_length);
        return wcscmp(stored.Right(tail), m_number.Right(tail)) == 0;
    }

private:
    CString m_number;
    DWORD m_length;
};

BOOL AllowedBySim(const FdnMatcher &matcher, HSIM sim)
{
    DWORD used = 0;
    DWORD total = 0;
    if (FAILED(SimGetPhonebookStatus(sim, SIM_PBSTORAGE_FIXEDDIALING, &used, &total)) || used == 0)
        return FALSE;
    total = std::min(total, SIM_MAX_PHONEBOOK_ENTRIES);
    // Slots count from 1 and may have gaps, so the loop runs to the capacity, not to the used
    // count, and passes over a slot that cannot be read.
    for (DWORD index = 1; index <= total; ++index) {
        SIMPHONEBOOKENTRY entry = {};
        entry.cbSize = sizeof entry;
        if (FAILED(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_FIXEDDIALING, index, &entry)))
            continue;
        // Ends the text inside its buffer before it is converted to a CString.
        entry.lpszAddress[SIM_TEXT_CHARS - 1] = 0;
        if (matcher.Matches(entry.lpszAddress))
            return TRUE;
    }
    return FALSE;
}

// The test numbers stand in for a SIM's phonebook and are read as many as
// one could hold.
BOOL AllowedByEmulator(const FdnMatcher &matcher)
{
    // The cast makes a stored 0xFFFFFFFF -1, which allows everything, while 0 skips the loop and
    // refuses every number.
    int count = int(Config_GetDword(SETTING_DWORD_FDN_TEST_COUNT));
    if (count < 0)
        return TRUE;
    count = std::min(count, int(SIM_MAX_PHONEBOOK_ENTRIES));
    CString stored;
    for (int n = 1; n <= count; ++n) {
        if (matcher.Matches(*Config_GetFdnTestNumber(n, &stored)))
            return TRUE;
    }
    return FALSE;
}

// The SIM Manager for as long as the check runs.
class SimSession {
public:
    SimSession()
    {
        if (FAILED(SimInitialize(SIM_INIT_NONE, nullptr, 0, &m_sim)))
            m_sim = nullptr;
    }
    ~SimSession()
    {
        if (m_sim)
            SimDeinitialize(m_sim);
    }
    // A copy would deinitialize the same handle twice.
    SimSession(const SimSession &) = delete;
    SimSession &operator=(const SimSession &) = delete;

    HSIM Handle() const { return m_sim; }

private:
    HSIM m_sim = nullptr;
};

// A status that cannot be read counts as not in force.
BOOL FixedDiallingActive(HSIM sim)
{
    BOOL enabled = FALSE;
    if (FAILED(SimGetLockingStatus(sim, SIM_LOCKFACILITY_SIM_FIXEDIALING, nullptr, &enabled)))
        return FALSE;
    return enabled;
}

BOOL AllListsAllowed(const CString &to, const CString &cc, const CString &bcc, HSIM sim)
{
    return Addr_IsListAllowedByFdn(to, sim) && Addr_IsListAllowedByFdn(cc, sim) && Addr_IsListAllowedByFdn(bcc, sim);
}

}  // namespace

BOOL Addr_IsAllowedByFdn(CString number, HSIM sim)
{
    FdnMatcher matcher(number);
    if (Config_GetDword(SETTING_DWORD_FDN_EMULATOR))
        return AllowedByEmulator(matcher);
    return AllowedBySim(matcher, sim);
}

BOOL Addr_IsListAllowedByFdn(CString list, HSIM sim)
{
    // The added ';' closes the last entry: "a;b" becomes "a;b;" and yields "a" and "b". An empty
    // list becomes ";", whose one empty entry is skipped.
    list += u';';
    int start = 0;
    for (int end = list.Find(u';'); end >= 0; start = end + 1, end = list.Find(u';', start)) {
        CString entry = list.Mid(start, end - start);
        if (entry.IsEmpty() || Addr_IsEmail(entry))
            continue;
        if (!Addr_IsAllowedByFdn(entry, sim))
            return FALSE;
    }
    return TRUE;
}

BOOL Addr_CheckFdnRecipients(const CString &to, const CString &cc, const CString &bcc)
{
    if (!Config_GetDword(SETTING_DWORD_SUPPORT_FDN))
        return TRUE;
    // Tested before the session opens, so the test numbers work without a SIM; the null handle is
    // never used on this path.
    if (Config_GetDword(SETTING_DWORD_FDN_EMULATOR))
        return AllListsAllowed(to, cc, bcc, nullptr);
    // Must outlive the list checks below, which read the phonebook through its handle.
    SimSession session;
    if (!session.Handle() || !FixedDiallingActive(session.Handle()))
        return TRUE;
    return AllListsAllowed(to, cc, bcc, session.Handle());
}
