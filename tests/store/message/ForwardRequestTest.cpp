// The forward request of a stored message, as both forward roads hand it to
// the composer: the identification the compose form takes apart again, the
// prefixed subject, and the account chosen by the message's class.
#include "MessageFixture.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "store/MessageForward.h"

namespace message_test {
namespace {

class ForwardRequestTest : public MessageTest {
protected:
    void SetUp() override
    {
        MessageTest::SetUp();
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        // The video account differs from the MMS one, so that a wrong row shows.
        ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_ACCOUNT, u"Vidra", FALSE));
    }
    void TearDown() override
    {
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        m_resources.Unload();
        MessageTest::TearDown();
    }

    // A stored message of the class, subject "Hello", whose twelve header
    // values are 1, 0, 0, 0, 0, 0, 128, 129, 129, 0, 0, 0.
    std::unique_ptr<CMMSMessage> Stored(LPCWSTR messageClass)
    {
        auto message = NewMessage(PR_STORE_INBOX_ENTRYID);
        CMsgProps *props = message->GetProps();
        EXPECT_TRUE(props->SetMessageClass(messageClass) && props->SetSubject(u"Hello"));
        EXPECT_TRUE(props->SetDeliveryReport(TRUE) && props->SetReadReport(FALSE) && props->SetExpiryAbsolute(FALSE) &&
                    props->SetDeliveryTimeAbsolute(FALSE) && props->SetOptionAbsolute(FALSE) &&
                    props->SetReportStatus(0) && props->SetMmsClass(128) && props->SetPriority(129) &&
                    props->SetSenderVisibility(129) && props->SetOptionByte(0) && props->SetDate(0) &&
                    props->SetExpiry(0));
        return message;
    }

    CResModule m_resources;
};

TEST_F(ForwardRequestTest, TheAccountFollowsTheClassAndTheClassGoesAsTheMessageHasIt)
{
    const struct {
        LPCWSTR messageClass;
        LPCWSTR account;
    } cases[] = {
        {u"IPM.SMStext", u"SMS"},
        {u"ipm.smstext", u"SMS"},
        {u"IPM.MMS", u"MMS"},
        {u"Ipm.Mms", u"MMS"},
        {u"IPM.VoiceMail", u"Voice Mail"},
        {u"IPM.VIDRA", u"Vidra"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.messageClass)));
        auto message = Stored(c.messageClass);
        COMPOSER_REQUEST request;
        request.body = u"stale";
        ASSERT_TRUE(Msg_BuildForwardRequest(message.get(), &request));
        EXPECT_EQ(S(request.to), PackagePath(*message) + u"=1 : 0 : 0 : 0 : 0 : 0 : 128 : 129 :129 : 0 : 0 : 0");
        EXPECT_EQ(S(request.subject), u"Fw:Hello");
        EXPECT_EQ(S(request.account), c.account);
        EXPECT_EQ(S(request.messageClass), c.messageClass);
        EXPECT_EQ(S(request.extra), u"");
        EXPECT_EQ(S(request.body), u"");
    }
}

TEST_F(ForwardRequestTest, AClassWithoutAnAccountBuildsNothing)
{
    // An unset video class names no class, so a message without a class is
    // not taken for a video message.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_CLASS_NAME, u"", FALSE));
    for (LPCWSTR messageClass : {u"IPM.Note", u"IPM.MMS.Other", u""}) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(messageClass)));
        auto message = Stored(messageClass);
        COMPOSER_REQUEST request;
        request.to = u"untouched";
        EXPECT_FALSE(Msg_BuildForwardRequest(message.get(), &request));
        EXPECT_EQ(S(request.to), u"untouched");
    }
    COMPOSER_REQUEST request;
    EXPECT_FALSE(Msg_BuildForwardRequest(nullptr, &request));
}

}  // namespace
}  // namespace message_test
