/*
 * Runs the platform's contact chooser and turns the choice into an address, an object id or a
 * change to a stored contact. Each job builds a ChooserRequest, runs it, and checks that the form
 * window still exists before it writes a result or touches a contact. Contact data is read and
 * written through a QVR_Poom opened for that one call. Contact_CancelChooser works from outside a
 * running request: it looks for the chooser's window by class and owner and sends it a cancel
 * command.
 */
#include "forms/compose/ContactChooser.h"

#include <iterator>
#include <memory>
#include <new>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/pim/Poom.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/StringHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "resources/tessaly_res.h"

namespace {

// Carries the search through EnumWindows: parent is the owner looked for, and found stays null
// until a window matches.
struct CHOOSER_SEARCH {
    HWND parent;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. The class name alone is not enough, as
// another window may have a chooser open; for a popup window GetParent gives the owner.
BOOL FindOwnedChooser(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<CHOOSER_SEARCH *>(lParam);
    WCHAR name[64] = {};
    if (GetClassNameW(hwnd, name, 64) > 0 && lstrcmpW(name, CHOOSECONTACT_CLASS) == 0 &&
        GetParent(hwnd) == search->parent) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The chooser's flag words as each job passes them.
constexpr DWORD kItemFlags = 0x801A;
constexpr DWORD kMediaFlags = 0x0002;
constexpr DWORD kStoreFlags = 0x0018;
constexpr DWORD kRecipientFlags = 0x0018;

// A required property is its 16-bit number over the text type.
constexpr CEPROPID RequiredId(WORD number)
{
    // For example, 0x1801 becomes 0x1801001F.
    return (CEPROPID(number) << 16) | 0x001F;
}

// The e-mail addresses with every phone number (the SIM's too), and the
// e-mail addresses with the phone numbers a contact can take.
const CEPROPID kAddressProps[] = {RequiredId(0x1801), RequiredId(0x1806)};
const CEPROPID kStoreProps[] = {RequiredId(0x1801), RequiredId(0x1800)};

// The order matters: the index of an entry is the slot PutEmail writes, so the first entry goes to
// Email1Address and the third to Email3Address.
constexpr CEPROPID kEmailProps[] = {0x0090001F, 0x0091001F, 0x0092001F};
constexpr CEPROPID kPhoneProps[] = {0x0096001F, 0x0097001F, 0x0098001F, 0x0099001F, 0x009A001F,
                                    0x009E001F, 0x009F001F, 0x00A0001F, 0x00A1001F, 0x0003001F};
// The one phone property a number is stored into.
constexpr CEPROPID kMobileProp = 0x0096001F;

constexpr int kPicture = 0;
constexpr int kRingTone = 1;

// One request to the chooser: the zeroed record, filled for a job, and the
// strings the chooser hands back, freed with the request.
class ChooserRequest {
public:
    // The record starts zeroed, so its string pointers are null if the chooser never runs. Only
    // the pointer to props is kept, so the array must outlive the request; the callers pass arrays
    // of static lifetime. Allocation can fail without throwing, so test the request before calling
    // Run or a getter.
    ChooserRequest(HWND parent, DWORD flags, const CEPROPID *props, UINT count)
        : m_info(new (std::nothrow) CHOOSECONTACT{})
    {
        if (!m_info)
            return;
        m_info->cbSize = sizeof(CHOOSECONTACT);
        m_info->hwndOwner = parent;
        m_info->dwFlags = flags;
        m_info->cRequiredProperties = count;
        m_info->rgpropidRequiredProperties = props;
    }
    ~ChooserRequest()
    {
        if (!m_info)
            return;
        // SysFreeString accepts null, so a cancelled or unused request needs no test here.
        SysFreeString(m_info->bstrContactName);
        SysFreeString(m_info->bstrPropertyValueSelected);
    }
    // The strings have a single owner; a copy would free them a second time.
    ChooserRequest(const ChooserRequest &) = delete;
    ChooserRequest &operator=(const ChooserRequest &) = delete;

    explicit operator bool() const { return m_info != nullptr; }

    // The chooser's result. The forms library must stay loaded while the
    // chooser runs, so the open chooser counts as a modal dialog.
    HRESULT Run()
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        // Nothing may return between the increment and the decrement, or the count would stay
        // raised after the chooser has closed.
        InterlockedIncrement(&global->m_nModalDialogs);
        HRESULT hr = ChooseContact(m_info.get());
        InterlockedDecrement(&global->m_nModalDialogs);
        return hr;
    }

    LONG Oid() const { return LONG(m_info->oidContactID); }
    CEPROPID Property() const { return m_info->propidSelected; }
    CString Name() const { return Text(m_info->bstrContactName); }
    CString Value() const { return Text(m_info->bstrPropertyValueSelected); }

private:
    // The length comes from the BSTR itself and not from a search for a terminator; a null string
    // becomes an empty one.
    static CString Text(BSTR text) { return text ? CString(text, int(SysStringLen(text))) : CString(); }

    std::unique_ptr<CHOOSECONTACT> m_info;
};

// The form closed while the chooser was open: nothing may be stored for it.
BOOL FormWindowGone()
{
    // A stored handle can outlast its window, so it is tested with IsWindow as well as for null.
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return !form || !IsWindow(form);
}

// The device's contacts, opened for one call; null when they cannot be.
std::unique_ptr<QVR_Poom> OpenContacts()
{
    std::unique_ptr<QVR_Poom> contacts(new (std::nothrow) QVR_Poom(POOM_CONTACTS));
    if (!contacts || !contacts->Initialize())
        return nullptr;
    return contacts;
}

// A chosen value as one bare address: no display name, no phone formatting
// and, since it stands alone, no list separator after it.
CString BareAddress(CString value)
{
    Addr_StripDisplayNames(&value);
    // Only one separator is taken off the end: "123;" becomes "123", while a semicolon inside the
    // value stays.
    if (!value.IsEmpty() && value[value.GetLength() - 1] == u';')
        value.Delete(value.GetLength() - 1);
    return value;
}

void FoldToAscii(CString *text)
{
    // The conversion works in place and the text keeps its length, so the length read here is also
    // the one given back to ReleaseBuffer. Without a buffer the text stays as it was.
    const int length = text->GetLength();
    LPWSTR chars = text->GetBuffer(length);
    if (!chars)
        return;
    Str_FullWidthToAscii(chars, length);
    text->ReleaseBuffer(length);
}

BOOL IsValidNumber(const CString &text)
{
    return Addr_IsValidPhoneNumber(text, TRUE, -1, -1);
}

// The name shown for a chosen address: the contact's file-as name, else the
// name the chooser gave, else whatever the contacts make of the address.
CString NameForChoice(const ChooserRequest &request, const CString &address)
{
    CString name;
    LONG oid = request.Oid();
    std::unique_ptr<QVR_Poom> contacts = OpenContacts();
    // A null collection or an object id of 0 makes this call fail, so both cases fall through to
    // the name from the chooser without a test of their own.
    if (Contact_GetFileAsName(contacts.get(), &oid, &name))
        return name;
    name = request.Name();
    if (name.IsEmpty())
        Addr_FormatWithContactNames(address, &name, FALSE, FALSE);
    return name;
}

// The slot from 0 to 2, or -1 for a property that is not an e-mail address;
// Contact_IsEmailProperty relies on the sign.
int EmailIndex(CEPROPID prop)
{
    for (int i = 0; i < int(std::size(kEmailProps)); ++i) {
        if (kEmailProps[i] == prop)
            return i;
    }
    return -1;
}

// The default branch takes every index other than 0 and 1, -1 included, so the property must be
// known to be an e-mail property beforehand. Contact_SaveNumberToExisting makes sure of that
// before it calls AskAndStore.
HRESULT PutEmail(IContact *contact, int index, BSTR text)
{
    switch (index) {
    case 0:
        return contact->put_Email1Address(text);
    case 1:
        return contact->put_Email2Address(text);
    default:
        return contact->put_Email3Address(text);
    }
}

// Asks before text goes into the contact's property; 1 once it is saved.
BOOL AskAndStore(HWND parent, IContact *contact, CEPROPID prop, const CString &text, UINT question)
{
    // The question is a second modal wait, during which the form can close as well, so the window
    // is checked again even after a Yes.
    if (Ui_MessageBoxId(parent, question, MB_YESNO | MB_ICONQUESTION) != IDYES || FormWindowGone())
        return FALSE;
    Bstr value(static_cast<LPCWSTR>(text));
    const HRESULT put = prop == kMobileProp ? contact->put_MobileTelephoneNumber(value.Get())
                                            : PutEmail(contact, EmailIndex(prop), value.Get());
    // Setting the property changes only the open item; Save writes it to the store. Both must
    // succeed for the text to count as stored.
    return SUCCEEDED(put) && SUCCEEDED(contact->Save());
}

}  // namespace

BOOL Contact_ChooseRecipient(HWND parent, CString *address, CString *name, BOOL *multiple, BOOL *,
                             BOOL stripNames)
{
    // Cleared before the first early return, so the caller finds it set on failure too.
    if (multiple)
        *multiple = FALSE;
    ChooserRequest request(parent, kRecipientFlags, kAddressProps, UINT(std::size(kAddressProps)));
    if (!request)
        return FALSE;
    const HRESULT hr = request.Run();
    if (FormWindowGone() || FAILED(hr) || !address || !name)
        return FALSE;
    CString chosen = request.Value();
    // Trimming comes before the empty test, so a value of nothing but blanks counts as no choice.
    chosen.TrimLeft();
    chosen.TrimRight();
    if (chosen.IsEmpty())
        return FALSE;
    // Folding comes before the checks below, so a number typed in full-width digits is judged, and
    // returned, in its ASCII form.
    FoldToAscii(&chosen);
    if (stripNames)
        chosen = BareAddress(chosen);
    const CEPROPID prop = request.Property();
    // The property the user picked decides which check applies, not the look of the text.
    if (Contact_IsPhoneProperty(prop) && !IsValidNumber(chosen)) {
        Ui_MessageBoxId(parent, IDS_INVALID_PHONE_NUMBER, MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (Contact_IsEmailProperty(prop) && !Addr_IsValidEmail(chosen, TRUE, -1, -1)) {
        Ui_MessageBoxId(parent, IDS_INVALID_EMAIL_ADDRESS, MB_ICONEXCLAMATION);
        return FALSE;
    }
    *name = NameForChoice(request, chosen);
    *address = chosen;
    return TRUE;
}

BOOL Contact_ChooseItem(HWND parent, LONG *oid, CString *value, CString *name)
{
    // With a count of 0 no property is required, so the properties in the array do not restrict
    // the choice.
    ChooserRequest request(parent, kItemFlags, kAddressProps, 0);
    if (!request)
        return FALSE;
    const HRESULT hr = request.Run();
    if (FormWindowGone() || FAILED(hr))
        return FALSE;
    // Outputs are written only from here on, so a cancelled or failed request leaves the caller's
    // values alone.
    if (oid)
        *oid = request.Oid();
    // An object id of 0 means that the value belongs to no stored contact, so the text itself must
    // be handed back. For any other id, value and name are left untouched and the caller works
    // from the id.
    if (request.Oid() == 0 && value && name) {
        CString chosen = request.Value();
        if (!chosen.IsEmpty())
            chosen = BareAddress(chosen);
        *value = chosen;
        *name = request.Name();
        if (name->IsEmpty())
            Addr_FormatWithContactNames(chosen, name, FALSE, FALSE);
    }
    return TRUE;
}

int Contact_AssignMediaToChosen(HWND parent, CString path, int kind)
{
    constexpr int kDone = 0;
    constexpr int kFailed = 1;
    constexpr int kCancelled = 2;
    ChooserRequest request(parent, kMediaFlags, kAddressProps, 0);
    if (!request)
        return kFailed;
    const HRESULT hr = request.Run();
    // Tested before the result code, so a form that closed under the chooser reports a failure and
    // not a cancel.
    if (FormWindowGone())
        return kFailed;
    // E_ABORT is the one code taken as the user backing out; it has to be picked out before the
    // general FAILED test, which would match it too.
    if (hr == E_ABORT)
        return kCancelled;
    if (FAILED(hr))
        return kFailed;
    std::unique_ptr<QVR_Poom> contacts = OpenContacts();
    if (!contacts)
        return kFailed;
    // Stays 0 for a kind that is neither picture nor ring tone, which then ends as kFailed.
    int saved = 0;
    if (kind == kPicture)
        saved = contacts->SavePhotoToContact(request.Oid(), path);
    else if (kind == kRingTone)
        saved = contacts->SaveRingToneToContact(request.Oid(), path);
    return saved ? kDone : kFailed;
}

BOOL Contact_SaveNumberToExisting(HWND parent, const CString &text)
{
    ChooserRequest request(parent, kStoreFlags, kStoreProps, UINT(std::size(kStoreProps)));
    if (!request)
        return FALSE;
    const HRESULT hr = request.Run();
    if (FormWindowGone() || FAILED(hr))
        return FALSE;
    // The collection holds the contacts application for as long as the item
    // is open.
    std::unique_ptr<QVR_Poom> contacts = OpenContacts();
    // Declared after contacts, so item and contact are released before the collection is
    // destroyed.
    ComRef<IDispatch> item;
    if (!contacts || FAILED(Poom_GetItemFromOid(item.Out(), request.Oid())) || !item)
        return FALSE;
    ComRef<IContact> contact = item.As<IContact>(IID_IContact);
    if (!contact)
        return FALSE;
    // The question depends on how well the text suits the property: a number for the mobile
    // property, or other text for an e-mail property, gets the plain question, and the two
    // mismatches get wordings of their own. A mismatch is still stored if the user agrees.
    const BOOL isPhone = IsValidNumber(text);
    const CEPROPID prop = request.Property();
    if (prop == kMobileProp) {
        const UINT question = isPhone ? IDS_CONTACT_STORE_ASK : IDS_CONTACT_STORE_TEXT_AS_NUMBER;
        return AskAndStore(parent, contact.Get(), prop, text, question);
    }
    if (Contact_IsEmailProperty(prop)) {
        const UINT question = isPhone ? IDS_CONTACT_STORE_NUMBER_AS_EMAIL : IDS_CONTACT_STORE_ASK;
        return AskAndStore(parent, contact.Get(), prop, text, question);
    }
    // Properties that cannot be written end here, the other phone properties included: 0x0097001F
    // passes Contact_IsPhoneProperty but is refused, as AskAndStore can write only the mobile
    // number and the e-mail addresses.
    Ui_MessageBoxId(parent, IDS_CONTACT_STORE_REFUSED, MB_OK);
    return FALSE;
}

// The whole id is compared, type word included, so a bare 0x0096 does not match 0x0096001F.
BOOL Contact_IsPhoneProperty(ULONG id)
{
    for (CEPROPID prop : kPhoneProps) {
        if (prop == id)
            return TRUE;
    }
    return FALSE;
}

BOOL Contact_IsEmailProperty(ULONG id)
{
    return EmailIndex(id) >= 0;
}

BOOL Contact_GetFileAsName(QVR_Poom *contacts, LONG *oid, CString *name)
{
    if (!contacts || !oid || *oid == 0 || !name)
        return FALSE;
    // Emptied before the read, so old text in the caller's string cannot pass for the contact's
    // name.
    name->Empty();
    if (!contacts->GetSinglePoomItemString(POOM_CONTACTS, *oid, name, 0))
        return FALSE;
    return !name->IsEmpty();
}

void Contact_CancelChooser(HWND parent)
{
    CHOOSER_SEARCH search{parent, nullptr};
    EnumWindows(&FindOwnedChooser, reinterpret_cast<LPARAM>(&search));
    // Sent and not posted, so the chooser has handled the cancel by the time the caller goes on.
    if (search.found)
        ::SendMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
}
