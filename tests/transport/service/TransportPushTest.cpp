// Pushes posted to the transport window: classified, copied for debugging,
// handed to the frame by kind, and always freed.
#include <algorithm>
#include <filesystem>

#include "TransportWndFixture.h"

namespace twnd {
namespace {

// Posts push bodies to the window as raw buffers and lets Pump deliver them on the test's own
// thread. The frame records which hook was called and with what body, so a dropped push shows as
// an empty call list. While debugging is on, the same bytes must also turn up in a file on phone
// A's device.
const std::string kPushLogFolder = "My Documents/UAContents/MMS Log/";

// The buffer belongs to the window once posted, so nothing here deletes it; its length travels in
// lParam. The extra byte makes even an empty body a one-byte allocation.
void PostPush(TestFrame &window, const std::string &bytes)
{
    auto *body = new BYTE[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), body);
    ASSERT_TRUE(window.PostMessage(WM_MMS_PUSH_RECEIVED, reinterpret_cast<WPARAM>(body), LPARAM(bytes.size())));
}

TEST_F(TransportWndTest, APushReachesTheSlotOfItsKindWithItsBodyAndIsCopiedWhileDebugging)
{
    // Bodies are built with explicit lengths because two of them hold a zero byte, where a plain
    // literal would be cut.
    const struct {
        const char *name;
        std::string body;
        int slot;  // 0: dropped
        const char *copy;
    } cases[] = {
        {"notification", std::string("\x8C\x82\x98x", 4), kNotificationPdu, "wappush_notification_0.dat"},
        {"delivery report", std::string("\x8C\x86\x98y", 4), kDeliveryReportPdu, "wappush_deliveryreport_0.dat"},
        {"read report", std::string("\x8C\x88\x00z", 4), kReadReportPdu, "wappush_readreport_0.dat"},
        {"general", std::string("\x01\x06\x00", 3), 0, "wappush_generalSMS_0.dat"},
        {"other MMS", std::string("\x8C\x84", 2), 0, "wappush_unknown_0.dat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frame->calls.clear();
        PostPush(*frame, c.body);
        Pump();
        EXPECT_EQ(a.ReadFile(kPushLogFolder + c.copy), c.body);
        if (!c.slot) {
            EXPECT_TRUE(frame->calls.empty());
            continue;
        }
        ASSERT_EQ(frame->calls.size(), 1u);
        EXPECT_EQ(frame->calls[0].slot, c.slot);
        EXPECT_EQ(frame->calls[0].body, c.body);
    }

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DEBUG, 0, TRUE));
    frame->calls.clear();
    PostPush(*frame, cases[0].body);
    // An empty push does nothing, and is freed too.
    PostPush(*frame, "");
    Pump();
    EXPECT_EQ(frame->Order(), std::vector<int>{kNotificationPdu});
    EXPECT_FALSE(std::filesystem::exists(a.Host(kPushLogFolder + "wappush_notification_1.dat")));
}

}  // namespace
}  // namespace twnd
