// The read side on the road between devices, every step a `tessaly`
// command or a person's input from outside: B keeps A's messages as
// notifications and opens one from the transport's bubble, downloads one
// and rejects one with `tessaly read`; A reads each recipient's delivery
// status of a message it sent; B calls A from a message's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "core/settings/SettingIds.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/DeviceUiString.h"
#include "tools/common/Utf8.h"

namespace endtoend {
namespace read_road {

// The transport's bubble of a new notification.
constexpr unsigned long kNotificationBubble = 4712;
// X-Mms-Status of a notification the phone rejected.
constexpr uint8_t kRejected = 0x82;

std::string LastLine(const std::string &out)
{
    const size_t end = out.size() > 1 ? out.rfind('\n', out.size() - 2) : std::string::npos;
    return end == std::string::npos ? out : out.substr(end + 1);
}

class ReadRoad : public EndToEndTest {
protected:
    void TearDown() override
    {
        // The messaging programs the reads started end as a person ends them.
        for (const Phone *phone : {&a, &b, &c})
            Tool(*phone, "messaging stop");
        EndToEndTest::TearDown();
    }

    // A to B: a picture under the subject; the key of A's message.
    int SendPicture(const std::string &subject)
    {
        PutFile(a, "in/p.gif", picture);
        return Send(a, "+15550002 --subject '" + subject + "' --picture /in/p.gif");
    }

    // The key of the phone's inbox entry of the kind with the subject, once
    // it is there; 0 when none came.
    int WaitForEntry(const Phone &phone, const std::string &kind, const std::string &subject)
    {
        int key = 0;
        WaitUntil([&] {
            for (const InboxEntry &entry : Inbox(phone))
                if (entry.kind == kind && entry.subject == subject)
                    key = entry.key;
            return key != 0;
        });
        return key;
    }

    // The bytes of the stored message's part whose file name ends so, as
    // `tessaly package unpack` writes it.
    std::string PartBytes(const Phone &phone, int key, const std::string &ending)
    {
        const std::string shown = Run(phone, "store show " + std::to_string(key));
        const size_t at = shown.find("\npackage: ");
        const size_t end = shown.find(" (", at);
        if (at == std::string::npos || end == std::string::npos)
            return {};
        const std::string folder = "unpacked" + std::to_string(key);
        Run(phone, "package unpack '" + shown.substr(at + 10, end - at - 10) + "' '\\" + folder + "'");
        for (const auto &file : std::filesystem::directory_iterator(phone.device.Host(folder))) {
            const std::string name = file.path().filename().string();
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                std::ifstream in(file.path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return {};
    }

    const std::string picture = EndToEndPicture();
};

// With setting 37 on, B keeps A's messages as notifications. One opens from
// the bubble and is downloaded from outside, one is downloaded and one
// rejected with `tessaly read`.
TEST_F(ReadRoad, BOpensDownloadsAndRejectsTheNotificationsItKept)
{
    SetSetting(b, SETTING_DWORD_SEND_DELAYED_NOTIFY_RESP, 1);
    StartTransport(a);
    StartTransport(b);

    // From the bubble: the dialog is left to a person, who chooses Download.
    ASSERT_NE(SendPicture("First"), 0);
    const int first = WaitForEntry(b, "notification", "First");
    ASSERT_NE(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return HasBubble(b, kNotificationBubble); }));
    Use(b);
    const std::u16string title = Widen(Device_UiString(IDS_READ_TITLE_MESSAGE));
    ASSERT_TRUE(Auto_QueueDeviceAnswer(title.c_str(), AUTO_PERSON_ANSWERS));
    Run(b, "bubbles press " + std::to_string(kNotificationBubble) + " " + std::to_string(ID_BUBBLE_VIEW_NOTIFICATIONS));
    Use(b);
    HWND dialog = Auto_WaitForDeviceWindow(nullptr, title.c_str(), 60000);
    ASSERT_NE(dialog, nullptr);
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        page = Auto_FindDeviceChild(dialog, -1, u"Dialog", nullptr);
        for (const AUTO_SOFTKEY &key : page ? Auto_GetDeviceSoftKeys(page) : std::vector<AUTO_SOFTKEY>{})
            if (key.command == IDM_NOTIFY_DOWNLOAD && key.enabled)
                return true;
        return false;
    }));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(page, IDM_NOTIFY_DOWNLOAD));
    EXPECT_NE(WaitForEntry(b, "message", "First"), 0);

    // `tessaly read --download`: the message comes, its picture A's own.
    ASSERT_NE(SendPicture("Second"), 0);
    const int second = WaitForEntry(b, "notification", "Second");
    ASSERT_NE(second, 0);
    const std::string key = std::to_string(second);
    const std::string downloaded = Run(b, "read " + key + " --download --wait 60");
    EXPECT_EQ(LastLine(downloaded), "download requested " + key + "\n") << downloaded;
    const int message = WaitForEntry(b, "message", "Second");
    ASSERT_NE(message, 0);
    EXPECT_TRUE(PartBytes(b, message, ".gif") == picture) << "the picture as A sent it";

    // `tessaly read --reject`: the centre hears that B refuses it.
    ASSERT_NE(SendPicture("Third"), 0);
    const int third = WaitForEntry(b, "notification", "Third");
    ASSERT_NE(third, 0);
    const std::string rejected = Run(b, "read " + std::to_string(third) + " --reject --wait 60");
    EXPECT_EQ(LastLine(rejected), "reject requested " + std::to_string(third) + "\n") << rejected;
    EXPECT_TRUE(WaitUntil([&] {
        for (const mms::Pdu &answer : Requests(mms::kNotifyRespInd))
            if (answer.status == kRejected)
                return true;
        return false;
    }));
}

// A sends to B and C asking for delivery reports; with setting 68 on, the
// details of A's sent message list both recipients as having retrieved it.
TEST_F(ReadRoad, TheDetailsOfASentMessageTellEachRecipientsStatus)
{
    SetSetting(a, SETTING_DWORD_NEED_DELIVERY_REPORT, 1);
    SetSetting(a, SETTING_DWORD_SUPPORT_SENT_STATUS, 1);
    StartTransport(a);
    StartTransport(b);
    StartTransport(c);
    // Written with the compose form, which asks for the report as setting 21
    // says.
    const std::string composed =
        Run(a, "compose --to '+15550002;+15550003' --subject Both --slide-text 'See you both at eight' --send --wait 60");
    ASSERT_EQ(LastLine(composed).rfind("sent ", 0), 0u) << composed;
    const int sent = std::atoi(LastLine(composed).c_str() + 5);
    ASSERT_NE(sent, 0);
    ASSERT_NE(WaitForEntry(b, "message", "Both"), 0);
    ASSERT_NE(WaitForEntry(c, "message", "Both"), 0);
    ASSERT_TRUE(WaitUntil([&] {
        size_t reports = 0;
        for (const InboxEntry &entry : Inbox(a))
            reports += entry.kind == "delivery-report" && entry.subject == "Both";
        return reports == 2;
    }));

    const std::string retrieved = Device_UiString(IDS_RECIPIENT_STATUS_RETRIEVED);
    std::string out;
    EXPECT_TRUE(WaitUntil([&] {
        out = Run(a, "read " + std::to_string(sent) + " --details --addresses --wait 60");
        return out.find("dialog addresses\n  +15550002\t" + retrieved + "\n  +15550003\t" + retrieved + "\n") !=
               std::string::npos;
    })) << out;
}

// B calls A from the text of A's message: the call log holds A's number.
TEST_F(ReadRoad, BCallsAFromTheMessagesText)
{
    StartTransport(a);
    StartTransport(b);
    ASSERT_NE(SendPicture("Call me"), 0);
    const int received = WaitForEntry(b, "message", "Call me");
    ASSERT_NE(received, 0);
    const std::string out = Run(b, "read " + std::to_string(received) + " --message-text --call --wait 60");
    EXPECT_EQ(LastLine(out), "called +15550001\n") << out;
    EXPECT_NE(Run(b, "calllog").find(" out +15550001\n"), std::string::npos);
}

}  // namespace read_road
}  // namespace endtoend
