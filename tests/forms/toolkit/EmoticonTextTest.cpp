// Short texts in small rectangles: the one-line caption's tab, line-break
// and cut rules, and the slide text renderer's one line, its bands in
// landscape and its emoticon cells. Every expectation is a picture drawn
// with plain DrawText in the same DejaVu font, so extents come from the
// font's own metrics.
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "forms/toolkit/EmoticonText.h"

using namespace toolkit_fixtures;

namespace emoticon_text_tests {

constexpr int kWidth = 240;
// Eighty rows make an eighth of the height exactly 10 rows, so the band edges in the landscape
// tests are whole numbers.
constexpr int kHeight = 80;
constexpr uint32_t kRed = 0xFF0000;

// A white canvas with a DejaVu font selected, black text on a clear ground.
class Canvas {
public:
    explicit Canvas(HFONT font) : m_target(kWidth, kHeight)
    {
        RECT all{0, 0, kWidth, kHeight};
        FillRect(Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The object that was selected before is kept so that the destructor can put it back. The
        // font belongs to the fixture and must outlive the canvas.
        m_old = SelectObject(Dc(), font);
        SetBkMode(Dc(), TRANSPARENT);
        SetTextColor(Dc(), 0);
    }
    // Runs before m_target is destroyed, so the DC still exists here. Taking the font out of it
    // matters because the fixture deletes the font later, and GDI objects must not be deleted
    // while selected.
    ~Canvas() { SelectObject(Dc(), m_old); }
    HDC Dc() const { return m_target.Dc(); }
    uint32_t At(int x, int y) const { return m_target.At(x, y); }

    // Plain DrawText of the text into the rectangle.
    void Text(const std::u16string &text, RECT rect, UINT flags) const
    {
        DrawTextW(Dc(), text.c_str(), int(text.size()), &rect, flags);
    }
    void Fill(RECT rect, uint32_t rgb) const
    {
        // Colours in these tests are 0xRRGGBB, while a COLORREF keeps red in its lowest byte.
        // 0xFF0000 is therefore taken apart into 255, 0, 0 before RGB puts it together again.
        HBRUSH brush = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        FillRect(Dc(), &rect, brush);
        DeleteObject(brush);
    }
    int Count(uint32_t rgb) const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += At(x, y) == rgb;
        return n;
    }
    bool Blank() const { return Count(0xFFFFFF) == kWidth * kHeight; }

private:
    DrawTarget m_target;
    HGDIOBJ m_old;
};

// Compares the whole canvas, not just the text's rectangle, so anything drawn outside the expected
// place counts as a difference too.
int DifferingPixels(const Canvas &a, const Canvas &b)
{
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            n += a.At(x, y) != b.At(x, y);
    return n;
}

// Tests draw once with the code under test and once by hand on a second canvas, then ask for zero
// differing pixels. Both canvases use the fixture's font, which is made after the base set-up and
// deleted before the base tear-down.
class EmoticonText : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        LOGFONTW lf{};
        // A positive height asks for the cell height, internal leading included, so a line of text
        // fits a band of 20 rows.
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lstrcpynW(lf.lfFaceName, u"DejaVu Sans", 32);
        font = CreateFontIndirectW(&lf);
    }
    void TearDown() override
    {
        // The canvases are locals of the tests and have released the font by now.
        DeleteObject(font);
        ToolkitTest::TearDown();
    }

    // Measures on a canvas of its own, so the result belongs to the same font as the drawings and
    // no test canvas is touched.
    SIZE Extent(const std::u16string &text) const
    {
        Canvas c(font);
        SIZE size{};
        GetTextExtentPoint32W(c.Dc(), text.c_str(), int(text.size()), &size);
        return size;
    }

    // A renderer with a 20 x 20 red set of ":)" (emoticons enabled).
    void LoadRedSet(CEmoticonTextRenderer &renderer) const
    {
        // The setting and the files have to be in place before LoadEmoticons, which fails without
        // either.
        SetUiSetting(u"SupportEmoticon", 1);
        WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}}, SolidGif(20, 20, kRed));
        // ASSERT needs a function returning void, and a failure leaves just this helper: the
        // calling test carries on.
        ASSERT_TRUE(renderer.LoadEmoticons());
        ASSERT_EQ(renderer.GetCellSize().cx, 20);
        ASSERT_EQ(renderer.GetCellSize().cy, 20);
    }

    HFONT font = nullptr;
};

TEST_F(EmoticonText, TheCaptionRuleAsATable)
{
    // Widths are taken from the font rather than written down, so the cases sit exactly on the
    // limit. A rectangle as wide as "abc..." must cut "abcdefgh" to just that.
    const SIZE abcDots = Extent(u"abc...");
    const SIZE abc = Extent(u"abc");
    const struct {
        const char *name;
        std::u16string text;
        // Zero, a negative count and a count past the end all stand for the whole text; 3 of
        // "abcdef" takes "abc".
        int count;
        int width;
        std::u16string shown;
    } cases[] = {
        {"a tab is eight blanks", u"a\tb", -1, kWidth, u"a        b"},
        {"a break inside gets ... before it", u"one\r\ntwo", 0, kWidth, u"one...\r\ntwo"},
        {"a break ending the text goes", u"one\r\n", 0, kWidth, u"one"},
        {"both rules together", u"one\r\ntwo\r\n", 0, kWidth, u"one...\r\ntwo"},
        {"a count takes the first characters", u"abcdef", 3, kWidth, u"abc"},
        {"a count past the end is the whole text", u"abcdef", 100, kWidth, u"abcdef"},
        {"a text that fits exactly is not cut", u"abc", 0, abc.cx, u"abc"},
        {"a wider text keeps what leaves room for ...", u"abcdefgh", 0, abcDots.cx, u"abc..."},
        {"one character is kept however narrow", u"Wide", 0, 3, u"W..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RECT rect{4, 10, 4 + c.width, 40};
        Canvas drawn(font);
        Canvas expected(font);
        // DT_NOCLIP matters for the 3-pixel case, where "W..." runs far past the rectangle and
        // would otherwise be cut off in both pictures.
        Ui_DrawTextEllipsis(drawn.Dc(), &rect, c.text.c_str(), c.count, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        expected.Text(c.shown, rect, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        EXPECT_EQ(DifferingPixels(drawn, expected), 0);
        // Two empty pictures would also be equal, so this makes sure something was drawn.
        EXPECT_FALSE(drawn.Blank());

        // The caller's flags reach DrawText: measured, the lines are the
        // ones the shown text has.
        RECT measured = rect;
        RECT wanted = rect;
        // DT_SINGLELINE is left out this time, so "one...\r\ntwo" has to measure as two lines
        // high. Both rectangles start at the same width and must end with the same right and
        // bottom edges.
        int height = Ui_DrawTextEllipsis(drawn.Dc(), &measured, c.text.c_str(), c.count, DT_CALCRECT);
        EXPECT_EQ(height, DrawTextW(expected.Dc(), c.shown.c_str(), int(c.shown.size()), &wanted, DT_CALCRECT));
        EXPECT_EQ(measured.right, wanted.right);
        EXPECT_EQ(measured.bottom, wanted.bottom);
    }
}

// No screen is set, so the fixture's starting screen has to be a portrait one. In portrait one
// line is shown whatever the text holds, and "..." stands for the lines left out.
TEST_F(EmoticonText, OneLineOfPlainTextInPortrait)
{
    const struct {
        const char *name;
        std::u16string text;
        int width;
        UINT flags;
        std::u16string shown;
        // These are the flags the renderer is expected to hand to DrawText, not the caller's: a
        // case that passes 0 still expects DT_NOPREFIX, without which "&a" would lose its "&".
        UINT shownFlags;
    } cases[] = {
        {"a tab is eight blanks", u"a\tb", kWidth, 0, u"a        b", DT_NOPREFIX},
        {"two lines show the first and ...", u"first\r\nsecond", kWidth, 0, u"first...", DT_NOPREFIX},
        {"centred: centred, not clipped", u"first\r\nsecond", kWidth, DT_CENTER, u"first...", 0x905},
        {"a character wider than the rectangle", u"W", 4, DT_CENTER, u"W...", 0x905},
        {"no prefix characters", u"&a", kWidth, 0, u"&a", DT_NOPREFIX},
    };
    // One renderer serves the whole table, so nothing from one call, such as its line count, may
    // leak into the next.
    CEmoticonTextRenderer renderer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(font);
        Canvas expected(font);
        // The rectangle is centred on the canvas: a width of 4 gives columns 118 to 122, which
        // leaves room on both sides for text that overhangs it.
        RECT rect{(kWidth - c.width) / 2, 20, (kWidth - c.width) / 2 + c.width, 60};
        EXPECT_TRUE(renderer.DrawText(drawn.Dc(), rect.left, rect.top, rect.right, rect.bottom, c.text.c_str(), c.flags,
                                      FALSE, 0xFFFFFF, FALSE));
        expected.Text(c.shown, rect, c.shownFlags);
        EXPECT_EQ(DifferingPixels(drawn, expected), 0);
        EXPECT_EQ(renderer.GetLineCount(), 1);
    }
}

TEST_F(EmoticonText, LandscapeGivesOneTwoOrThreeBands)
{
    // Wider than high is what brings in the bands. The same two-line text in portrait would show
    // its first line and "...".
    Auto_SetScreen(320, 240, 96);
    // The rectangle for the split case is exactly as wide as three letters, so six letters have to
    // break into three and three.
    const int www = Extent(u"WWW").cx;
    // Bands of an 80-pixel rectangle at its top: eighths 2-4 and 4-6 for two
    // lines, 1-3, 3-5 and 5-7 for three.
    const RECT whole{0, 0, kWidth, kHeight};
    const RECT two[] = {{0, 20, kWidth, 40}, {0, 40, kWidth, 60}};
    const RECT three[] = {{0, 10, kWidth, 30}, {0, 30, kWidth, 50}, {0, 50, kWidth, 70}};
    const struct {
        const char *name;
        std::u16string text;
        int width;
        BOOL singleLine;
        int lines;
        // The text expected in each band, one entry per line. In the four-line case "three..."
        // carries dots although it would fit the width, because they stand for the line that was
        // dropped. Three leading breaks leave nothing but "..." on a single line.
        std::vector<std::u16string> shown;
    } cases[] = {
        {"one line", u"one", kWidth, FALSE, 1, {u"one"}},
        {"two lines", u"one\r\ntwo", kWidth, FALSE, 2, {u"one", u"two"}},
        {"a break ending line 1 makes a second line", u"one\r\n", kWidth, FALSE, 2, {u"one", u""}},
        {"split by width", u"WWWWWW", www, FALSE, 2, {u"WWW", u"WWW"}},
        {"three lines", u"one\r\ntwo\r\nthree", kWidth, FALSE, 3, {u"one", u"two", u"three"}},
        {"the rest is cut with ...", u"one\r\ntwo\r\nthree\r\nfour", kWidth, FALSE, 3, {u"one", u"two", u"three..."}},
        {"single-line keeps the first line", u"one\r\ntwo", kWidth, TRUE, 1, {u"one..."}},
        {"three breaks first keep an empty first line", u"\r\n\r\n\r\nfour", kWidth, FALSE, 1, {u"..."}},
    };
    CEmoticonTextRenderer renderer;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(font);
        Canvas expected(font);
        renderer.DrawText(drawn.Dc(), 0, 0, c.width, kHeight, c.text.c_str(), 0, FALSE, 0xFFFFFF, c.singleLine);
        EXPECT_EQ(renderer.GetLineCount(), c.lines);
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // A single line gets the whole rectangle rather than a band, so it starts at row 0
            // instead of row 20.
            RECT band = c.lines == 1 ? whole : c.lines == 2 ? two[i] : three[i];
            band.right = c.width;
            expected.Text(c.shown[i], band, DT_NOPREFIX);
        }
        EXPECT_EQ(DifferingPixels(drawn, expected), 0);
    }
}

TEST_F(EmoticonText, BandTextsLoseTheirCentring)
{
    Auto_SetScreen(320, 240, 96);
    CEmoticonTextRenderer renderer;
    Canvas drawn(font);
    Canvas expected(font);
    // DT_CENTER is passed, yet both expected lines start at the left edge: with two bands the flag
    // no longer centres the text, though the drawing is still not clipped.
    renderer.DrawText(drawn.Dc(), 0, 0, kWidth, kHeight, u"one\r\ntwo", DT_CENTER, FALSE, 0xFFFFFF, FALSE);
    expected.Text(u"one", RECT{0, 20, kWidth, 40}, DT_NOCLIP | DT_NOPREFIX);
    expected.Text(u"two", RECT{0, 40, kWidth, 60}, DT_NOCLIP | DT_NOPREFIX);
    EXPECT_EQ(DifferingPixels(drawn, expected), 0);
}

TEST_F(EmoticonText, CodesOfA20By20SetAreDrawnAs20By20Cells)
{
    CEmoticonTextRenderer renderer;
    LoadRedSet(renderer);
    // The cell starts where the text before it ends, so the expected columns are built from
    // measured widths: "a", then 20 pixels of cell, then "b", then the second cell.
    const int a = Extent(u"a").cx;
    Canvas drawn(font);
    Canvas expected(font);
    // The text runs at the top (no single-line flag reaches DrawText), the
    // cell is centred in the 40-pixel line: rows 30-49.
    renderer.DrawText(drawn.Dc(), 0, 20, kWidth, 60, u"a:)b:)", 0, TRUE, 0xFFFFFF, FALSE);
    expected.Text(u"a", RECT{0, 20, kWidth, 60}, 0x804);
    expected.Fill(RECT{a, 30, a + 20, 50}, kRed);
    expected.Text(u"b", RECT{a + 20, 20, kWidth, 60}, 0x804);
    const int b = Extent(u"b").cx;
    expected.Fill(RECT{a + 20 + b, 30, a + 40 + b, 50}, kRed);
    EXPECT_EQ(DifferingPixels(drawn, expected), 0);
    // Two full cells are 800 red pixels, so neither is clipped or drawn over by the text beside
    // it.
    EXPECT_EQ(drawn.Count(kRed), 2 * 20 * 20);

    // Centred: the line moves right by half of what it leaves free.
    Canvas centred(font);
    Canvas centredExpected(font);
    renderer.DrawText(centred.Dc(), 0, 20, kWidth, 60, u":)", DT_CENTER, TRUE, 0xFFFFFF, FALSE);
    // The line is just one cell, so it starts at (240 - 20) / 2 = 110 and ends at 130.
    centredExpected.Fill(RECT{(kWidth - 20) / 2, 30, (kWidth - 20) / 2 + 20, 50}, kRed);
    EXPECT_EQ(DifferingPixels(centred, centredExpected), 0);

    // Emoticons off for this call: the codes stay text.
    Canvas off(font);
    Canvas offExpected(font);
    // The set is still loaded here; the FALSE for this one call is enough to keep the codes as
    // text.
    renderer.DrawText(off.Dc(), 0, 20, kWidth, 60, u"a:)b", 0, FALSE, 0xFFFFFF, FALSE);
    offExpected.Text(u"a:)b", RECT{0, 20, kWidth, 60}, DT_NOPREFIX);
    EXPECT_EQ(DifferingPixels(off, offExpected), 0);
}

TEST_F(EmoticonText, ASetThatFailsToLoadLeavesTheCodesAsText)
{
    SetUiSetting(u"SupportEmoticon", 1);
    CEmoticonTextRenderer renderer;
    // The setting is on but no set was written, so loading fails for lack of files.
    EXPECT_FALSE(renderer.LoadEmoticons());
    EXPECT_FALSE(renderer.IsEnabled());
    Canvas drawn(font);
    Canvas expected(font);
    // Emoticons are asked for, but the renderer is not enabled after the failed load. It has to
    // draw the codes as plain text rather than drop them or refuse the call.
    renderer.DrawText(drawn.Dc(), 0, 20, kWidth, 60, u"a:)b", 0, TRUE, 0xFFFFFF, FALSE);
    expected.Text(u"a:)b", RECT{0, 20, kWidth, 60}, DT_NOPREFIX);
    EXPECT_EQ(DifferingPixels(drawn, expected), 0);

    // With the setting off no set is even looked for.
    SetUiSetting(u"SupportEmoticon", 0);
    // The files exist this time, which leaves the setting as the one reason for the failure.
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "smile.gif"}}, SolidGif(20, 20, kRed));
    EXPECT_FALSE(renderer.LoadEmoticons());
    EXPECT_FALSE(renderer.IsEnabled());
}

// A cell is drawn when "..." would still fit after it, even if nothing follows in the text. At a +
// 20 + dots the emoticon appears without dots; one pixel less and "..." takes its place, although
// the cell alone would have fitted.
TEST_F(EmoticonText, LessThanACellLeftShowsEllipsisInsteadOfTheEmoticon)
{
    CEmoticonTextRenderer renderer;
    LoadRedSet(renderer);
    const int a = Extent(u"a").cx;
    const int dots = Extent(u"...").cx;
    const struct {
        const char *name;
        int right;
        int cells;
        std::u16string shown;
    } cases[] = {
        {"room for the cell and ...", a + 20 + dots, 1, u"a"},
        {"one pixel short", a + 19 + dots, 0, u"a..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Canvas drawn(font);
        Canvas expected(font);
        renderer.DrawText(drawn.Dc(), 0, 20, c.right, 60, u"a:)", 0, TRUE, 0xFFFFFF, FALSE);
        expected.Text(c.shown, RECT{0, 20, c.right, 60}, 0x804);
        if (c.cells)
            expected.Fill(RECT{a, 30, a + 20, 50}, kRed);
        // One cell is 20 x 20 = 400 pixels. The one-pixel-short case must have no red at all, not
        // a clipped emoticon.
        EXPECT_EQ(drawn.Count(kRed), c.cells * 400);
        EXPECT_EQ(DifferingPixels(drawn, expected), 0);
    }
}

TEST_F(EmoticonText, EmoticonLinesInPortraitAndInLandscapeBands)
{
    CEmoticonTextRenderer renderer;
    LoadRedSet(renderer);
    const int a = Extent(u"a").cx;

    // Portrait: the first line and "...".
    Canvas portrait(font);
    Canvas portraitExpected(font);
    renderer.DrawText(portrait.Dc(), 0, 0, kWidth, kHeight, u"a:)\r\nb", 0, TRUE, 0xFFFFFF, FALSE);
    portraitExpected.Text(u"a", RECT{0, 0, kWidth, kHeight}, 0x804);
    // The line has the full 80 rows, so the cell starts at (80 - 20) / 2 = 30.
    portraitExpected.Fill(RECT{a, 30, a + 20, 50}, kRed);
    // The dots for the second line follow the cell directly, at a + 20, and the line counts as
    // cut.
    portraitExpected.Text(u"...", RECT{a + 20, 0, kWidth, kHeight}, 0x804);
    EXPECT_EQ(DifferingPixels(portrait, portraitExpected), 0);
    EXPECT_TRUE(renderer.IsCut());

    // Landscape: two bands of 20 rows, the cell filling the first.
    Auto_SetScreen(320, 240, 96);
    Canvas bands(font);
    Canvas bandsExpected(font);
    // The same call as in portrait; just the screen has changed. Both lines now have a band, so
    // nothing is cut and no dots are drawn.
    renderer.DrawText(bands.Dc(), 0, 0, kWidth, kHeight, u"a:)\r\nb", 0, TRUE, 0xFFFFFF, FALSE);
    EXPECT_EQ(renderer.GetLineCount(), 2);
    EXPECT_FALSE(renderer.IsCut());
    bandsExpected.Text(u"a", RECT{0, 20, kWidth, 40}, 0x804);
    // The band is as high as the cell, so centring moves it by nothing: it fills rows 20 to 39.
    bandsExpected.Fill(RECT{a, 20, a + 20, 40}, kRed);
    bandsExpected.Text(u"b", RECT{0, 40, kWidth, 60}, 0x804);
    EXPECT_EQ(DifferingPixels(bands, bandsExpected), 0);

    // Each code is one cell when a line is split by width.
    Canvas split(font);
    // Two cells take 40 of the 50 pixels and a third would need 60, so the break comes after the
    // second code. A code is not split between its two characters. The lines keep the codes
    // themselves, not spaces in their place.
    renderer.DrawText(split.Dc(), 0, 0, 50, kHeight, u":):):)", 0, TRUE, 0xFFFFFF, FALSE);
    EXPECT_EQ(renderer.GetLineCount(), 2);
    EXPECT_EQ(std::u16string(renderer.GetLine1()), u":):)");
    EXPECT_EQ(std::u16string(renderer.GetLine2()), u":)");
}

}  // namespace emoticon_text_tests
