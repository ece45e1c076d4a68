/*
 * Maps folders to item kinds and turns a stored record into an object of its kind. NewItemObject
 * picks the creating function by record.kind, then asks the new object for the wanted interface.
 */
#include "pim/Items.h"

namespace plat::pim {

int KindOfFolder(int folder)
{
    switch (folder) {
    case PIM_FOLDER_CALENDAR:
        return PIM_ITEM_APPOINTMENT;
    case PIM_FOLDER_CONTACTS:
        return PIM_ITEM_CONTACT;
    case PIM_FOLDER_TASKS:
        return PIM_ITEM_TASK;
    default:
        return 0;
    }
}

bool IsItemKind(int kind)
{
    return kind == PIM_ITEM_APPOINTMENT || kind == PIM_ITEM_CONTACT || kind == PIM_ITEM_TASK;
}

HRESULT NewItemObject(std::shared_ptr<Store> store, ItemRecord record, REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IDispatch *item = nullptr;
    switch (record.kind) {
    case PIM_ITEM_CONTACT:
        item = NewContact(std::move(store), std::move(record));
        break;
    case PIM_ITEM_APPOINTMENT:
        item = NewAppointment(std::move(store), std::move(record));
        break;
    case PIM_ITEM_TASK:
        item = NewTask(std::move(store), std::move(record));
        break;
    default:
        // A row another process wrote with a kind this store does not know.
        return E_FAIL;
    }
    // QueryInterface takes the caller's reference, and Release then drops the one from creation.
    // If iid is refused, that Release drops the last reference and the caller gets the error.
    HRESULT hr = item->QueryInterface(iid, out);
    item->Release();
    return hr;
}

}  // namespace plat::pim
