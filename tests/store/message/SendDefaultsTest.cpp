// Send-option settings read into a message (the message's own values being
// the fallback, without touching the built-in defaults), and the network
// stamp of a message.
#include "MessageFixture.h"
#include "store/MessageNetwork.h"
#include "store/SendDefaults.h"

namespace message_test {
namespace {

constexpr int kPriority = 18;
constexpr int kExpiryTime = 19;
constexpr int kMessageClass = 20;
constexpr int kNeedDeliveryReport = 21;
constexpr int kNeedReadReport = 22;
constexpr int kSendAnonymously = 23;
constexpr int kSendExpireTimeInAbsolute = 123;
constexpr int kMultiNetworkFlag = 202;
constexpr int kLastScannedNetworkType = 203;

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
        EXPECT_TRUE(props->SetSenderVisibility(7));
        EXPECT_TRUE(props->SetExpiry(99));
        return message;
    }
};

TEST_F(SendDefaultsTest, ReportFlagsTouchOnlyTheReports)
{
    ASSERT_TRUE(Config_SetDword(kPriority, 128, FALSE));
    ASSERT_TRUE(Config_SetDword(kExpiryTime, 3600, FALSE));
    const struct {
        int flags;
        BOOL deliveryReport;
        BOOL readReport;
    } cases[] = {
        {1, FALSE, TRUE},   // the registry's 0 wins over the message's TRUE
        {2, TRUE, FALSE},   // read report falls back to 0, not to the message
        {3, FALSE, FALSE},
    };
    ASSERT_TRUE(Config_SetDword(kNeedDeliveryReport, 0, FALSE));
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
    for (int id : {kPriority, kMessageClass, kNeedDeliveryReport, kNeedReadReport})
        EXPECT_EQ(Config_GetDword(id), 0u) << id;

    // A registry value wins over the message's.
    ASSERT_TRUE(Config_SetDword(kPriority, 128, FALSE));
    ASSERT_TRUE(Config_SetDword(kMessageClass, 129, FALSE));
    ASSERT_TRUE(Config_SetDword(kNeedDeliveryReport, 0, FALSE));
    ASSERT_TRUE(Config_SetDword(kNeedReadReport, 1, FALSE));
    EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
    EXPECT_EQ(props->GetPriority(), 128);
    EXPECT_EQ((props->GetFlags() >> 16) & MSGFLAGS_GROUP_PRIORITY, MSGFLAGS_PRIORITY_LOW);
    EXPECT_EQ(props->GetMmsClass(), 129);
    EXPECT_FALSE(props->GetDeliveryReport());
    EXPECT_TRUE(props->GetReadReport());
}

TEST_F(SendDefaultsTest, AllOptionsSetVisibilityAndExpiry)
{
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
        ASSERT_TRUE(Config_SetDword(kSendAnonymously, c.anonymous, FALSE));
        ASSERT_TRUE(Config_SetDword(kExpiryTime, c.expiryTime, FALSE));
        ASSERT_TRUE(Config_SetDword(kSendExpireTimeInAbsolute, c.absolute, FALSE));
        auto message = MessageWithOptions();
        EXPECT_EQ(Msg_ApplySendOptionDefaults(message.get(), -1), 1);
        EXPECT_EQ(message->GetProps()->GetSenderVisibility(), c.visibility);
        EXPECT_EQ(message->GetProps()->GetExpiry(), c.expiry);
    }
}

TEST_F(SendDefaultsTest, NetworkStampRewritesOnlyTheNetworkBits)
{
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
        ASSERT_TRUE(Config_SetDword(kMultiNetworkFlag, c.multiNetwork, FALSE));
        ASSERT_TRUE(Config_SetDword(kLastScannedNetworkType, c.lastScanned, FALSE));
        auto message = NewMessage();
        ASSERT_TRUE(message->GetProps()->SetLong(PR_MESSAGE_FLAGS, int(c.before), FALSE));
        Msg_StampNetwork(message.get());
        EXPECT_EQ(DWORD(RawLong(*message, PR_MESSAGE_FLAGS)), c.after);
    }
    Msg_StampNetwork(nullptr);
}

}  // namespace
}  // namespace message_test
