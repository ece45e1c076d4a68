// The read side on the road between devices, every step a `tessaly`
// command or a person's input from outside: B keeps A's messages as
// notifications and opens one from the transport's bubble, downloads one
// and rejects one with `tessaly read`; A reads each recipient's delivery
// status of a message it sent; B calls A from a message's text; B walks,
// plays, looks into and answers a show of slides, on a landscape screen too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EndToEndFixture.h"
#include "core/settings/SettingIds.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/DeviceHosts.h"
#include "support/DeviceUiString.h"
#include "support/MediaFixtures.h"
#include "support/SlideShowFixtures.h"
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

// The row of the list's output whose name ends so; -1 when none.
int RowEnding(const std::string &out, const std::string &ending)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        const size_t tail = line.rfind('\t');
        if (tab == std::string::npos || tail == tab || line.find_first_not_of("0123456789") != tab)
            continue;
        const std::string name = line.substr(tab + 1, tail - tab - 1);
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            return std::atoi(line.c_str());
    }
    return -1;
}

// The share of a PNG's pixels near pure red, as ImageMagick counts them.
double RedShare(const std::string &png)
{
    return std::atof(HostOutput("convert '" + png + "' -fuzz 20% -fill black +opaque red -fill white -opaque red "
                                "-format '%[fx:mean]' info:")
                         .c_str());
}

// The share of dark pixels in the band of a PNG below its title bar, where
// a slide's HTML page begins.
double DarkShareUnderTitle(const std::string &png)
{
    return std::atof(HostOutput("convert '" + png + "' -crop 100%x20%+0+28 +repage -colorspace gray -threshold 50% "
                                "-negate -format '%[fx:mean]' info:")
                         .c_str());
}

// The shot whose file name ends so; empty when there is none.
std::string ShotEnding(const std::vector<std::pair<std::string, std::string>> &shots, const std::string &ending)
{
    for (const auto &shot : shots)
        if (shot.first.size() >= ending.size() &&
            shot.first.compare(shot.first.size() - ending.size(), ending.size(), ending) == 0)
            return shot.first;
    return {};
}

class ReadRoad : public EndToEndTest {
protected:
    void TearDown() override
    {
        unsetenv("TESSALY_SCREEN");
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
    EXPECT_NE(out.find("\ncalled +15550001\n"), std::string::npos) << out;
    EXPECT_NE(Run(b, "calllog").find(" out +15550001\n"), std::string::npos);
}

// A sends B a show of three slides. B walks it, plays it to its end, where
// the details open, then replies to it and forwards it back from the read
// form, each with the compose form that opens; A gets both, the forward
// with the show's parts byte for byte.
TEST_F(ReadRoad, BWalksPlaysAndAnswersAShowOfSlides)
{
    StartTransport(a);
    StartTransport(b);
    const std::string jpeg = MadeFile("red.jpg", [](const std::string &path) {
        return std::system(("convert -size 40x30 xc:red '" + path + "'").c_str()) == 0;
    });
    ASSERT_FALSE(jpeg.empty());
    PutFile(a, "show/1.jpg", jpeg);
    PutFile(a, "show/2.txt", "Call +15550001 or see http://example.com/x");
    PutFile(a, "show/3.gif", picture);
    PutFile(a, "show/4.wav", Wav(1000));
    // The last slide's HTML text must not keep the end's details from the
    // person: its page asks for activation as it is laid out.
    PutFile(a, "show/5.html", "<html><body><p>Slides</p></body></html>");
    {
        using namespace slideshow;
        PutFile(a, "show/mms.smil",
                Smil({}, {Slide(2000, {Media("img", "1.jpg", "Image"), Media("text", "2.txt", "Text")}),
                          Slide(2000, {Media("img", "3.gif", "Image"), Media("audio", "4.wav")}),
                          Slide(2000, {Media("text", "5.html", "Text")})}));
    }
    Run(a, "package pack '\\show' '\\show.mms'");
    ASSERT_NE(Send(a, "+15550002 --package '\\show.mms' --subject Slides --wait 60"), 0);
    const int received = WaitForEntry(b, "message", "Slides");
    ASSERT_NE(received, 0);
    const std::string key = std::to_string(received);

    const std::string shots = b.device.Root() + "/read-shots";
    const std::string read = Run(b, "read " + key + " --slides --play --wait 60 --screenshots '" + shots + "'");
    EXPECT_NE(read.find("\nplay bar: shown\n"), std::string::npos) << read;
    EXPECT_NE(read.find("\nslide 3 of 3\n"), std::string::npos) << read;
    EXPECT_NE(read.find("\nplayed 00:06\n"), std::string::npos) << read;
    EXPECT_NE(read.find("\ndialog details\n  From: +15550001\n"), std::string::npos) << read;
    EXPECT_NE(read.find("\nread " + key + "\n"), std::string::npos) << read;
    const std::vector<std::pair<std::string, std::string>> portrait = Screenshots(read);
    ASSERT_FALSE(portrait.empty()) << read;
    for (const auto &[path, size] : portrait)
        EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG " + size) << path;
    EXPECT_GT(RedShare(ShotEnding(portrait, "-slide-1.png")), 0.005) << "the JPEG above the text\n" << read;
    const std::string page = ShotEnding(portrait, "-slide-3.png");
    ASSERT_FALSE(page.empty()) << read;
    EXPECT_GT(DarkShareUnderTitle(page), 0.001) << "the HTML page's text: " << page;

    // The details, the text part and the objects, each opened and left in
    // one run. Every part is on a slide: the part list is not offered.
    const std::string looked = Run(b, "read " + key + " --details --text-part --objects --wait 60");
    EXPECT_NE(looked.find("\ndialog details\n  From: +15550001\n"), std::string::npos) << looked;
    EXPECT_NE(looked.find("\ndialog text-part\n  Call +15550001 or see http://example.com/x\n"), std::string::npos)
        << looked;
    EXPECT_NE(looked.find("\nobjects 5\n"), std::string::npos) << looked;
    for (const char *ending : {"1.jpg", "2.txt", "3.gif", "4.wav", "5.html"})
        EXPECT_GE(RowEnding(looked, ending), 0) << ending << " listed:\n" << looked;
    EXPECT_NE(looked.find("\nread " + key + "\n"), std::string::npos) << looked;
    const ToolRun parts = Tool(b, "read " + key + " --parts --wait 60");
    EXPECT_EQ(parts.status, 1) << parts.out;
    EXPECT_NE(parts.err.find("the message has no attachment"), std::string::npos) << parts.err;

    // The Talk key on the first link of the first slide's text dials A.
    const std::string talked = Run(b, "read " + key + " --link 1 --talk --wait 60");
    EXPECT_NE(talked.find("\ndialog dial\n  dial +15550001\n"), std::string::npos) << talked;
    EXPECT_NE(talked.find("\nread " + key + "\n"), std::string::npos) << talked;

    // The reply from the read form, sent with the compose form it opened.
    const std::string replied = Run(b, "read " + key + " --reply --wait 60");
    ASSERT_NE(replied.find("\ncompose form opened "), std::string::npos) << replied;
    const std::string sent = Run(b, "compose current --slide-text Seen --send --wait 60");
    EXPECT_EQ(LastLine(sent).rfind("sent ", 0), 0u) << sent;
    EXPECT_NE(WaitForEntry(a, "message", "Re:Slides"), 0);

    // The forward keeps the show's parts as they came.
    const std::string forwarded = Run(b, "read " + key + " --forward --wait 60");
    ASSERT_NE(forwarded.find("\ncompose form opened "), std::string::npos) << forwarded;
    const std::string passed = Run(b, "compose current --to +15550001 --send --wait 60");
    EXPECT_EQ(LastLine(passed).rfind("sent ", 0), 0u) << passed;
    const int again = WaitForEntry(a, "message", "Fw:Slides");
    ASSERT_NE(again, 0);
    EXPECT_EQ(PartBytes(a, again, "1.jpg"), jpeg);
    EXPECT_EQ(PartBytes(a, again, "5.html"), "<html><body><p>Slides</p></body></html>");

    // A messaging program started on a landscape screen shows the slides
    // so, the picture still in the first.
    EXPECT_EQ(Tool(b, "messaging stop").status, 0);
    ASSERT_TRUE(WaitUntil([&] {
        return device_hosts::HostsOfDevice(b.device.Root(), device_hosts::kMessagingHostProgram).empty();
    }));
    setenv("TESSALY_SCREEN", "320x240", 1);
    const std::string wide = Run(b, "read " + key + " --slides --wait 60 --screenshots '" + shots + "-wide'");
    unsetenv("TESSALY_SCREEN");
    EXPECT_NE(wide.find("\nslide 3 of 3\n"), std::string::npos) << wide;
    const std::vector<std::pair<std::string, std::string>> landscape = Screenshots(wide);
    ASSERT_EQ(landscape.size(), 4u) << wide;
    for (const auto &[path, size] : landscape) {
        EXPECT_EQ(size, "320x240") << path;
        EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG 320x240") << path;
    }
    EXPECT_GT(RedShare(ShotEnding(landscape, "-slide-1.png")), 0.005) << "the JPEG beside its text\n" << wide;
    EXPECT_GT(DarkShareUnderTitle(ShotEnding(landscape, "-slide-3.png")), 0.001) << "the HTML page's text\n" << wide;
}

// A asks for delivery and read reports. B reads the message in the read
// form, which asks for the read report; A reads the delivery report, then
// deletes the read report from the report view through the transport.
TEST_F(ReadRoad, AReadsItsDeliveryReportAndDeletesItsReadReport)
{
    SetSetting(a, SETTING_DWORD_NEED_DELIVERY_REPORT, 1);
    SetSetting(a, SETTING_DWORD_NEED_READ_REPORT, 1);
    StartTransport(a);
    StartTransport(b);
    ASSERT_NE(Send(a, "+15550002 --subject Reports --message 'Tell me' --wait 60"), 0);
    const int received = WaitForEntry(b, "message", "Reports");
    ASSERT_NE(received, 0);
    const std::string key = std::to_string(received);
    const std::string read = Run(b, "read " + key + " --wait 60");
    EXPECT_NE(read.find("\nread " + key + "\nread report requested\n"), std::string::npos) << read;

    const int delivery = WaitForEntry(a, "delivery-report", "Reports");
    ASSERT_NE(delivery, 0);
    const std::string delivered = Run(a, "read " + std::to_string(delivery) + " --wait 60");
    EXPECT_NE(delivered.find("\nstatus: " + Device_UiString(IDS_REPORT_STATUS_RETRIEVED) + "\n"), std::string::npos)
        << delivered;

    const int report = WaitForEntry(a, "read-report", "Reports");
    ASSERT_NE(report, 0);
    const std::string reportKey = std::to_string(report);
    const std::string deleted = Run(a, "read " + reportKey + " --delete --wait 60");
    EXPECT_NE(deleted.find("\nstatus: " + Device_UiString(IDS_REPORT_STATUS_READ) + "\n"), std::string::npos)
        << deleted;
    EXPECT_NE(deleted.find("\ndelete requested " + reportKey + "\ndeleted " + reportKey + "\n"), std::string::npos)
        << deleted;
    for (const InboxEntry &entry : Inbox(a))
        EXPECT_NE(entry.key, report) << "the read report is gone";
}

// B's message loses its package behind the store: the view says once that
// it cannot show it and still opens the details. Then the messaging program
// stops while the view is left open, and ends cleanly.
TEST_F(ReadRoad, AMessageWithoutItsPackageStillShowsItsDetailsAndAStopEndsTheOpenView)
{
    StartTransport(a);
    StartTransport(b);
    ASSERT_NE(Send(a, "+15550002 --subject Lost --message 'Gone soon' --wait 60"), 0);
    const int received = WaitForEntry(b, "message", "Lost");
    ASSERT_NE(received, 0);
    const std::string key = std::to_string(received);
    const std::string shown = Run(b, "store show " + key);
    const size_t at = shown.find("\npackage: ");
    const size_t end = shown.find(" (", at);
    ASSERT_NE(end, std::string::npos) << shown;
    ASSERT_TRUE(std::filesystem::remove(b.device.Host(shown.substr(at + 10, end - at - 10))));

    const std::string read = Run(b, "read " + key + " --details --wait 60");
    const std::string unreadable = "message: " + Device_UiString(IDS_READVIEW_UNREADABLE) + " [";
    const size_t box = read.find(unreadable);
    ASSERT_NE(box, std::string::npos) << read;
    EXPECT_EQ(read.find(unreadable, box + 1), std::string::npos) << "shown once:\n" << read;
    EXPECT_NE(read.find("\ndialog details\n  From: +15550001\n"), std::string::npos) << read;
    EXPECT_NE(read.find("\nread " + key + "\n"), std::string::npos) << read;

    Run(b, "read " + key + " --leave-open --wait 60");
    EXPECT_EQ(Tool(b, "messaging stop").status, 0);
    EXPECT_EQ(Tool(b, "read current").status, 1) << "no read form is left";
}

// A sends B a picture, a text, a sound and a card. B lists the four
// objects, saves the picture as A sent it and plays the sound; its part
// list holds the card alone. A package of a program and a file of no known
// kind, filed on B: the program is refused, the file goes to the shell.
TEST_F(ReadRoad, BSavesAndPlaysTheObjectsOfAsMessageAndOpensAPackagesFiles)
{
    StartTransport(a);
    StartTransport(b);
    const std::string jpeg = MadeFile("blue.jpg", [](const std::string &path) {
        return std::system(("convert -size 40x30 xc:blue '" + path + "'").c_str()) == 0;
    });
    ASSERT_FALSE(jpeg.empty());
    PutFile(a, "in/photo.jpg", jpeg);
    PutFile(a, "in/hum.amr", AmrClip(1000));
    PutFile(a, "in/ann.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Reed;Ann\r\nTEL;CELL:+15550007\r\nEND:VCARD\r\n");
    ASSERT_NE(Send(a, "+15550002 --subject Objects --message 'Four things' --picture /in/photo.jpg --sound "
                      "/in/hum.amr --attach /in/ann.vcf"),
              0);
    const int received = WaitForEntry(b, "message", "Objects");
    ASSERT_NE(received, 0);
    const std::string key = std::to_string(received);

    const std::string objects = Run(b, "read " + key + " --objects --wait 60");
    ASSERT_NE(objects.find("\nobjects 4\n"), std::string::npos) << objects;
    const int picture = RowEnding(objects, ".jpg"), sound = RowEnding(objects, ".amr");
    ASSERT_GE(picture, 0) << objects;
    ASSERT_GE(sound, 0) << objects;

    SetSetting(b, SETTING_DWORD_ENABLE_SAVE_OBJECT, 1);
    const std::string saved = Run(b, "read " + key + " --objects --save " + std::to_string(picture) + " --wait 60");
    const size_t at = saved.find("\nsaved \\");
    ASSERT_NE(at, std::string::npos) << saved;
    // "saved <device path> <bytes>": the path may hold blanks.
    const std::string line = saved.substr(at + 7, saved.find('\n', at + 1) - at - 7);
    std::string path = line.substr(1, line.rfind(' ') - 1);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(b.device.Host(path), std::ios::binary);
    const std::string kept(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(kept == jpeg) << "the picture as A sent it: " << path;

    const std::string played = Run(b, "read " + key + " --objects --open " + std::to_string(sound) + " --wait 60");
    EXPECT_NE(played.find("\nplaying "), std::string::npos) << played;
    EXPECT_NE(played.find("\nplayed "), std::string::npos) << played;

    const std::string parts = Run(b, "read " + key + " --parts --wait 60");
    const size_t list = parts.find("\nparts 1\n0\t");
    ASSERT_NE(list, std::string::npos) << parts;
    EXPECT_EQ(RowEnding(parts, ".vcf"), 0) << parts;

    // A package filed on B: a program and a file of no known kind.
    PutFile(b, "pack/setup.exe", "MZ not really");
    PutFile(b, "pack/notes.xyz", "plain notes");
    Run(b, "package pack '\\pack' '\\pack.mms'");
    const std::string imported = Run(b, "store import '\\pack.mms' --from +15550001 --subject Package");
    const std::string filed = imported.substr(0, imported.find('\n'));
    const std::string files = Run(b, "read " + filed + " --objects --wait 60");
    const int program = RowEnding(files, "setup.exe"), notes = RowEnding(files, "notes.xyz");
    ASSERT_GE(program, 0) << files;
    ASSERT_GE(notes, 0) << files;
    const std::string refused = Run(b, "read " + filed + " --objects --open " + std::to_string(program) + " --wait 60");
    EXPECT_NE(refused.find("\nmessage: "), std::string::npos) << refused;
    EXPECT_EQ(refused.find("\nshell "), std::string::npos) << refused;
    const std::string handed = Run(b, "read " + filed + " --objects --open " + std::to_string(notes) + " --wait 60");
    const size_t shell = handed.find("\nshell ");
    ASSERT_NE(shell, std::string::npos) << handed;
    EXPECT_EQ(handed.find("\nshell ", shell + 1), std::string::npos) << "one shell entry";
    EXPECT_NE(handed.find("notes.xyz\n", shell), std::string::npos) << handed;
}

}  // namespace read_road
}  // namespace endtoend
