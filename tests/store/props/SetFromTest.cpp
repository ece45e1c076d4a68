// The sender of a stored message shown by its contact's name.
#include <memory>
#include <string>

#include "store/MsgProps.h"
#include "store/session/ContactsFixture.h"
#include "store/session/StoreFixture.h"

namespace {

// Checks that SetFrom stores the address as given while the sender name comes from the contacts.
// Set-up adds the one contact before it starts the finder, and wraps each helper so that a fatal
// failure inside it stops the set-up too. Tear-down closes the contacts before the store session.
class SetFromTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_NE(nullptr, m_session.store);
        ASSERT_NO_FATAL_FAILURE(m_contacts.Open());
        ASSERT_NO_FATAL_FAILURE(m_contacts.Add(u"Lee, Ann", u"5551234567"));
        ASSERT_NO_FATAL_FAILURE(m_contacts.StartFinder());
    }
    void TearDown() override
    {
        m_contacts.Close();
        StoreTest::TearDown();
    }

    TestContacts m_contacts;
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
    // The name carries a label for the kind of number that matched.
    EXPECT_EQ(u"Lee, Ann (phone)", TextProp(message, PR_SENDER_NAME));
    std::u16string full = TextProp(message, PR_SENDER_EMAIL_ADDRESS);
    // Looks only for the name and the bracketed address, leaving the rest of the text open.
    EXPECT_NE(std::u16string::npos, full.find(u"Lee, Ann")) << std::string(full.begin(), full.end());
    EXPECT_NE(std::u16string::npos, full.find(u"<5551234567>")) << std::string(full.begin(), full.end());

    // A stranger is named by the address itself.
    ASSERT_TRUE(props.SetFrom(u"5550000000"));
    EXPECT_EQ(u"5550000000", TextProp(message, PR_SENDER_NAME));
    EXPECT_FALSE(props.SetFrom(nullptr));
}

}  // namespace
