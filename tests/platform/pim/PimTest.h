// What the store's tests share: interface holders, BSTR texts, and a fixture
// with a fresh device, COM initialised and an application logged on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/windows.h"
#include "support/TestDevice.h"

// Holds one reference on an interface.
template <class T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T *p) : m_p(p) {}
    ~Ref() { Reset(); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    Ref(Ref &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T **Out()
    {
        Reset();
        return &m_p;
    }
    void **Void() { return reinterpret_cast<void **>(Out()); }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

    // Another interface of the same object; empty when it has none.
    template <class U>
    Ref<U> As(REFIID iid) const
    {
        Ref<U> other;
        if (m_p)
            m_p->QueryInterface(iid, other.Void());
        return other;
    }

private:
    T *m_p = nullptr;
};

// A BSTR for one call.
class Bstr {
public:
    explicit Bstr(const char16_t *text) : m_s(SysAllocString(text)) {}
    ~Bstr() { SysFreeString(m_s); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    operator BSTR() const { return m_s; }

private:
    BSTR m_s;
};

// Calls a BSTR getter and returns its text ("<failed>" when it fails).
template <class T>
std::u16string Read(T *object, HRESULT (T::*get)(BSTR *))
{
    BSTR s = nullptr;
    if (FAILED((object->*get)(&s)))
        return u"<failed>";
    std::u16string text(s ? s : u"", SysStringLen(s));
    SysFreeString(s);
    return text;
}

// A fresh device, COM initialised for the test's thread.
class PimDevice : public DeviceTest {
protected:
    PimDevice() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~PimDevice() override { CoUninitialize(); }

    // A new application object, logged on.
    static Ref<IPOutlookApp2> LoggedOn()
    {
        Ref<IPOutlookApp2> app;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         app.Void()));
        if (app) {
            EXPECT_EQ(S_OK, app->Logon(nullptr));
        }
        return app;
    }

    // A new item of that kind as its typed interface.
    template <class T>
    static Ref<T> Create(IPOutlookApp2 *app, int kind, REFIID iid)
    {
        Ref<IDispatch> item;
        EXPECT_EQ(S_OK, app->CreateItem(kind, item.Out()));
        return item.template As<T>(iid);
    }

    // The item with that oid, read now, as its typed interface.
    template <class T>
    static Ref<T> Open(IPOutlookApp2 *app, LONG oid, REFIID iid)
    {
        Ref<IDispatch> item;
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
