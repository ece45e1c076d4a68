// The contact-name suffix the forms library appends through Corvane's export.
#include "core/address/ContactFinder.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

// Checks that Contact_AppendSuffix adds a phone or an e-mail suffix to a name, as its flag says,
// and leaves the name alone while the global object has no resource module. The test hangs a
// module on the shared QVR_Global itself, so TearDown deletes it before it destroys the global.
class ContactSuffixTest : public DeviceTest {
protected:
    void TearDown() override
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        delete global->m_pResModule;
        global->m_pResModule = nullptr;
        QVR_Global::DestroyGlobal();
    }
};

TEST_F(ContactSuffixTest, PhoneOrEmailSuffixIsAppended)
{
    // Without a resource module there is nothing to append.
    CString name = u"Ann";
    Contact_AppendSuffix(&name, TRUE);
    EXPECT_EQ(S(name), u"Ann");

    QVR_Global *global = QVR_Global::GetGlobal();
    global->m_pResModule = new CResModule;
    global->m_pResModule->SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    Contact_AppendSuffix(&name, TRUE);
    EXPECT_EQ(S(name), u"Ann (phone)");
    CString other = u"Bob";
    Contact_AppendSuffix(&other, FALSE);
    EXPECT_EQ(S(other), u"Bob (e-mail)");
    // A null name has no result to compare; the call just has to return.
    Contact_AppendSuffix(nullptr, TRUE);
}
