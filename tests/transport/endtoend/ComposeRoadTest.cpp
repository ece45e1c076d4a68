// The compose road between two devices, as a person walks it with
// `tessaly compose`: each device's messaging host is started by the first
// request and runs the real forms library. A message is written with a
// picture and kept, resumed and sent, answered and forwarded from the other
// device, forwarded through the program export; then the refusals, and
// a draft shot on a landscape screen. A slide's text, picture and layout
// chosen in the form arrive with the message, and so do a favourite's
// address chosen in the favourites, a sound recorded in the form and a photo
// taken with the camera.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "core/framework/ResModule.h"
#include "core/net/Mm1Library.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "media/Bitmap.h"
#include "media/ImageDispatch.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "resources/tessaly_res.h"
#include "store/MimePackage.h"
#include "support/AudioSignals.h"
#include "support/ComposeFixtures.h"
#include "support/DeviceHosts.h"
#include "support/DeviceUiString.h"
#include "tools/common/Utf8.h"

namespace endtoend {
namespace compose_road {

constexpr char kDraftsFolder[] = "Drafts";
constexpr char kSentItemsFolder[] = "Sent Items";
constexpr char kMessageFlagsTag[] = "0x0E070003";
constexpr char kPicturePath[] = "My Documents/pic.jpg";
constexpr int kPictureWidth = 160;
constexpr int kPictureHeight = 120;

// A part of a stored message's package as the package reader gives it.
struct RoadPart {
    std::string contentType;
    std::string bytes;
};

struct RoadPackage {
    std::string root;  // the SMIL document, empty when the package has none
    std::string rootHostPath;
    std::vector<RoadPart> parts;

    const RoadPart *OfType(const std::string &prefix) const
    {
        for (const RoadPart &part : parts)
            if (part.contentType.rfind(prefix, 0) == 0)
                return &part;
        return nullptr;
    }
};

// The text of a box up to its first format argument.
std::string RoadFixedPart(const std::string &text)
{
    std::string fixed = text.substr(0, text.find('%'));
    while (!fixed.empty() && fixed.back() == ' ')
        fixed.pop_back();
    return fixed;
}

// The key after "<word> " on a line of its own; 0 when no line says it.
int KeyAfter(const std::string &out, const std::string &word)
{
    for (const std::string &line : OutputLines(out))
        if (line.rfind(word + " ", 0) == 0)
            return std::atoi(line.c_str() + word.size() + 1);
    return 0;
}

class ComposeRoad : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        unsetenv("TESSALY_SCREEN");
        // Each phone's messaging host comes with its first request; the
        // transports carry what the forms send.
        StartTransport(a);
        StartTransport(b);
    }

    void TearDown() override
    {
        unsetenv("TESSALY_SCREEN");
        // A host left running would keep the test's output open.
        for (const Phone *phone : {&a, &b})
            StopMessaging(*phone);
        EndToEndTest::TearDown();
    }

    // `tessaly compose ARGUMENTS` on the phone, with room for a host that
    // starts slowly.
    static ToolRun Compose(const Phone &phone, const std::string &arguments)
    {
        return Tool(phone, "compose " + arguments + " --wait 60");
    }

    // A JPEG well within the capture size, written on the phone.
    std::string PutPicture(const Phone &phone)
    {
        Use(phone);
        const std::u16string path = u"\\My Documents\\pic.jpg";
        phone.device.WriteFile(kPicturePath, "");
        EncodePicture(path, kPictureWidth, kPictureHeight, MEDIA_TYPE_JPEG, 85,
                      [](int64_t i) { return BYTE((i * 7) ^ (i >> 9)); });
        return phone.device.ReadFile(kPicturePath);
    }

    // The device path of a stored message's package; empty when it has none.
    static std::string PackagePath(const Phone &phone, int key)
    {
        const std::string shown = Run(phone, "store show " + std::to_string(key));
        const size_t at = shown.find("\npackage: ");
        const size_t end = shown.find(" (", at);
        if (at == std::string::npos || end == std::string::npos)
            return {};
        return shown.substr(at + 10, end - at - 10);
    }

    // The package of a stored message, read part by part into a folder of
    // the phone.
    RoadPackage PackageOf(const Phone &phone, int key)
    {
        RoadPackage package;
        const std::string path = PackagePath(phone, key);
        if (path.empty()) {
            ADD_FAILURE() << "message " << key << " of " << phone.number << " has no package";
            return package;
        }
        const std::string folder = "road-check/" + std::to_string(++m_checks) + "/";
        // The reader writes into a folder that is there already.
        phone.device.WriteFile(folder + ".keep", "");
        std::u16string deviceFolder = u"\\" + Widen(folder);
        std::replace(deviceFolder.begin(), deviceFolder.end(), u'/', u'\\');
        Use(phone);
        CMm1MimeHandle reader(Mm1_MimeOpenReader(Widen(path).c_str()));
        if (!reader) {
            ADD_FAILURE() << "the package " << path << " cannot be read";
            return package;
        }
        if (Mm1_MimeExtractRoot(reader.Get(), deviceFolder.c_str(), PACKAGE_ROOT_FILE, 0)) {
            package.rootHostPath = phone.device.Host(folder + "mms.smil");
            package.root = phone.device.ReadFile(folder + "mms.smil");
        }
        const int count = Mm1_MimePartCount(reader.Get());
        for (int i = 0; i < count; ++i) {
            MIME_PART_INFO info{};
            info.folder = deviceFolder.c_str();
            if (!Mm1_MimeExtractPart(reader.Get(), i, &info)) {
                ADD_FAILURE() << "part " << i << " of " << path << " cannot be extracted";
                continue;
            }
            package.parts.push_back(
                {info.contentType ? info.contentType : "", phone.device.ReadFile(folder + Utf8(info.fileName))});
        }
        return package;
    }

    // A retrieved message on the phone with that subject that the test has
    // not seen yet, waited for; key 0 when none came.
    InboxEntry NewMessage(const Phone &phone, const std::string &subject)
    {
        InboxEntry found;
        WaitUntil([&] {
            for (const InboxEntry &entry : Inbox(phone))
                if (entry.kind == "message" && entry.subject == subject &&
                    std::find(m_seen.begin(), m_seen.end(), entry.key) == m_seen.end())
                    found = entry;
            return found.key != 0;
        });
        if (found.key != 0)
            m_seen.push_back(found.key);
        return found;
    }

    // The forms library the phone's messaging host has mapped; empty when
    // no host runs or it has none.
    static std::string FormsLibraryOfHost(const Phone &phone)
    {
        for (pid_t pid : device_hosts::HostsOfDevice(phone.device.Root(), device_hosts::kMessagingHostProgram)) {
            std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
            for (std::string line; std::getline(maps, line);)
                if (line.ends_with("/libpravel.so"))
                    return line.substr(line.find('/'));
        }
        return {};
    }

    // Whether the phone shows a compose form.
    static bool FormShown(const Phone &phone)
    {
        Use(phone);
        HWND frame = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
        return frame && Auto_GetDeviceState(frame).visible;
    }

    // The subject a reply or forward of `subject` carries on this phone.
    static std::string Prefixed(const Phone &phone, UINT prefixId, const std::string &subject)
    {
        Use(phone);
        const bool space = Config_GetDword(SETTING_DWORD_NEED_ADD_SPACE_AFTER_FW_RE) != 0;
        return Device_UiString(prefixId) + (space ? " " : "") + subject;
    }

    // A text part as the phone writes it: UTF-8, with its byte-order mark
    // when the phone's setting asks for one.
    static std::string Utf8Of(const Phone &writer, const std::string &text)
    {
        Use(writer);
        return (Config_GetDword(SETTING_DWORD_ENABLE_INSERT_UTF8_BOM) ? "\xEF\xBB\xBF" : "") + text;
    }

    static void ExpectScreenshots(const std::string &out, const std::string &size)
    {
        const std::vector<std::pair<std::string, std::string>> shots = Screenshots(out);
        ASSERT_EQ(shots.size(), 3u) << out;
        for (const auto &[path, printed] : shots) {
            EXPECT_EQ(printed, size) << path;
            EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG " + size) << path;
        }
    }

private:
    int m_checks = 0;
    std::vector<int> m_seen;
};

TEST_F(ComposeRoad, AMessageIsWrittenKeptSentAnsweredAndForwardedThroughTheForm)
{
    SetSetting(a, SETTING_DWORD_NEED_DELIVERY_REPORT, 1);
    const std::string picture = PutPicture(a);
    ASSERT_FALSE(picture.empty());

    // One step of the road at a time in the messages of a failure.
    std::optional<::testing::ScopedTrace> step;
    step.emplace(__FILE__, __LINE__, "written with a picture and kept");
    const std::string shotsA = data.Path() + "/shots-a";
    ToolRun run = Compose(a, "--to +15550002 --subject 'From A' --text 'Hello B' --attach '/My Documents/pic.jpg'"
                             " --save --screenshots '" + shotsA + "'");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const int kept = KeyAfter(run.out, "saved");
    ASSERT_NE(kept, 0) << run.out;
    ExpectScreenshots(run.out, "240x320");
    const std::string forms = FormsLibraryOfHost(a);
    EXPECT_EQ(forms, std::string(TESSALY_LIB_DIR) + "/libpravel.so");
    const std::string shown = Run(a, "store show " + std::to_string(kept));
    EXPECT_NE(shown.find("key " + std::to_string(kept) + " in " + kDraftsFolder + "\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nto: +15550002"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nsubject: From A\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\nstate: 1\n"), std::string::npos) << shown;
    const std::optional<std::string> flags = Property(a, kept, kMessageFlagsTag);
    ASSERT_TRUE(flags.has_value()) << shown;
    EXPECT_NE(std::strtoul(flags->c_str(), nullptr, 0) & MSGFLAG_UNSENT, 0u) << *flags;
    const std::string listing = Run(a, "package list '" + PackagePath(a, kept) + "'");
    EXPECT_NE(listing.find("\nroot\tapplication/smil\t"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\ttext/plain"), std::string::npos) << listing;
    EXPECT_NE(listing.find("\timage/jpeg"), std::string::npos) << listing;
    const RoadPackage draft = PackageOf(a, kept);
    ASSERT_NE(draft.OfType("text/plain"), nullptr) << listing;
    EXPECT_EQ(draft.OfType("text/plain")->bytes, Utf8Of(a, "Hello B"));
    ASSERT_NE(draft.OfType("image/jpeg"), nullptr) << listing;
    EXPECT_TRUE(draft.OfType("image/jpeg")->bytes == picture);
    ASSERT_FALSE(draft.root.empty()) << listing;
    EXPECT_EQ(HostOutput("xmllint --noout '" + draft.rootHostPath + "' 2>&1; echo $?"), "0\n") << draft.root;

    step.emplace(__FILE__, __LINE__, "resumed and sent");
    run = Compose(a, "edit " + std::to_string(kept) + " --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(KeyAfter(run.out, "sent"), kept) << run.out;
    const std::string followed = Run(a, "send follow " + std::to_string(kept) + " --wait 60");
    EXPECT_EQ(followed.rfind("sent " + std::to_string(kept) + " Message-ID ", 0), 0u) << followed;
    const InboxEntry atB = NewMessage(b, "From A");
    ASSERT_NE(atB.key, 0);
    EXPECT_NE(atB.from.find(a.number), std::string::npos) << atB.from;
    const RoadPackage arrived = PackageOf(b, atB.key);
    ASSERT_NE(arrived.OfType("text/plain"), nullptr);
    EXPECT_EQ(arrived.OfType("text/plain")->bytes, Utf8Of(a, "Hello B"));
    ASSERT_NE(arrived.OfType("image/jpeg"), nullptr);
    EXPECT_TRUE(arrived.OfType("image/jpeg")->bytes == picture);
    EXPECT_TRUE(WaitUntil([&] {
        const std::optional<StoredEntry> entry = StoredByKey(a, kept);
        return entry && entry->folder == kSentItemsFolder;
    }));

    step.emplace(__FILE__, __LINE__, "answered from B");
    run = Compose(b, "reply " + std::to_string(atB.key) + " --text Thanks --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(KeyAfter(run.out, "sent"), 0) << run.out;
    const InboxEntry reply = NewMessage(a, Prefixed(b, IDS_REPLY_PREFIX, "From A"));
    ASSERT_NE(reply.key, 0);
    EXPECT_NE(reply.from.find(b.number), std::string::npos) << reply.from;
    const RoadPackage replied = PackageOf(a, reply.key);
    ASSERT_NE(replied.OfType("text/plain"), nullptr);
    EXPECT_EQ(replied.OfType("text/plain")->bytes, Utf8Of(b, "Thanks"));

    step.emplace(__FILE__, __LINE__, "forwarded from B through the form");
    const std::string forwardSubject = Prefixed(b, IDS_FORWARD_PREFIX, "From A");
    run = Compose(b, "forward " + std::to_string(atB.key) + " --to +15550001 --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const InboxEntry forward = NewMessage(a, forwardSubject);
    ASSERT_NE(forward.key, 0);
    const RoadPackage forwarded = PackageOf(a, forward.key);
    ASSERT_NE(forwarded.OfType("text/plain"), nullptr);
    EXPECT_EQ(forwarded.OfType("text/plain")->bytes, Utf8Of(b, "Hello B"));
    ASSERT_NE(forwarded.OfType("image/jpeg"), nullptr);
    EXPECT_TRUE(forwarded.OfType("image/jpeg")->bytes == picture);

    step.emplace(__FILE__, __LINE__, "forwarded from B through the program export");
    EXPECT_EQ(Run(b, "forward " + std::to_string(atB.key)), "0\n");
    ASSERT_TRUE(WaitUntil([&] { return FormShown(b); }));
    run = Compose(b, "current --to +15550001 --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(NewMessage(a, forwardSubject).key, 0);
    Use(b);
    EXPECT_EQ(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
    run = Compose(b, "--to +15550001 --text x --save");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const int plain = KeyAfter(run.out, "saved");
    ASSERT_NE(plain, 0) << run.out;
    const std::string plainShown = Run(b, "store show " + std::to_string(plain));
    EXPECT_NE(plainShown.find("\nto: +15550001"), std::string::npos) << plainShown;
    EXPECT_NE(plainShown.find("\nsubject: \n"), std::string::npos) << plainShown;
    EXPECT_NE(plainShown.find("\nstate: 1\n"), std::string::npos) << plainShown;
    const RoadPackage plainPackage = PackageOf(b, plain);
    ASSERT_NE(plainPackage.OfType("text/plain"), nullptr);
    EXPECT_EQ(plainPackage.OfType("text/plain")->bytes, Utf8Of(b, "x"));
    EXPECT_EQ(plainPackage.OfType("image/"), nullptr);

    step.emplace(__FILE__, __LINE__, "refused");
    run = Compose(a, "--text x --send");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "compose: the Send key is not enabled\n") << run.out;
    run = Compose(a, "current --to abc --send");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("compose: " + RoadFixedPart(Device_UiString(IDS_HEADER_INVALID_RECIPIENT)), 0), 0u)
        << run.err;
    EXPECT_TRUE(run.err.ends_with("\ncompose: the form is still open\n")) << run.err;
    EXPECT_EQ(Tool(a, "messaging stop").status, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return device_hosts::HostsOfDevice(a.device.Root(), device_hosts::kMessagingHostProgram).empty();
    }));
    const InboxEntry *report = nullptr;
    std::vector<InboxEntry> inbox;
    ASSERT_TRUE(WaitUntil([&] {
        inbox = Inbox(a);
        const auto found = std::find_if(inbox.begin(), inbox.end(),
                                        [](const InboxEntry &e) { return e.kind == "delivery-report"; });
        report = found == inbox.end() ? nullptr : &*found;
        return report != nullptr;
    }));
    run = Compose(a, "forward " + std::to_string(report->key));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "compose: " + Device_UiString(IDS_COMPOSE_REPORT_SOURCE) + "\n") << run.out;

    step.emplace(__FILE__, __LINE__, "a draft resumed on a landscape screen");
    EXPECT_EQ(Tool(b, "messaging stop").status, 0);
    EXPECT_TRUE(WaitUntil([&] {
        return device_hosts::HostsOfDevice(b.device.Root(), device_hosts::kMessagingHostProgram).empty();
    }));
    setenv("TESSALY_SCREEN", "320x240", 1);
    const std::string shotsB = data.Path() + "/shots-b";
    run = Compose(b, "edit " + std::to_string(plain) + " --save --screenshots '" + shotsB + "'");
    unsetenv("TESSALY_SCREEN");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(KeyAfter(run.out, "saved"), plain) << run.out;
    ExpectScreenshots(run.out, "320x240");
}

TEST_F(ComposeRoad, ASlideWrittenInTheFormReachesBWithItsTextPictureAndLayout)
{
    const std::string picture = PutPicture(a);
    ASSERT_FALSE(picture.empty());
    // Text on the left: not the layout a new message starts with.
    ToolRun run = Compose(a, "--to +15550002 --subject Slide --slide-text 'Typed on the slide'"
                             " --insert '/My Documents/pic.jpg' --layout 4 --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;

    const InboxEntry atB = NewMessage(b, "Slide");
    ASSERT_NE(atB.key, 0);
    const RoadPackage arrived = PackageOf(b, atB.key);
    ASSERT_NE(arrived.OfType("text/plain"), nullptr);
    EXPECT_EQ(arrived.OfType("text/plain")->bytes, Utf8Of(a, "Typed on the slide"));
    ASSERT_NE(arrived.OfType("image/jpeg"), nullptr);
    EXPECT_TRUE(arrived.OfType("image/jpeg")->bytes == picture);

    ASSERT_EQ(Tool(b, "package unpack '" + PackagePath(b, atB.key) + "' '\\My Documents\\slide'").status, 0);
    const ToolRun smil = Tool(b, "smil '\\My Documents\\slide\\mms.smil'");
    ASSERT_EQ(smil.status, 0) << smil.err;
    EXPECT_NE(smil.out.find(" Text left=0 top=0 "), std::string::npos) << smil.out;
    EXPECT_EQ(smil.out.find(" Image left=0 "), std::string::npos) << smil.out;
}

// The favourite from the form's chooser, the recording from the record
// toolbar of Insert sound's picker.
TEST_F(ComposeRoad, AFavouriteAndARecordingMadeInTheFormReachB)
{
    const std::string url = "http://news.example/today";
    for (const std::string &add : {"favourites add News " + url, std::string("favourites add Other http://other/")})
        ASSERT_EQ(Tool(a, add).status, 0) << add;
    // Two seconds of a 440 Hz tone, 22050 Hz stereo, as A's microphone.
    a.device.WriteFile("My Documents/tone.wav", "");
    ASSERT_EQ(HostOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=22050:duration=2"
                         " -ac 2 -c:a pcm_s16le '" + a.device.Host("My Documents/tone.wav") + "' 2>&1; echo $?"),
              "0\n");
    const std::string shots = a.device.Root() + "/shots";
    ToolRun run = Compose(a, "--to +15550002 --subject Voice --favourite News --record '/My Documents/tone.wav' --send"
                             " --screenshots '" + shots + "'");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;
    // The chooser before the tap, then the sound picker and its recorder,
    // between the opened form and the typed one.
    const std::vector<std::pair<std::string, std::string>> printed = Screenshots(run.out);
    ASSERT_EQ(printed.size(), 7u) << run.out;
    const char *const names[] = {"1-opened.png",  "favourites.png", "picker-1-opened.png", "recorder-1-recording.png",
                                 "recorder-2-recorded.png", "2-typed.png", "3-leaving.png"};
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(printed[i].first, shots + "/" + names[i]);
    EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + printed[1].first + "'"), "PNG 240x320");

    const InboxEntry atB = NewMessage(b, "Voice");
    ASSERT_NE(atB.key, 0);
    const RoadPackage arrived = PackageOf(b, atB.key);
    ASSERT_NE(arrived.OfType("text/plain"), nullptr);
    EXPECT_EQ(arrived.OfType("text/plain")->bytes, Utf8Of(a, url));
    const ToolRun unpacked = Tool(b, "package unpack '" + PackagePath(b, atB.key) + "' '\\My Documents\\voice'");
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    // The slide's text file, as unpack names it, holds the address (an
    // opened message keeps its texts in UTF-16).
    const size_t at = unpacked.out.find("\ttext=");
    ASSERT_NE(at, std::string::npos) << unpacked.out;
    const std::string file = unpacked.out.substr(at + 6, unpacked.out.find('\t', at + 6) - at - 6);
    std::string utf16 = "\xFF\xFE";
    for (char c : url)
        utf16 += std::string{c, '\0'};
    EXPECT_EQ(b.device.ReadFile("My Documents/voice/" + file), utf16) << unpacked.out;

    const ToolRun smil = Tool(b, "smil '\\My Documents\\voice\\mms.smil'");
    ASSERT_EQ(smil.status, 0) << smil.err;
    const size_t audio = smil.out.find("\n  audio ");
    ASSERT_NE(audio, std::string::npos) << smil.out;
    const std::string name = smil.out.substr(audio + 9, smil.out.find(' ', audio + 9) - audio - 9);
    const std::string host = b.device.Host("My Documents/voice/" + name);
    EXPECT_EQ(HostOutput("ffprobe -v error -show_entries stream=codec_name,sample_rate -of "
                         "default=noprint_wrappers=1 '" + host + "'"),
              "codec_name=amr_nb\nsample_rate=8000\n");
    const std::vector<int16_t> samples = DecodedSamples(host);
    ASSERT_GE(samples.size(), 16000u) << "two seconds or more";
    EXPECT_NEAR(StrongestFrequency(std::vector<int16_t>(samples.begin() + 1600, samples.begin() + 14400)), 440, 20);
}

// The picker a capture request opens chooses the picture through its
// folders, and Insert sound's picker the sound: B gets both as A had them.
TEST_F(ComposeRoad, APictureAndASoundChosenInThePickerReachBByteForByte)
{
    const std::string picture = PutPicture(a);
    ASSERT_FALSE(picture.empty());
    a.device.WriteFile("My Documents/Sounds/ring.wav", "");
    ASSERT_EQ(HostOutput("ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=660:sample_rate=8000:duration=1"
                         " -c:a pcm_s16le '" + a.device.Host("My Documents/Sounds/ring.wav") + "' 2>&1; echo $?"),
              "0\n");
    const std::string sound = a.device.ReadFile("My Documents/Sounds/ring.wav");
    ToolRun run = Compose(a, "pick picture --choose '/My Documents/pic.jpg' --insert '/My Documents/Sounds/ring.wav'"
                             " --to +15550002 --subject Picked --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.rfind("picked /My Documents/pic.jpg\npicked /My Documents/Sounds/ring.wav\n", 0), 0u) << run.out;
    ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;

    const InboxEntry atB = NewMessage(b, "Picked");
    ASSERT_NE(atB.key, 0);
    const RoadPackage arrived = PackageOf(b, atB.key);
    ASSERT_NE(arrived.OfType("image/jpeg"), nullptr);
    EXPECT_TRUE(arrived.OfType("image/jpeg")->bytes == picture) << "byte for byte";
    ASSERT_NE(arrived.OfType("audio/"), nullptr);
    EXPECT_TRUE(arrived.OfType("audio/")->bytes == sound) << "byte for byte";
}

// The camera's registry value names the device file a photo gives, and
// setting 76 puts Take photo into the form's Menu.
TEST_F(ComposeRoad, APhotoTakenWithTheCameraReachesB)
{
    const std::string picture = PutPicture(a);
    ASSERT_FALSE(picture.empty());
    for (const char *set : {"reg set 'HKLM\\Platform\\Camera' Still sz '\\My Documents\\pic.jpg'",
                            "reg set 'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI' CaptureEnable dword 3"}) {
        const ToolRun done = Tool(a, set);
        ASSERT_EQ(done.status, 0) << set << "\n" << done.err;
    }
    ToolRun run = Compose(a, "--to +15550002 --subject Snap --capture photo --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    Use(a);
    CString pictures;
    Config_GetFolder(SETTING_FOLDER_PICTURE, &pictures);
    const std::string captured = Utf8((std::u16string(pictures) + u"pic.jpg").c_str());
    EXPECT_EQ(run.out.rfind("captured " + captured + "\n", 0), 0u) << run.out;
    ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;

    const InboxEntry atB = NewMessage(b, "Snap");
    ASSERT_NE(atB.key, 0);
    const RoadPackage arrived = PackageOf(b, atB.key);
    ASSERT_NE(arrived.OfType("image/jpeg"), nullptr);
    EXPECT_EQ(arrived.OfType("image/jpeg")->bytes.size(), picture.size());
    EXPECT_TRUE(arrived.OfType("image/jpeg")->bytes == picture) << "byte for byte";
}

// A contact sent from A's Contacts menu: the menu photographed open, the
// vCard command chosen in it, the form it opened sent to B; B's message
// carries the card.
TEST_F(ComposeRoad, AContactSentFromTheContactsMenuReachesBAsAVcard)
{
    const std::string oid = Run(a, "contacts add FileAs=Ann FirstName=Ann MobileTelephoneNumber=+15550009");
    const std::string shot = data.Path() + "/contacts-menu.png";
    ToolRun run = Tool(a, "contacts menu contact " + oid.substr(0, oid.find('\n')) +
                              " --choose 'Send contact as MMS' --screenshot " + shot + " --wait 60");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Send contact as MMS\tenabled\nscreenshot " + shot + " 240x320\nchose Send contact as MMS\n"
                           "compose to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\vCard.vcf account=MMS "
                           "class=IPM.MMS\nform IPM.MMS opened\nfields to= subject=\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + shot + "'"), "PNG 240x320");

    run = Compose(a, "current --to +15550002 --send");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;
    // The card goes without a subject: B's one message is it.
    InboxEntry atB;
    WaitUntil([&] {
        for (const InboxEntry &entry : Inbox(b))
            if (entry.kind == "message")
                atB = entry;
        return atB.key != 0;
    });
    ASSERT_NE(atB.key, 0);
    // The message's package lists the card as its part.
    const std::string parts = Run(b, "package list '" + PackagePath(b, atB.key) + "'");
    EXPECT_NE(parts.find("part 0\ttext/x-vcard\t-\tvCard.vcf\t"), std::string::npos) << parts;
    const RoadPackage arrived = PackageOf(b, atB.key);
    const RoadPart *card = arrived.OfType("text/x-vcard");
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->bytes.find("TEL;CELL:+15550009"), std::string::npos) << card->bytes;
    EXPECT_NE(card->bytes.find("FN:Ann"), std::string::npos) << card->bytes;
}

// The other roads of the item menus: an appointment and a task as calendar items to
// a number typed in the form, and a contact's own mobile number, which the
// form's To holds when the command opened it.
TEST_F(ComposeRoad, CalendarItemsAndAContactsNumberFromTheContactsMenuReachB)
{
    auto added = [&](const std::string &fields) {
        const std::string out = Run(a, "contacts add " + fields);
        return out.substr(0, out.find('\n'));
    };
    const struct {
        const char *name;
        std::string item;
        const char *choose;
        const char *to;  // typed into the form; null for the number the menu put there
        const char *subject;
        const char *partType;  // null for none
        const char *component, *partText;
    } cases[] = {
        {"appointment", "appointment " + added("appointment Subject=Meeting Start=2026-12-20T10:00:00 "
                                               "End=2026-12-20T11:00:00"),
         "Send as MMS", "+15550002", "The meeting", "text/x-vcalendar", "BEGIN:VEVENT", "SUMMARY:Meeting"},
        {"task", "task " + added("task Subject=Chore DueDate=2026-12-21T00:00:00"), "Send as MMS", "+15550002",
         "The chore", "text/x-vcalendar", "BEGIN:VTODO", "SUMMARY:Chore"},
        {"contact's mobile", "contact " + added("FileAs=Bea MobileTelephoneNumber=+15550002"), "Send MMS to mobile",
         nullptr, "To your mobile", nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = Tool(a, "contacts menu " + c.item + " --choose '" + c.choose + "' --wait 60");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        const size_t fields = run.out.find("form IPM.MMS opened\nfields to=");
        ASSERT_NE(fields, std::string::npos) << run.out;
        const std::string shown = run.out.substr(fields, run.out.find('\n', fields + 20) - fields);
        EXPECT_EQ(shown.find("+15550002") != std::string::npos, c.to == nullptr) << shown;

        run = Compose(a, std::string("current") + (c.to ? std::string(" --to ") + c.to : "") + " --subject '" +
                             c.subject + "' --send");
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        ASSERT_NE(KeyAfter(run.out, "sent"), 0) << run.out;
        const InboxEntry atB = NewMessage(b, c.subject);
        ASSERT_NE(atB.key, 0);
        if (!c.partType)
            continue;
        const RoadPackage arrived = PackageOf(b, atB.key);
        const RoadPart *part = nullptr;
        for (const RoadPart &p : arrived.parts) {
            std::string type = p.contentType;
            std::transform(type.begin(), type.end(), type.begin(), [](unsigned char ch) { return std::tolower(ch); });
            if (type.rfind(c.partType, 0) == 0)
                part = &p;
        }
        ASSERT_NE(part, nullptr);
        EXPECT_NE(part->bytes.find(c.component), std::string::npos) << part->bytes;
        EXPECT_NE(part->bytes.find(c.partText), std::string::npos) << part->bytes;
    }
}

}  // namespace compose_road
}  // namespace endtoend
