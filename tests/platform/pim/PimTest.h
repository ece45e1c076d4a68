// What the store's tests share: reading a text field, and a fixture with a
// fresh device, COM initialised and an application logged on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/comref.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

// Calls a BSTR getter and returns its text ("<failed>" when it fails).
template <class T>
std::u16string Read(T *object, HRESULT (T::*get)(BSTR *))
{
    Bstr text;
    if (FAILED((object->*get)(text.Out())))
        return u"<failed>";
    return text.Text();
}

// A fresh device, COM initialised for the test's thread.
class PimDevice : public DeviceTest {
protected:
    PimDevice() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~PimDevice() override { CoUninitialize(); }

    // A new application object, logged on.
    static ComRef<IPOutlookApp2> LoggedOn()
    {
        ComRef<IPOutlookApp2> app;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         app.OutVoid()));
        if (app) {
            EXPECT_EQ(S_OK, app->Logon(nullptr));
        }
        return app;
    }

    // A new item of that kind as its typed interface.
    template <class T>
    static ComRef<T> Create(IPOutlookApp2 *app, int kind, REFIID iid)
    {
        ComRef<IDispatch> item;
        EXPECT_EQ(S_OK, app->CreateItem(kind, item.Out()));
        return item.template As<T>(iid);
    }

    // The item with that oid, read now, as its typed interface.
    template <class T>
    static ComRef<T> Open(IPOutlookApp2 *app, LONG oid, REFIID iid)
    {
        ComRef<IDispatch> item;
        EXPECT_EQ(S_OK, app->GetItemFromOid(oid, item.Out()));
        return item.template As<T>(iid);
    }

    template <class T>
    static LONG OidOf(T *item)
    {
        LONG oid = 0;
        EXPECT_EQ(S_OK, item->get_Oid(&oid));
        return oid;
    }
};

// A contact saved with a file-as name and the given text fields.
LONG SaveContact(IPOutlookApp2 *app, const char16_t *fileAs,
                 std::initializer_list<std::pair<HRESULT (IContact::*)(BSTR), const char16_t *>> fields);
