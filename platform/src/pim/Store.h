// The device's PIM database (D/pim.db beside registry.db): one connection
// per application object, shared by the objects it hands out. Every call
// reads or writes the file at once, so what another process saved is seen
// by the next call. The connection is used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "dbvol/DbVolumes.h"
#include "pim/ItemRecord.h"
#include "registry/sql.h"

namespace plat::pim {

// What an item object changed since it was read or last saved.
struct Changes {
    std::set<CEPROPID> props;
    bool pattern = false;
    bool recipients = false;

    bool Empty() const { return props.empty() && !pattern && !recipients; }
};

class Store {
public:
    Store();

    // Opens (making when needed) the current device's database.
    static HRESULT Open(std::shared_ptr<Store> *out);

    // E_INVALIDARG when no item has that oid.
    HRESULT Load(LONG oid, ItemRecord *record);
    // Writes the changed parts of the record in one transaction; an item
    // not saved before gets its oid here. E_FAIL when the item was deleted
    // meanwhile.
    HRESULT Save(ItemRecord *record, const Changes &changes);
    HRESULT Delete(LONG oid);
    // The oids of one kind, ascending.
    HRESULT List(int kind, std::vector<LONG> *oids);
    // Calls visit(oid, props) for every contact in oid order with its text
    // fields, until visit returns true.
    HRESULT VisitContacts(const std::function<bool(LONG, const std::map<CEPROPID, std::u16string> &)> &visit);

private:
    // Opens the connection again after the volume was unmounted; under the lock.
    HRESULT Mount();
    // The volume's unmount: flushes the log into the file and closes.
    LONG Unmount();
    HRESULT ReadItem(LONG oid, ItemRecord *record);
    HRESULT WriteProps(const ItemRecord &record, const Changes &changes);
    HRESULT WritePattern(const ItemRecord &record);
    HRESULT WriteRecipients(const ItemRecord &record);

    std::mutex m_lock;
    reg::Database m_db;
    std::string m_path;
    // Last, so it goes first and no unmount runs on a store being destroyed.
    kernel::DbVolume m_volume;
};

}  // namespace plat::pim
