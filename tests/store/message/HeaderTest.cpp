// What a bound message tells and copies through its header: its folder, size
// limits, expiry, size, copied header fields, send options and delivery stamp.
#include "MessageFixture.h"
#include "core/net/Network.h"
#include "store/Mm1Config.h"

namespace message_test {
namespace {

// Each test binds fresh messages from the fixture, gives them header values through their property
// object or changes the device settings, and then asks the message itself. Answers are checked
// through the getters or through RawLong, RawText and RawSeconds, which open the stored message,
// so those checks cover what reached the store. A property that was not written shows there as
// -12345 or "<missing>", which is how the copy tests prove that a field was left alone.
class HeaderTest : public MessageTest {
protected:
    // Makes the network's current profile carry these values.
    static void SetProfile(int network, DWORD wap2, DWORD maxSend, DWORD maxRecv)
    {
        CMm1Config config;
        config.LoadDefaults(network);
        LPCWSTR name = network == NET_CDMA ? u"cdma" : u"gsm";
        ASSERT_TRUE(config.SetProfileId(name));
        ASSERT_TRUE(config.SetProfileName(name));
        config.m_config.network = DWORD(network);
        ASSERT_TRUE(config.SetWap2(wap2));
        ASSERT_TRUE(config.SetMaxSendSize(maxSend));
        ASSERT_TRUE(config.SetMaxRecvSize(maxRecv));
        ASSERT_TRUE(config.SaveProfile(1));
    }
};

TEST_F(HeaderTest, ParentFolderTagNamesTheFirstTagRecordingTheFolder)
{
    // The voice-mail tag records the subtree too; the subtree comes first.
    IMAPIFolder *subtree = m_helper->GetFolder(PR_IPM_SUBTREE_ENTRYID, nullptr);
    ASSERT_NE(nullptr, subtree);
    ASSERT_TRUE(Store_SaveFolderEntryId(subtree, PR_MMS_VOICEMAIL_ENTRYID));

    device.WriteFile("Windows/folders.xml", "<folders><foldername>P</foldername>"
                                            "<folder><foldername>A</foldername></folder>"
                                            "<folder><foldername>B</foldername></folder></folders>");
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\Windows\\folders.xml", FALSE));
    // The low word 0x0102 is PT_BINARY, the type of an entry id property.
    const ULONG customB = 0x83EF0102;
    IMAPIFolder *custom = nullptr;
    ASSERT_NE(nullptr, m_helper->GetFolder(customB, &custom));
    ComRef<IMAPIFolder> heldCustom(custom);

    // NewMessage creates the message under each tag, and the lookup has to lead back to the same
    // one. The subtree is recorded under two tags, so a search in another order would give the
    // voice-mail tag.
    const ULONG tags[] = {PR_IPM_SUBTREE_ENTRYID, PR_STORE_INBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID, customB};
    for (ULONG expected : tags) {
        SCOPED_TRACE(expected);
        auto message = NewMessage(expected);
        // Starts at 1, neither an expected tag nor the 0 of a failed lookup, so an output left
        // unwritten shows.
        ULONG tag = 1;
        EXPECT_TRUE(message->GetParentFolderTag(&tag));
        EXPECT_EQ(tag, expected);
    }

    IMAPIFolder *other = nullptr;
    // Created through MAPI directly, so no tag of the store records this folder and the lookup has
    // nothing to find.
    ASSERT_EQ(S_OK, subtree->CreateFolder(0, const_cast<LPWSTR>(u"Elsewhere"), nullptr, nullptr, MAPI_UNICODE, &other));
    ComRef<IMAPIFolder> heldOther(other);
    IMessage *stored = nullptr;
    ASSERT_EQ(S_OK, other->CreateMessage(nullptr, 0, &stored));
    ComRef<IMessage> heldStored(stored);
    auto message = Bind(EntryIdOf(stored));
    ULONG tag = 1;
    EXPECT_FALSE(message->GetParentFolderTag(&tag));
    EXPECT_EQ(tag, 0u);
}

TEST_F(HeaderTest, SizeLimitsComeFromTheCurrentNetworksProfile)
{
    // With limits of 2000 to send and 3000 to receive, a size is over only when it is greater:
    // 2000 passes, 2500 breaks the send limit alone and 3001 breaks both. The receive limit is
    // lifted only when the profile has WAP 2.0 and the setting is 1 together; the send limit still
    // holds then.
    const struct {
        const char *name;
        int network;
        DWORD wap2;
        DWORD recvSizeLimitType;
        int size;
        BOOL overSend;
        BOOL overRecv;
    } cases[] = {
        {"below both", NET_GSM, 0, 0, 1000, FALSE, FALSE},
        {"at both", NET_GSM, 0, 0, 2000, FALSE, FALSE},
        {"over send only", NET_GSM, 0, 0, 2500, TRUE, FALSE},
        {"over both", NET_GSM, 0, 0, 3001, TRUE, TRUE},
        {"WAP 2.0 without the setting", NET_GSM, 1, 0, 3001, TRUE, TRUE},
        {"WAP 2.0 with the setting", NET_GSM, 1, 1, 3001, TRUE, FALSE},
        {"setting without WAP 2.0", NET_GSM, 0, 1, 3001, TRUE, TRUE},
        {"CDMA profile", NET_CDMA, 1, 1, 3001, TRUE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The other network's profile says the opposite, so only the current one can give the answer.
        const int other = c.network == NET_GSM ? NET_CDMA : NET_GSM;
        // Limits of 100000 would let 2500 and 3001 pass, so reading this profile by mistake
        // changes the answer in the rows over a limit.
        SetProfile(other, c.wap2 ? 0 : 1, 100000, 100000);
        SetProfile(c.network, c.wap2, 2000, 3000);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, 1, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_LAST_SCANNED_NETWORK_TYPE, c.network == NET_CDMA ? 1 : 0, FALSE));
        ASSERT_EQ(Net_GetCurrentNetwork(), c.network);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECV_SIZE_LIMIT_TYPE, c.recvSizeLimitType, FALSE));
        auto message = NewMessage();
        ASSERT_TRUE(message->GetProps()->SetSize(c.size));
        EXPECT_EQ(message->IsOverSendLimit(), c.overSend);
        EXPECT_EQ(message->IsOverReceiveLimit(), c.overRecv);
    }
}

TEST_F(HeaderTest, ExpiryIsRelativeToTheDateOrAbsolute)
{
    // A message expires strictly after its limit. A relative expiry adds the date, 1000 + 500 =
    // 1500, so 1500 is still valid and 1501 is not. In the row with date 900000, adding it would
    // give 905000 and the message would not be expired at 6000. The last sum, 0x80000100, is
    // negative as a signed 32-bit number and would then seem to lie before now.
    const struct {
        BOOL absolute;
        DWORD date;
        DWORD expiry;
        DWORD now;
        BOOL expired;
    } cases[] = {
        {FALSE, 1000, 500, 1501, TRUE},
        {FALSE, 1000, 500, 1500, FALSE},
        {TRUE, 1000, 5000, 5001, TRUE},
        {TRUE, 1000, 5000, 5000, FALSE},
        {TRUE, 900000, 5000, 6000, TRUE},   // the date plays no part
        // A sum beyond 32 bits is still later than now.
        {FALSE, 0x7FFFFF00, 0x200, 0x7FFFFFF0, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.absolute << " " << c.date << " " << c.expiry << " " << c.now);
        auto message = NewMessage();
        ASSERT_TRUE(message->GetProps()->SetExpiryAbsolute(c.absolute));
        ASSERT_TRUE(message->GetProps()->SetDate(c.date));
        ASSERT_TRUE(message->GetProps()->SetExpiry(c.expiry));
        SetNow(c.now);
        EXPECT_EQ(message->IsExpired(), c.expired);
    }
}

TEST_F(HeaderTest, UpdateSizeTakesThePackageSizeForZero)
{
    auto message = NewMessage();
    // No package file has been written yet, so there is no size to take and 1000 is used instead.
    // The result is both returned and stored.
    EXPECT_EQ(message->UpdateSize(0), 1000u);
    EXPECT_EQ(RawLong(*message, PR_MESSAGE_SIZE), 1000);

    device.WriteFile(HostRelative(PackagePath(*message)), std::string(1234, 'x'));
    EXPECT_EQ(message->UpdateSize(0), 1234u);
    EXPECT_EQ(RawLong(*message, PR_MESSAGE_SIZE), 1234);

    // A size other than zero is taken as given, even though the package file still has 1234 bytes.
    EXPECT_EQ(message->UpdateSize(77), 77u);
    EXPECT_EQ(RawLong(*message, PR_MESSAGE_SIZE), 77);
}

TEST_F(HeaderTest, CopyPropsCopiesTheNamedFieldsOnly)
{
    auto from = NewMessage();
    CMsgProps *source = from->GetProps();
    ASSERT_TRUE(source->SetMessageClass(u"IPM.MMS.Special"));
    ASSERT_TRUE(source->SetTransactionId(u"T-1"));
    ASSERT_TRUE(source->SetSubject(u"not copied"));
    auto to = NewMessage();
    // 99 and -1 name no field: they are skipped, and the call still succeeds and copies the two
    // others.
    const int ids[] = {MSGPROP_COPY_MESSAGE_CLASS, MSGPROP_COPY_TRANSACTION_ID, 99, -1};
    EXPECT_TRUE(to->CopyProps(from.get(), ids, 4));
    EXPECT_EQ(RawText(*to, PR_MESSAGE_CLASS), u"IPM.MMS.Special");
    EXPECT_EQ(RawText(*to, PR_MMS_TRANSACTION_ID), u"T-1");
    EXPECT_EQ(RawText(*to, PR_SUBJECT), u"<missing>");

    // A missing source, a missing list and a count of zero are refused rather than treated as
    // nothing to copy.
    EXPECT_FALSE(to->CopyProps(nullptr, ids, 2));
    EXPECT_FALSE(to->CopyProps(from.get(), nullptr, 2));
    EXPECT_FALSE(to->CopyProps(from.get(), ids, 0));
    EXPECT_FALSE(to->CopyHeaderProps(nullptr));
}

TEST_F(HeaderTest, CopyHeaderPropsCopiesTheHeaderSetAndThePriorityFlags)
{
    auto from = NewMessage();
    CMsgProps *source = from->GetProps();
    ASSERT_TRUE(source->SetDeliveryReport(TRUE));
    ASSERT_TRUE(source->SetReadReport(TRUE));
    ASSERT_TRUE(source->SetExpiryAbsolute(TRUE));
    ASSERT_TRUE(source->SetDeliveryTimeAbsolute(TRUE));
    ASSERT_TRUE(source->SetOptionAbsolute(TRUE));
    ASSERT_TRUE(source->SetMsgStatus(0x40));
    ASSERT_TRUE(source->SetMmsClass(129));
    ASSERT_TRUE(source->SetPriority(130));
    ASSERT_TRUE(source->SetSenderVisibility(128));
    ASSERT_TRUE(source->SetOptionText(u"option"));
    ASSERT_TRUE(source->SetDate(123456));
    ASSERT_TRUE(source->SetExpiry(654321));
    // Outside the header set.
    ASSERT_TRUE(source->SetDeliveryTime(777));
    ASSERT_TRUE(source->SetSubject(u"not copied"));

    auto to = NewMessage();
    // The target starts at low priority, 128, so the copy must replace the priority bits in its
    // flags. Adding the high bit beside the low one would fail the comparison below.
    ASSERT_TRUE(to->GetProps()->SetPriority(128));
    ASSERT_TRUE(to->CopyHeaderProps(from.get()));
    CMsgProps *target = to->GetProps();
    EXPECT_TRUE(target->GetDeliveryReport());
    EXPECT_TRUE(target->GetReadReport());
    EXPECT_TRUE(target->GetExpiryAbsolute());
    EXPECT_TRUE(target->GetDeliveryTimeAbsolute());
    EXPECT_TRUE(target->GetOptionAbsolute());
    EXPECT_EQ(target->GetMsgStatus(), 0x40u);
    EXPECT_EQ(target->GetMmsClass(), 129);
    EXPECT_EQ(target->GetPriority(), 130);
    // The priority is kept twice: as its own value and as a flag group in the upper half of the
    // flags word, where 130 stands for high.
    EXPECT_EQ((target->GetFlags() >> 16) & MSGFLAGS_GROUP_PRIORITY, MSGFLAGS_PRIORITY_HIGH);
    EXPECT_EQ(target->GetSenderVisibility(), 128);
    EXPECT_EQ(RawText(*to, PR_MMS_OPTION_TEXT), u"option");
    EXPECT_EQ(target->GetDate(), 123456u);
    EXPECT_EQ(target->GetExpiry(), 654321u);
    // Delivery time was set on the source but is not in the header set, so the target has no such
    // property.
    EXPECT_EQ(RawLong(*to, PR_MMS_DELIVERY_TIME), -12345);
    EXPECT_EQ(RawText(*to, PR_SUBJECT), u"<missing>");
}

TEST_F(HeaderTest, SendOptionsRoundTripEveryField)
{
    // The numbers differ from field to field, so two number fields swapped on the way to the store
    // or back would show.
    const MMS_SEND_OPTIONS written = {
        .reportStatus = 131,
        .mmsClass = 130,
        .priority = 128,
        .senderVisibility = 129,
        .optionByte = 7,
        .deliveryReport = TRUE,
        .readReport = TRUE,
        .expiryAbsolute = TRUE,
        .deliveryTimeAbsolute = TRUE,
        .optionAbsolute = TRUE,
        .date = 1111,
        .expiry = 2222,
        .deliveryTime = 3333,
        .optionValue1 = 4444,
        .optionValue2 = 5555,
    };
    const std::vector<BYTE> id = NewEntry();
    // This binding is temporary and gone before the entry is bound again below, so the values read
    // can only come from the store.
    ASSERT_TRUE(Bind(id, 0)->SetSendOptions(&written));

    MMS_SEND_OPTIONS read = {};
    auto message = Bind(id);
    ASSERT_TRUE(message->GetSendOptions(&read));
    EXPECT_EQ(read.reportStatus, written.reportStatus);
    EXPECT_EQ(read.mmsClass, written.mmsClass);
    EXPECT_EQ(read.priority, written.priority);
    EXPECT_EQ(read.senderVisibility, written.senderVisibility);
    EXPECT_EQ(read.optionByte, written.optionByte);
    EXPECT_EQ(read.deliveryReport, written.deliveryReport);
    EXPECT_EQ(read.readReport, written.readReport);
    EXPECT_EQ(read.expiryAbsolute, written.expiryAbsolute);
    EXPECT_EQ(read.deliveryTimeAbsolute, written.deliveryTimeAbsolute);
    EXPECT_EQ(read.optionAbsolute, written.optionAbsolute);
    EXPECT_EQ(read.date, written.date);
    EXPECT_EQ(read.expiry, written.expiry);
    EXPECT_EQ(read.deliveryTime, written.deliveryTime);
    EXPECT_EQ(read.optionValue1, written.optionValue1);
    EXPECT_EQ(read.optionValue2, written.optionValue2);
    // Writing the options sets the priority's flag as well, here low for 128.
    EXPECT_EQ((message->GetProps()->GetFlags() >> 16) & MSGFLAGS_GROUP_PRIORITY, MSGFLAGS_PRIORITY_LOW);

    EXPECT_FALSE(message->GetSendOptions(nullptr));
    EXPECT_FALSE(message->SetSendOptions(nullptr));
}

TEST_F(HeaderTest, StampDeliveryTimeStoresNow)
{
    auto message = NewMessage();
    // The fixture's zone has no offset, so a stamp taken in local time reads back as the same
    // number of seconds.
    SetNow(1700000000);
    EXPECT_TRUE(message->StampDeliveryTime());
    EXPECT_EQ(RawSeconds(*message, PR_MESSAGE_DELIVERY_TIME), 1700000000u);
}

}  // namespace
}  // namespace message_test
