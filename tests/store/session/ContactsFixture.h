// The device's contacts opened for a test, with the core's contact finder
// over them, so stored addresses can be shown by a contact's name.
#pragma once

#include <gtest/gtest.h>

#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "platform/comref.h"
#include "platform/pim.h"

class TestContacts {
public:
    // Each step is called with ASSERT_NO_FATAL_FAILURE: log on, add the
    // contacts, then start the finder with the phone and e-mail suffixes.
    void Open()
    {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         m_app.OutVoid()));
        ASSERT_EQ(S_OK, m_app->Logon(nullptr));
    }

    void StartFinder()
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strSuffix[0] = u" (phone)";
        global->m_strSuffix[1] = u" (e-mail)";
        global->m_pContactHelper = new CContactFinder;
        ASSERT_TRUE(global->m_pContactHelper->Init());
    }

    void Add(const char16_t *fileAs, const char16_t *mobile)
    {
        ComRef<IDispatch> item;
        ASSERT_EQ(S_OK, m_app->CreateItem(PIM_ITEM_CONTACT, item.Out()));
        ComRef<IContact> contact = item.As<IContact>(IID_IContact);
        ASSERT_TRUE(contact);
        ASSERT_EQ(S_OK, contact->put_FileAs(Bstr(fileAs)));
        ASSERT_EQ(S_OK, contact->put_MobileTelephoneNumber(Bstr(mobile)));
        ASSERT_EQ(S_OK, contact->Save());
    }

    void Close()
    {
        if (QVR_Global *global = QVR_Global::GetGlobal()) {
            delete global->m_pContactHelper;
            global->m_pContactHelper = nullptr;
        }
        if (m_app) {
            m_app->Logoff();
            m_app.Reset();
        }
    }

private:
    ComRef<IPOutlookApp2> m_app;
};
