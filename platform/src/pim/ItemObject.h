// One item as an object: its typed interface (IContact, IAppointment or
// ITask, which is also its IDispatch and IUnknown) and IItem, answered by
// the same object over one state.
#pragma once

#include <memory>

#include "pim/ComObject.h"
#include "pim/ItemCore.h"
#include "pim/ItemParts.h"

namespace plat::pim {

// Both interfaces forward to the single m_core, so a field written through one is seen at once
// through the other. The protected helpers give derived classes short names for the core's typed
// access.
template <class Typed>
class ItemObject : public PimObject<Typed, IItem> {
public:
    ItemObject(const IID &typedIid, std::shared_ptr<Store> store, ItemRecord record)
        : m_typedIid(typedIid), m_core(std::move(store), std::move(record))
    {
    }

    // Shared by the typed interface and IItem.
    HRESULT get_Oid(LONG *oid) override { return m_core.GetOid(oid); }
    HRESULT Save() override { return m_core.Save(); }
    HRESULT Delete() override { return m_core.Delete(); }

    HRESULT GetProps(const CEPROPID *ids, ULONG flags, WORD count, CEPROPVAL **values, ULONG *bytes,
                     HANDLE heap) override
    {
        return m_core.GetProps(ids, flags, count, values, bytes, heap);
    }
    HRESULT SetProps(ULONG, WORD count, CEPROPVAL *values) override { return m_core.SetProps(count, values); }
    HRESULT OpenProperty(CEPROPID id, DWORD access, IStream **out) override
    {
        // The stream gets a reference on this object through Self, since it works on m_core, which
        // is destroyed with the object.
        return NewPropertyStream(Self(), id, access, out);
    }

protected:
    void *Find(REFIID iid) override
    {
        // IID_IUnknown must give the same pointer on every query, because COM compares it to tell
        // objects apart. Both bases contain an IUnknown, so the one under Typed is chosen.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_typedIid)
            return static_cast<Typed *>(this);
        if (iid == IID_IItem)
            return static_cast<IItem *>(this);
        // Null stands for an interface this object does not have.
        return nullptr;
    }

    // The cast picks one of the two IUnknown bases; without it the conversion would be ambiguous.
    ItemRef Self() { return ItemRef(static_cast<Typed *>(this), &m_core); }

    // In the pairs below the argument picks the direction: a pointer reads the field, a plain
    // value writes it.
    HRESULT Text(CEPROPID id, BSTR *out) { return m_core.GetText(id, out); }
    HRESULT Text(CEPROPID id, BSTR value) { return m_core.PutText(id, value); }
    HRESULT Date(CEPROPID id, DATE *out) { return m_core.GetDate(id, out); }
    HRESULT Date(CEPROPID id, DATE value) { return m_core.PutDate(id, value); }
    HRESULT Number(CEPROPID id, LONG *out) { return m_core.GetLong(id, out); }
    HRESULT Number(CEPROPID id, LONG value) { return m_core.PutLong(id, value); }
    HRESULT Flag(CEPROPID id, VARIANT_BOOL *out) { return m_core.GetBool(id, out); }
    HRESULT Flag(CEPROPID id, VARIANT_BOOL value) { return m_core.PutBool(id, value); }

    HRESULT Recurring(VARIANT_BOOL *out) { return m_core.IsRecurring(out); }
    HRESULT Pattern(IRecurrencePattern **out) { return NewPattern(Self(), out); }
    HRESULT ClearPattern()
    {
        m_core.ClearPattern();
        return S_OK;
    }

private:
    // A copy of the id, so the caller's need not outlive the constructor.
    const IID m_typedIid;
    ItemCore m_core;
};

}  // namespace plat::pim
