// Store set-up for tests.
#include <mutex>

#include "internal/Utf.h"
#include "mapi/Notify.h"
#include "mapi/Objects.h"
#include "platform/testing.h"

using namespace plat::mapi;

// Creates the named stores in one transaction that is committed only when CreateStores succeeds.
// An empty name is refused before the database is opened, and so is a database that already holds
// a store.
PLATFORM_API bool Test_CreateMessageStores(const std::vector<std::u16string> &names)
{
    for (const std::u16string &name : names) {
        if (name.empty())
            return false;
    }
    Db db;
    if (FAILED(db.Open(false)))
        return false;
    plat::devicedb::Transaction tx(db.Sql(), plat::devicedb::Transaction::Kind::Write);
    if (tx.Status() != ERROR_SUCCESS || !db.Stores().empty())
        return false;
    return SUCCEEDED(CreateStores(db, names)) && tx.Commit() == ERROR_SUCCESS;
}

PLATFORM_API void Test_SetStoreKeyCursor(ULONG key)
{
    Db db;
    if (FAILED(db.Open()))
        return;
    // Store properties are kept under the negated store row, so an owner of -3 leads back to store
    // 3. Stores without a subtree entry ID keep their cursor.
    plat::devicedb::Statement q = db.Sql().Query("UPDATE stores SET cursor = ? WHERE id IN"
                                            " (SELECT owner * -1 FROM props WHERE owner < 0 AND id = ? AND type = ?)");
    q.Bind(1, int64_t(key));
    q.Bind(2, int64_t(PROP_ID(PR_IPM_SUBTREE_ENTRYID)));
    q.Bind(3, int64_t(PT_BINARY));
    q.Run();
}

// Also true when no delivery thread runs.
PLATFORM_API bool Test_WaitForStoreNotifications(DWORD timeoutMs)
{
    return plat::mapi::notify::WaitDelivered(timeoutMs);
}
