// The resource module's fonts by kind.
#include <optional>

#include "ToolkitFixtures.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/Theme.h"

using namespace toolkit_fixtures;

namespace {

class ThemeFonts : public ToolkitTest {
protected:
    // A resource module whose string module holds the strings, or none.
    void UseStrings(const std::optional<std::map<UINT, std::u16string>> &strings)
    {
        m_res = std::make_unique<CResModule>();
        if (!strings)
            return;
        device.WriteFile("My Documents/FontStrings.dll", StringImage(*strings));
        m_res->SetFiles(u"\\My Documents\\FontStrings.dll", u"");
        ASSERT_NE(m_res->GetStringModule(), nullptr);
    }

    // The font's description; lfHeight 0 and an empty face for no font.
    LOGFONTW Font(int kind, BOOL bold, int pointSize)
    {
        LOGFONTW font{};
        HFONT handle = m_res->CreateFont(kind, bold, pointSize, FALSE);
        if (handle) {
            EXPECT_EQ(GetObjectW(handle, sizeof font, &font), int(sizeof font));
            DeleteObject(handle);
        }
        return font;
    }

    std::unique_ptr<CResModule> m_res;
};

TEST_F(ThemeFonts, FacesSizesAndWeightsFollowTheKinds)
{
    using Strings = std::map<UINT, std::u16string>;
    const Strings faces = {{40921, u"DejaVu Serif"}, {40923, u"9"}, {40922, u"Courier"}, {40924, u"0"},
                           {39890, u"Mono"},        {39893, u"10"}};
    const struct {
        const char *name;
        std::optional<Strings> strings;
        int dpi, kind;
        BOOL bold;
        int points;
        std::u16string face;  // empty: no font
        LONG height, weight;
    } cases[] = {
        {"kind 0 at 96 DPI", faces, 96, 0, FALSE, 0, u"DejaVu Serif", 12, FW_LIGHT},
        {"kind 0 at 192 DPI", faces, 192, 0, TRUE, 0, u"DejaVu Serif", 24, FW_BOLD},
        {"kind 1 with size \"0\"", faces, 96, 1, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 0 without strings", std::nullopt, 96, 0, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 1 with a size that is no number", Strings{{40922, u"X"}, {40924, u"abc"}}, 96, 1, FALSE, 0, u"Tahoma",
         12, FW_LIGHT},
        {"kind 2", faces, 96, 2, FALSE, 0, u"Tahoma", 12, FW_LIGHT},
        {"kind 3 with its strings", faces, 96, 3, FALSE, 0, u"Mono", 13, FW_LIGHT},
        {"kind 3 without its strings", std::nullopt, 96, 3, FALSE, 0, u"", 0, 0},
        {"kind 4 at the given size", std::nullopt, 96, 4, TRUE, 12, u"Tahoma", 16, FW_BOLD},
        {"kind 4 of size 0", faces, 96, 4, FALSE, 0, u"", 0, 0},
        {"kind 7", faces, 96, 7, FALSE, 9, u"", 0, 0},
        {"40925 \"0\" makes bold light", Strings{{40925, u"0"}}, 96, 2, TRUE, 0, u"Tahoma", 12, FW_LIGHT},
        {"40925 \"1\" makes every kind bold", Strings{{40925, u"1"}}, 96, 4, FALSE, 9, u"Tahoma", 12, FW_BOLD},
        {"40925 \"1\" for kind 0", Strings{{40925, u"1"}}, 96, 0, FALSE, 0, u"Tahoma", 12, FW_BOLD},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Auto_SetScreen(240, 320, c.dpi);
        UseStrings(c.strings);
        LOGFONTW font = Font(c.kind, c.bold, c.points);
        EXPECT_EQ(std::u16string(font.lfFaceName), c.face);
        EXPECT_EQ(font.lfHeight, c.height);
        EXPECT_EQ(font.lfWeight, c.weight);
        if (!c.face.empty()) {
            EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
        }
    }
}

}  // namespace
