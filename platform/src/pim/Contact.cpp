// IContact: every named field is the item's field of that property id.
#include "pim/Items.h"

namespace plat::pim {

namespace {

// A text field's getter and putter.
#define PIM_TEXT(Name, id)                                            \
    HRESULT get_##Name(BSTR *out) override { return Text(id, out); } \
    HRESULT put_##Name(BSTR value) override { return Text(id, value); }

// Adds no state to ItemObject; it only maps the interface's names to property ids. The two do not
// always read alike: BusinessAddressState is kept under PIMPROP_BUSINESS_REGION and CompanyName
// under PIMPROP_COMPANY.
class ContactObject : public ItemObject<IContact> {
public:
    // Both arguments come by value and are moved on, so the object takes over the caller's share
    // of the store and the record's contents without another copy.
    ContactObject(std::shared_ptr<Store> store, ItemRecord record)
        : ItemObject(IID_IContact, std::move(store), std::move(record))
    {
    }

    // The compiler checks the name against IContact through override, but not the id. With a wrong
    // id the getter and putter would still agree with each other while using another property's
    // value, so compare the id when adding a line.
    PIM_TEXT(FileAs, PIMPROP_FILEAS)
    PIM_TEXT(Title, PIMPROP_TITLE)
    PIM_TEXT(FirstName, PIMPROP_FIRSTNAME)
    PIM_TEXT(MiddleName, PIMPROP_MIDDLENAME)
    PIM_TEXT(LastName, PIMPROP_LASTNAME)
    PIM_TEXT(Suffix, PIMPROP_SUFFIX)
    PIM_TEXT(JobTitle, PIMPROP_JOBTITLE)
    PIM_TEXT(Department, PIMPROP_DEPARTMENT)
    PIM_TEXT(CompanyName, PIMPROP_COMPANY)
    PIM_TEXT(OfficeLocation, PIMPROP_OFFICELOC)
    PIM_TEXT(WebPage, PIMPROP_WEBPAGE)

    PIM_TEXT(BusinessTelephoneNumber, PIMPROP_BUSINESS_TEL)
    PIM_TEXT(Business2TelephoneNumber, PIMPROP_BUSINESS2_TEL)
    PIM_TEXT(BusinessFaxNumber, PIMPROP_BUSINESS_FAX)
    PIM_TEXT(HomeTelephoneNumber, PIMPROP_HOME_TEL)
    PIM_TEXT(Home2TelephoneNumber, PIMPROP_HOME2_TEL)
    PIM_TEXT(HomeFaxNumber, PIMPROP_HOME_FAX)
    PIM_TEXT(MobileTelephoneNumber, PIMPROP_MOBILE_TEL)
    PIM_TEXT(CarTelephoneNumber, PIMPROP_CAR_TEL)
    PIM_TEXT(PagerNumber, PIMPROP_PAGER)
    PIM_TEXT(RadioTelephoneNumber, PIMPROP_RADIO_TEL)
    PIM_TEXT(AssistantName, PIMPROP_ASSISTANT)
    PIM_TEXT(AssistantTelephoneNumber, PIMPROP_ASSISTANT_TEL)

    PIM_TEXT(BusinessAddressStreet, PIMPROP_BUSINESS_STREET)
    PIM_TEXT(BusinessAddressCity, PIMPROP_BUSINESS_CITY)
    PIM_TEXT(BusinessAddressState, PIMPROP_BUSINESS_REGION)
    PIM_TEXT(BusinessAddressPostalCode, PIMPROP_BUSINESS_POSTALCODE)
    PIM_TEXT(BusinessAddressCountry, PIMPROP_BUSINESS_COUNTRY)
    PIM_TEXT(HomeAddressStreet, PIMPROP_HOME_STREET)
    PIM_TEXT(HomeAddressCity, PIMPROP_HOME_CITY)
    PIM_TEXT(HomeAddressState, PIMPROP_HOME_REGION)
    PIM_TEXT(HomeAddressPostalCode, PIMPROP_HOME_POSTALCODE)
    PIM_TEXT(HomeAddressCountry, PIMPROP_HOME_COUNTRY)
    PIM_TEXT(OtherAddressStreet, PIMPROP_OTHER_STREET)
    PIM_TEXT(OtherAddressCity, PIMPROP_OTHER_CITY)
    PIM_TEXT(OtherAddressState, PIMPROP_OTHER_REGION)
    PIM_TEXT(OtherAddressPostalCode, PIMPROP_OTHER_POSTALCODE)
    PIM_TEXT(OtherAddressCountry, PIMPROP_OTHER_COUNTRY)

    PIM_TEXT(Email1Address, PIMPROP_EMAIL1)
    PIM_TEXT(Email2Address, PIMPROP_EMAIL2)
    PIM_TEXT(Email3Address, PIMPROP_EMAIL3)

    HRESULT get_Birthday(DATE *out) override { return Date(PIMPROP_BIRTHDAY, out); }
    // The dates are written out because PIM_TEXT is fixed to BSTR and Text. Getter and putter must
    // name the same id, or a date that was set would not be read back.
    HRESULT put_Birthday(DATE value) override { return Date(PIMPROP_BIRTHDAY, value); }
    HRESULT get_Anniversary(DATE *out) override { return Date(PIMPROP_ANNIVERSARY, out); }
    HRESULT put_Anniversary(DATE value) override { return Date(PIMPROP_ANNIVERSARY, value); }
    PIM_TEXT(Spouse, PIMPROP_SPOUSE)
    PIM_TEXT(Children, PIMPROP_CHILDREN)
    PIM_TEXT(Categories, PIMPROP_CATEGORIES)
    PIM_TEXT(Body, PIMPROP_BODY)
};

#undef PIM_TEXT

}  // namespace

// Hands the contact out as IDispatch, the type shared with the factories of the other item kinds,
// as ContactObject is not visible outside this file.
IDispatch *NewContact(std::shared_ptr<Store> store, ItemRecord record)
{
    return new ContactObject(std::move(store), std::move(record));
}

}  // namespace plat::pim
