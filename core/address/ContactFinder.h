// Contact lookups: the device's contacts store asked for the contact behind
// a phone number, an e-mail address or a file-as name, so that people are
// shown by name rather than by bare address.
#pragma once

#include "core/text/CString.h"

// What a lookup found. Contact_Lookup fills the first four fields: the oid,
// the file-as name, the mobile number and, where email1 stands, the e-mail
// address that matched (empty when none of the three did).
struct CONTACT_INFO {
    LONG oid = 0;
    CString name;
    CString mobile;
    CString email1;
    CString email2;
    CString email3;
};

// The working record of one lookup.
struct CONTACT_MATCH {
    CString address;
    LONG oid = 0;
    CString name;
    CString mobile;
    CString matchedAddress;
};

// The process's one connection to the contacts store (QVR_Global's
// m_pContactHelper). The store's application object lives on the thread
// that ran Init; callers serialise lookups through QVR_Global::m_csContacts.
class CContactFinder {
public:
    CContactFinder() = default;
    CContactFinder(const CContactFinder &) = delete;
    CContactFinder &operator=(const CContactFinder &) = delete;

    // Initialises COM for the thread, creates the store's application object
    // and logs on. TRUE when logged on (also when already initialised).
    virtual BOOL Init();
    // Logs off and releases the application; gives back the thread's COM
    // count taken by Init. Safe to call more than once.
    virtual void Uninit();
    // The first contact whose telephone, e-mail address or file-as name
    // matches text: *out receives its file-as name, mobile number (dial
    // digits only), three e-mail addresses and oid. FALSE for a null
    // argument, before Init, or when nothing matches.
    virtual BOOL FindByPhone(LPCWSTR text, CONTACT_INFO *out);
    virtual BOOL FindByEmail(LPCWSTR text, CONTACT_INFO *out);
    virtual BOOL FindByFileAs(LPCWSTR text, CONTACT_INFO *out);
    // Runs Uninit. Declared after the lookups, which keep their slots.
    virtual ~CContactFinder();

private:
    BOOL Find(LPCWSTR text, DWORD flags, CONTACT_INFO *out);

    IPOutlookApp2 *m_pApp = nullptr;
    BOOL m_bComInitialized = FALSE;
};

// Lookup kinds of Contact_Lookup.
enum CONTACT_KIND {
    CONTACT_KIND_PHONE = 2,
    CONTACT_KIND_EMAIL = 3,
    CONTACT_KIND_FILEAS = 4,
    CONTACT_KIND_PHONE_ALT = 8,
    CONTACT_KIND_EMAIL_ALT = 9,
    CONTACT_KIND_FILEAS_ALT = 10,
};

// Looks address up through QVR_Global's contact finder, serialised by
// QVR_Global::m_csContacts. On return (found or not, once the store was
// asked) info's oid and name are those of the contact found or stay as they
// were, its mobile is the contact's (or empty), and email1 holds the e-mail
// address that equals address exactly (or empty). FALSE for a null
// argument, an unknown kind or no contact finder, with info untouched.
BOOL Contact_Lookup(LPCWSTR address, int kind, CONTACT_INFO *info);
BOOL Contact_FindByPhone(LPCWSTR number, CONTACT_INFO *info, BOOL alternate);
BOOL Contact_FindByEmail(LPCWSTR address, CONTACT_INFO *info);

// Replaces every address of the ';'-separated list by the name of its
// contact: "name"<address> with withAddress, else the name alone, followed
// with markNumberKind by QVR_Global::m_strSuffix[0] for a phone number or
// m_strSuffix[1] otherwise. Addresses without a contact stay; the alpha
// tag is shown as its display text. *out has no trailing ';'. TRUE when at
// least one contact was found.
BOOL Addr_FormatWithContactNames(const CString &list, CString *out, BOOL withAddress, BOOL markNumberKind);

// Appends the contact-name suffix of a phone number (UI string 40876) when
// byPhone is non-zero, else that of an e-mail address (40877). Exported for
// the forms library.
extern "C" CORE_EXPORT void Contact_AppendSuffix(CString *text, BOOL byPhone);
