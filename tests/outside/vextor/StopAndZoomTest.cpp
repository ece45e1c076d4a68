// Stopping a playing drawing and zooming it about a point.
#include "VextorTestSupport.h"
#include "platform/testing.h"

namespace vt {
namespace {

// A 5x5 board of 20-unit cells, black and white, whose centre cell is red.
std::string Board()
{
    std::string cells;
    for (int row = 0; row < 5; row++)
        for (int column = 0; column < 5; column++) {
            const char *fill = row == 2 && column == 2 ? "red" : (row + column) % 2 ? "white" : "black";
            cells += "<rect x=\"" + std::to_string(column * 20) + "\" y=\"" + std::to_string(row * 20) +
                     "\" width=\"20\" height=\"20\" fill=\"" + fill + "\"/>";
        }
    return std::string(kHeader) + "width=\"100\" height=\"100\">" + cells + "</svg>";
}

const std::string kMovingSquare = std::string(kHeader) +
                                  "width=\"200\" height=\"100\"><rect x=\"0\" y=\"40\" width=\"20\" height=\"20\" "
                                  "fill=\"red\"><animate attributeName=\"x\" from=\"0\" to=\"150\" dur=\"3s\" "
                                  "fill=\"freeze\"/></rect></svg>";

struct Span {
    LONG first = -1;
    LONG last = -1;
    bool operator==(const Span &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Span &span)
{
    return out << '[' << span.first << ',' << span.last << ']';
}

// The red pixels of one row (or column) of the frame.
Span RedSpan(const Frame &frame, LONG at, bool column, LONG length)
{
    Span span;
    for (LONG i = 0; i < length; i++) {
        if (!(column ? frame.IsRed(at, i) : frame.IsRed(i, at)))
            continue;
        if (span.first < 0)
            span.first = i;
        span.last = i;
    }
    return span;
}

using StopAndZoomTest = VextorTest;

TEST_F(StopAndZoomTest, ZoomKeepsThePointInPlaceAndPanMovesTheZoomedDrawing)
{
    Frame frame(200, 200, VX_DISPLAY_FIT);  // the board fitted at 2 pixels a unit: the red cell at 80..119
    ASSERT_NE(library->OpenFile(player, Place("board.svg", Board()).c_str()), nullptr);
    ASSERT_EQ(library->SetDisplayParam(player, frame.Display()), 0);
    ASSERT_EQ(library->InvalidateRect(player, 0, 0, 200, 200), 0);
    ASSERT_EQ(RedSpan(frame, 100, false, 200), (Span{80, 119}));

    struct Case {
        int x, y, step;
        LONG at;    // the row and the column read
        Span span;  // of the red cell on them
    };
    const Case cases[] = {
        {100, 100, 1, 100, {72, 127}},  // 40 * sqrt(2) about the centre
        {100, 100, 2, 100, {60, 139}},  // twice the fitted size
        {100, 100, 0, 100, {80, 119}},  // back to the fitted drawing
        {100, 100, -2, 100, {90, 109}},
        {100, 100, -4, 100, {95, 104}},
        {100, 100, 0, 100, {80, 119}},
        {40, 40, 2, 150, {120, 199}},  // about another point: the cell moves away from it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        const int frames = frame.Frames();
        ASSERT_EQ(library->ZoomByPoint(player, c.x, c.y, c.step), 0);
        EXPECT_EQ(frame.Frames(), frames + 1);
        EXPECT_EQ(RedSpan(frame, c.at, false, 200), c.span);
        EXPECT_EQ(RedSpan(frame, c.at, true, 200), c.span);
    }
    // The point zoomed about still shows what it showed before: the black
    // cell at the board's top left corner reaches to 40.
    EXPECT_FALSE(frame.IsWhite(38, 38));
    EXPECT_TRUE(frame.IsWhite(41, 38));

    ASSERT_EQ(library->Pan(player, -30, -50), 0);
    EXPECT_EQ(RedSpan(frame, 100, false, 200), (Span{90, 169}));
    EXPECT_EQ(RedSpan(frame, 100, true, 200), (Span{70, 149}));

    // Steps out of range change nothing.
    const int frames = frame.Frames();
    for (int step : {5, -5, 100}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(library->ZoomByPoint(player, 100, 100, step), -1);
    }
    EXPECT_EQ(frame.Frames(), frames);
    EXPECT_EQ(RedSpan(frame, 100, false, 200), (Span{90, 169}));

    // A drawing opened again starts fitted.
    ASSERT_NE(library->OpenFile(player, u"\\My Documents\\board.svg"), nullptr);
    ASSERT_EQ(library->InvalidateRect(player, 0, 0, 200, 200), 0);
    EXPECT_EQ(RedSpan(frame, 100, false, 200), (Span{80, 119}));
    EXPECT_EQ(RedSpan(frame, 100, true, 200), (Span{80, 119}));
}

TEST_F(StopAndZoomTest, StopShowsTheFirstFrameAndPlayStartsAgainFromIt)
{
    Frame frame(200, 100);
    ASSERT_NE(library->OpenFile(player, Place("m.svg", kMovingSquare).c_str()), nullptr);
    ASSERT_EQ(library->SetDisplayParam(player, frame.Display()), 0);
    ASSERT_EQ(library->Play(player), 0);
    Test_AdvanceClock(1000);
    Pump();
    ASSERT_EQ(frame.FirstRedColumn(50), 50);

    ASSERT_EQ(library->Stop(player), 0);
    EXPECT_EQ(frame.Position(), 0);
    EXPECT_EQ(frame.FirstRedColumn(50), 0);
    const int frames = frame.Frames();
    Test_AdvanceClock(1000);
    Pump();
    EXPECT_EQ(frame.Frames(), frames);  // the clock stands

    // A zoom made while stopped shows the first frame and stays for playing.
    ASSERT_EQ(library->ZoomByPoint(player, 0, 50, 2), 0);
    EXPECT_EQ(frame.Position(), 0);
    EXPECT_EQ(RedSpan(frame, 50, false, 200), (Span{0, 39}));

    ASSERT_EQ(library->Play(player), 0);
    Test_AdvanceClock(500);
    Pump();
    EXPECT_EQ(frame.Position(), 500);
    EXPECT_EQ(RedSpan(frame, 50, false, 200), (Span{50, 89}));  // 25 units in, twice the size

    // Stopping a paused drawing also goes back to 0; stopping twice is fine.
    ASSERT_EQ(library->Pause(player), 0);
    ASSERT_EQ(library->Stop(player), 0);
    ASSERT_EQ(library->Stop(player), 0);
    EXPECT_EQ(frame.FirstRedColumn(50), 0);
}

TEST_F(StopAndZoomTest, RefusalsWithoutADrawingOrADisplay)
{
    int notAPlayer = 0;
    EXPECT_EQ(library->Stop(&notAPlayer), -1);
    EXPECT_EQ(library->ZoomByPoint(&notAPlayer, 0, 0, 1), -1);
    EXPECT_EQ(library->Stop(player), -1);  // nothing open
    EXPECT_EQ(library->ZoomByPoint(player, 0, 0, 1), -1);

    // Open without a display: the clock can stop, but there is nothing to
    // zoom in.
    VX_FILE file = library->OpenFile(player, Place("m.svg", kMovingSquare).c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(library->Stop(player), 0);
    EXPECT_EQ(library->ZoomByPoint(player, 0, 0, 1), -1);

    ASSERT_EQ(library->CloseFile(player, file), 0);
    EXPECT_EQ(library->Stop(player), -1);
    EXPECT_EQ(library->ZoomByPoint(player, 0, 0, 1), -1);
}

}  // namespace
}  // namespace vt
