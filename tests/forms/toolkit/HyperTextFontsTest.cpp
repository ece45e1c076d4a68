// The hypertext control's fonts: the forms' SetFont, the caller's font of
// WM_SETFONT, the link fonts, and measuring a text without showing it.
#include "HyperTextFixtures.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/EmoticonPlayer.h"

using namespace hypertext_fixtures;
using namespace toolkit_fixtures;

namespace {

// Checks which font the control uses after WM_SETFONT and after SetFont, and what MeasureText
// reports for a text that is not shown. Expected sizes come from fonts the tests make or read
// through GDI, not from the control's own layout. HeightOf doubles as a test of whether a font
// handle is still alive, which is how ownership is checked. The emoticon tests write their
// settings and pictures before Make, since the player must exist once the control does.
const RECT kFontBox{0, 0, 200, 100};

LONG HeightOf(HFONT font)
{
    // GetObjectW fills the whole structure for a live font and fails for a deleted one, so -1
    // means that the handle no longer names a font.
    LOGFONTW lf{};
    return GetObjectW(font, sizeof lf, &lf) == int(sizeof lf) ? lf.lfHeight : -1;
}

int SpaceWidthIn(HFONT font)
{
    return ExtentIn(font, u" ").cx;
}

class HyperTextFonts : public HyperTextTest {
protected:
    // The height of a line of the forms' font at the point size.
    int SizedLineHeight(int points)
    {
        // The font is made here just as long as the measuring needs it, and the caller gets only
        // the height.
        CResModule res;
        HFONT sized = res.CreateFont(4, FALSE, points, FALSE);
        int height = ExtentIn(sized, u"a").cy;
        DeleteObject(sized);
        return height;
    }
};

TEST_F(HyperTextFonts, SetFontMakesTheBaseAndLinkFonts)
{
    SetUiSetting(u"SupportEmoticon", 1);
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "a.gif"}}, SolidGif(20, 20, 0xFF0000));
    CHyperTextCtrl &ctrl = Make(kFontBox, HTS_WRAP | HTS_UNDERLINE_LINKS, HTF_EMOTICONS, u"www.example.com");
    ASSERT_NE(ctrl.GetPlayer(), nullptr);
    // Without SetFont the link fonts keep the caller's font's height.
    EXPECT_EQ(HeightOf(ctrl.GetLinkFont()), HeightOf(font));
    ctrl.SetFont(0x000000, 0xFFFFFF, 12);
    auto base = reinterpret_cast<HFONT>(::SendMessageW(ctrl.m_hWnd, WM_GETFONT, 0, 0));
    // The handles must be compared, because 96 * 12 / 72 is 16, the same height as the caller's
    // font.
    ASSERT_NE(base, font);
    EXPECT_EQ(HeightOf(base), 96 * 12 / 72);
    EXPECT_EQ(HeightOf(ctrl.GetLinkFont()), 96 * 12 / 72);
    EXPECT_EQ(HeightOf(ctrl.GetFocusFont()), 96 * 12 / 72);
    LOGFONTW link{};
    GetObjectW(ctrl.GetLinkFont(), sizeof link, &link);
    EXPECT_EQ(link.lfUnderline, 1);
    // The icon size is a count of spaces, so it depends on the width of a space and must be worked
    // out again when the base font changes.
    EXPECT_EQ(ctrl.GetPlayer()->GetIconSize(), Emoticon_SpacesFor(20, SpaceWidthIn(base)));
    // The caller's font was never the control's to delete.
    EXPECT_EQ(HeightOf(font), 16);
    ::SendMessageW(ctrl.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(HeightOf(base), -1) << "the font SetFont made is deleted when replaced";
    // This replaces a font that the caller owns. It must survive, unlike the one checked above,
    // because the fixture deletes it itself.
    ctrl.SetFont(0x000000, 0xFFFFFF, 9);
    EXPECT_EQ(HeightOf(font), 16);
}

TEST_F(HyperTextFonts, MeasureTextLaysOutWithoutShowing)
{
    CHyperTextCtrl &ctrl = Make(kFontBox, HTS_WRAP, 0, u"shown");
    // Starting at -1 shows that the zeros expected in the second result below were written, even
    // though its width is 0.
    HT_MEASURE out{-1, -1, -1};
    HT_MEASURE out2{-1, -1, -1};
    // The three refusals are a zero width, a zero point size and an empty text, in that order.
    EXPECT_FALSE(ctrl.MeasureText(u"abc", 12, 0, 0, &out, &out2));
    EXPECT_FALSE(ctrl.MeasureText(u"abc", 0, 100, 0, &out, &out2));
    EXPECT_FALSE(ctrl.MeasureText(u"", 12, 100, 0, &out, &out2));
    int line = SizedLineHeight(12);
    ASSERT_TRUE(ctrl.MeasureText(u"a\r\nb\r\nc", 12, 150, 0, &out, &out2));
    EXPECT_EQ(out.height, 3 * line);
    EXPECT_EQ(out.singleLine, 0);
    EXPECT_GT(out.widest, 0);
    EXPECT_EQ(out2.widest, 0);
    EXPECT_EQ(out2.height, 0);
    EXPECT_EQ(out2.singleLine, 0);
    ASSERT_TRUE(ctrl.MeasureText(u"abc", 12, 150, 20, &out, &out2));
    EXPECT_EQ(out.height, line);
    EXPECT_EQ(out.singleLine, 1);
    EXPECT_GT(out2.height, line) << "narrower, the word breaks";
    EXPECT_EQ(S(ctrl.GetLinks().GetText()), u"shown") << "the shown text stays";
}

TEST_F(HyperTextFonts, MeasuredEmoticonCodesCountAsTheirSpaces)
{
    SetUiSetting(u"SupportEmoticon", 1);
    WriteEmoticonSet(device, kEmoticonFolder, {{":)", "a.gif"}}, SolidGif(20, 20, 0xFF0000));
    CHyperTextCtrl &ctrl = Make(kFontBox, HTS_WRAP, HTF_EMOTICONS, u"x");
    ASSERT_NE(ctrl.GetPlayer(), nullptr);
    int spaces = ctrl.GetPlayer()->GetIconSize();
    HT_MEASURE coded{}, spaced{}, unused{};
    ASSERT_TRUE(ctrl.MeasureText(u"x:)x", 12, 150, 0, &coded, &unused));
    ASSERT_TRUE(ctrl.MeasureText(u"x" + CString(u' ', spaces) + u"x", 12, 150, 0, &spaced, &unused));
    EXPECT_EQ(coded.widest, spaced.widest);
    // The heights are not compared with each other: only the coded text has a picture, which can
    // make its line higher than the font.
    EXPECT_EQ(coded.height, std::max(SizedLineHeight(12), 20)) << "an emoticon line is as high as the picture";
}

}  // namespace
