// The SIM Manager over the registry state of CommsState. Sims are plain
// numbers kept in a table, so a stale or made-up handle is refused rather
// than followed. The SIM's presence is checked on every call: it may be
// taken out while a handle is open.
#include <mutex>
#include <set>

#include "comms/CommsState.h"

using namespace plat::comms;

namespace {

// Each method holds the mutex for its whole body, so the set and the counter change together when
// several threads open and close handles.
class SimHandles {
public:
    HSIM Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counting up before use makes the first handle 1, so a null HSIM is not in the table. A
        // closed number is not handed out again by Close, so an old handle does not come to mean a
        // newer one.
        uintptr_t id = ++m_last;
        m_open.insert(id);
        return reinterpret_cast<HSIM>(id);
    }
    bool Close(HSIM sim)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count erased is 0 for an unknown or already closed handle, which SimDeinitialize
        // turns into E_HANDLE.
        return m_open.erase(reinterpret_cast<uintptr_t>(sim)) != 0;
    }
    bool IsOpen(HSIM sim)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_open.count(reinterpret_cast<uintptr_t>(sim)) != 0;
    }

private:
    std::mutex m_mutex;
    std::set<uintptr_t> m_open;
    uintptr_t m_last = 0;
};

SimHandles &Sims()
{
    // Built on the first call and shared by all the functions below; the language makes that first
    // construction safe between threads.
    static SimHandles handles;
    return handles;
}

// The common checks of a call on an open handle.
HRESULT CheckSim(HSIM sim)
{
    // The handle is judged first, so a closed one gives E_HANDLE even while the SIM is out.
    if (!Sims().IsOpen(sim))
        return E_HANDLE;
    return SimPresent() ? S_OK : SIM_E_NOSIM;
}

DWORD AddressType(const std::u16string &number)
{
    // The number must not be empty, as front() needs a first character.
    return number.front() == u'+' ? SIM_ADDRTYPE_INTERNATIONAL : SIM_ADDRTYPE_UNKNOWN;
}

}  // namespace

extern "C" {

HRESULT SimInitialize(DWORD, SIMCALLBACK, DWORD, LPHSIM sim)
{
    if (!sim)
        return E_POINTER;
    *sim = nullptr;
    if (!SimPresent())
        return SIM_E_NOSIM;
    *sim = Sims().Open();
    return S_OK;
}

HRESULT SimDeinitialize(HSIM sim)
{
    // The SIM is not asked for here, so a handle can still be closed after the card is taken out.
    return Sims().Close(sim) ? S_OK : E_HANDLE;
}

HRESULT SimGetLockingStatus(HSIM sim, DWORD facility, LPWSTR, BOOL *enabled)
{
    if (!enabled)
        return E_POINTER;
    HRESULT hr = CheckSim(sim);
    if (FAILED(hr))
        return hr;
    if (facility != SIM_LOCKFACILITY_SIM_FIXEDIALING)
        return SIM_E_NOTSUPPORTED;
    *enabled = StateKey(SIM_STATE_KEY).Dword(u"FdnActive", 0) != 0 ? 1 : 0;
    return S_OK;
}

HRESULT SimGetPhonebookStatus(HSIM sim, DWORD location, LPDWORD used, LPDWORD total)
{
    if (!used || !total)
        return E_POINTER;
    HRESULT hr = CheckSim(sim);
    if (FAILED(hr))
        return hr;
    if (location != SIM_PBSTORAGE_FIXEDDIALING)
        return SIM_E_NOTSUPPORTED;
    DWORD slots = FdnTotal();
    StateKey fdn(SIM_FDN_KEY);
    DWORD count = 0;
    // Slots are numbered from 1 and may have gaps, so each one is tried: with 10 slots and only 1
    // and 4 filled, used is 2 and total is 10.
    for (DWORD index = 1; index <= slots; ++index) {
        if (FdnSlot(fdn, index))
            ++count;
    }
    *used = count;
    *total = slots;
    return S_OK;
}

HRESULT SimReadPhonebookEntry(HSIM sim, DWORD location, DWORD index, LPSIMPHONEBOOKENTRY entry)
{
    if (!entry)
        return E_POINTER;
    HRESULT hr = CheckSim(sim);
    if (FAILED(hr))
        return hr;
    if (location != SIM_PBSTORAGE_FIXEDDIALING)
        return SIM_E_NOTSUPPORTED;
    // Outside the range is a different answer from empty: with 10 slots, index 11 is
    // SIM_E_INVALIDINDEX, while an unfilled slot 7 is SIM_E_NOTFOUND.
    if (index == 0 || index > FdnTotal())
        return SIM_E_INVALIDINDEX;
    std::optional<PhonebookSlot> slot = FdnSlot(StateKey(SIM_FDN_KEY), index);
    if (!slot)
        return SIM_E_NOTFOUND;
    *entry = SIMPHONEBOOKENTRY{};
    entry->cbSize = sizeof(SIMPHONEBOOKENTRY);
    entry->dwParams = SIM_PARAM_PBE_ALL;
    CopyBounded(slot->number, entry->lpszAddress);
    entry->dwAddressType = AddressType(slot->number);
    entry->dwNumPlan = SIM_NUMPLAN_TELEPHONE;
    CopyBounded(slot->text, entry->lpszText);
    return S_OK;
}

}  // extern "C"
