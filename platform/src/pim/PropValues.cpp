/*
 * Converts item fields between the stored PropValue form and CEPROPVAL records. Inward,
 * ValueFromProp turns one record into text, an integer, a real or bytes. Outward, PackProps goes
 * over the ids twice: the first pass finds the values and adds up their sizes, Reserve then
 * provides the block, and in the second pass Fill writes records and data. Both passes take the
 * size of a value from DataSize, so the space counted and the space used agree.
 */
#include "pim/PropValues.h"

#include <cstring>
#include <limits>
#include <vector>

#include "platform/heap.h"
#include "platform/systime.h"

namespace plat::pim {

namespace {

// Data after the records is kept 8-byte aligned, like the records.
constexpr size_t kAlign = 8;

// DATE <-> FILETIME on one clock; false when the value is out of range.
bool DateToFileTime(DATE date, FILETIME *out)
{
    SYSTEMTIME st{};
    return VariantTimeToSystemTime(date, &st) && SystemTimeToFileTime(&st, out);
}

bool FileTimeToDate(const FILETIME &time, DATE *out)
{
    SYSTEMTIME st{};
    return FileTimeToSystemTime(&time, &st) && SystemTimeToVariantTime(&st, out);
}

// Rounds up to a multiple of 8: 10 becomes (10 + 7) & ~7 = 16, while 0 and 8 stay as they are. The
// mask works only because kAlign is a power of two.
size_t Aligned(size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

bool IsIntegerType(WORD type)
{
    return type == CEVT_I2 || type == CEVT_I4 || type == CEVT_UI2 || type == CEVT_UI4 || type == CEVT_BOOL;
}

// A FILETIME counts as a real because dates are stored as DATE values, which are doubles.
bool IsRealType(WORD type)
{
    return type == CEVT_R8 || type == CEVT_FILETIME;
}

bool IsBytesType(WORD type)
{
    return type == CEVT_BLOB || type == CEVT_STREAM;
}

// The value when it has the form the id's type needs, else null.
const PropValue *Matching(CEPROPID id, const PropValue *value)
{
    if (!value)
        return nullptr;
    WORD type = PIM_PROP_TYPE(id);
    // Fill relies on this check: it picks the union member from the value's form and the id's type
    // together, so text under a CEVT_I4 id must not get that far.
    bool fits = (type == CEVT_LPWSTR && std::holds_alternative<std::u16string>(*value)) ||
                (IsIntegerType(type) && std::holds_alternative<int64_t>(*value)) ||
                (IsRealType(type) && std::holds_alternative<double>(*value)) ||
                (IsBytesType(type) && std::holds_alternative<std::vector<BYTE>>(*value));
    return fits ? value : nullptr;
}

// Bytes a value takes after the records.
size_t DataSize(const PropValue &value)
{
    // The terminating null is counted too: "abcd" takes (4 + 1) * 2 = 10 bytes, aligned to 16.
    if (auto *text = std::get_if<std::u16string>(&value))
        return Aligned((text->size() + 1) * sizeof(WCHAR));
    if (auto *bytes = std::get_if<std::vector<BYTE>>(&value))
        return Aligned(bytes->size());
    return 0;
}

// Fills one record; its text or bytes go to *data, which moves on.
void Fill(CEPROPID id, const PropValue *value, CEPROPVAL *prop, BYTE **data)
{
    // The block may hold old data; clearing it leaves no stray pointer or number in a record
    // flagged as not found.
    std::memset(prop, 0, sizeof *prop);
    prop->propid = id;
    if (!value) {
        prop->wFlags = CEDB_PROPNOTFOUND;
        return;
    }
    WORD type = PIM_PROP_TYPE(id);
    if (auto *text = std::get_if<std::u16string>(value)) {
        prop->val.lpwstr = reinterpret_cast<LPWSTR>(*data);
        std::memcpy(*data, text->c_str(), (text->size() + 1) * sizeof(WCHAR));
    } else if (auto *bytes = std::get_if<std::vector<BYTE>>(value)) {
        prop->val.blob.dwCount = DWORD(bytes->size());
        // An empty blob is still a found value, with count 0 and no pointer, and takes no room
        // after the records.
        prop->val.blob.lpb = bytes->empty() ? nullptr : *data;
        if (!bytes->empty())
            std::memcpy(*data, bytes->data(), bytes->size());
    } else if (auto *real = std::get_if<double>(value)) {
        // A date that no FILETIME can express flags this one record; the other fields are still
        // delivered.
        if (type == CEVT_FILETIME && !DateToFileTime(*real, &prop->val.filetime))
            prop->wFlags = CEDB_PROPNOTFOUND;
        else if (type == CEVT_R8)
            prop->val.dblVal = *real;
    } else {
        int64_t n = std::get<int64_t>(*value);
        if (type == CEVT_I2)
            prop->val.iVal = short(n);
        else if (type == CEVT_UI2)
            prop->val.uiVal = USHORT(n);
        else if (type == CEVT_UI4)
            prop->val.ulVal = ULONG(n);
        else if (type == CEVT_BOOL)
            prop->val.boolVal = n != 0;
        else
            prop->val.lVal = LONG(n);
    }
    *data += DataSize(*value);
}

// Makes sure *values holds at least needed bytes.
HRESULT Reserve(size_t needed, ULONG flags, CEPROPVAL **values, ULONG *bytes, HANDLE heap)
{
    if (*values && *bytes >= needed)
        return S_OK;
    // The needed size goes back in *bytes, so the caller can come again with a block that large. A
    // null *values ends here too, whatever *bytes says.
    if (!(flags & CEDB_ALLOWREALLOC)) {
        *bytes = ULONG(needed);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    if (!heap)
        heap = GetProcessHeap();
    // The result is kept apart from *values because a failed HeapReAlloc leaves the old block
    // valid and still the caller's. A block passed in must come from this same heap.
    void *block = *values ? HeapReAlloc(heap, 0, *values, needed) : HeapAlloc(heap, 0, needed);
    if (!block)
        return E_OUTOFMEMORY;
    *values = static_cast<CEPROPVAL *>(block);
    *bytes = ULONG(needed);
    return S_OK;
}

}  // namespace

bool IsStorableType(CEPROPID id)
{
    WORD type = PIM_PROP_TYPE(id);
    return type == CEVT_LPWSTR || IsIntegerType(type) || IsRealType(type) || IsBytesType(type);
}

// Also false for a FILETIME that does not convert to a DATE and for a blob with a count but no
// pointer. *value is unchanged whenever the result is false.
bool ValueFromProp(const CEPROPVAL &prop, PropValue *value)
{
    WORD type = PIM_PROP_TYPE(prop.propid);
    switch (type) {
    case CEVT_LPWSTR:
        *value = std::u16string(prop.val.lpwstr ? prop.val.lpwstr : u"");
        return true;
    case CEVT_I2:
        *value = int64_t(prop.val.iVal);
        return true;
    case CEVT_UI2:
        *value = int64_t(prop.val.uiVal);
        return true;
    case CEVT_I4:
        *value = int64_t(prop.val.lVal);
        return true;
    // Widened from the unsigned member, so 4294967295 stays that number instead of turning into
    // -1.
    case CEVT_UI4:
        *value = int64_t(prop.val.ulVal);
        return true;
    case CEVT_BOOL:
        *value = int64_t(prop.val.boolVal != 0);
        return true;
    case CEVT_R8:
        *value = prop.val.dblVal;
        return true;
    case CEVT_FILETIME: {
        DATE date = 0;
        if (!FileTimeToDate(prop.val.filetime, &date))
            return false;
        *value = date;
        return true;
    }
    case CEVT_BLOB:
    case CEVT_STREAM: {
        const CEBLOB &blob = prop.val.blob;
        if (blob.dwCount && !blob.lpb)
            return false;
        *value = std::vector<BYTE>(blob.lpb, blob.lpb + blob.dwCount);
        return true;
    }
    default:
        return false;
    }
}

HRESULT PackProps(const CEPROPID *ids, WORD count, const ValueLookup &lookup, ULONG flags, CEPROPVAL **values,
                  ULONG *bytes, HANDLE heap)
{
    if (!ids || count == 0)
        return E_INVALIDARG;
    if (!values || !bytes)
        return E_POINTER;
    // These are lookup's own pointers, not copies, so the values must stay in place until the
    // second pass is done.
    std::vector<const PropValue *> found(count);
    size_t needed = size_t(count) * sizeof(CEPROPVAL);
    for (WORD i = 0; i < count; ++i) {
        found[i] = Matching(ids[i], lookup(ids[i]));
        if (found[i])
            needed += DataSize(*found[i]);
    }
    // Must come before Reserve, which narrows the size to a ULONG for *bytes.
    if (needed > std::numeric_limits<ULONG>::max())
        return E_OUTOFMEMORY;
    HRESULT hr = Reserve(needed, flags, values, bytes, heap);
    if (FAILED(hr))
        return hr;
    BYTE *data = reinterpret_cast<BYTE *>(*values) + size_t(count) * sizeof(CEPROPVAL);
    for (WORD i = 0; i < count; ++i)
        Fill(ids[i], found[i], &(*values)[i], &data);
    return S_OK;
}

}  // namespace plat::pim
