// Contact lookups against the device's contacts store: the finder, the
// serialised lookup entry points, lists formatted with contact names and
// recipient lists split into addresses, display entries and names.
#include <string>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "platform/comref.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

// The fields a seeded contact may have; null fields are left unset.
struct ContactFields {
    // Callers fill this struct with designated initialisers, which C++ accepts only in declaration
    // order, so reordering the fields breaks them.
    const char16_t *fileAs = nullptr;
    const char16_t *mobile = nullptr;
    const char16_t *home = nullptr;
    const char16_t *email1 = nullptr;
    const char16_t *email2 = nullptr;
    const char16_t *email3 = nullptr;
};

// Taking the setter as a member pointer lets one helper serve all six fields. A null value counts
// as success, so the chain of calls in AddContact goes on past it.
HRESULT Put(IContact *contact, HRESULT (IContact::*put)(BSTR), const char16_t *value)
{
    if (!value)
        return S_OK;
    // The temporary Bstr lives until the end of this statement and so outlasts the call. By COM's
    // rules a callee that wants to keep an input string copies it.
    return (contact->*put)(Bstr(value));
}

// A device with a contacts store holding two people, and the process's
// contact finder set up the way the start-ups do.
class ContactStore : public DeviceTest {
protected:
    // Each step needs the one before it: COM, then the store, then the contacts in it, then the
    // global object and its finder. A failed ASSERT leaves SetUp early and skips the test body,
    // but TearDown still runs, hence its null checks.
    void SetUp() override
    {
        // S_FALSE would also be a success, but it would mean that this thread already holds a COM
        // count, such as one left over by an earlier test.
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, 0));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         m_app.OutVoid()));
        ASSERT_EQ(S_OK, m_app->Logon(nullptr));
        // The number is stored with punctuation, while the tests look for plain digits and expect
        // "+15551234567" back.
        m_ann = AddContact({.fileAs = u"Lee, Ann",
                            .mobile = u"+1 (555) 123-4567",
                            .email1 = u"ann@home.example",
                            .email2 = u"ann.lee@work.example"});
        // Bob has a number and an address only in fields other than the first ones, so finding him
        // proves that the home number and the third address are searched. His mobile comes back
        // empty.
        m_bob = AddContact({.fileAs = u"Stone, Bob", .home = u"5559876543", .email3 = u"bob@mail.example"});
        ASSERT_GT(m_ann, 0);
        ASSERT_GT(m_bob, m_ann);

        m_global = QVR_Global::GetGlobal();
        ASSERT_NE(m_global, nullptr);
        // Index 0 is put after names found by number and index 1 after names found by e-mail
        // address. Fixed texts keep the expected strings independent of any resources.
        m_global->m_strSuffix[0] = u" (phone)";
        m_global->m_strSuffix[1] = u" (e-mail)";
        m_global->m_pContactHelper = new CContactFinder;
        ASSERT_TRUE(m_global->m_pContactHelper->Init());
    }

    // Undoes SetUp in reverse: the finder goes before the global object that points to it, and
    // both go before the store is logged off.
    void TearDown() override
    {
        if (m_global) {
            delete m_global->m_pContactHelper;
            // Cleared before DestroyGlobal, so that the global object is not left with a pointer
            // to the deleted finder.
            m_global->m_pContactHelper = nullptr;
            QVR_Global::DestroyGlobal();
        }
        if (m_app) {
            m_app->Logoff();
            // Released here by hand, because the member's own destructor would run only after
            // CoUninitialize.
            m_app.Reset();
        }
        CoUninitialize();
    }

    // Seeded through the object model, as a user's contact would be; the
    // new contact's oid, or 0.
    LONG AddContact(const ContactFields &fields)
    {
        ComRef<IDispatch> item;
        if (FAILED(m_app->CreateItem(PIM_ITEM_CONTACT, item.Out())) || !item)
            return 0;
        ComRef<IContact> contact = item.As<IContact>(IID_IContact);
        if (!contact)
            return 0;
        // Stays 0 unless each step below succeeds, so the caller needs no separate error value.
        LONG oid = 0;
        // The chain stops at the first failure, and Save comes last, so a contact with only some
        // of its fields set is not stored. The oid is read after the save.
        if (SUCCEEDED(Put(contact.Get(), &IContact::put_FileAs, fields.fileAs)) &&
            SUCCEEDED(Put(contact.Get(), &IContact::put_MobileTelephoneNumber, fields.mobile)) &&
            SUCCEEDED(Put(contact.Get(), &IContact::put_HomeTelephoneNumber, fields.home)) &&
            SUCCEEDED(Put(contact.Get(), &IContact::put_Email1Address, fields.email1)) &&
            SUCCEEDED(Put(contact.Get(), &IContact::put_Email2Address, fields.email2)) &&
            SUCCEEDED(Put(contact.Get(), &IContact::put_Email3Address, fields.email3)) && SUCCEEDED(contact->Save()))
            contact->get_Oid(&oid);
        return oid;
    }

    // The first text is what an entry is compared with, the second is what is shown in its place.
    static void ConfigureAlphaTag(const char16_t *tag, const char16_t *displayText)
    {
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, tag, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, displayText, FALSE));
    }

    ComRef<IPOutlookApp2> m_app;
    QVR_Global *m_global = nullptr;
    LONG m_ann = 0;
    LONG m_bob = 0;
};

// What info holds before a lookup, to see which fields the lookup wrote.
CONTACT_INFO StaleInfo()
{
    CONTACT_INFO info;
    info.oid = 77;
    info.name = u"stale name";
    info.mobile = u"stale mobile";
    // email1 is where a lookup reports the address that matched, so its old value must be replaced
    // or cleared, unlike that of the two fields below.
    info.email1 = u"stale match";
    info.email2 = u"untouched 2";
    info.email3 = u"untouched 3";
    return info;
}

TEST_F(ContactStore, LookupFindsContactsByPhoneEmailAndFileAs)
{
    struct Case {
        const char16_t *address;
        // In these rows 2 and 8 look up a number, 3 and 9 an e-mail address, and 4 and 10 the
        // file-as name.
        int kind;
        bool ann;  // else Bob
        const char16_t *name;
        const char16_t *mobile;
        const char16_t *matched;  // the fourth field
    } cases[] = {
        {u"5551234567", 2, true, u"Lee, Ann", u"+15551234567", u""},      // national form
        {u"+15551234567", 2, true, u"Lee, Ann", u"+15551234567", u""},    // international
        {u"(555) 123-4567", 8, true, u"Lee, Ann", u"+15551234567", u""},
        {u"+15559876543", 2, false, u"Stone, Bob", u"", u""},              // home telephone
        {u"ann.lee@work.example", 3, true, u"Lee, Ann", u"+15551234567", u"ann.lee@work.example"},
        {u"ann@home.example", 9, true, u"Lee, Ann", u"+15551234567", u"ann@home.example"},
        {u"bob@mail.example", 3, false, u"Stone, Bob", u"", u"bob@mail.example"},
        // The store matches regardless of case, the matched address only exactly.
        {u"ANN@home.example", 3, true, u"Lee, Ann", u"+15551234567", u""},
        {u"Stone, Bob", 4, false, u"Stone, Bob", u"", u""},
        {u"lee, ann", 10, true, u"Lee, Ann", u"+15551234567", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.address) + " kind " + std::to_string(c.kind));
        CONTACT_INFO info = StaleInfo();
        ASSERT_TRUE(Contact_Lookup(c.address, c.kind, &info));
        EXPECT_EQ(info.oid, c.ann ? m_ann : m_bob);
        EXPECT_EQ(S(info.name), c.name);
        EXPECT_EQ(S(info.mobile), c.mobile);
        EXPECT_EQ(S(info.email1), c.matched);
        EXPECT_EQ(S(info.email2), u"untouched 2");
        EXPECT_EQ(S(info.email3), u"untouched 3");
    }
}

TEST_F(ContactStore, WrappersChooseTheirKind)
{
    CONTACT_INFO info;
    EXPECT_TRUE(Contact_FindByPhone(u"5551234567", &info, FALSE));
    EXPECT_EQ(info.oid, m_ann);
    EXPECT_TRUE(Contact_FindByPhone(u"5559876543", &info, TRUE));
    EXPECT_EQ(info.oid, m_bob);
    // Bob has this address, but the phone wrapper does not fall back to e-mail. The same holds
    // below for his name given to the e-mail wrapper.
    EXPECT_FALSE(Contact_FindByPhone(u"bob@mail.example", &info, FALSE));
    EXPECT_TRUE(Contact_FindByEmail(u"bob@mail.example", &info));
    EXPECT_EQ(S(info.email1), u"bob@mail.example");
    EXPECT_FALSE(Contact_FindByEmail(u"Stone, Bob", &info));
}

TEST_F(ContactStore, FailedLookupKeepsOidAndNameAndClearsTheRest)
{
    CONTACT_INFO info = StaleInfo();
    // The search runs and finds nobody. The old oid and name survive it, so only the return value
    // tells a caller whether info describes the address.
    EXPECT_FALSE(Contact_Lookup(u"5550000000", 2, &info));
    EXPECT_EQ(info.oid, 77);
    EXPECT_EQ(S(info.name), u"stale name");
    EXPECT_EQ(S(info.mobile), u"");
    EXPECT_EQ(S(info.email1), u"");
    EXPECT_EQ(S(info.email2), u"untouched 2");
}

TEST_F(ContactStore, UnknownKindsAndMissingArgumentsAskNothing)
{
    // Texts that each match a contact under its own kind.
    const char16_t *texts[] = {u"5551234567", u"bob@mail.example", u"Stone, Bob"};
    // The values around and between the known kinds. Unlike a search without a hit, a refused kind
    // leaves mobile and email1 as they were, which shows that the call ended before it touched
    // info.
    for (int kind : {-1, 0, 1, 5, 6, 7, 11}) {
        for (const char16_t *text : texts) {
            CONTACT_INFO info = StaleInfo();
            EXPECT_FALSE(Contact_Lookup(text, kind, &info)) << kind << " " << Narrow(text);
            EXPECT_EQ(info.oid, 77);
            EXPECT_EQ(S(info.mobile), u"stale mobile");
            EXPECT_EQ(S(info.email1), u"stale match");
        }
    }
    CONTACT_INFO info = StaleInfo();
    EXPECT_FALSE(Contact_Lookup(nullptr, 2, &info));
    EXPECT_EQ(S(info.mobile), u"stale mobile");
    EXPECT_FALSE(Contact_Lookup(u"5551234567", 2, nullptr));

    // Without the process's finder nothing is looked up.
    CContactFinder *finder = m_global->m_pContactHelper;
    m_global->m_pContactHelper = nullptr;
    EXPECT_FALSE(Contact_Lookup(u"5551234567", 2, &info));
    EXPECT_EQ(S(info.mobile), u"stale mobile");
    // Put back so that TearDown can delete it. The checks above are EXPECTs, which do not leave
    // the test early and skip this line.
    m_global->m_pContactHelper = finder;
}

TEST_F(ContactStore, FinderFindsOnlyBetweenInitAndUninit)
{
    CContactFinder finder;
    CONTACT_INFO info;
    EXPECT_FALSE(finder.FindByPhone(u"5551234567", &info));
    ASSERT_TRUE(finder.Init());
    // A second Init on a ready finder succeeds and needs no second Uninit: the single one below
    // ends its use.
    ASSERT_TRUE(finder.Init());
    EXPECT_TRUE(finder.FindByFileAs(u"Lee, Ann", &info));
    EXPECT_EQ(info.oid, m_ann);
    // Asked directly, the finder fills email2 with the contact's real second address, whereas
    // Contact_Lookup leaves that field alone.
    EXPECT_EQ(S(info.email2), u"ann.lee@work.example");
    EXPECT_FALSE(finder.FindByEmail(nullptr, &info));
    EXPECT_FALSE(finder.FindByEmail(u"bob@mail.example", nullptr));
    finder.Uninit();
    EXPECT_FALSE(finder.FindByPhone(u"5551234567", &info));
}

using ContactFinderSetup = DeviceTest;

TEST_F(ContactFinderSetup, InitFailsWhenTheStoreCannotBeCreated)
{
    // Points the class's registration at a DLL that does not exist, so creating the store object
    // fails while COM itself still works.
    ASSERT_TRUE(Reg_WriteString(u"CLSID\\{05058F23-20BE-11D2-8F18-0000F87A4335}\\InprocServer32", u"",
                                u"missing.dll", FALSE, HKEY_CLASSES_ROOT));
    {
        // The inner scope ends the finder's life before COM is checked. Had its failed Init left a
        // count behind, the CoInitializeEx below would return S_FALSE.
        CContactFinder finder;
        EXPECT_FALSE(finder.Init());
        CONTACT_INFO info;
        EXPECT_FALSE(finder.FindByFileAs(u"Lee, Ann", &info));
    }
    // The thread's COM count went back with the finder.
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, 0));
    CoUninitialize();
}

TEST_F(ContactFinderSetup, FinderGivesBackOnlyTheComCountItTook)
{
    ASSERT_EQ(S_OK, CoInitializeEx(nullptr, 0));  // the thread's own
    {
        CContactFinder finder;
        ASSERT_TRUE(finder.Init());
        finder.Uninit();
        // The second call must do nothing; releasing COM again would take away the count that the
        // thread took itself.
        finder.Uninit();
    }
    EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, 0));  // the thread's own is still held
    // Two calls, because the check above added a count of its own: 1 became 2, and these bring it
    // down to 0, so that the next CoInitializeEx returns S_OK.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, 0));  // and nothing else is
    CoUninitialize();
}

TEST_F(ContactStore, FormatWithContactNames)
{
    // Known and unknown entries of both kinds, an empty one that disappears from the output, and
    // Bob's home number with punctuation, which is found but kept as written when the address is
    // shown.
    const CString list = u"5551234567;stranger@mail.example;;ann.lee@work.example;5550000000;(555) 987-6543";
    struct Case {
        BOOL withAddress;
        BOOL markNumberKind;
        const char16_t *out;
    } cases[] = {
        {FALSE, FALSE, u"Lee, Ann;stranger@mail.example;Lee, Ann;5550000000;Stone, Bob"},
        {TRUE, FALSE,
         u"\"Lee, Ann\"<5551234567>;stranger@mail.example;\"Lee, Ann\"<ann.lee@work.example>;5550000000;"
         u"\"Stone, Bob\"<(555) 987-6543>"},
        {FALSE, TRUE,
         u"Lee, Ann (phone);stranger@mail.example;Lee, Ann (e-mail);5550000000;Stone, Bob (phone)"},
    };
    for (const Case &c : cases) {
        CString out = u"old";
        // Suffixes and quotes go only to entries with a contact; strangers pass through unchanged.
        EXPECT_TRUE(Addr_FormatWithContactNames(list, &out, c.withAddress, c.markNumberKind));
        EXPECT_EQ(S(out), c.out) << c.withAddress << c.markNumberKind;
    }

    CString out = u"old";
    // FALSE means that no entry had a contact, not that the call failed: the output is still
    // written, here without the trailing separator.
    EXPECT_FALSE(Addr_FormatWithContactNames(u"stranger@mail.example;5550000000;", &out, TRUE, TRUE));
    EXPECT_EQ(S(out), u"stranger@mail.example;5550000000");
    EXPECT_FALSE(Addr_FormatWithContactNames(u"", &out, FALSE, FALSE));
    EXPECT_EQ(S(out), u"");
}

TEST_F(ContactStore, FormatShowsTheAlphaTagWithoutTrailingSeparator)
{
    ConfigureAlphaTag(u"Info", u"Service");
    CString out;
    EXPECT_TRUE(Addr_FormatWithContactNames(u"Info;5551234567", &out, FALSE, FALSE));
    // The tag is replaced inside a list too, next to a contact name, and no separator follows the
    // last entry.
    EXPECT_EQ(S(out), u"Service;Lee, Ann");
}

TEST_F(ContactStore, DisplayStringOfOneAddress)
{
    ConfigureAlphaTag(u"Info", u"Service");
    struct Case {
        BOOL removeCountryCode;
        const char16_t *address;
        const char16_t *shown;
    } cases[] = {
        {FALSE, u"5551234567", u"Lee, Ann"},
        {FALSE, u"+15550000000", u"+15550000000"},
        {TRUE, u"+15550000000", u"5550000000"},
        {TRUE, u"+15559876543", u"Stone, Bob"},
        {FALSE, u"Info", u"Service"},
        {FALSE, u"bob@mail.example", u"Stone, Bob"},
    };
    for (const Case &c : cases) {
        // Removing the country code changes only what is shown for an unknown number:
        // "+15550000000" becomes "5550000000". Bob is found with his full number while the setting
        // is on.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, c.removeCountryCode, FALSE));
        CString out = u"old";
        Addr_GetDisplayString(c.address, &out);
        EXPECT_EQ(S(out), c.shown) << Narrow(c.address);
    }
}

TEST_F(ContactStore, SplitRecipientList)
{
    // A tag that passes as a number, so that validation keeps it.
    ConfigureAlphaTag(u"1234", u"Service");
    const char16_t *list =
        u"\"Boss\" <555-123-4567>;5551234567;;stranger@mail.example;not an address;1234;bob@mail.example";
    struct Case {
        // Drops entries that are neither a number nor an e-mail address, here "not an address",
        // from all three outputs.
        BOOL validate;
        // Stops the contact search only. The name "Boss" comes from the list itself and the tag's
        // text from the settings, so both still appear.
        BOOL noLookup;
        const char16_t *addresses;
        const char16_t *display;
        const char16_t *names;
    } cases[] = {
        {TRUE, FALSE, u"5551234567;5551234567;stranger@mail.example;1234;bob@mail.example;",
         u"\"Boss\"<5551234567>;\"Lee, Ann\"<5551234567>;stranger@mail.example;Service;"
         u"\"Stone, Bob\"<bob@mail.example>;",
         u"Boss;Lee, Ann;stranger@mail.example;Service;Stone, Bob;"},
        {TRUE, TRUE, u"5551234567;5551234567;stranger@mail.example;1234;bob@mail.example;",
         u"\"Boss\"<5551234567>;5551234567;stranger@mail.example;Service;bob@mail.example;",
         u"Boss;5551234567;stranger@mail.example;Service;bob@mail.example;"},
        {FALSE, TRUE, u"5551234567;5551234567;stranger@mail.example;not an address;1234;bob@mail.example;",
         u"\"Boss\"<5551234567>;5551234567;stranger@mail.example;not an address;Service;bob@mail.example;",
         u"Boss;5551234567;stranger@mail.example;not an address;Service;bob@mail.example;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.validate) + std::to_string(c.noLookup));
        CString addresses = u"old";
        CString display = u"old";
        CString names = u"old";
        // "Boss" keeps its name although the number belongs to Ann: a name given in the list wins
        // over the contact. The outputs hold the same number of entries in each row, so they can
        // be paired by position, and each entry ends with a separator.
        ASSERT_TRUE(Addr_SplitRecipientList(list, &addresses, &display, &names, c.validate, c.noLookup));
        EXPECT_EQ(S(addresses), c.addresses);
        EXPECT_EQ(S(display), c.display);
        EXPECT_EQ(S(names), c.names);
    }
}

TEST_F(ContactStore, SplitRecipientListFillsOnlyTheOutputsAsked)
{
    CString names = u"old";
    // Null outputs are skipped, so a caller may ask for the names alone. The trailing separator is
    // there even for a single entry.
    ASSERT_TRUE(Addr_SplitRecipientList(u"ann@home.example", nullptr, nullptr, &names, TRUE, FALSE));
    EXPECT_EQ(S(names), u"Lee, Ann;");
    // With no alpha tag configured, an entry is never taken for one.
    CString display;
    ASSERT_TRUE(Addr_SplitRecipientList(u"5550000000", nullptr, &display, nullptr, FALSE, FALSE));
    EXPECT_EQ(S(display), u"5550000000;");

    CString untouched = u"old";
    // A null list, an empty list and a call without any output all fail, and the output keeps its
    // old text. This differs from Addr_FormatWithContactNames, which empties its output for an
    // empty list.
    EXPECT_FALSE(Addr_SplitRecipientList(nullptr, &untouched, nullptr, nullptr, FALSE, FALSE));
    EXPECT_FALSE(Addr_SplitRecipientList(u"", &untouched, nullptr, nullptr, FALSE, FALSE));
    EXPECT_FALSE(Addr_SplitRecipientList(u"5551234567", nullptr, nullptr, nullptr, FALSE, FALSE));
    EXPECT_EQ(S(untouched), u"old");
}

}  // namespace
