#include "dbvol/DbVolumes.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/dbvol.h"
#include "platform/kernel.h"

namespace plat::kernel {

struct VolumeEntry {
    DWORD id = 0;
    std::u16string name;
    std::function<LONG()> unmount;
    // Held while the unmount callback runs and while the owner says goodbye,
    // so the callback never outlives the connection's owner.
    std::mutex calling;
    bool alive = true;  // under calling
};

namespace {

// The volumes of this process by id, in the order they were registered.
// Its lock is taken last and never held while calling out.
class VolumeTable {
public:
    static VolumeTable &Instance()
    {
        // Never destroyed: a database may close while the process exits.
        static VolumeTable &table = *new VolumeTable;
        return table;
    }

    DWORD Add(std::shared_ptr<VolumeEntry> entry)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        DWORD id = ++m_lastId;
        m_slots[id] = {std::move(entry), false};
        return id;
    }

    void Remove(DWORD id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_slots.erase(id);
    }

    void SetMounted(DWORD id, bool mounted)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_slots.find(id);
        if (it != m_slots.end())
            it->second.mounted = mounted;
    }

    // The first mounted volume whose id is above after.
    std::shared_ptr<VolumeEntry> Next(DWORD after)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto it = m_slots.upper_bound(after); it != m_slots.end(); ++it)
            if (it->second.mounted)
                return it->second.entry;
        return nullptr;
    }

    std::shared_ptr<VolumeEntry> Mounted(DWORD id)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_slots.find(id);
        return it != m_slots.end() && it->second.mounted ? it->second.entry : nullptr;
    }

private:
    VolumeTable() = default;

    struct Slot {
        std::shared_ptr<VolumeEntry> entry;
        bool mounted = false;
    };

    std::mutex m_lock;
    DWORD m_lastId = 0;
    std::map<DWORD, Slot> m_slots;
};

// A volume's GUID is its id in this process; the other fields tell our
// GUIDs from anything else a caller may hand in.
CEGUID GuidOf(DWORD id)
{
    return {id, GetCurrentProcessId(), 0, 0};
}

bool IdOf(const CEGUID &guid, DWORD *id)
{
    if (guid.Data2 != GetCurrentProcessId() || guid.Data3 != 0 || guid.Data4 != 0)
        return false;
    *id = guid.Data1;
    return true;
}

bool IsInvalidGuid(const CEGUID &guid)
{
    CEGUID invalid;
    CREATE_INVALIDGUID(&invalid);
    return guid.Data1 == invalid.Data1 && guid.Data2 == invalid.Data2 && guid.Data3 == invalid.Data3 &&
           guid.Data4 == invalid.Data4;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

DbVolume::DbVolume(std::u16string name, std::function<LONG()> unmount) : m_entry(std::make_shared<VolumeEntry>())
{
    m_entry->name = std::move(name);
    m_entry->unmount = std::move(unmount);
    m_entry->id = VolumeTable::Instance().Add(m_entry);
}

DbVolume::~DbVolume()
{
    {
        std::lock_guard<std::mutex> guard(m_entry->calling);
        m_entry->alive = false;
    }
    VolumeTable::Instance().Remove(m_entry->id);
}

void DbVolume::SetMounted(bool mounted)
{
    VolumeTable::Instance().SetMounted(m_entry->id, mounted);
}

}  // namespace plat::kernel

using namespace plat::kernel;

extern "C" PLATFORM_API BOOL CeEnumDBVolumes(PCEGUID guid, LPWSTR buffer, DWORD size)
{
    if (!guid || !buffer)
        return Fail(ERROR_INVALID_PARAMETER);
    DWORD after = 0;
    if (!IsInvalidGuid(*guid) && !IdOf(*guid, &after))
        return Fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<VolumeEntry> entry = VolumeTable::Instance().Next(after);
    if (!entry)
        return Fail(ERROR_NO_MORE_ITEMS);
    if (entry->name.size() >= size)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::copy(entry->name.begin(), entry->name.end(), buffer);
    buffer[entry->name.size()] = 0;
    *guid = GuidOf(entry->id);
    return TRUE;
}

extern "C" PLATFORM_API BOOL CeUnmountDBVol(PCEGUID guid)
{
    DWORD id = 0;
    if (!guid || !IdOf(*guid, &id))
        return Fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<VolumeEntry> entry = VolumeTable::Instance().Mounted(id);
    if (!entry)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> guard(entry->calling);
    if (!entry->alive)
        return Fail(ERROR_INVALID_PARAMETER);
    LONG error = entry->unmount();
    return error == ERROR_SUCCESS ? TRUE : Fail(DWORD(error));
}
