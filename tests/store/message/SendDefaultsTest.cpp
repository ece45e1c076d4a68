// Send-option settings read into a message (the message's own values being
// the fallback, without touching the built-in defaults), and the network
// stamp of a message.
#include "MessageFixture.h"
#include "store/MessageNetwork.h"
#include "store/SendDefaults.h"

namespace message_test {
namespace {

// Msg_ApplySendOptionDefaults writes send options from the settings into a message, and its second
// argument chooses which: 1 the delivery report, 2 the read report, 3 both, -1 the whole set. The
// tests store settings first, apply them to a message from MessageWithOptions and then read its
// properties. Where the registry has no delivery report, priority or class, the message's own
// value stays, while the read report becomes 0. Msg_StampNetwork is tested apart from this: it
// rewrites the network bits of the flags to match the current network.
class SendDefaultsTest : public MessageTest {
protected:
    // A message whose options all differ from the settings' built-in values.
    std::unique_ptr<CMMSMessage> MessageWithOptions()
    {
        auto message = NewMessage(PR_IPM_OUTBOX_ENTRYID);
        CMsgProps *props = message->GetProps();
        EXPECT_TRUE(props->SetDeliveryReport(TRUE));
        EXPECT_TRUE(props->SetReadReport(TRUE));
        EXPECT_TRUE(props->SetPriority(130));
        EXPECT_TRUE(props->SetMmsClass(131));
        // Neither 128 nor 129, the two values the settings give below, so a visibility left alone
        // is told from one written.
        EXPECT_TRUE(props->SetSenderVisibility(7));
        EXPECT_TRUE(props->SetExpiry(99));
        return message;
    }
};

TEST_F(SendDefaultsTest, ReportFlagsTouchOnlyTheReports)
{
    // These two would turn the priority 130 into 128 and the expiry 99 into 3600 if a call for the
    // reports alone reached further.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PRIORITY, 128, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_EXPIRY_TIME, 3600, FALSE));
    const struct {
        int flags;
        BOOL deliveryReport;
        BOOL readReport;
    } cases[] = {
        {1, FALSE, TRUE},   // the registry's 0 wins over the message's TRUE
        {2, TRUE, FALSE},   // read report falls back to 0, not to the message
        {3, FALSE, FALSE},
    };
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_DELIVERY_REPORT, 0, FALSE));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        auto message = MessageWithOptions();
        EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), c.flags), 1);
        CMsgProps *props = message->GetProps();
        EXPECT_EQ(props->GetDeliveryReport(), c.deliveryReport);
        EXPECT_EQ(props->GetReadReport(), c.readReport);
        EXPECT_EQ(props->GetPriority(), 130);
        EXPECT_EQ(props->GetMmsClass(), 131);
        EXPECT_EQ(props->GetSenderVisibility(), 7);
        EXPECT_EQ(props->GetExpiry(), 99u);
    }
    // Without a message the call returns 0 instead of 1.
    EXPECT_EQ(Msg_ApplySendOptionDefaults(nullptr, 3), 0);
}

TEST_F(SendDefaultsTest, MessageValuesAreTheFallbackWithoutChangingTheBuiltInDefaults)
{
    auto message = MessageWithOptions();
    EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
    CMsgProps *props = message->GetProps();
    EXPECT_TRUE(props->GetDeliveryReport());
    EXPECT_FALSE(props->GetReadReport());
    EXPECT_EQ(props->GetPriority(), 130);
    EXPECT_EQ(props->GetMmsClass(), 131);
    // Every later reader still gets the built-in values.
    for (int id : {SETTING_DWORD_PRIORITY, SETTING_DWORD_MESSAGE_CLASS, SETTING_DWORD_NEED_DELIVERY_REPORT, SETTING_DWORD_NEED_READ_REPORT})
        EXPECT_EQ(Config_GetDword(id), 0u) << id;

    // A registry value wins over the message's.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PRIORITY, 128, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MESSAGE_CLASS, 129, FALSE));
    // A stored 0 is a value, not an absence: it turns the message's TRUE off.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_DELIVERY_REPORT, 0, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_READ_REPORT, 1, FALSE));
    EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
    EXPECT_EQ(props->GetPriority(), 128);
    EXPECT_EQ((props->GetFlags() >> 16) & MSGFLAGS_GROUP_PRIORITY, MSGFLAGS_PRIORITY_LOW);
    EXPECT_EQ(props->GetMmsClass(), 129);
    EXPECT_FALSE(props->GetDeliveryReport());
    EXPECT_TRUE(props->GetReadReport());
}

TEST_F(SendDefaultsTest, AStoredPriorityOrClassOutsideTheWireValuesLeavesTheMessagesOwn)
{
    // Values just outside each range are refused, 127 and 131 for the priority, 127 and 132 for
    // the class, and the message's 130 and 131 then stay.
    const struct {
        DWORD priority, mmsClass;
        int wantPriority, wantClass;
    } cases[] = {
        {0, 0, 130, 131},       // what a reset without factory values once wrote
        {127, 132, 130, 131},
        {131, 127, 130, 131},
        {128, 128, 128, 128},
        {129, 130, 129, 130},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.priority << " " << c.mmsClass);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PRIORITY, c.priority, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MESSAGE_CLASS, c.mmsClass, FALSE));
        // A new message for each row, because an accepted value of one row would become the
        // fallback of the next.
        auto message = MessageWithOptions();
        EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
        EXPECT_EQ(message->GetProps()->GetPriority(), c.wantPriority);
        EXPECT_EQ(message->GetProps()->GetMmsClass(), c.wantClass);
    }
}

TEST_F(SendDefaultsTest, AllOptionsSetVisibilityAndExpiry)
{
    // Anonymous sending gives visibility 128, otherwise 129. An absolute expiry is now plus the
    // setting, 1000000 + 3600 = 1003600, but a setting of 0 stays 0 and does not become 1000000.
    const struct {
        DWORD anonymous;
        DWORD expiryTime;
        DWORD absolute;
        int visibility;
        DWORD expiry;
    } cases[] = {
        {0, 3600, 0, 129, 3600},
        {1, 3600, 0, 128, 3600},
        {0, 3600, 1, 129, 1000000 + 3600},
        {0, 0, 1, 129, 0},
    };
    SetNow(1000000);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.anonymous << " " << c.expiryTime << " " << c.absolute);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_ANONYMOUSLY, c.anonymous, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_EXPIRY_TIME, c.expiryTime, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE, c.absolute, FALSE));
        auto message = MessageWithOptions();
        EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
        EXPECT_EQ(message->GetProps()->GetSenderVisibility(), c.visibility);
        EXPECT_EQ(message->GetProps()->GetExpiry(), c.expiry);
    }
}

TEST_F(SendDefaultsTest, NetworkStampRewritesOnlyTheNetworkBits)
{
    // The first row has CDMA as the last scanned network yet keeps GSM: with one network the flags
    // are not stamped. The last row starts with both bits, and the stamp clears GSM rather than
    // only adding CDMA. The other bits, such as the low 0x3 and the top bit of 0x80010000, come
    // through unchanged.
    const struct {
        const char *name;
        DWORD multiNetwork;
        DWORD lastScanned;   // 1: CDMA
        DWORD before;
        DWORD after;
    } cases[] = {
        {"one network", 0, 1, 0x01010000 | MSGFLAG_GSM | 0x3, 0x01010000 | MSGFLAG_GSM | 0x3},
        {"GSM", 1, 0, 0x01010000 | MSGFLAG_CDMA | 0x3, 0x01010000 | MSGFLAG_GSM | 0x3},
        {"CDMA", 1, 1, 0x80010000 | MSGFLAG_GSM | MSGFLAG_CDMA | 0x1, 0x80010000 | MSGFLAG_CDMA | 0x1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, c.lastScanned, FALSE));
        auto message = NewMessage();
        // Written after the binding, over whatever flags that left, so that the row's starting
        // value is exact.
        ASSERT_TRUE(message->GetProps()->SetLong(PR_MESSAGE_FLAGS, int(c.before), FALSE));
        Msg_StampNetwork(message.get());
        EXPECT_EQ(DWORD(RawLong(*message, PR_MESSAGE_FLAGS)), c.after);
    }
    // There is no result to compare: the call only has to return when given no message.
    Msg_StampNetwork(nullptr);
}

}  // namespace
}  // namespace message_test
