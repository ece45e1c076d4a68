/*
 * Turns addresses into contact names through the device's contacts store. CContactFinder holds the
 * logged-on store object, and its three lookups differ only in the match flag they give to Find.
 * Contact_Lookup chooses one of them by kind, runs it under the global lock and copies the outcome
 * to the caller's record. Addr_FormatWithContactNames does this for each entry of a recipient list
 * and rebuilds the list from the names. Init must have succeeded first; until then lookups find
 * nothing and addresses stay as they are.
 */
#include "core/address/ContactFinder.h"

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "platform/comref.h"
#include "platform/holders.h"
#include "resources/tessaly_res.h"

namespace {

// The store's match flags; the high bit is the system's own marker and is
// ignored by the store.
constexpr DWORD kMatchPhone = 0x80000001u;
constexpr DWORD kMatchEmail = 0x80000002u;
constexpr DWORD kMatchFileAs = 0x80000004u;

constexpr WCHAR kListSeparator = u';';

// A pointer to the getter lets ReadText fetch every text property with the same error handling.
typedef HRESULT (IContact::*TextGetter)(BSTR *);

CString ReadText(IContact *contact, TextGetter get)
{
    Bstr value;
    // A null BSTR is a legal empty string, so it is treated like a failed call: the field is just
    // empty.
    if (FAILED((contact->*get)(value.Out())) || !value.Get())
        return CString();
    return CString(value.Get(), int(SysStringLen(value.Get())));
}

void ReadContact(IContact *contact, CONTACT_INFO *out)
{
    out->name = ReadText(contact, &IContact::get_FileAs);
    out->mobile = ReadText(contact, &IContact::get_MobileTelephoneNumber);
    // A stored "+49 (30) 123-45" becomes "+493012345".
    Addr_KeepDialDigits(&out->mobile);
    out->email1 = ReadText(contact, &IContact::get_Email1Address);
    out->email2 = ReadText(contact, &IContact::get_Email2Address);
    out->email3 = ReadText(contact, &IContact::get_Email3Address);
    LONG oid = 0;
    if (SUCCEEDED(contact->get_Oid(&oid)))
        out->oid = oid;
}

typedef BOOL (CContactFinder::*FinderCall)(LPCWSTR, CONTACT_INFO *);

// Each _ALT kind shares the finder of its plain kind. The functions are virtual, so a call through
// the returned pointer still reaches an override.
FinderCall FinderForKind(int kind)
{
    switch (kind) {
    case CONTACT_KIND_PHONE:
    case CONTACT_KIND_PHONE_ALT:
        return &CContactFinder::FindByPhone;
    case CONTACT_KIND_EMAIL:
    case CONTACT_KIND_EMAIL_ALT:
        return &CContactFinder::FindByEmail;
    case CONTACT_KIND_FILEAS:
    case CONTACT_KIND_FILEAS_ALT:
        return &CContactFinder::FindByFileAs;
    default:
        return nullptr;
    }
}

// The contact's e-mail address that is exactly the one looked up, if any.
const CString *MatchedEmail(const CONTACT_INFO &found, const CString &address)
{
    // The comparison is case-sensitive, so a contact the store matched in another case yields null
    // here. The result points into found and is valid only as long as that record.
    for (const CString *email : {&found.email1, &found.email2, &found.email3}) {
        if (!email->IsEmpty() && wcscmp(*email, address) == 0)
            return email;
    }
    return nullptr;
}

// The suffix that tells whether a name stands for a phone number or for an
// e-mail address.
const CString &NumberKindSuffix(const QVR_Global &global, const CString &address)
{
    CString bare = address;
    Addr_StripDisplayNames(&bare);
    // Addr_StripDisplayNames puts ';' after every entry, and with it no number would pass the
    // phone check. "name"<5551234> becomes "5551234;", then "5551234", and gets suffix 0.
    if (!bare.IsEmpty() && bare[bare.GetLength() - 1] == kListSeparator)
        bare.Delete(bare.GetLength() - 1);
    Addr_StripPhoneFormatting(&bare);
    return global.m_strSuffix[Addr_IsValidPhoneNumber(bare, TRUE, -1, -1) ? 0 : 1];
}

// One entry of the formatted list; TRUE when a contact was found for it.
BOOL FormatEntry(const CString &address, BOOL withAddress, BOOL markNumberKind, CString *entry)
{
    CONTACT_INFO info;
    BOOL found = Addr_IsEmail(address) ? Contact_FindByEmail(address, &info)
                                       : Contact_FindByPhone(address, &info, FALSE);
    // A contact without a name still counts as found, though the entry shows the bare address.
    if (!found || info.name.IsEmpty()) {
        *entry = address;
        return found;
    }
    if (withAddress) {
        entry->Format(u"\"%s\"<%s>", static_cast<LPCWSTR>(info.name), static_cast<LPCWSTR>(address));
        return TRUE;
    }
    *entry = info.name;
    QVR_Global *global = QVR_Global::GetGlobal();
    // The suffix goes only on a name standing alone; with the address shown, the function has
    // already returned.
    if (markNumberKind && global)
        *entry += NumberKindSuffix(*global, address);
    return TRUE;
}

}  // namespace

BOOL CContactFinder::Init()
{
    if (m_pApp)
        return TRUE;
    // Only a successful CoInitializeEx has to be balanced, so only that sets the flag. If it
    // fails, the creation below is still tried, as the thread may already have COM in another
    // mode. After a failed logon the flag stays set: a retry does not count twice, and Uninit
    // still gives the count back.
    if (!m_bComInitialized && SUCCEEDED(CoInitializeEx(nullptr, 0)))
        m_bComInitialized = TRUE;
    ComRef<IPOutlookApp2> app;
    if (FAILED(CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                app.OutVoid())) ||
        !app || FAILED(app->Logon(nullptr)))
        return FALSE;
    // The member is set only after the logon, so a non-null m_pApp means logged on; Init and Find
    // rely on that.
    m_pApp = app.Detach();
    return TRUE;
}

void CContactFinder::Uninit()
{
    // The store object must be released before COM is closed for the thread. Each half clears its
    // own mark, so this also works after an Init that got only as far as COM. CoUninitialize
    // counts per thread, so call this on the thread that ran Init.
    if (m_pApp) {
        m_pApp->Logoff();
        m_pApp->Release();
        m_pApp = nullptr;
    }
    if (m_bComInitialized) {
        CoUninitialize();
        m_bComInitialized = FALSE;
    }
}

CContactFinder::~CContactFinder()
{
    // Virtual dispatch no longer reaches a derived class from here; the qualified name makes that
    // plain.
    CContactFinder::Uninit();
}

BOOL CContactFinder::FindByPhone(LPCWSTR text, CONTACT_INFO *out)
{
    return Find(text, kMatchPhone, out);
}

BOOL CContactFinder::FindByEmail(LPCWSTR text, CONTACT_INFO *out)
{
    return Find(text, kMatchEmail, out);
}

BOOL CContactFinder::FindByFileAs(LPCWSTR text, CONTACT_INFO *out)
{
    return Find(text, kMatchFileAs, out);
}

BOOL CContactFinder::Find(LPCWSTR text, DWORD flags, CONTACT_INFO *out)
{
    if (!text || !out || !m_pApp)
        return FALSE;
    ComRef<IItem> item;
    CEPROPID matched = 0;
    // The store must be given a place for the matched property, but its value is not used. *out is
    // written only once the contact is in hand, so a failed search leaves it alone.
    if (FAILED(FindMatchingContact(m_pApp, text, flags, item.Out(), &matched)) || !item)
        return FALSE;
    ComRef<IContact> contact;
    if (FAILED(item->QueryInterface(IID_IContact, contact.OutVoid())) || !contact)
        return FALSE;
    ReadContact(contact.Get(), out);
    return TRUE;
}

BOOL Contact_Lookup(LPCWSTR address, int kind, CONTACT_INFO *info)
{
    if (!address || !info)
        return FALSE;
    FinderCall find = FinderForKind(kind);
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!find || !global)
        return FALSE;
    // The lock is taken before the finder pointer is read and held to the end, so code that swaps
    // or closes the finder under the same lock cannot do so during a search.
    CriticalSectionLock lock(&global->m_csContacts);
    CContactFinder *finder = global->m_pContactHelper;
    if (!finder)
        return FALSE;
    CONTACT_MATCH match;
    match.address = address;
    // Starting from the caller's oid and name keeps them on a miss, while mobile and
    // matchedAddress start empty and so clear the caller's fields.
    match.oid = info->oid;
    match.name = info->name;
    CONTACT_INFO found;
    BOOL result = (finder->*find)(address, &found);
    if (result) {
        match.oid = found.oid;
        match.name = found.name;
        match.mobile = found.mobile;
        if (const CString *email = MatchedEmail(found, match.address))
            match.matchedAddress = *email;
    }
    info->oid = match.oid;
    info->name = match.name;
    info->mobile = match.mobile;
    info->email1 = match.matchedAddress;
    return result;
}

BOOL Contact_FindByPhone(LPCWSTR number, CONTACT_INFO *info, BOOL alternate)
{
    return Contact_Lookup(number, alternate ? CONTACT_KIND_PHONE_ALT : CONTACT_KIND_PHONE, info);
}

BOOL Contact_FindByEmail(LPCWSTR address, CONTACT_INFO *info)
{
    return Contact_Lookup(address, CONTACT_KIND_EMAIL, info);
}

BOOL Addr_FormatWithContactNames(const CString &list, CString *out, BOOL withAddress, BOOL markNumberKind)
{
    if (!out)
        return FALSE;
    // *out is emptied before list is copied, so the two must not be the same object.
    out->Empty();
    CString source = list;
    // With a final ';' the loop needs no special case for the last entry: "12;34" becomes "12;34;"
    // and gives "12" from 0 to 2 and "34" from 3 to 5. An empty list becomes ";", whose one empty
    // entry is skipped.
    if (source.IsEmpty() || source[source.GetLength() - 1] != kListSeparator)
        source += kListSeparator;
    BOOL anyFound = FALSE;
    int start = 0;
    for (int end = source.Find(kListSeparator); end >= 0; start = end + 1, end = source.Find(kListSeparator, start)) {
        CString address = source.Mid(start, end - start);
        if (address.IsEmpty())
            continue;
        CString entry;
        // With || in place of |= the entries after the first hit would not be formatted.
        anyFound |= FormatEntry(address, withAddress, markNumberKind, &entry);
        *out += entry + kListSeparator;
    }
    // The alpha tag is replaced while every entry still ends with ';', and
    // the list then loses its final separator whether or not a tag is set.
    Addr_ShowAlphaTag(out);
    if (!out->IsEmpty() && (*out)[out->GetLength() - 1] == kListSeparator)
        out->Delete(out->GetLength() - 1);
    return anyFound;
}

// The caller states the kind here; unlike in NumberKindSuffix, the text itself is not examined. A
// null text is ignored.
void Contact_AppendSuffix(CString *text, BOOL byPhone)
{
    if (text)
        *text += Res_LoadUiString(byPhone ? IDS_NAME_SUFFIX_PHONE : IDS_NAME_SUFFIX_EMAIL);
}
