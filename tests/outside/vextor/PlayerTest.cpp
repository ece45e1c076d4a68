// Reading, timing and rendering drawings through the loaded library.
#include <zlib.h>

#include "VextorTestSupport.h"
#include "platform/testing.h"

namespace vt {
namespace {

// A red 20x20 square on a 200x100 drawing, moved by `animation`.
std::string Moving(const std::string &animation)
{
    return std::string(kHeader) + "width=\"200\" height=\"100\">" +
           "<rect id=\"box\" x=\"0\" y=\"40\" width=\"20\" height=\"20\" fill=\"red\">" + animation + "</rect></svg>";
}

// 150 units in three seconds make 50 per second, so a position in milliseconds divided by 20 gives
// the expected column.
const std::string kMovesForThreeSeconds =
    Moving("<animate attributeName=\"x\" from=\"0\" to=\"150\" dur=\"3s\" fill=\"freeze\"/>");

std::string Gzip(const std::string &text)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer, the form in which
    // .svgz files are stored.
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case, so that one deflate call with Z_FINISH can complete; the unused
    // rest is cut off afterwards.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    // The input pointer is not const in zlib's structure, but deflate only reads from it.
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

using PlayerTest = VextorTest;

TEST_F(PlayerTest, InfoGivesSizePlayTimeAndStoredBytes)
{
    struct Case {
        const char *name;
        std::string bytes;
        bool ok;
        LONG width, height, playTime;
    };
    const std::string viewBoxOnly = std::string(kHeader) + "viewBox=\"0 0 64 48\"><rect width=\"5\" height=\"5\"/></svg>";
    // The play time is the latest known end in milliseconds. Animations without an end, or waiting
    // for a click, add nothing, while an explicit end of 2.5s gives 2500. With only a viewBox the
    // size comes from its last two numbers, and a drawing without any size is refused on opening.
    const Case cases[] = {
        {"moving.svg", kMovesForThreeSeconds, true, 200, 100, 3000},
        {"moving.svgz", Gzip(kMovesForThreeSeconds), true, 200, 100, 3000},
        {"viewbox.svg", viewBoxOnly, true, 64, 48, 0},
        {"nosize.svg", std::string(kHeader) + "><rect width=\"5\" height=\"5\"/></svg>", false, 0, 0, 0},
        // begin 1s + 2 repeats of 1.5s ends at 4 s; the endless one does not count.
        {"repeats.svg",
         Moving("<animate attributeName=\"x\" to=\"9\" begin=\"1s\" dur=\"1500ms\" repeatCount=\"2\"/>"
                "<animate attributeName=\"y\" to=\"9\" dur=\"1s\" repeatCount=\"indefinite\"/>"),
         true, 200, 100, 4000},
        {"endless.svg", Moving("<set attributeName=\"x\" to=\"9\" begin=\"2s\"/>"), true, 200, 100, 0},
        {"ended.svg", Moving("<animate attributeName=\"x\" to=\"9\" dur=\"indefinite\" end=\"2.5s\"/>"), true, 200,
         100, 2500},
        {"event.svg", Moving("<animate attributeName=\"x\" to=\"9\" begin=\"click\" dur=\"5s\"/>"), true, 200, 100, 0},
        {"text.svg", "not a drawing", false, 0, 0, 0},
        {"html.svg", "<html><body/></html>", false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VX_FILE file = library->OpenFile(player, Place(c.name, c.bytes).c_str());
        ASSERT_EQ(file != nullptr, c.ok);
        if (!file)
            continue;
        EXPECT_EQ(library->SelectFile(player, file), 1);
        // Starts at -1, which no expected value equals, so a field the library left unwritten
        // would show.
        VX_SVG_INFO info{VX_INFO_ALL, -1, -1, -1, -1};
        ASSERT_EQ(library->GetSVGInfo(player, &info), 0);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.playTime, c.playTime);
        // This is the size of the file as stored, so for the .svgz case it is the compressed
        // length.
        EXPECT_EQ(info.fileSize, static_cast<LONG>(c.bytes.size()));
        // Only the asked values are written.
        VX_SVG_INFO only{VX_INFO_PLAYTIME, -7, -7, -7, -7};
        ASSERT_EQ(library->GetSVGInfo(player, &only), 0);
        EXPECT_EQ(only.width, -7);
        EXPECT_EQ(only.playTime, c.playTime);
        EXPECT_EQ(library->CloseFile(player, file), 0);
        // The only open drawing is gone, so there is nothing left to describe.
        EXPECT_EQ(library->GetSVGInfo(player, &info), -1);
    }
}

TEST_F(PlayerTest, RefusesMissingFilesAndForeignHandles)
{
    EXPECT_EQ(library->OpenFile(player, u"\\My Documents\\none.svg"), nullptr);
    EXPECT_EQ(library->OpenFile(player, u""), nullptr);
    // The address of a local variable serves as a handle the library never gave out. The file
    // passed with it is a good one, so only the handle can be the reason for the refusal.
    int notAPlayer = 0;
    EXPECT_EQ(library->OpenFile(&notAPlayer, Place("a.svg", kMovesForThreeSeconds).c_str()), nullptr);
    EXPECT_EQ(library->Play(&notAPlayer), -1);
    EXPECT_EQ(library->ReleasePlayer(&notAPlayer), -1);
    // SelectFile reports failure as 0, where the other calls here answer -1 or a null handle.
    EXPECT_EQ(library->SelectFile(player, &notAPlayer), 0);
    EXPECT_EQ(library->Play(player), -1);  // nothing open
}

// Opening a drawing makes it the current one, and SelectFile changes that. Closing a drawing that
// is not current leaves the selection alone, and its handle is then refused by a second close and
// by SelectFile.
TEST_F(PlayerTest, SelectFileSwitchesAmongOpenDrawings)
{
    const std::string small = std::string(kHeader) + "width=\"30\" height=\"10\"/>";
    VX_FILE moving = library->OpenFile(player, Place("m.svg", kMovesForThreeSeconds).c_str());
    VX_FILE still = library->OpenFile(player, Place("s.svg", small).c_str());
    ASSERT_NE(moving, nullptr);
    ASSERT_NE(still, nullptr);
    VX_SVG_INFO info{VX_INFO_ALL, 0, 0, 0, 0};
    ASSERT_EQ(library->GetSVGInfo(player, &info), 0);  // the last one opened is current
    EXPECT_EQ(info.width, 30);
    ASSERT_EQ(library->SelectFile(player, moving), 1);
    ASSERT_EQ(library->GetSVGInfo(player, &info), 0);
    EXPECT_EQ(info.width, 200);
    EXPECT_EQ(info.playTime, 3000);
    EXPECT_EQ(library->CloseFile(player, still), 0);
    EXPECT_EQ(library->CloseFile(player, still), -1);
    EXPECT_EQ(library->SelectFile(player, still), 0);
    ASSERT_EQ(library->GetSVGInfo(player, &info), 0);  // closing another keeps the selection
    EXPECT_EQ(info.width, 200);
}

TEST_F(PlayerTest, FirstFrameIsARedSquareOnTheBackground)
{
    Frame frame(200, 100);
    ASSERT_EQ(library->GetFirstFrame(player, Place("m.svg", kMovesForThreeSeconds).c_str(), frame.Display()), 0);
    EXPECT_EQ(frame.Frames(), 1);
    EXPECT_EQ(frame.Position(), 0);
    // The square covers columns 0 to 19 and rows 40 to 59. Two opposite corners must be red and
    // the pixels just outside three of its sides white.
    EXPECT_TRUE(frame.IsRed(0, 40));
    EXPECT_TRUE(frame.IsRed(19, 59));
    EXPECT_TRUE(frame.IsWhite(20, 50));
    EXPECT_TRUE(frame.IsWhite(10, 39));
    EXPECT_TRUE(frame.IsWhite(10, 60));
    // The bytes come in the order blue, green, red.
    EXPECT_EQ(frame.Pixel(5, 45), (std::vector<int>{0, 0, 255}));

    // Fitted into 100x100: half scale, centred vertically (25 px down).
    Frame fitted(100, 100, VX_DISPLAY_FIT);
    ASSERT_EQ(library->GetFirstFrame(player, u"\\My Documents\\m.svg", fitted.Display()), 0);
    // The top edge is 40 / 2 + 25 = 45, and the halved square is 10 pixels wide and high, so its
    // far corner is at 9, 54.
    EXPECT_TRUE(fitted.IsRed(0, 45));
    EXPECT_TRUE(fitted.IsRed(9, 54));
    EXPECT_TRUE(fitted.IsWhite(11, 50));
    EXPECT_TRUE(fitted.IsWhite(5, 43));
}

// Time moves only when the test advances the platform clock, and Pump then lets the due ticks
// through. This makes the positions exact instead of dependent on the speed of the machine.
TEST_F(PlayerTest, PlayingFollowsThePlatformClockAndPauseKeepsThePosition)
{
    Frame frame(200, 100);
    VX_FILE file = library->OpenFile(player, Place("m.svg", kMovesForThreeSeconds).c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(library->SetDisplayParam(player, frame.Display()), 0);
    ASSERT_EQ(library->Play(player), 0);
    EXPECT_EQ(frame.FirstRedColumn(50), 0);

    Test_AdvanceClock(1000);
    Pump();
    EXPECT_EQ(frame.Position(), 1000);
    EXPECT_EQ(frame.FirstRedColumn(50), 50);

    ASSERT_EQ(library->Pause(player), 0);
    int frames = frame.Frames();
    Test_AdvanceClock(700);
    Pump();
    EXPECT_EQ(frame.Frames(), frames);  // no ticks while paused

    // Play goes on from 1000 and not from 1700: the time spent paused does not count. One more
    // second then gives position 2000 and column 100.
    ASSERT_EQ(library->Play(player), 0);
    EXPECT_EQ(frame.Position(), 1000);
    Test_AdvanceClock(1000);
    Pump();
    EXPECT_EQ(frame.Position(), 2000);
    EXPECT_EQ(frame.FirstRedColumn(50), 100);

    Test_AdvanceClock(5000);  // frozen at the end
    Pump();
    EXPECT_EQ(frame.FirstRedColumn(50), 150);

    // Panning shifts the drawing.
    ASSERT_EQ(library->Pan(player, -30, 0), 0);
    EXPECT_EQ(frame.FirstRedColumn(50), 120);
    EXPECT_EQ(library->CloseFile(player, file), 0);
    // Read again, since the pan has drawn another frame in the meantime.
    frames = frame.Frames();
    Test_AdvanceClock(500);
    Pump();
    EXPECT_EQ(frame.Frames(), frames);  // the closed file's timer is gone
}

TEST_F(PlayerTest, AnimationValuesAtTimes)
{
    struct Case {
        const char *animation;
        double seconds;
        LONG column;  // first red column on row 50, -1 none
    };
    // With values 0;100;40 over 2s, 1.5s is halfway through the second step: 100 - 30 = 70. With
    // key times 0;0.25;1 the first step lasts 0.5s, so 0.25s gives 50. Discrete values each hold
    // for a third, so halfway shows 100. The motion path is 90 long, so two thirds of it is 60,
    // its corner.
    const Case cases[] = {
        {"<animate attributeName=\"x\" from=\"0\" to=\"150\" dur=\"3s\"/>", 4, 0},  // removed after its end
        {"<animate attributeName=\"x\" from=\"20\" by=\"100\" dur=\"2s\"/>", 1, 70},
        {"<animate attributeName=\"x\" to=\"100\" dur=\"2s\"/>", 1, 50},  // from the base value 0
        {"<animate attributeName=\"x\" values=\"0;100;40\" dur=\"2s\"/>", 1.5, 70},
        {"<animate attributeName=\"x\" values=\"0;100;40\" keyTimes=\"0;0.25;1\" dur=\"2s\"/>", 0.25, 50},
        {"<animate attributeName=\"x\" values=\"0;100;40\" calcMode=\"discrete\" dur=\"3s\"/>", 1.5, 100},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" begin=\"1s\" dur=\"2s\"/>", 0.5, 0},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" begin=\"1s\" dur=\"2s\"/>", 2, 50},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" dur=\"1s\" repeatCount=\"3\"/>", 2.25, 25},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" dur=\"1s\" repeatDur=\"1.5s\" fill=\"freeze\"/>", 4, 50},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" dur=\"4s\" end=\"2s\" fill=\"freeze\"/>", 3, 50},
        {"<animate attributeName=\"x\" from=\"0\" to=\"100\" begin=\"click\" dur=\"1s\"/>", 0.5, 0},
        {"<set attributeName=\"x\" to=\"60\" begin=\"1s\"/>", 1, 60},
        {"<set attributeName=\"visibility\" to=\"hidden\" begin=\"0.5s\" dur=\"1s\"/>", 1, -1},
        {"<set attributeName=\"visibility\" to=\"hidden\" begin=\"0.5s\" dur=\"1s\"/>", 2, 0},
        {"<animateTransform attributeName=\"transform\" type=\"translate\" from=\"0 0\" to=\"80 0\" dur=\"2s\"/>", 1,
         40},
        {"<animateMotion path=\"M 0 0 L 60 0 L 60 30\" dur=\"3s\"/>", 2, 60},
        {"<animateMotion values=\"0,0;90,0\" dur=\"3s\"/>", 1, 30},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.animation);
        SCOPED_TRACE(c.seconds);
        // A new player for each case, so that no timer, position or open drawing is left over from
        // the one before.
        VX_PLAYER p = library->CreatePlayer();
        Frame frame(200, 100);
        std::string name = "a" + std::to_string(index++) + ".svg";
        ASSERT_NE(library->OpenFile(p, Place(name, Moving(c.animation)).c_str()), nullptr);
        ASSERT_EQ(library->SetDisplayParam(p, frame.Display()), 0);
        ASSERT_EQ(library->Play(p), 0);
        // The times are multiples of a quarter second, which a double holds exactly, so the cast
        // to whole milliseconds loses nothing.
        Test_AdvanceClock(static_cast<ULONGLONG>(c.seconds * 1000));
        Pump();
        EXPECT_EQ(frame.FirstRedColumn(50), c.column);
        EXPECT_EQ(library->ReleasePlayer(p), 0);
    }
}

// The two ends are written in different notations, so both must be understood before they can be
// blended. Halfway, blue is still 255 and red is 127.5, and the tolerance allows for rounding
// either way.
TEST_F(PlayerTest, ColourAnimationsBlendTheirValues)
{
    Frame frame(200, 100);
    std::string drawing =
        Moving("<animateColor attributeName=\"fill\" from=\"#0000ff\" to=\"rgb(255,0,255)\" dur=\"2s\"/>");
    ASSERT_NE(library->OpenFile(player, Place("c.svg", drawing).c_str()), nullptr);
    ASSERT_EQ(library->SetDisplayParam(player, frame.Display()), 0);
    ASSERT_EQ(library->Play(player), 0);
    Test_AdvanceClock(1000);
    Pump();
    std::vector<int> bgr = frame.Pixel(10, 50);
    EXPECT_EQ(bgr[0], 255);
    EXPECT_NEAR(bgr[2], 128, 1);
}

}  // namespace
}  // namespace vt
