// Objects that belong to an item: its recurrence pattern, its recipients and
// streams over its fields. Each keeps the item alive and works on the
// item's own state, so what they change is kept by the item's Save.
#pragma once

#include "pim/ItemCore.h"

namespace plat::pim {

// Holds one reference on the item for as long as a part lives.
class ItemRef {
public:
    ItemRef(IUnknown *item, ItemCore *core) : m_item(item), m_core(core) { m_item->AddRef(); }
    ~ItemRef() { m_item->Release(); }
    ItemRef(const ItemRef &other) : ItemRef(other.m_item, other.m_core) {}
    ItemRef &operator=(const ItemRef &) = delete;

    ItemCore &Core() const { return *m_core; }

private:
    IUnknown *m_item;
    ItemCore *m_core;
};

HRESULT NewPattern(const ItemRef &item, IRecurrencePattern **out);
HRESULT NewRecipients(const ItemRef &item, IRecipients **out);
// access is GENERIC_READ, or GENERIC_READ | GENERIC_WRITE for a stream whose
// Commit replaces the field's value.
HRESULT NewPropertyStream(const ItemRef &item, CEPROPID id, DWORD access, IStream **out);

}  // namespace plat::pim
