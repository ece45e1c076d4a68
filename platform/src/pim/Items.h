// The item objects of the three kinds.
#pragma once

#include "pim/ItemObject.h"

namespace plat::pim {

// New objects with one reference, the caller's, as their typed interface.
IDispatch *NewContact(std::shared_ptr<Store> store, ItemRecord record);
IDispatch *NewAppointment(std::shared_ptr<Store> store, ItemRecord record);
IDispatch *NewTask(std::shared_ptr<Store> store, ItemRecord record);

// An object for a record of any kind, asked for iid.
HRESULT NewItemObject(std::shared_ptr<Store> store, ItemRecord record, REFIID iid, void **out);

}  // namespace plat::pim
