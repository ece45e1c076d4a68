// The push listener between the device's push router and a stand-in
// transport window: pushes posted in the router's order, none taken while
// the push policy is off, a bounded stop, and the client registration.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "RecordingWindow.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "support/TestDevice.h"
#include "transport/service/WorkerThread.h"

namespace {

constexpr WCHAR kMmsClientKey[] = u"Platform\\Push\\Clients\\application/vnd.wap.mms-message";

class PushListenerTest : public DeviceTest {
protected:
    void SetUp() override { owner.m_hWnd = window.Handle(); }
    void TearDown() override
    {
        listener.Stop();
        owner.m_hWnd = nullptr;
        for (const RecordedMessage &m : window.Take())
            delete[] reinterpret_cast<BYTE *>(m.wParam);
    }

    void Submit(const std::string &pdu, BYTE transactionId)
    {
        std::string name;
        ASSERT_EQ(Test_SubmitPush(nullptr, Test_WrapMmsPush(pdu, transactionId), &name), DWORD(ERROR_SUCCESS));
    }

    // The bodies posted to the window, waiting up to `seconds` of real time
    // for `count` of them.
    std::vector<std::string> Bodies(size_t count, double seconds)
    {
        std::vector<std::string> bodies;
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (bodies.size() < count && std::chrono::steady_clock::now() < until) {
            for (const RecordedMessage &m : window.Take()) {
                EXPECT_EQ(m.msg, UINT(WM_MMS_PUSH_RECEIVED));
                auto *body = reinterpret_cast<BYTE *>(m.wParam);
                bodies.emplace_back(reinterpret_cast<const char *>(body), size_t(m.lParam));
                delete[] body;
            }
            Sleep(10);
        }
        return bodies;
    }

    RecordingWindow window;
    CBaseWnd owner;
    CPushListener listener;
};

TEST_F(PushListenerTest, PushesThatArriveTogetherArePostedInTheRoutersOrder)
{
    ASSERT_TRUE(listener.Init(&owner));
    ASSERT_TRUE(listener.Start());
    const std::vector<std::string> sent = {std::string("\x8C\x82\x98one", 6), std::string("\x8C\x86\x98two", 6),
                                           std::string("\x8C\x88\x98three", 8)};
    for (size_t i = 0; i < sent.size(); ++i)
        Submit(sent[i], BYTE(i + 1));
    EXPECT_EQ(Bodies(3, 10), sent);

    const auto began = std::chrono::steady_clock::now();
    EXPECT_TRUE(listener.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(4));
    EXPECT_EQ(listener.Resume(), -1);
}

TEST_F(PushListenerTest, WithThePushPolicyOffPushesStayWithTheRouter)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, 0, TRUE));
    ASSERT_TRUE(listener.Init(&owner));
    ASSERT_TRUE(listener.Start());
    Submit("\x8C\x82\x98held", 9);
    EXPECT_TRUE(Bodies(1, 1.5).empty());
    listener.Stop();

    // Nothing was lost: with the policy back on, a new listener takes it.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_PUSH_POLICY, 1, TRUE));
    ASSERT_TRUE(listener.Init(&owner));
    ASSERT_TRUE(listener.Start());
    EXPECT_EQ(Bodies(1, 10), std::vector<std::string>{"\x8C\x82\x98held"});
}

TEST_F(PushListenerTest, ABodyForAWindowThatIsGoneIsFreed)
{
    ASSERT_TRUE(listener.Init(&owner));
    ASSERT_TRUE(listener.Start());
    owner.m_hWnd = nullptr;
    Submit("\x8C\x82\x98lost", 3);
    // The listener frees the copy itself; LeakSanitizer would tell otherwise.
    EXPECT_TRUE(Bodies(1, 1.5).empty());
}

TEST_F(PushListenerTest, RegisteringReplacesTheClientAndUnregisteringRemovesIt)
{
    EXPECT_FALSE(listener.Init(nullptr));
    CString path;
    EXPECT_TRUE(listener.Register(u"\\Windows\\first.exe"));
    EXPECT_EQ(std::u16string(*Reg_ReadString(kMmsClientKey, u"Path", &path, MAX_PATH, HKEY_LOCAL_MACHINE)),
              u"\\Windows\\first.exe");
    EXPECT_TRUE(listener.Register(u"\\Windows\\second.exe"));
    EXPECT_EQ(std::u16string(*Reg_ReadString(kMmsClientKey, u"Path", &path, MAX_PATH, HKEY_LOCAL_MACHINE)),
              u"\\Windows\\second.exe");
    EXPECT_TRUE(listener.Unregister());
    EXPECT_FALSE(Reg_SubKeyExists(kMmsClientKey, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(listener.Unregister());
}

}  // namespace
