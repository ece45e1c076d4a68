// The send record the worker builds from a stored message: the subject's
// encoding with and without the Quote, the cleaned and encoded lists, the
// time stamp setting, and the message's send options.
#include <string>

#include "core/net/Mm1Library.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "store/session/StoreFixture.h"
#include "transport/service/SendInfo.h"

namespace {

// The bytes and MIBenum of an encoded string; "<null>" for none.
std::string EncodedBytes(void *s)
{
    if (!s)
        return "<null>";
    // The length is passed explicitly because UCS-2 text holds zero bytes: built from the pointer
    // alone, the string would stop after the "+" of the To list.
    return std::string(reinterpret_cast<const char *>(Mm1_StringBytes(s)), size_t(Mm1_StringLength(s))) + " @" +
           std::to_string(Mm1_StringCharset(s));
}

// Every test gets a newly created Outbox message and sets just the properties it is about.
class Mm1SendInfoTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        CStoreHelper helper(m_session.store);
        IMessage *stored = nullptr;
        ASSERT_EQ(helper.CreateMessage(PR_IPM_OUTBOX_ENTRYID, &stored), S_OK);
        ASSERT_TRUE(message.OpenFromMapi(stored, nullptr, 0));
        stored->Release();
        props = message.GetProps();
        ASSERT_NE(props, nullptr);
    }
    void TearDown() override
    {
        // The message goes first, since it was opened from the store that the base fixture
        // provides.
        message.Close();
        StoreTest::TearDown();
    }

    CMMSMessage message;
    CMsgProps *props = nullptr;
};

TEST_F(Mm1SendInfoTest, TheSubjectGoesOutAsUtf8WithTheQuoteOnlyBeforeALeadingByteAbove0x7F)
{
    // The Quote is the byte 0x7F. U+00DC is C3 9C in UTF-8, so it gets the Quote when it leads,
    // but not in the third row, where the first byte is 0x61. In the fourth row the added space
    // leads, so no Quote is needed either. 106 is the MIBenum of UTF-8.
    const struct {
        const char16_t *subject;
        DWORD appendSpace;
        std::string expected;
    } cases[] = {
        {u"Hello", 0, "Hello @106"},
        {u"\u00DCber", 0, "\x7F\xC3\x9C" "ber @106"},
        {u"a\u00DC", 0, "a\xC3\x9C @106"},
        {u"\u00DCber", 1, " \xC3\x9C" "ber @106"},
        {u"", 0, "<null>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // The rows share one message and one set of settings, so the value is written in every
        // row, 0 included; the 1 of the fourth row would otherwise still hold in the fifth.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_APPEND_SPACE_TO_SUBJECT, c.appendSpace, FALSE));
        ASSERT_TRUE(props->SetSubject(c.subject));
        CMm1SendInfo info;
        ASSERT_TRUE(info.Build(props));
        EXPECT_EQ(EncodedBytes(info.Get()->subject), c.expected);
    }
}

TEST_F(Mm1SendInfoTest, ListsAreCleanedAndEncodedAsUcs2AndTheOptionsCopied)
{
    ASSERT_TRUE(props->SetRecipients(u"+1555.000.2", u"", u"555.0100"));
    ASSERT_TRUE(props->SetPriority(0x82));
    ASSERT_TRUE(props->SetExpiry(86400));
    ASSERT_TRUE(props->SetDeliveryReport(TRUE));
    CMm1SendInfo info;
    ASSERT_TRUE(info.Build(props));
    // The dots are dropped and the address is closed with a semicolon: "+15550002;" is ten UTF-16
    // units, 20 bytes, low byte first. 1000 is the MIBenum of UCS-2.
    EXPECT_EQ(EncodedBytes(info.Get()->to), std::string("+\0" "1\0" "5\0" "5\0" "5\0" "0\0" "0\0" "0\0" "2\0;\0", 20) +
                                                " @1000");
    // An empty list gives no string at all, not one of length zero.
    EXPECT_EQ(info.Get()->cc, nullptr);
    EXPECT_EQ(EncodedBytes(info.Get()->bcc),
              std::string("5\0" "5\0" "5\0" "0\0" "1\0" "0\0" "0\0;\0", 16) + " @1000");
    EXPECT_EQ(info.Get()->priority, 0x82);
    EXPECT_EQ(info.Get()->expiry, 86400u);
    EXPECT_EQ(info.Get()->deliveryReport, 1u);
    EXPECT_EQ(info.Get()->readReport, 0u);
}

TEST_F(Mm1SendInfoTest, TheDateIsStampedOnlyWithTimeStampsOnAndNeverAFromOutsideCdma)
{
    CMm1SendInfo unstamped;
    ASSERT_TRUE(unstamped.Build(props));
    EXPECT_EQ(unstamped.Get()->date, 0u);
    EXPECT_EQ(unstamped.Get()->from, nullptr);

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_INSERT_TIME_STAMP_WHEN_SENDING, 1, FALSE));
    // Reading the same clock before and after Build keeps the check valid when a second ticks over
    // in between.
    const DWORD before = Msg_GetLocalSeconds(props);
    CMm1SendInfo stamped;
    ASSERT_TRUE(stamped.Build(props));
    EXPECT_GE(stamped.Get()->date, before);
    EXPECT_LE(stamped.Get()->date, Msg_GetLocalSeconds(props));
    EXPECT_EQ(stamped.Get()->from, nullptr);
}

}  // namespace
