#include "forms/compose/RecipientChecks.h"

#include <new>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/address/BlackList.h"
#include "core/address/ContactFinder.h"

namespace {

constexpr WCHAR kSeparator = u';';

// The comparable form of a phone number however it is written.
CString NumberKey(CString number)
{
    Addr_StripPhoneFormatting(&number);
    Addr_GetMatchKey(&number);
    return number;
}

// A contact found for a valid phone number: its name and the number to keep.
// The lookup hands back the contact's mobile number, which is kept in its
// stored form only when it is the number asked for; a contact found through
// another of its numbers must not swap the entry for its mobile.
BOOL LookUpNumber(const CString &entry, CString *name, CString *number)
{
    for (int kind : {CONTACT_KIND_PHONE, CONTACT_KIND_PHONE_ALT}) {
        CONTACT_INFO info;
        if (!Contact_Lookup(entry, kind, &info) || info.name.IsEmpty())
            continue;
        *name = info.name;
        const BOOL sameNumber = !info.mobile.IsEmpty() && wcscmp(NumberKey(info.mobile), NumberKey(entry)) == 0;
        *number = sameNumber ? info.mobile : entry;
        return TRUE;
    }
    return FALSE;
}

BOOL LookUpEmail(const CString &entry, CString *name)
{
    CONTACT_INFO info;
    if (!Addr_IsEmail(entry) || !Contact_Lookup(entry, CONTACT_KIND_EMAIL, &info) || info.name.IsEmpty())
        return FALSE;
    *name = info.name;
    return TRUE;
}

// The record of one entry: "name(address)" when a contact holds it.
void DescribeEntry(const CString &entry, BLACKLIST_ENTRY *record)
{
    CString name;
    CString address = entry;
    const BOOL found = Addr_IsValidPhoneNumber(entry, TRUE, -1, -1) ? LookUpNumber(entry, &name, &address)
                                                                    : LookUpEmail(entry, &name);
    record->address = address;
    if (found)
        record->name.Format(u"%s(%s)", static_cast<LPCWSTR>(name), static_cast<LPCWSTR>(address));
    else
        record->name = entry;
}

}  // namespace

void Addr_CheckPhoneList(const CString &list, CPointerList *pairs)
{
    if (!pairs)
        return;
    const CString source = list;
    int start = 0;
    while (start <= source.GetLength()) {
        int end = source.Find(kSeparator, start);
        if (end < 0)
            end = source.GetLength();
        if (end > start) {
            auto *record = new (std::nothrow) BLACKLIST_ENTRY;
            if (!record)
                return;
            DescribeEntry(source.Mid(start, end - start), record);
            if (!pairs->InsertAfter(nullptr, record)) {
                delete record;
                return;
            }
        }
        start = end + 1;
    }
}
