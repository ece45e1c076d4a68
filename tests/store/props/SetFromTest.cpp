// The sender of a stored message shown by its contact's name.
#include <memory>
#include <string>

#include "core/ContactFinder.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "store/MsgProps.h"
#include "store/session/StoreFixture.h"

namespace {

class SetFromTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_NE(nullptr, m_session.store);
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         m_app.OutVoid()));
        ASSERT_EQ(S_OK, m_app->Logon(nullptr));
        AddContact(u"Lee, Ann", u"5551234567");

        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strSuffix[0] = u" (phone)";
        global->m_strSuffix[1] = u" (e-mail)";
        global->m_pContactHelper = new CContactFinder;
        ASSERT_TRUE(global->m_pContactHelper->Init());
    }
    void TearDown() override
    {
        if (QVR_Global *global = QVR_Global::GetGlobal()) {
            delete global->m_pContactHelper;
            global->m_pContactHelper = nullptr;
        }
        if (m_app) {
            m_app->Logoff();
            m_app.Reset();
        }
        StoreTest::TearDown();
    }

    void AddContact(const char16_t *fileAs, const char16_t *mobile)
    {
        ComRef<IDispatch> item;
        ASSERT_EQ(S_OK, m_app->CreateItem(PIM_ITEM_CONTACT, item.Out()));
        ComRef<IContact> contact = item.As<IContact>(IID_IContact);
        ASSERT_TRUE(contact);
        ASSERT_EQ(S_OK, contact->put_FileAs(Bstr(fileAs)));
        ASSERT_EQ(S_OK, contact->put_MobileTelephoneNumber(Bstr(mobile)));
        ASSERT_EQ(S_OK, contact->Save());
    }

    ComRef<IPOutlookApp2> m_app;
};

TEST_F(SetFromTest, SenderNameIsTheContactsAndFromStaysAsGiven)
{
    CStoreHelper helper(m_session.store);
    IMessage *message = nullptr;
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
    ComRef<IMessage> held(message);
    std::vector<BYTE> id = EntryIdOf(message);
    CMsgProps props(ULONG(id.size()), id.data());

    ASSERT_TRUE(props.SetFrom(u"5551234567"));
    EXPECT_EQ(u"5551234567", TextProp(message, PR_MMS_FROM));
    EXPECT_EQ(u"Lee, Ann (phone)", TextProp(message, PR_SENDER_NAME));
    std::u16string full = TextProp(message, PR_SENDER_EMAIL_ADDRESS);
    EXPECT_NE(std::u16string::npos, full.find(u"Lee, Ann")) << std::string(full.begin(), full.end());
    EXPECT_NE(std::u16string::npos, full.find(u"<5551234567>")) << std::string(full.begin(), full.end());

    // A stranger is named by the address itself.
    ASSERT_TRUE(props.SetFrom(u"5550000000"));
    EXPECT_EQ(u"5550000000", TextProp(message, PR_SENDER_NAME));
    EXPECT_FALSE(props.SetFrom(nullptr));
}

}  // namespace
