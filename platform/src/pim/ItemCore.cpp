/*
 * Holds one item in memory between its reading and its saving. Reads look in m_record; field
 * writes go through Set and Remove, which change m_record and note the id in m_changes, and Save
 * hands both to the store. Methods that touch this state take m_lock themselves, while Find, Set
 * and Remove expect it to be held. The mutex is not recursive, so code running under it must not
 * call a locking method of the same item.
 */
#include "pim/ItemCore.h"

#include <cstring>

#include "pim/PropValues.h"

namespace plat::pim {

namespace {

// What a number field reads as while it has no value: a new appointment
// shows its time as busy and a new task is of normal importance.
LONG DefaultNumber(CEPROPID id)
{
    if (id == PIMPROP_BUSYSTATUS)
        return PIM_BUSY_BUSY;
    if (id == PIMPROP_IMPORTANCE)
        return PIM_IMPORTANCE_NORMAL;
    return 0;
}

bool IsStreamable(CEPROPID id)
{
    WORD type = PIM_PROP_TYPE(id);
    return type == CEVT_LPWSTR || type == CEVT_BLOB || type == CEVT_STREAM;
}

}  // namespace

ItemCore::ItemCore(std::shared_ptr<Store> store, ItemRecord record)
    : m_store(std::move(store)), m_record(std::move(record))
{
    // The recipients move out of the record into shared objects, so m_recipients is the one list
    // from here on. The record's own list stays empty until Save fills a copy of it.
    for (Recipient &r : m_record.recipients)
        m_recipients.push_back(std::make_shared<SharedRecipient>(SharedRecipient{std::move(r)}));
    m_record.recipients.clear();
}

// The pointer leads into the map, so it may be used only under the lock and until that field is
// removed.
const PropValue *ItemCore::Find(CEPROPID id) const
{
    auto it = m_record.props.find(id);
    return it == m_record.props.end() ? nullptr : &it->second;
}

void ItemCore::Set(CEPROPID id, PropValue value)
{
    m_record.props[id] = std::move(value);
    m_changes.props.insert(id);
}

void ItemCore::Remove(CEPROPID id)
{
    m_record.props.erase(id);
    // The id is noted although its value is gone: an id in m_changes without a value in m_record
    // is how a removal reaches the store.
    m_changes.props.insert(id);
}

HRESULT ItemCore::GetOid(LONG *oid)
{
    if (!oid)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *oid = m_record.oid;
    return S_OK;
}

HRESULT ItemCore::GetText(CEPROPID id, BSTR *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    const PropValue *value = Find(id);
    // A value of another type reads like a missing one.
    auto *text = value ? std::get_if<std::u16string>(value) : nullptr;
    *out = text ? SysAllocStringLen(text->data(), UINT(text->size())) : SysAllocString(u"");
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ItemCore::PutText(CEPROPID id, BSTR value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The length comes from the BSTR itself, so nulls inside the text are kept. A null BSTR has
    // length 0 and removes the field, as "" does.
    UINT length = SysStringLen(value);
    if (length == 0)
        Remove(id);
    else
        Set(id, std::u16string(value, length));
    return S_OK;
}

HRESULT ItemCore::GetDate(CEPROPID id, DATE *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    const PropValue *value = Find(id);
    auto *date = value ? std::get_if<double>(value) : nullptr;
    *out = date ? *date : PIM_NO_DATE;
    return S_OK;
}

HRESULT ItemCore::PutDate(CEPROPID id, DATE value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (value == PIM_NO_DATE)
        Remove(id);
    else
        Set(id, value);
    return S_OK;
}

HRESULT ItemCore::GetLong(CEPROPID id, LONG *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    const PropValue *value = Find(id);
    auto *number = value ? std::get_if<int64_t>(value) : nullptr;
    *out = number ? LONG(*number) : DefaultNumber(id);
    return S_OK;
}

HRESULT ItemCore::PutLong(CEPROPID id, LONG value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Zero is stored as a value and does not remove the field. PIMPROP_IMPORTANCE put as 0
    // therefore reads back as 0, while a missing one reads as PIM_IMPORTANCE_NORMAL.
    Set(id, int64_t(value));
    return S_OK;
}

HRESULT ItemCore::GetBool(CEPROPID id, VARIANT_BOOL *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    const PropValue *value = Find(id);
    auto *flag = value ? std::get_if<int64_t>(value) : nullptr;
    *out = flag && *flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT ItemCore::PutBool(CEPROPID id, VARIANT_BOOL value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Flags are kept as 0 or 1: VARIANT_TRUE, which is -1, is stored as 1, and GetBool turns it
    // back into VARIANT_TRUE.
    Set(id, int64_t(value ? 1 : 0));
    return S_OK;
}

HRESULT ItemCore::GetProps(const CEPROPID *ids, ULONG flags, WORD count, CEPROPVAL **values, ULONG *bytes,
                           HANDLE heap)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The lock is held for the whole call, because the callback uses Find, which does not lock.
    return PackProps(
        ids, count, [this](CEPROPID id) { return Find(id); }, flags, values, bytes, heap);
}

HRESULT ItemCore::SetProps(WORD count, const CEPROPVAL *values)
{
    if (count && !values)
        return E_POINTER;
    // Every value is checked before any is taken: all of them or none.
    std::vector<std::pair<CEPROPID, std::optional<PropValue>>> taken;
    for (WORD i = 0; i < count; ++i) {
        const CEPROPVAL &prop = values[i];
        if (!IsStorableType(prop.propid))
            return E_INVALIDARG;
        // A deletion needs only a storable type; its value is not looked at.
        if (prop.wFlags & CEDB_PROPDELETE) {
            taken.emplace_back(prop.propid, std::nullopt);
            continue;
        }
        PropValue value;
        if (!ValueFromProp(prop, &value))
            return E_INVALIDARG;
        taken.emplace_back(prop.propid, std::move(value));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // Changes apply in the order given, so when an id occurs twice the later entry wins.
    for (auto &[id, value] : taken) {
        if (value)
            Set(id, std::move(*value));
        else
            Remove(id);
    }
    return S_OK;
}

bool ItemCore::FieldBytes(CEPROPID id, std::vector<BYTE> *bytes)
{
    if (!IsStreamable(id))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    // A missing field of a streamable type gives no bytes and still returns true.
    bytes->clear();
    const PropValue *value = Find(id);
    if (auto *text = value ? std::get_if<std::u16string>(value) : nullptr) {
        bytes->resize(text->size() * sizeof(WCHAR));
        if (!text->empty())
            std::memcpy(bytes->data(), text->data(), bytes->size());
    } else if (auto *data = value ? std::get_if<std::vector<BYTE>>(value) : nullptr) {
        *bytes = *data;
    }
    return true;
}

void ItemCore::ReplaceField(CEPROPID id, const std::vector<BYTE> &bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (PIM_PROP_TYPE(id) != CEVT_LPWSTR) {
        Set(id, bytes);
        return;
    }
    // Text ends at its first null, as a string field written whole would.
    std::u16string text(bytes.size() / sizeof(WCHAR), u'\0');
    // Only whole characters are taken: 5 bytes make 2 characters and the last byte is dropped.
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * sizeof(WCHAR));
    // c_str() ends in a null, so the count stops at the end of the text when there is none inside.
    // Four characters 'a', 'b', null, 'c' are cut to "ab".
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    // Empty text removes the field, as in PutText, whereas an empty blob or stream above is stored
    // as a value of no bytes.
    if (text.empty())
        Remove(id);
    else
        Set(id, std::move(text));
}

HRESULT ItemCore::IsRecurring(VARIANT_BOOL *out)
{
    if (!out)
        return E_POINTER;
    std::lock_guard<std::mutex> guard(m_lock);
    *out = m_record.pattern ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

Pattern ItemCore::GetPattern()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_record.pattern.value_or(Pattern());
}

void ItemCore::ClearPattern()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_record.pattern.reset();
    m_changes.pattern = true;
}

std::vector<std::shared_ptr<SharedRecipient>> ItemCore::Recipients()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The list is a copy but its entries are shared: later additions and removals do not show in
    // it, changes to a recipient do.
    return m_recipients;
}

std::shared_ptr<SharedRecipient> ItemCore::AddRecipient(std::u16string name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto added = std::make_shared<SharedRecipient>(SharedRecipient{{std::move(name), {}}});
    m_recipients.push_back(added);
    m_changes.recipients = true;
    return added;
}

bool ItemCore::RemoveRecipient(size_t index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= m_recipients.size())
        return false;
    // Later recipients move down by one index. The removed one lives on while someone still holds
    // its shared_ptr.
    m_recipients.erase(m_recipients.begin() + ptrdiff_t(index));
    m_changes.recipients = true;
    return true;
}

Recipient ItemCore::ReadRecipient(const SharedRecipient &r)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return r.value;
}

HRESULT ItemCore::Save()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_deleted)
        return E_FAIL;
    // A new item is written even with no field set: it gets its oid.
    if (m_record.oid != 0 && m_changes.Empty())
        return S_OK;
    // The store works on a copy, so a failed save leaves m_record and m_changes as they were and
    // Save can be called again with nothing lost.
    ItemRecord record = m_record;
    for (const auto &r : m_recipients)
        record.recipients.push_back(r->value);
    HRESULT hr = m_store->Save(&record, m_changes);
    if (FAILED(hr))
        return hr;
    // Only the oid is taken back from the copy. With it set, the next Save without changes returns
    // early.
    m_record.oid = record.oid;
    m_changes = Changes();
    return S_OK;
}

HRESULT ItemCore::Delete()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An item that was never saved has oid 0 and nothing in the store to delete.
    if (m_deleted || m_record.oid == 0)
        return E_FAIL;
    HRESULT hr = m_store->Delete(m_record.oid);
    // Set only on success, so a failed delete can be repeated. Afterwards Save and Delete both
    // fail, while the fields can still be read.
    if (SUCCEEDED(hr))
        m_deleted = true;
    return hr;
}

}  // namespace plat::pim
