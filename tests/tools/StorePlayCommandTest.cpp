// tessaly store play: a filed message played as a slide show in the tool's
// process, every notice of the player a line with its clock, screenshots of
// each slide, the actions of the command line, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "store/StoreSession.h"
#include "support/SlideShowFixtures.h"
#include "support/ToolCommandTest.h"

namespace store_play {

// Each test first files a show with File, then plays it by key with Run and compares the exit
// status and the text left in out and err.
class StorePlayCommand : public ToolCommandTest {
protected:
    StorePlayCommand() : ToolCommandTest("tessaly store play") {}

    // Files the show as a received message with `tessaly store import`; its
    // key.
    std::string File(const slideshow::Show &show)
    {
        WritePartsPackage(device, u"\\My Documents\\show.mms", show.parts, show.smil);
        std::string printed;
        EXPECT_EQ(RunTool(device.Root(), "tessaly store import '\\My Documents\\show.mms'", &printed), 0);
        // The key is the first printed line, without its newline.
        return printed.substr(0, printed.find('\n'));
    }
    // The device path `store show` names for the message, after "<what>: ".
    std::string Shown(const std::string &key, const std::string &what)
    {
        std::string shown;
        RunTool(device.Root(), "tessaly store show " + key, &shown);
        // The leading newline ties the label to the start of a line, so "package" cannot match in
        // the middle of another one. The needle is three characters longer than the label, hence
        // the + 3 below.
        const size_t at = shown.find("\n" + what + ": ");
        if (at == std::string::npos)
            return "";
        const size_t from = at + what.size() + 3;
        // The path ends at " (" or at the line end, whichever comes first; a missing " (" gives
        // npos, which min passes over.
        std::string path = shown.substr(from, std::min(shown.find(" (", from), shown.find('\n', from)) - from);
        std::replace(path.begin(), path.end(), '\\', '/');
        // Drops the leading separator, so "\A\b" comes back as "A/b", relative to the device root
        // as device.Host and device.WriteFile are given it.
        return path.substr(1);
    }
    // The lines of out that hold one of the words.
    std::vector<std::string> LinesWith(std::initializer_list<const char *> words) const
    {
        std::vector<std::string> kept;
        for (const std::string &line : OutputLines(out))
            for (const char *word : words)
                if (line.find(word) != std::string::npos) {
                    kept.push_back(line);
                    // A line holding two of the words is still kept once, in its printed order.
                    break;
                }
        return kept;
    }
};

TEST_F(StorePlayCommand, TheShowPlaysToItsEndWithEveryNoticeAndAScreenshotOfEachSlide)
{
    const std::string key = File(slideshow::ThreeSlides());
    // Looked up before the play, because the last check needs the folder's name after the show has
    // removed it.
    const std::string partFolder = Shown(key, "part-folder");
    ASSERT_FALSE(partFolder.empty());
    const std::string shots = device.Host("shots");
    ASSERT_EQ(Run(key + " --screenshots '" + shots + "'"), 0) << err;
    EXPECT_EQ(err, "");
    auto shot = [&](const char *name) { return "screenshot " + shots + "/" + name + ".png 240x320"; };
    // The slides last 4000, 5000 and 3000 ms. The clock moves in 30 ms steps, so the changes come
    // at 4050, 9090 and 12120, a little behind the show's own time. Screenshot lines carry no
    // clock and follow the notices of their slide.
    const std::vector<std::string> expected = {
        "play " + key + ": 3 slides, 12000 ms",
        "0\tslide 1",
        "0\ttext 1 one.txt",
        "0\tshown 1",
        "0\tbacklight on",
        shot("slide-1"),
        "4050\tprogress 4000/12000",
        "4050\tslide 2",
        "4050\ttext 2 two.txt",
        "4050\tshown 2",
        shot("slide-2"),
        "9090\tprogress 9000/12000",
        "9090\tslide 3",
        "9090\ttext 3 three.txt",
        "9090\tshown 3",
        shot("slide-3"),
        "12120\tprogress 11999/12000",
        "12120\tbacklight off",
        "12120\tend 12000",
        "12120\tdone 12000/12000",
        shot("end"),
    };
    EXPECT_EQ(OutputLines(out), expected);
    for (const char *name : {"slide-1", "slide-2", "slide-3", "end"}) {
        SCOPED_TRACE(name);
        // Reads the format and size from the file itself, so the size in the printed line is not
        // taken on its word.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + shots + "/" + name + ".png'"), "PNG 240x320");
    }
    // The sound played on the speaker; the parts went with the show.
    EXPECT_TRUE(std::filesystem::exists(device.Root() + "/audio/speaker-1.wav"));
    EXPECT_FALSE(std::filesystem::exists(device.Host(partFolder)));
}

TEST_F(StorePlayCommand, APauseAndATapPauseTheShowWithTheBacklightOffUntilItPlaysOn)
{
    const std::string key = File(slideshow::ThreeSlides());
    ASSERT_EQ(Run(key + " --at 1500:pause --at 4000:play --at 6000:tap"), 0) << err;
    // Paused 2.5 s by the owner and 5 s by the tap's idle time (which the
    // 30 ms steps of the clock meet at 11010): the show ends 7.5 s late.
    const std::vector<std::string> expected = {
        "0\tbacklight on",      "1500\tpaused 1500/12000", "1500\tbacklight off",
        "4000\tresumed",        "4000\tbacklight on",      "6000\tpaused 3480/12000",
        "6000\tbacklight off",  "11010\tresumed",          "11010\tbacklight on",
        "19650\tbacklight off", "19650\tdone 12000/12000",
    };
    EXPECT_EQ(LinesWith({"paused", "resumed", "backlight", "done"}), expected) << out;
}

TEST_F(StorePlayCommand, StillFullScreenAndTheSlideActions)
{
    const std::string key = File(slideshow::ThreeSlides());
    const std::string shots = device.Host("shots");
    // With --still the output stops after the first slide's screenshot: no shown, progress or done
    // line follows.
    ASSERT_EQ(Run(key + " --still --screenshots '" + shots + "'"), 0) << err;
    EXPECT_EQ(OutputLines(out), (std::vector<std::string>{"play " + key + ": 3 slides, 12000 ms", "0\tslide 1",
                                                          "0\ttext 1 one.txt",
                                                          "screenshot " + shots + "/slide-1.png 240x320"}))
        << "set up still, and no backlight held";

    // Next and previous move to the start of a slide, so the progress after them reads 4000 and
    // then 0. Embedded pauses at 480, and play goes on from that same position.
    ASSERT_EQ(Run(key + " --full-screen --at 1000:next --at 2000:shot --at 2500:previous --at 3000:embedded "
                        "--at 3500:play --at 4000:stop --screenshots '" + shots + "'"),
              0)
        << err << out;
    // Each action's first progress is told; leaving full screen pauses, as
    // the read view leaves it.
    const std::vector<std::string> expected = {
        "0\tslide 1",
        "0\ttext 1 one.txt",
        "0\tshown 1",
        "1000\tslide 2",
        "1000\ttext 2 two.txt",
        "1000\tshown 2",
        "1030\tprogress 4000/12000",
        "screenshot " + shots + "/at-2000.png 240x320",
        "2030\tprogress 4990/12000",
        "2500\tslide 1",
        "2500\ttext 1 one.txt",
        "2500\tshown 1",
        "2530\tprogress 0/12000",
        "3000\tpaused 480/12000",
        "3530\tprogress 480/12000",
        "4000\tdone 12000/12000",
    };
    // The space in "slide " matters: it leaves out the "3 slides," heading and the slide-1.png
    // screenshot lines, while "at-" lets the requested shot through. Stop reports 12000/12000
    // although the show stood near its start, so the done line does not show that it was played
    // through.
    EXPECT_EQ(LinesWith({"slide ", "text ", "shown", "progress", "at-", "paused", "done"}), expected) << out;
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + shots + "/at-2000.png'"), "PNG 240x320");
}

TEST_F(StorePlayCommand, WhatItRefuses)
{
    const std::string key = File(slideshow::ThreeSlides());
    const std::string package = Shown(key, "package");
    ASSERT_FALSE(package.empty());
    device.WriteFile("afile", "a file, not a folder");
    // Status 1 is a well-formed command that cannot be carried out, with its exact message; status
    // 2 is a command line that does not parse. An empty error means that the usage text is looked
    // for instead.
    struct Case {
        const char *name;
        std::string args;
        int status;
        std::string error;
    } cases[] = {
        {"no message", "999", 1, "store: no message with key 999\n"},
        {"no folder for the screenshots", key + " --screenshots '" + device.Host("afile") + "/shots'", 1,
         "store: cannot write screenshots to " + device.Host("afile") + "/shots\n"},
        {"an unknown action", key + " --at 100:jump", 2, ""},
        {"an action without its time", key + " --at pause", 2, ""},
        {"no key", "--still", 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_EQ(out, "") << "nothing starts";
        if (!c.error.empty())
            EXPECT_EQ(err, c.error);
        else
            EXPECT_NE(err.find("\n       tessaly store play KEY [--still]"), std::string::npos) << err;
    }

    // A package that does not read, then none at all.
    device.WriteFile(package, "not a package");
    EXPECT_EQ(Run(key), 1);
    EXPECT_EQ(err, "store: " + key + " cannot be played: its content cannot be read\n");
    std::filesystem::remove(device.Host(package));
    EXPECT_EQ(Run(key), 1);
    EXPECT_EQ(err, "store: " + key + " cannot be played: its content cannot be read\n");

    // A notification holds no show.
    {
        STORE_SESSION session{};
        ASSERT_TRUE(StoreSession_Logon(&session));
        // The global borrows the session's store while the fixture files the notification. It is
        // cleared before the logoff that ends the session, and the global is destroyed before the
        // tool runs.
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        const slideshow::Show show = slideshow::ThreeSlides();
        const int notification = slideshow::File(device, session.store, show.parts, show.smil, 3);
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&session);
        QVR_Global::DestroyGlobal();
        // Checked only after the cleanup, since a failed ASSERT returns at once and would leave
        // the session logged on.
        ASSERT_GE(notification, 0);
        EXPECT_EQ(Run(std::to_string(notification)), 1);
        EXPECT_EQ(err, "store: " + std::to_string(notification) + " cannot be played: its content cannot be read\n");
    }
}

TEST_F(StorePlayCommand, AShowThatDoesNotEndIsGivenUp)
{
    const std::string key = File(slideshow::ThreeSlides());
    // Unlike a tap's pause, which ends after its idle time, this one waits for a play action that
    // never comes, so the command has to give up by itself.
    EXPECT_EQ(Run(key + " --at 1000:pause"), 1);
    EXPECT_EQ(err, "store: the show did not end\n");
    // The last line still carries the clock of the pause, so nothing was printed after it.
    EXPECT_EQ(OutputLines(out).back().substr(0, 5), "1000\t") << "paused for good";
}

}  // namespace store_play
