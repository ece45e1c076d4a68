// People in the device's contacts store for the compose tests: the contacts
// collection held open as the forms hold it while they run, contacts added
// through the object model, their fields read back, and the core's contact
// finder over them for lookups by number or address.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/pim/Poom.h"
#include "forms/toolkit/StoreHelpers.h"
#include "platform/comref.h"
#include "platform/pim.h"

// The fields a contact is added with; null fields stay unset.
struct ComposeContact {
    const char16_t *fileAs = nullptr;
    const char16_t *mobile = nullptr;
    const char16_t *home = nullptr;
    const char16_t *business = nullptr;
    const char16_t *email1 = nullptr;
    const char16_t *email2 = nullptr;
};

class ComposeContacts {
public:
    using Getter = HRESULT (IContact::*)(BSTR *);

    void Open() { ASSERT_EQ(m_contacts.Initialize(), 1); }

    // The new contact's oid, or 0.
    LONG Add(const ComposeContact &fields)
    {
        ComRef<IDispatch> item;
        if (FAILED(Poom_CreateContactItem(item.Out())) || !item)
            return 0;
        ComRef<IContact> contact = item.As<IContact>(IID_IContact);
        LONG oid = 0;
        if (contact && Put(contact.Get(), &IContact::put_FileAs, fields.fileAs) &&
            Put(contact.Get(), &IContact::put_MobileTelephoneNumber, fields.mobile) &&
            Put(contact.Get(), &IContact::put_HomeTelephoneNumber, fields.home) &&
            Put(contact.Get(), &IContact::put_BusinessTelephoneNumber, fields.business) &&
            Put(contact.Get(), &IContact::put_Email1Address, fields.email1) &&
            Put(contact.Get(), &IContact::put_Email2Address, fields.email2) && SUCCEEDED(contact->Save()))
            contact->get_Oid(&oid);
        return oid;
    }

    std::u16string Field(LONG oid, Getter get)
    {
        ComRef<IDispatch> item;
        if (FAILED(Poom_GetItemFromOid(item.Out(), oid)) || !item)
            return u"<no contact>";
        ComRef<IContact> contact = item.As<IContact>(IID_IContact);
        Bstr value;
        if (!contact || FAILED((contact.Get()->*get)(value.Out())))
            return u"<unreadable>";
        return value.Text();
    }

    // The lookups by number and address go through the process's finder.
    void StartFinder()
    {
        QVR_Global::GetGlobal()->m_pContactHelper = new CContactFinder;
        ASSERT_TRUE(QVR_Global::GetGlobal()->m_pContactHelper->Init());
    }

    void Close()
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        delete global->m_pContactHelper;
        global->m_pContactHelper = nullptr;
        m_contacts.UnInitialize();
    }

    QVR_Poom m_contacts{POOM_CONTACTS};

private:
    static bool Put(IContact *contact, HRESULT (IContact::*put)(BSTR), const char16_t *value)
    {
        return !value || SUCCEEDED((contact->*put)(Bstr(value)));
    }
};
