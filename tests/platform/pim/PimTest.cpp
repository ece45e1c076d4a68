/*
 * Fills a new contact through a list of setter and text pairs, saves it and returns the oid by
 * which tests open it again.
 */
#include "PimTest.h"

LONG SaveContact(IPOutlookApp2 *app, const char16_t *fileAs,
                 std::initializer_list<std::pair<HRESULT (IContact::*)(BSTR), const char16_t *>> fields)
{
    ComRef<IDispatch> item;
    EXPECT_EQ(S_OK, app->CreateItem(PIM_ITEM_CONTACT, item.Out()));
    ComRef<IContact> contact = item.As<IContact>(IID_IContact);
    if (!contact)
        return 0;
    EXPECT_EQ(S_OK, contact->put_FileAs(Bstr(fileAs)));
    for (const auto &[put, value] : fields)
        EXPECT_EQ(S_OK, (contact.Get()->*put)(Bstr(value)));
    EXPECT_EQ(S_OK, contact->Save());
    LONG oid = 0;
    // The oid is asked for after Save, once the contact is stored.
    EXPECT_EQ(S_OK, contact->get_Oid(&oid));
    return oid;
}
