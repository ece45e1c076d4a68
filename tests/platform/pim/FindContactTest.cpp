// FindMatchingContact: phone numbers by their digits (national and
// international forms), e-mail addresses and file-as names without case,
// the first contact in oid order.
#include "PimTest.h"

namespace {

class PimFind : public PimDevice {};

// An application object of somebody else's making.
class ForeignApp : public IPOutlookApp2 {
public:
    // Refuses each interface it is asked for and clears the out pointer first, so a caller that
    // probes this object for its real class gets a null and an error.
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the object lives on the test's stack; Release must not
    // delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Logon(HWND) override { return S_OK; }
    HRESULT Logoff() override { return S_OK; }
    HRESULT GetDefaultFolder(int, IFolder **) override { return E_NOTIMPL; }
    HRESULT CreateItem(int, IDispatch **) override { return E_NOTIMPL; }
    HRESULT GetItemFromOid(LONG, IDispatch **) override { return E_NOTIMPL; }
    HRESULT GetItemFromOidEx(LONG, DWORD, IItem **) override { return E_NOTIMPL; }
};

TEST_F(PimFind, FirstMatchingContactInOidOrder)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ASSERT_TRUE(app);
    // The mobile number reduces to the digits 4791234567, the international form of the number
    // that annHome gets below. Ann is saved earlier and so has the lower oid.
    const LONG ann = SaveContact(app.Get(), u"Ann Berg",
                                 {{&IContact::put_MobileTelephoneNumber, u"+47 912 34 567"},
                                  {&IContact::put_Email2Address, u"Ann.Berg@Example.com"}});
    const LONG carl = SaveContact(app.Get(), u"Carl Dahl",
                                  {{&IContact::put_BusinessFaxNumber, u"(22) 33-44-55"},
                                   {&IContact::put_Email1Address, u"carl@dahl.no"}});
    // Its digits, 91234567, equal one of the queries exactly, yet Ann's longer number must win
    // because her oid comes first. An exact match gets no preference.
    const LONG annHome = SaveContact(app.Get(), u"Ann Home", {{&IContact::put_HomeTelephoneNumber, u"912 34 567"}});
    // Seven digits in one field and six in the other, to test both sides of the shortest length
    // that may match as the end of a longer number.
    const LONG shorts = SaveContact(app.Get(), u"Short",
                                    {{&IContact::put_AssistantTelephoneNumber, u"555 1234"},
                                     {&IContact::put_RadioTelephoneNumber, u"123456"}});
    // The company number is written by property id through IItem, on the contact saved just above.
    CEPROPVAL company = {};
    company.propid = PIMPROP_COMPANY_TEL;
    company.val.lpwstr = const_cast<LPWSTR>(u"0800 777 888");
    {
        ComRef<IItem> item;
        ASSERT_EQ(S_OK, app->GetItemFromOidEx(shorts, 0, item.Out()));
        ASSERT_EQ(S_OK, item->SetProps(0, 1, &company));
        ASSERT_EQ(S_OK, item->Save());
    }
    // Equal to Ann's file-as name but for case, with a later oid, so the query "ANN BERG" has two
    // candidates and must give the first.
    SaveContact(app.Get(), u"ann berg", {});
    // Other kinds never match, whatever their fields.
    ComRef<IDispatch> appt;
    ASSERT_EQ(S_OK, app->CreateItem(PIM_ITEM_APPOINTMENT, appt.Out()));
    CEPROPVAL mobile = {};
    mobile.propid = PIMPROP_MOBILE_TEL;
    mobile.val.lpwstr = const_cast<LPWSTR>(u"99887766");
    ASSERT_EQ(S_OK, appt.As<IItem>(IID_IItem)->SetProps(0, 1, &mobile));
    ASSERT_EQ(S_OK, appt.As<IItem>(IID_IItem)->Save());

    const DWORD all = PIM_MATCH_PHONE | PIM_MATCH_EMAIL | PIM_MATCH_FILEAS;
    // Each row gives the contact and the field that must be reported. The bit 0x80 changes nothing
    // beside PIM_MATCH_PHONE and finds nothing when it stands alone.
    const struct {
        const char16_t *text;
        DWORD flags;
        LONG oid;  // 0: no match
        CEPROPID field;
    } cases[] = {
        {u"+47 91234567", PIM_MATCH_PHONE, ann, PIMPROP_MOBILE_TEL},
        {u"91234567", PIM_MATCH_PHONE, ann, PIMPROP_MOBILE_TEL},  // national form, before the equal one
        {u"004791234567", PIM_MATCH_PHONE, ann, PIMPROP_MOBILE_TEL},
        {u"22334455", PIM_MATCH_PHONE, carl, PIMPROP_BUSINESS_FAX},
        {u"+1 555-1234", PIM_MATCH_PHONE, shorts, PIMPROP_ASSISTANT_TEL},  // 7 digits end a longer number
        {u"123456", PIM_MATCH_PHONE, shorts, PIMPROP_RADIO_TEL},          // 6 digits, equal
        {u"23456", PIM_MATCH_PHONE, 0, 0},                                // 5 digits ending a longer one
        {u"777888", PIM_MATCH_PHONE, 0, 0},                               // 6 digits ending a longer one
        {u"0800-777888", PIM_MATCH_PHONE | 0x80, shorts, PIMPROP_COMPANY_TEL},
        {u"CARL@DAHL.NO", PIM_MATCH_EMAIL, carl, PIMPROP_EMAIL1},
        {u"ann.berg@example.COM", PIM_MATCH_EMAIL, ann, PIMPROP_EMAIL2},
        {u"ann.berg@example", PIM_MATCH_EMAIL, 0, 0},
        {u"ANN BERG", PIM_MATCH_FILEAS, ann, PIMPROP_FILEAS},
        {u"carl dahl", PIM_MATCH_PHONE, 0, 0},
        {u"carl dahl", PIM_MATCH_PHONE | PIM_MATCH_FILEAS, carl, PIMPROP_FILEAS},
        {u"91234567", PIM_MATCH_EMAIL | PIM_MATCH_FILEAS, 0, 0},
        {u"Ann Home", 0x80, 0, 0},
        {u"99887766", all, 0, 0},  // the appointment's
        {u"nobody@example.com", all, 0, 0},
        {u"", all, 0, 0},
    };
    for (const auto &c : cases) {
        // Copying each char16_t into a char loses nothing here because the query texts are plain
        // ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                        << " flags " << c.flags);
        // Starts as a non-null junk pointer, so the null check below proves that a failed search
        // cleared it.
        IItem *item = reinterpret_cast<IItem *>(1);
        CEPROPID field = 1;
        HRESULT hr = FindMatchingContact(app.Get(), c.text, c.flags, &item, &field);
        // Zero can mark "no match" because saved items have positive oids.
        if (c.oid == 0) {
            EXPECT_TRUE(FAILED(hr));
            EXPECT_EQ(nullptr, item);
            continue;
        }
        ASSERT_EQ(S_OK, hr);
        ASSERT_NE(nullptr, item);
        LONG oid = 0;
        EXPECT_EQ(S_OK, item->get_Oid(&oid));
        EXPECT_EQ(c.oid, oid);
        EXPECT_EQ(c.field, field);
        // This is a raw pointer, not a ComRef, so the reference from the search is given back by
        // hand.
        item->Release();
    }

    // A deleted contact is no longer found; the next one is.
    ComRef<IItem> first;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(ann, 0, first.Out()));
    ASSERT_EQ(S_OK, first->Delete());
    ComRef<IItem> found;
    CEPROPID field = 0;
    // Here the query is the longer side: the stored 91234567 ends 4791234567. With Ann deleted,
    // the match moves on to annHome and its home number.
    ASSERT_EQ(S_OK, FindMatchingContact(app.Get(), u"+4791234567", PIM_MATCH_PHONE, found.Out(), &field));
    LONG oid = 0;
    EXPECT_EQ(S_OK, found->get_Oid(&oid));
    EXPECT_EQ(annHome, oid);
    EXPECT_EQ(PIMPROP_HOME_TEL, field);
}

TEST_F(PimFind, RefusesWhatIsNotTheStoresApplication)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    // A contact that would match is in the store, so the failures below come from the bad argument
    // and not from an empty search.
    SaveContact(app.Get(), u"Ann", {});
    IItem *item = reinterpret_cast<IItem *>(1);
    EXPECT_TRUE(FAILED(FindMatchingContact(nullptr, u"Ann", PIM_MATCH_FILEAS, &item, nullptr)));
    EXPECT_EQ(nullptr, item);
    ForeignApp foreign;
    // Set to junk again before each call, since the call before has left it null.
    item = reinterpret_cast<IItem *>(1);
    EXPECT_TRUE(FAILED(FindMatchingContact(&foreign, u"Ann", PIM_MATCH_FILEAS, &item, nullptr)));
    EXPECT_EQ(nullptr, item);
    item = reinterpret_cast<IItem *>(1);
    EXPECT_TRUE(FAILED(FindMatchingContact(app.Get(), nullptr, PIM_MATCH_FILEAS, &item, nullptr)));
    EXPECT_EQ(nullptr, item);
    // With no place to put the item the search must fail, although application, text and flags are
    // all good.
    EXPECT_TRUE(FAILED(FindMatchingContact(app.Get(), u"Ann", PIM_MATCH_FILEAS, nullptr, nullptr)));
}

}  // namespace
