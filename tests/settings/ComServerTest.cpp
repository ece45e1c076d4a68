// Lunkett as the Inbox loads it: through the loader, by its exported entry
// points.
#include "platform/com.h"
#include "platform/loader.h"

namespace {

class LunkettServer : public ::testing::Test {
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

}  // namespace
