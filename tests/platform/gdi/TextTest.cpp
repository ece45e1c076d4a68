// Fonts, metrics and extents, ExtTextOutW and DrawTextW. Expected numbers
// come from the metrics and extents the API reports.
#include "GdiFixture.h"

#include <cstdlib>
#include <filesystem>

namespace gditest {
namespace {

constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// Selects a font into a DC for the scope.
class Selected {
public:
    // Takes ownership of the font: it is normally created right in the argument, and no one else
    // deletes it.
    Selected(HDC dc, HFONT font) : m_dc(dc), m_font(font), m_old(SelectObject(dc, font)) {}
    ~Selected()
    {
        // The former font goes back first, so that the DC does not hold the font when it is
        // deleted. With two of these in one scope the later one is destroyed first and hands back
        // the earlier one's font.
        SelectObject(m_dc, m_old);
        DeleteObject(m_font);
    }
    // A copy would restore and delete the same font a second time.
    Selected(const Selected &) = delete;
    Selected &operator=(const Selected &) = delete;

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_old;
};

// Reports a failure without stopping the test, since the fatal assertions cannot be used in a
// function that returns a value. The metrics are zeros unless the call fills them.
TEXTMETRICW Metrics(HDC dc)
{
    TEXTMETRICW tm{};
    EXPECT_TRUE(GetTextMetricsW(dc, &tm));
    return tm;
}

// The length is in UTF-16 units, so a character outside the basic plane counts as two.
SIZE Extent(HDC dc, const std::u16string &text)
{
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size));
    return size;
}

class Text : public ::testing::Test {
protected:
    // The screen is shared by all tests and one of them switches it to 192 DPI, which changes
    // default font heights. Setting it before and after each test keeps the order of tests from
    // mattering.
    void SetUp() override { plat::wm::SetScreen(plat::wm::Screen{240, 320, 96}); }
    void TearDown() override { plat::wm::SetScreen(plat::wm::Screen{240, 320, 96}); }
};

TEST_F(Text, TheThreeExtentsAgree)
{
    Canvas c(8, 8);
    const std::u16string samples[] = {u"Hello, world", u"Größe ÄÖÜ", u"iiiWWW", u"中文 text", u"\U0001F600x"};
    for (LPCWSTR face : {u"Tahoma", u"Courier New", u"Times New Roman"}) {
        Selected font(c.Dc(), MakeFont(face, -13));
        TEXTMETRICW tm = Metrics(c.Dc());
        for (const std::u16string &s : samples) {
            SIZE point = Extent(c.Dc(), s);
            // One running width per UTF-16 unit; the last entry is therefore the width of the
            // whole string.
            std::vector<int> partial(s.size());
            SIZE ex{};
            int fit = -1;
            // The limit is far wider than any sample, so all units must fit.
            ASSERT_TRUE(GetTextExtentExPointW(c.Dc(), s.c_str(), int(s.size()), 10000, &fit, partial.data(), &ex));
            // Starts away from the origin with a size of 1 by 1, so the measured size must replace
            // the old one; the checks compare differences of edges, not the edges themselves.
            RECT calc{5, 7, 6, 8};
            int height = DrawTextW(c.Dc(), s.c_str(), int(s.size()), &calc, DT_CALCRECT | DT_SINGLELINE);
            EXPECT_GT(point.cx, 0);
            EXPECT_EQ(ex.cx, point.cx);
            EXPECT_EQ(partial.back(), point.cx);
            EXPECT_EQ(calc.right - calc.left, point.cx);
            EXPECT_EQ(fit, int(s.size()));
            EXPECT_EQ(point.cy, tm.tmHeight);
            EXPECT_EQ(height, tm.tmHeight);
            EXPECT_EQ(calc.bottom - calc.top, tm.tmHeight);
        }
    }
}

TEST_F(Text, FitCountsStopAtTheFirstCharacterPastTheLimit)
{
    Canvas c(8, 8);
    const std::u16string s = u"The quick brown fox";
    std::vector<int> partial(s.size());
    // Without a place for the fit count the limit of 0 does not apply, and the widths of all
    // characters are filled in.
    ASSERT_TRUE(GetTextExtentExPointW(c.Dc(), s.c_str(), int(s.size()), 0, nullptr, partial.data(), nullptr));
    for (size_t k = 1; k < s.size(); ++k) {
        ASSERT_GE(partial[k], partial[k - 1]);
        int fit = -1;
        // A width that is exactly reached still fits: at the limit partial[k] the characters 0 to
        // k count, which makes k + 1. One pixel less loses the last of them.
        GetTextExtentExPointW(c.Dc(), s.c_str(), int(s.size()), partial[k], &fit, nullptr, nullptr);
        EXPECT_EQ(fit, int(k) + 1) << k;
        GetTextExtentExPointW(c.Dc(), s.c_str(), int(s.size()), partial[k] - 1, &fit, nullptr, nullptr);
        EXPECT_EQ(fit, int(k)) << k;
    }
    int fit = -1;
    GetTextExtentExPointW(c.Dc(), s.c_str(), int(s.size()), -1, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 0);
    // A surrogate pair fits as a whole.
    const std::u16string pair = u"a\U0001F600";
    // Reuses the array from above, whose 19 entries are more than the three needed here.
    ASSERT_TRUE(GetTextExtentExPointW(c.Dc(), pair.c_str(), 3, 0, nullptr, partial.data(), nullptr));
    // Both halves of the pair report the width after the whole character. One pixel less than that
    // must therefore leave just the "a", a count of 1 and not 2.
    EXPECT_EQ(partial[1], partial[2]);
    GetTextExtentExPointW(c.Dc(), pair.c_str(), 3, partial[2] - 1, &fit, nullptr, nullptr);
    EXPECT_EQ(fit, 1);
    // A missing string and a negative length are refused.
    EXPECT_FALSE(GetTextExtentExPointW(c.Dc(), nullptr, 3, 0, &fit, nullptr, nullptr));
    EXPECT_FALSE(GetTextExtentPoint32W(c.Dc(), s.c_str(), -2, nullptr));
}

TEST_F(Text, HeightsFollowTheSignOfLfHeight)
{
    Canvas c(8, 8);
    TEXTMETRICW system = Metrics(c.Dc());  // SYSTEM_FONT: 12 pixels at 96 DPI
    EXPECT_EQ(system.tmHeight, system.tmAscent + system.tmDescent);
    // Cell height less internal leading is the em size, the measure used for the negative heights
    // below as well.
    EXPECT_EQ(system.tmHeight - system.tmInternalLeading, 12);
    {
        // The dialogs' "Tahoma" 9 points is the same font.
        Selected font(c.Dc(), MakeFont(u"Tahoma", -12));
        TEXTMETRICW tm = Metrics(c.Dc());
        EXPECT_EQ(tm.tmHeight, system.tmHeight);
        EXPECT_EQ(tm.tmAveCharWidth, system.tmAveCharWidth);
        // The lambda swaps in the system font, measures and swaps back, so the comparison holds
        // whichever argument is evaluated first.
        EXPECT_EQ(Extent(c.Dc(), u"Tahoma").cx, [&] {
            HGDIOBJ f = SelectObject(c.Dc(), GetStockObject(SYSTEM_FONT));
            int cx = Extent(c.Dc(), u"Tahoma").cx;
            SelectObject(c.Dc(), f);
            return cx;
        }());
    }
    for (LONG em : {8, 13, 20, 31}) {
        // A negative height asks for an em size: -13 must give a font whose height without
        // internal leading is 13, whatever the full cell comes to.
        Selected font(c.Dc(), MakeFont(u"", -em));
        TEXTMETRICW tm = Metrics(c.Dc());
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, em);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        EXPECT_EQ(tm.tmAveCharWidth, Extent(c.Dc(), u"x").cx);
    }
    for (LONG cell : {10, 16, 23, 40}) {
        // A positive height limits the whole cell. The two checks together pin down the largest
        // font that fits: this one is no taller than asked, and the one with an em size one pixel
        // larger is too tall.
        Selected font(c.Dc(), MakeFont(u"Tahoma", cell));
        TEXTMETRICW tm = Metrics(c.Dc());
        EXPECT_LE(tm.tmHeight, cell);
        // The next em size up would be taller than asked.
        Selected bigger(c.Dc(), MakeFont(u"Tahoma", -(tm.tmHeight - tm.tmInternalLeading + 1)));
        EXPECT_GT(Metrics(c.Dc()).tmHeight, cell) << cell;
    }
    // 0 means 12 pixels at 96 DPI, scaled.
    plat::wm::SetScreen(plat::wm::Screen{480, 640, 192});
    Selected font(c.Dc(), MakeFont(u"Tahoma", 0));
    TEXTMETRICW tm = Metrics(c.Dc());
    // 12 * 192 / 96 = 24: the default height grows with the screen's DPI.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 24);
}

TEST_F(Text, FacesWeightsAndItalicsMapToTheDejaVuFiles)
{
    Canvas c(8, 8);
    // Makes a font from scratch for each measurement and deletes it on return. Equal widths of the
    // same sample are taken as the sign that two requests led to the same font file.
    auto width = [&](LPCWSTR face, LONG weight, const std::u16string &s, BYTE pitch = 0) {
        LOGFONTW lf{};
        lf.lfHeight = -14;
        lf.lfWeight = weight;
        lf.lfPitchAndFamily = pitch;
        // Copies at most LF_FACESIZE units including the terminator, so a longer face name would
        // be cut and not overrun the field.
        lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
        Selected font(c.Dc(), CreateFontIndirectW(&lf));
        return Extent(c.Dc(), s).cx;
    };
    const std::u16string sample = u"Wide and iii";
    int sans = width(u"Tahoma", FW_NORMAL, sample);
    EXPECT_EQ(width(u"Arial", FW_NORMAL, sample), sans);
    EXPECT_EQ(width(u"", FW_NORMAL, sample), sans);
    // Fixed pitch: every character as wide as the next.
    EXPECT_EQ(width(u"Courier New", FW_NORMAL, u"iiii"), width(u"Courier New", FW_NORMAL, u"WWWW"));
    // Without a face name the pitch flag alone must lead to the fixed-width font.
    EXPECT_EQ(width(u"", FW_NORMAL, u"iiii", FIXED_PITCH), width(u"", FW_NORMAL, u"WWWW", FIXED_PITCH));
    // The counterpart: in a proportional font the two strings differ, so the equal widths above
    // mean something.
    EXPECT_NE(width(u"Tahoma", FW_NORMAL, u"iiii"), width(u"Tahoma", FW_NORMAL, u"WWWW"));
    int serif = width(u"Times New Roman", FW_NORMAL, sample);
    EXPECT_NE(serif, sans);
    EXPECT_EQ(width(u"Georgia", FW_NORMAL, sample), serif);
    // 600 and up takes the bold file.
    EXPECT_EQ(width(u"Tahoma", 599, sample), sans);
    // FW_SEMIBOLD is 600, one above the weight that still measured like the normal font.
    EXPECT_GT(width(u"Tahoma", FW_SEMIBOLD, sample), sans);

    Selected mono(c.Dc(), MakeFont(u"Courier New", -14));
    // The flag works against its name: a set bit means variable pitch, so a fixed-width font must
    // have it clear.
    EXPECT_EQ(Metrics(c.Dc()).tmPitchAndFamily & TMPF_FIXED_PITCH, 0);

    // Italic slants the same advances.
    Canvas upright(60, 24);
    Canvas slanted(60, 24);
    upright.Fill(kPaper);
    slanted.Fill(kPaper);
    Selected a(upright.Dc(), MakeFont(u"Tahoma", -16));
    Selected b(slanted.Dc(), MakeFont(u"Tahoma", -16, FW_NORMAL, true));
    EXPECT_EQ(Extent(upright.Dc(), u"Italic").cx, Extent(slanted.Dc(), u"Italic").cx);
    EXPECT_EQ(Metrics(slanted.Dc()).tmItalic, 1);
    ExtTextOutW(upright.Dc(), 2, 2, 0, nullptr, u"Italic", 6, nullptr);
    ExtTextOutW(slanted.Dc(), 2, 2, 0, nullptr, u"Italic", 6, nullptr);
    // Equal extents alone would also hold if italics were ignored, so the drawn pixels have to
    // differ too, by more than a handful.
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 60; ++x)
            differing += upright.Pixel(x, y) != slanted.Pixel(x, y);
    EXPECT_GT(differing, 10);
}

TEST_F(Text, TessalyFontDirOverridesTheFontFolder)
{
    std::string mono;
    for (const char *candidate : {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                  "/usr/share/fonts/dejavu/DejaVuSansMono.ttf"})
        if (std::filesystem::exists(candidate))
            mono = candidate;
    // The usual folders differ between systems; without the file there is nothing to tell the two
    // folders apart with, so the test is skipped.
    if (mono.empty())
        GTEST_SKIP() << "no DejaVuSansMono.ttf in the usual folders";
    // A folder whose "DejaVuSans.ttf" is really the monospaced face.
    char pattern[] = "/tmp/tessaly-fonts-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable array, and the folder
    // name can be read from it only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::filesystem::copy_file(mono, folder + "/DejaVuSans.ttf");
    Canvas c(8, 8);
    // Creates its font inside, so the measurements before and after the variable is removed do not
    // share one.
    auto widths = [&c] {
        Selected font(c.Dc(), MakeFont(u"Tahoma", -14));
        return std::make_pair(Extent(c.Dc(), u"iiii").cx, Extent(c.Dc(), u"WWWW").cx);
    };
    setenv("TESSALY_FONT_DIR", folder.c_str(), 1);
    auto overridden = widths();
    // Variable and folder are both gone before the checks, and the second measurement runs without
    // them.
    unsetenv("TESSALY_FONT_DIR");
    std::filesystem::remove_all(folder);
    // The monospaced file under the other name gives "iiii" and "WWWW" the same width; once the
    // override is gone, the proportional font makes the first one narrower again.
    EXPECT_EQ(overridden.first, overridden.second);
    auto built = widths();
    EXPECT_LT(built.first, built.second);
}

TEST_F(Text, CharactersDejaVuLacksComeFromTheFallbackFont)
{
    Canvas c(80, 30);
    c.Fill(kPaper);
    // Without a filled background just the glyphs leave the paper colour, so the ink bounds
    // describe the characters and not their cells.
    SetBkMode(c.Dc(), TRANSPARENT);
    const std::u16string cjk = u"中文";
    SIZE size = Extent(c.Dc(), cjk);
    EXPECT_GT(size.cx, Extent(c.Dc(), u"ii").cx);
    ASSERT_TRUE(ExtTextOutW(c.Dc(), 2, 2, 0, nullptr, cjk.c_str(), UINT(cjk.size()), nullptr));
    RECT ink = c.InkBounds(kPaper);
    EXPECT_GE(ink.left, 2);
    // Allows one pixel past the measured width, since the edge of a glyph may reach slightly
    // beyond its advance.
    EXPECT_LE(ink.right, 2 + size.cx + 1);
    // Two different glyphs, not the same missing-glyph box twice.
    Canvas first(80, 30);
    first.Fill(kPaper);
    SetBkMode(first.Dc(), TRANSPARENT);
    ExtTextOutW(first.Dc(), 2, 2, 0, nullptr, u"中中", 2, nullptr);
    // Both strings begin with the same character at the same place, so the difference has to come
    // from the second one. A shared replacement box would leave the pictures equal.
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            differing += c.Pixel(x, y) != first.Pixel(x, y);
    EXPECT_GT(differing, 10);
}

TEST_F(Text, ExtTextOutFillsOpaqueCellsAndHonoursClipAndSpacing)
{
    Canvas c(120, 40);
    c.Fill(kPaper);
    TEXTMETRICW tm = Metrics(c.Dc());
    SetBkColor(c.Dc(), kYellow);
    SetTextColor(c.Dc(), kInk);
    const std::u16string s = u"Cells";
    SIZE size = Extent(c.Dc(), s);
    ASSERT_TRUE(ExtTextOutW(c.Dc(), 10, 5, 0, nullptr, s.c_str(), UINT(s.size()), nullptr));  // OPAQUE by default
    // The area an opaque text call paints: as wide as the measured extent and one text height
    // tall, from the point given to the call.
    RECT cell{10, 5, 10 + size.cx, 5 + tm.tmHeight};
    int cellArea = size.cx * tm.tmHeight;
    // Glyph pixels blend black over yellow, so nothing in the cell stays white
    // and nothing outside changes.
    EXPECT_EQ(c.Count(kPaper, cell), 0);
    EXPECT_EQ(c.Count(kPaper), 120 * 40 - cellArea);
    // Thin strokes leave most of the cell in plain background, while the next check asks for some
    // pixels in the full text colour.
    EXPECT_GT(c.Count(kYellow, cell), cellArea / 2);
    EXPECT_GT(c.Count(kInk, cell), 0);

    // Transparent: only glyph pixels change; ETO_OPAQUE fills the rectangle anyway.
    c.Fill(kPaper);
    SetBkMode(c.Dc(), TRANSPARENT);
    ExtTextOutW(c.Dc(), 10, 5, 0, nullptr, s.c_str(), UINT(s.size()), nullptr);
    EXPECT_EQ(c.Count(kYellow), 0);
    RECT box{0, 20, 30, 40};
    // No string and a length of 0: the call fills the rectangle alone, 30 * 20 = 600 pixels,
    // although the background mode is transparent.
    ExtTextOutW(c.Dc(), 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
    EXPECT_EQ(c.Count(kYellow), 600);

    // Clipped to a rectangle that cuts the text.
    c.Fill(kPaper);
    // Half the text's width, so that the clip has something to cut off. The ink must end inside
    // it, yet there must be some.
    RECT clip{10, 5, 10 + size.cx / 2, 5 + tm.tmHeight};
    ExtTextOutW(c.Dc(), 10, 5, ETO_CLIPPED, &clip, s.c_str(), UINT(s.size()), nullptr);
    RECT ink = c.InkBounds(kPaper);
    EXPECT_LE(ink.right, clip.right);
    EXPECT_GT(ink.right, clip.left);

    // lpDx spaces the cells.
    c.Fill(kPaper);
    SetBkMode(c.Dc(), OPAQUE);
    // One distance per character, so the five cells cover 5 * 20 = 100 pixels. The background must
    // fill the added space as well, and the 20 columns after it stay untouched.
    const int dx[5] = {20, 20, 20, 20, 20};
    ExtTextOutW(c.Dc(), 0, 0, 0, nullptr, s.c_str(), 5, dx);
    EXPECT_EQ(c.Count(kPaper, RECT{0, 0, 100, tm.tmHeight}), 0);
    EXPECT_EQ(c.Count(kPaper, RECT{100, 0, 120, 40}), 20 * 40);
}

TEST_F(Text, DrawTextAlignsLikeTextPlacedAtTheMeasuredPosition)
{
    TEXTMETRICW tm;
    const std::u16string s = u"Align me";
    // Placed off the origin and away from the canvas edges, so a position that ignores the left or
    // top side would show.
    const RECT box{7, 3, 113, 37};
    struct Case {
        UINT format;
        bool centred;
        bool right;
    } cases[] = {{DT_LEFT, false, false}, {DT_CENTER, true, false}, {DT_RIGHT, false, true}};
    for (const Case &k : cases) {
        for (UINT vertical : {DT_TOP, DT_VCENTER, DT_BOTTOM}) {
            Canvas drawn(120, 40);
            Canvas placed(120, 40);
            drawn.Fill(kPaper);
            placed.Fill(kPaper);
            tm = Metrics(drawn.Dc());
            SIZE size = Extent(drawn.Dc(), s);
            RECT r = box;
            // A length of -1 means that the text ends at its terminator. The vertical alignments
            // apply to single lines, hence DT_SINGLELINE.
            int height = DrawTextW(drawn.Dc(), s.c_str(), -1, &r, k.format | vertical | DT_SINGLELINE);
            EXPECT_EQ(height, tm.tmHeight);
            // Centring halves the free space in whole pixels: a text 51 wide in the box of 106
            // leaves 55, so it starts 27 to the right of the box's left side, at 34.
            int x = k.centred ? box.left + (box.right - box.left - size.cx) / 2
                              : k.right ? box.right - size.cx : box.left;
            int y = vertical == DT_VCENTER ? box.top + (box.bottom - box.top - tm.tmHeight) / 2
                    : vertical == DT_BOTTOM ? box.bottom - tm.tmHeight : box.top;
            ExtTextOutW(placed.Dc(), x, y, 0, nullptr, s.c_str(), UINT(s.size()), nullptr);
            int differing = 0;
            for (int py = 0; py < 40; ++py)
                for (int px = 0; px < 120; ++px)
                    differing += drawn.Pixel(px, py) != placed.Pixel(px, py);
            EXPECT_EQ(differing, 0) << k.format << " " << vertical;
            // Two blank canvases would also be equal, so some ink is required.
            EXPECT_GT(drawn.Count(kInk), 0);
        }
    }
}

TEST_F(Text, DrawTextBreaksLinesAndWrapsAtSpaces)
{
    Canvas c(200, 100);
    c.Fill(kPaper);
    TEXTMETRICW tm = Metrics(c.Dc());
    int two = Extent(c.Dc(), u"aaa bbb").cx;
    // Two pixels wider than the first two words, which leaves no room for the third; the text must
    // break before "ccc".
    RECT r{0, 0, two + 2, 100};
    const std::u16string s = u"aaa bbb ccc";
    RECT calc = r;
    // Measures without drawing, on a copy of the rectangle because the call changes it; the same
    // text is then drawn into the original.
    EXPECT_EQ(DrawTextW(c.Dc(), s.c_str(), -1, &calc, DT_WORDBREAK | DT_CALCRECT), 2 * tm.tmHeight);
    EXPECT_EQ(calc.right, r.right);  // the width is kept
    EXPECT_EQ(calc.bottom, 2 * tm.tmHeight);
    EXPECT_EQ(DrawTextW(c.Dc(), s.c_str(), -1, &r, DT_WORDBREAK), 2 * tm.tmHeight);
    // The second line starts at the left edge with "ccc".
    RECT second = c.InkBounds(kPaper);
    EXPECT_LT(second.bottom, 2 * tm.tmHeight + 1);
    EXPECT_GT(second.bottom, tm.tmHeight);

    // Line breaks; and without a word break the widest line sets the width.
    RECT lines{0, 0, 1, 1};
    // A carriage return with a line feed counts as one break, just like the line feed alone, so
    // there are three lines and not four.
    EXPECT_EQ(DrawTextW(c.Dc(), u"a\r\nbbbb\nc", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(lines.right, Extent(c.Dc(), u"bbbb").cx);
    RECT single{0, 0, 1, 1};
    // As a single line the two break characters take up no width, and the text measures like
    // "abbbb".
    EXPECT_EQ(DrawTextW(c.Dc(), u"a\r\nbbbb", -1, &single, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(single.right, Extent(c.Dc(), u"abbbb").cx);

    // A word wider than the rectangle stays whole on its line and is clipped.
    c.Fill(kPaper);
    RECT narrow{10, 0, 30, 50};
    // The rectangle is 20 pixels wide. The break falls at the space, giving two lines, and the
    // long word is cut at the right side instead of being split.
    EXPECT_EQ(DrawTextW(c.Dc(), u"Unbreakable word", -1, &narrow, DT_WORDBREAK), 2 * tm.tmHeight);
    RECT ink = c.InkBounds(kPaper);
    EXPECT_LE(ink.right, 30);
    EXPECT_GE(ink.left, 10);
    c.Fill(kPaper);
    DrawTextW(c.Dc(), u"Unbreakable", -1, &narrow, DT_WORDBREAK | DT_NOCLIP);
    // With DT_NOCLIP the same word runs past the rectangle, which also shows that the cut above
    // came from clipping.
    EXPECT_GT(c.InkBounds(kPaper).right, 30);
}

TEST_F(Text, PrefixesUnderlineAndTabsExpand)
{
    Canvas plain(100, 30);
    Canvas prefixed(100, 30);
    plain.Fill(kPaper);
    prefixed.Fill(kPaper);
    TEXTMETRICW tm = Metrics(plain.Dc());
    RECT r{0, 0, 100, 30};
    RECT calc = r;
    // The ampersand marks the next character and takes no width itself. With DT_NOPREFIX it is
    // ordinary text, and a doubled one stands for a single ampersand.
    DrawTextW(plain.Dc(), u"&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Extent(plain.Dc(), u"File").cx);
    calc = r;
    DrawTextW(plain.Dc(), u"&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Extent(plain.Dc(), u"&File").cx);
    calc = r;
    DrawTextW(plain.Dc(), u"a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Extent(plain.Dc(), u"a&b").cx);

    // The prefixed character gets a line below the baseline; nothing else differs.
    DrawTextW(plain.Dc(), u"File", -1, &r, DT_SINGLELINE);
    DrawTextW(prefixed.Dc(), u"&File", -1, &r, DT_SINGLELINE);
    int f = Extent(plain.Dc(), u"F").cx;
    // Starts inside out, so that the first differing pixel sets all four sides. If none differs,
    // left stays at 100 and the check for 0 fails.
    RECT differ{100, 30, 0, 0};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (plain.Pixel(x, y) != prefixed.Pixel(x, y)) {
                // The type is named because the rectangle's fields are LONG and the loop counters
                // int, and std::min takes two arguments of one type.
                differ.left = std::min<LONG>(differ.left, x);
                differ.top = std::min<LONG>(differ.top, y);
                // One past the pixel, which keeps right and bottom exclusive as in other
                // rectangles.
                differ.right = std::max<LONG>(differ.right, x + 1);
                differ.bottom = std::max<LONG>(differ.bottom, y + 1);
            }
    EXPECT_EQ(differ.left, 0);
    EXPECT_LE(differ.right, f);
    // The baseline lies tmAscent rows below the top, so the first differing row must be at or
    // below it. With the side checks this confines the difference to a line under the "F".
    EXPECT_GT(differ.top, tm.tmAscent - 1);

    calc = r;
    DrawTextW(plain.Dc(), u"a\tb", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // Tab stops are 8 average character widths apart. The "a" is narrower than that, so "b" starts
    // at the first stop.
    EXPECT_EQ(calc.right, 8 * tm.tmAveCharWidth + Extent(plain.Dc(), u"b").cx);
}

}  // namespace
}  // namespace gditest
