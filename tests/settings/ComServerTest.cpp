// Lunkett as the Inbox loads it: through the loader, by its exported entry
// points.
#include "platform/com.h"
#include "platform/comref.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "support/TestDevice.h"

namespace {

// Each on a device of its own: the menu objects log on to its message store.
class LunkettServer : public DeviceTest {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryW(u"Lunkett.dll");
        ASSERT_NE(m_module, nullptr);
        m_getClassObject = ProcAs<PFN_DllGetClassObject>(GetProcAddressW(m_module, u"DllGetClassObject"));
        m_canUnloadNow = ProcAs<PFN_DllCanUnloadNow>(GetProcAddressW(m_module, u"DllCanUnloadNow"));
        ASSERT_NE(m_getClassObject, nullptr);
        ASSERT_NE(m_canUnloadNow, nullptr);
    }
    void TearDown() override
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    HMODULE m_module = nullptr;
    PFN_DllGetClassObject m_getClassObject = nullptr;
    PFN_DllCanUnloadNow m_canUnloadNow = nullptr;
};

TEST_F(LunkettServer, AnUnknownClassIsRefusedWithTheOutPointerCleared)
{
    const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    void *out = this;
    EXPECT_EQ(m_getClassObject(unknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_getClassObject(unknown, IID_IClassFactory, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_canUnloadNow(), S_OK);
}

constexpr CLSID kContextClass = {0x76E471C7, 0xC815, 0x4B3C, {0xB6, 0x6F, 0x97, 0xF2, 0xE4, 0xF0, 0x3C, 0x75}};
constexpr CLSID kMainClass = {0x44F87379, 0x793C, 0x41B2, {0xB0, 0x7E, 0x14, 0x21, 0xB9, 0xF1, 0x0D, 0x3E}};

TEST_F(LunkettServer, BothClassesServeTheMenuAndSiteInterfacesAndTheCountComesBack)
{
    for (const CLSID &clsid : {kContextClass, kMainClass}) {
        ComRef<IClassFactory> factory;
        ASSERT_EQ(m_getClassObject(clsid, IID_IClassFactory, factory.OutVoid()), S_OK);
        EXPECT_EQ(m_canUnloadNow(), S_FALSE);

        // A refused interface leaves no object behind.
        ComRef<IUnknown> refused;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDataObject, refused.OutVoid()), E_NOINTERFACE);
        EXPECT_EQ(refused.Get(), nullptr);
        ComRef<IUnknown> outer;
        factory->QueryInterface(IID_IUnknown, outer.OutVoid());
        ComRef<IUnknown> aggregated;
        EXPECT_EQ(factory->CreateInstance(outer.Get(), IID_IUnknown, aggregated.OutVoid()), CLASS_E_NOAGGREGATION);
        outer.Reset();

        ComRef<IContextMenu> menu;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IContextMenu, menu.OutVoid()), S_OK);
        EXPECT_TRUE(menu.As<IObjectWithSite>(IID_IObjectWithSite));
        EXPECT_EQ(factory->LockServer(TRUE), S_OK);
        menu.Reset();
        factory.Reset();
        // Locking keeps nothing: every object is gone.
        EXPECT_EQ(m_canUnloadNow(), S_OK);
    }
    // A factory for an interface it lacks is not kept either.
    void *out = this;
    EXPECT_EQ(m_getClassObject(kMainClass, IID_IDataObject, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(m_canUnloadNow(), S_OK);
}

// The Inbox's road: the classes by their registration, then the library
// unloaded once nothing of it is held.
class LunkettActivation : public DeviceTest {};

TEST_F(LunkettActivation, TheSeededClassesActivateAndTheLibraryUnloadsCleanly)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const CLSID &clsid : {kContextClass, kMainClass}) {
        ComRef<IContextMenu> menu;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, menu.OutVoid()), S_OK);
        ComRef<IObjectWithSite> withSite = menu.As<IObjectWithSite>(IID_IObjectWithSite);
        ASSERT_TRUE(withSite);
        void *site = this;
        EXPECT_EQ(withSite->GetSite(IID_IUnknown, &site), E_FAIL);
        EXPECT_EQ(site, nullptr);
    }
    EXPECT_NE(GetModuleHandleW(u"Lunkett.dll"), nullptr);
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleW(u"Lunkett.dll"), nullptr);
    CoUninitialize();
}

}  // namespace
