// The state of one item object: the record as read when the object was
// obtained, the changes made to it since, and the store it is saved to.
// The typed interfaces, IItem, the recurrence pattern, the recipients and
// property streams all read and change this one state, so every view of a
// field shows one value. Safe to use from several threads.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "pim/ItemRecord.h"
#include "pim/Store.h"

namespace plat::pim {

// A recipient as its IRecipient objects share it; detached from the item
// when removed.
struct SharedRecipient {
    Recipient value;
};

class ItemCore {
public:
    ItemCore(std::shared_ptr<Store> store, ItemRecord record);

    HRESULT GetOid(LONG *oid);

    // Typed fields. A missing text reads as "", a missing date as
    // PIM_NO_DATE, a missing number as its default; putting "" or
    // PIM_NO_DATE removes the field.
    HRESULT GetText(CEPROPID id, BSTR *out);
    HRESULT PutText(CEPROPID id, BSTR value);
    HRESULT GetDate(CEPROPID id, DATE *out);
    HRESULT PutDate(CEPROPID id, DATE value);
    HRESULT GetLong(CEPROPID id, LONG *out);
    HRESULT PutLong(CEPROPID id, LONG value);
    HRESULT GetBool(CEPROPID id, VARIANT_BOOL *out);
    HRESULT PutBool(CEPROPID id, VARIANT_BOOL value);

    // IItem.
    HRESULT GetProps(const CEPROPID *ids, ULONG flags, WORD count, CEPROPVAL **values, ULONG *bytes, HANDLE heap);
    HRESULT SetProps(WORD count, const CEPROPVAL *values);
    // The bytes of a field as a stream sees them (text as UTF-16 without a
    // terminator); false for a type a stream cannot carry.
    bool FieldBytes(CEPROPID id, std::vector<BYTE> *bytes);
    void ReplaceField(CEPROPID id, const std::vector<BYTE> &bytes);

    // The recurrence pattern: the stored one, or the defaults while the
    // item does not recur. Changing it makes the item recur.
    HRESULT IsRecurring(VARIANT_BOOL *out);
    Pattern GetPattern();
    template <typename Change>
    void ChangePattern(Change change)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Pattern p = m_record.pattern.value_or(Pattern());
        change(&p);
        m_record.pattern = p;
        m_changes.pattern = true;
    }
    void ClearPattern();

    // Recipients, in order.
    std::vector<std::shared_ptr<SharedRecipient>> Recipients();
    std::shared_ptr<SharedRecipient> AddRecipient(std::u16string name);
    bool RemoveRecipient(size_t index);
    // A recipient's name and address, read and changed under the item's lock.
    Recipient ReadRecipient(const SharedRecipient &r);
    template <typename Change>
    void ChangeRecipient(SharedRecipient *r, Change change)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        change(&r->value);
        m_changes.recipients = true;
    }

    HRESULT Save();
    HRESULT Delete();

private:
    const PropValue *Find(CEPROPID id) const;
    void Set(CEPROPID id, PropValue value);
    void Remove(CEPROPID id);

    std::mutex m_lock;
    std::shared_ptr<Store> m_store;
    ItemRecord m_record;
    std::vector<std::shared_ptr<SharedRecipient>> m_recipients;
    Changes m_changes;
    bool m_deleted = false;
};

}  // namespace plat::pim
