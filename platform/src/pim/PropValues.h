// Field values as IItem hands them over: CEPROPVAL records whose type is the
// low word of the property id. Strings are wide text, dates FILETIMEs of
// the same clock as the DATE value, numbers and flags integers, blobs and
// streams bytes.
#pragma once

#include <functional>
#include <optional>

#include "pim/ItemRecord.h"

namespace plat::pim {

// Whether the store keeps values of the id's type.
bool IsStorableType(CEPROPID id);

// The stored form of a record the caller passes in; false for a type the
// store does not keep. A null string reads as empty.
bool ValueFromProp(const CEPROPVAL &prop, PropValue *value);

// The stored value of a field, or null when it has none.
using ValueLookup = std::function<const PropValue *(CEPROPID)>;

// Lays count records with their data into one block: the records first,
// then the strings and bytes they point at. The block is the caller's
// (*values, *bytes long) or, with CEDB_ALLOWREALLOC, allocated or grown on
// heap (the process heap when null). A field without a value, or with a
// value of another type, is flagged CEDB_PROPNOTFOUND.
HRESULT PackProps(const CEPROPID *ids, WORD count, const ValueLookup &lookup, ULONG flags, CEPROPVAL **values,
                  ULONG *bytes, HANDLE heap);

}  // namespace plat::pim
