// The media library's question to the QCP reader: which codec a sound uses,
// QCELP whenever the answer cannot be had.
#include "QcpFixture.h"
#include "media/Qcp.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

class QcpCodecTest : public DeviceTest {
protected:
    void TearDown() override { Test_HideModule(nullptr); }
};

TEST_F(QcpCodecTest, ReportsTheReadersCodec)
{
    const struct {
        QcpCodec codec;
        int expected;
    } cases[] = {{QcpCodec::Evrc, 48}, {QcpCodec::Qcelp1, 32}, {QcpCodec::Qcelp2, 32}, {QcpCodec::Smv, 64}};
    for (const auto &c : cases) {
        QcpDesc desc;
        desc.codec = c.codec;
        device.WriteFile("My Documents/voice.qcp", MakeQcp(desc));
        EXPECT_EQ(Qcp_GetCodec(u"\\My Documents\\voice.qcp"), c.expected) << static_cast<int>(c.codec);
    }
}

// EVRC files, so that 32 can only come from the failure.
TEST_F(QcpCodecTest, AnyFailureGivesQcelp)
{
    const std::string evrc = MakeQcp({});
    device.WriteFile("cut.qcp", evrc.substr(0, 100));
    device.WriteFile("wave.qcp", evrc.substr(0, 8) + "WAVE" + evrc.substr(12));
    device.WriteFile("text.qcp", "just some text, not a sound");
    for (const char16_t *path : {u"\\cut.qcp", u"\\wave.qcp", u"\\text.qcp", u"\\missing.qcp"})
        EXPECT_EQ(Qcp_GetCodec(path), 32);
    EXPECT_EQ(Qcp_GetCodec(nullptr), 32);
}

TEST_F(QcpCodecTest, WithoutTheLibraryItIsQcelp)
{
    device.WriteFile("evrc.qcp", MakeQcp({}));
    ASSERT_EQ(Qcp_GetCodec(u"\\evrc.qcp"), 48);
    Test_HideModule(u"Hadrel.dll");
    EXPECT_EQ(Qcp_GetCodec(u"\\evrc.qcp"), 32);
}

}  // namespace
