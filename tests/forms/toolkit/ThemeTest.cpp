// The resource module's theme values, default font faces, fonts from the
// forms' strings, resolution library and customisable icons.
#include "FormsUiFixtures.h"
#include "core/files/RegUtils.h"
#include "forms/toolkit/Theme.h"
#include "resources/tessaly_res.h"

using namespace toolkit_fixtures;
using namespace forms_ui_fixtures;

namespace {

// The same table is read through the free function and through CResModule, so a change to a value
// must reach both ways of asking. Indexes start at 1, which is why the array is read at index - 1.
TEST(ThemeValues, TwentyFiveValuesAndZeroAround)
{
    // Index 21 holds 0x000000, so a zero answer alone does not tell a caller that an index is
    // unknown.
    const int expected[] = {80,       132,      100,      140,      155,      0xC6CFDE, 0x3FC68D,
                            0xC6CFDE, 0x008080, 36,       8,        83,       84,       36,
                            100,      120,      0xC56A31, 0xD8E9EC, 0x80FF80, 0x808080, 0x000000,
                            0xE76D08, 0xC0C0C0, 0x848484, 110};
    CResModule resources;
    for (int index = 1; index <= 25; ++index) {
        EXPECT_EQ(Theme_GetValue(index), expected[index - 1]) << "index " << index;
        EXPECT_EQ(resources.GetThemeValue(index), expected[index - 1]) << "index " << index;
    }
    // The neighbours of both ends and a negative index must give 0 and not read beside the table.
    for (int index : {0, 26, -1}) {
        EXPECT_EQ(Theme_GetValue(index), 0) << "index " << index;
        EXPECT_EQ(resources.GetThemeValue(index), 0) << "index " << index;
    }
}

TEST(ThemeValues, DefaultFaceOnlyForTheFirstThreeKinds)
{
    CResModule resources;
    for (int kind : {0, 1, 2, 3, 4, -1}) {
        // The face and the points start with values no kind would give, so for kinds 3, 4 and -1
        // the test sees that a refused call leaves both outputs untouched.
        WCHAR face[LF_FACESIZE] = u"unchanged";
        int points = -7;
        BOOL known = kind >= 0 && kind <= 2;
        EXPECT_EQ(resources.GetDefaultFontFace(kind, face, &points), known) << "kind " << kind;
        EXPECT_EQ(std::u16string(face), known ? u"Tahoma" : u"unchanged") << "kind " << kind;
        EXPECT_EQ(points, known ? 9 : -7) << "kind " << kind;
    }
}

class ThemeResources : public FormsResourcesTest {
protected:
    // lfHeight 0 and an empty face for no font.
    static LOGFONTW FontOf(CResModule &resources, int kind)
    {
        LOGFONTW font{};
        // The font belongs to the caller: its description is copied out before the handle is
        // deleted, and only the copy is returned.
        if (HFONT handle = resources.CreateFont(kind, FALSE, 0, FALSE)) {
            GetObjectW(handle, sizeof font, &font);
            DeleteObject(handle);
        }
        return font;
    }
};

TEST_F(ThemeResources, FontsTakeTheStringModulesFacesAndSizes)
{
    HMODULE strings = m_resources.GetStringModule();
    ASSERT_NE(strings, nullptr);
    const struct {
        int kind;
        UINT face, size;
    } kinds[] = {{0, IDS_FONT_FACE_NORMAL, IDS_FONT_SIZE_NORMAL}, {1, IDS_FONT_FACE_SECOND, IDS_FONT_SIZE_SECOND}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind);
        CString face, size;
        ASSERT_TRUE(face.LoadString(strings, k.face));
        ASSERT_TRUE(size.LoadString(strings, k.size));
        LOGFONTW font = FontOf(m_resources, k.kind);
        EXPECT_EQ(std::u16string(font.lfFaceName), std::u16string(face));
        // The size string is in points and becomes pixels at 96 per inch, so "9" would give 96 * 9
        // / 72 = 12. The height is positive.
        EXPECT_EQ(font.lfHeight, 96 * _wtoi(size) / 72);
    }
    // Kind 3's strings are not in the image: no font.
    CString missing;
    EXPECT_FALSE(missing.LoadString(strings, 39890));
    EXPECT_EQ(m_resources.CreateFont(3, FALSE, 0, FALSE), nullptr);
}

// A bad size discards the face too: the module's own "DejaVu Serif" or "Courier" is not kept, and
// both kinds come back as Tahoma with height 12, which is the default 9 points at 96 per inch.
TEST_F(ThemeResources, SizesThatAreNoPositiveNumberGiveTheDefaultFont)
{
    for (const char16_t *size : {u"abc", u"-3", u"0"}) {
        SCOPED_TRACE(std::string(size, size + std::char_traits<char16_t>::length(size)));
        // Both size strings carry the same bad text, so kinds 0 and 1 each have to fall back by
        // themselves. The file is written anew for each text, and a fresh CResModule reads it.
        device.WriteFile("My Documents/Sizes.dll",
                         StringImage({{40921, u"DejaVu Serif"}, {40923, size}, {40922, u"Courier"}, {40924, size}}));
        CResModule resources;
        resources.SetFiles(u"\\My Documents\\Sizes.dll", u"");
        for (int kind : {0, 1}) {
            LOGFONTW font = FontOf(resources, kind);
            EXPECT_EQ(std::u16string(font.lfFaceName), u"Tahoma") << "kind " << kind;
            EXPECT_EQ(font.lfHeight, 12) << "kind " << kind;
        }
    }
}

// Whether a data module is still loaded by anyone.
bool StillLoaded(HMODULE module)
{
    // A module with no loads left has no data image to give, so a null answer here means that the
    // last reference is gone. The handle is only looked up, which adds no load of its own.
    return Module_GetDataImage(module, nullptr) != nullptr;
}

TEST_F(ThemeResources, ResolutionLibraryIsLoadedOnceForTheScreen)
{
    // The bitmap width tells which library answered: 20 pixels from the one named for 480x640, 10
    // from the plain one. SetFiles gets the plain name both times, so the choice comes from the
    // screen.
    const struct {
        int width, height, dpi;
        LPCWSTR library;
        LONG bitmapWidth;
    } screens[] = {{480, 640, 192, u"Holmet_480x640.dll", 20}, {240, 320, 96, u"Holmet.dll", 10}};
    for (const auto &s : screens) {
        SCOPED_TRACE(s.width);
        UseScreen(s.width, s.height, s.dpi);
        CResModule resources;
        resources.SetFiles(u"", u"Holmet.dll");
        // Loading a library that is already in memory gives the same handle and adds a reference,
        // so this handle can be compared with the module's and must be freed separately below.
        HMODULE expected = LoadLibraryExW(s.library, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(resources.GetResourceLibrary(), expected);
        // Asking again must not load again. Unload gives back one reference, so a second load
        // would keep the library alive and fail the last check of the loop.
        EXPECT_EQ(resources.GetResourceLibrary(), expected);
        BITMAP info{};
        HBITMAP bitmap = resources.LoadBitmap(IDB_TEST);
        ASSERT_NE(bitmap, nullptr);
        GetObjectW(bitmap, sizeof info, &info);
        DeleteObject(bitmap);
        EXPECT_EQ(info.bmWidth, s.bitmapWidth);
        // One load, one free: after the module's and ours, nobody holds it.
        resources.Unload();
        FreeLibrary(expected);
        EXPECT_FALSE(StillLoaded(expected));
    }
}

// Element 3's customisation keys (the picker's picture capture).
constexpr int kElement = 3;
constexpr WCHAR kElementKey[] = u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture";
constexpr WCHAR kCustomLibrary[] = u"\\My Documents\\Custom.dll";
constexpr uint32_t kCustomRgb = 0xD02040;
constexpr WORD kCustomIcon = 500;

class ElementIcons : public ThemeResources {
protected:
    void SetUp() override
    {
        ThemeResources::SetUp();
        device.WriteFile("My Documents/Custom.dll", SolidIconImage(kCustomIcon, 8, kCustomRgb));
    }

    static void Customise(LPCWSTR library, DWORD iconId, DWORD x, DWORD y)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The four values
        // overwrite those of an earlier call, which lets a loop customise the same element
        // repeatedly.
        ASSERT_TRUE(Reg_WriteString(kElementKey, u"ResDll", library, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(kElementKey, u"ResID", iconId, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(kElementKey, u"positionX", x, FALSE, HKEY_LOCAL_MACHINE));
        ASSERT_TRUE(Reg_WriteDword(kElementKey, u"positionY", y, FALSE, HKEY_LOCAL_MACHINE));
    }

    // Test art's 32-pixel entry: white top-left and green top-right quarter.
    static void ExpectDefaultIconAt(const DrawTarget &target, int x, int y)
    {
        // The samples at 1 and 30 fall in the left and right halves of the 32 pixels, and the
        // black pixel diagonally outside the corner shows that the icon does not start earlier.
        EXPECT_EQ(target.At(x + 1, y + 1), 0xFFFFFFu);
        EXPECT_EQ(target.At(x + 30, y + 1), 0x00FF00u);
        EXPECT_EQ(target.At(x - 1, y - 1), 0u);
    }
};

TEST_F(ElementIcons, CustomisedIconSitsAtItsPositionInTheElementsRectangle)
{
    Customise(kCustomLibrary, kCustomIcon, 4, 6);
    DrawTarget first(96, 96), second(96, 96);
    m_resources.DrawElementIcon(kElement, IDI_TEST, POINT{50, 50}, first.Dc(), 10, 20);
    m_resources.DrawElementIcon(kElement, IDI_TEST, POINT{50, 50}, second.Dc(), 30, 0);
    // Stored offset plus rectangle corner gives the place: (4, 6) with (10, 20) is (14, 26), and
    // with (30, 0) is (34, 6). The icon is 8 pixels wide, so offset 7 is its last pixel and offset
    // 8 is black again.
    for (auto [target, x, y] : {std::tuple{&first, 14, 26}, std::tuple{&second, 34, 6}}) {
        EXPECT_EQ(target->At(x, y), kCustomRgb);
        EXPECT_EQ(target->At(x + 7, y + 7), kCustomRgb);
        EXPECT_EQ(target->At(x + 8, y + 8), 0u);
        EXPECT_EQ(target->At(x - 1, y), 0u);
        EXPECT_EQ(target->At(51, 51), 0u);  // no default icon
    }

    // Two drawings, one library in the list and one load of it.
    ASSERT_EQ(m_resources.extraModules.m_nCount, 1);
    // This load is the test's own reference. After FreeExtraModules drops the list's and
    // FreeLibrary drops this one, a second load made by the second drawing would still show up.
    HMODULE library = LoadLibraryExW(kCustomLibrary, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(static_cast<RES_EXTRA_MODULE *>(m_resources.extraModules.m_pHead->data)->module, library);
    m_resources.FreeExtraModules();
    FreeLibrary(library);
    EXPECT_FALSE(StillLoaded(library));
}

TEST_F(ElementIcons, WithoutAUsableCustomisationTheDefaultIconSitsAtItsAbsolutePosition)
{
    // Each row spoils one condition and keeps the others valid, so a failure points at a single
    // check: the element number, the icon number, the file, or the icon inside the file.
    const struct {
        const char *name;
        int element;
        LPCWSTR library;
        DWORD iconId;
    } cases[] = {
        {"element -1", -1, kCustomLibrary, kCustomIcon},
        {"ResID 0", kElement, kCustomLibrary, 0},
        {"library missing", kElement, u"\\My Documents\\Gone.dll", kCustomIcon},
        {"icon not in the library", kElement, kCustomLibrary, kCustomIcon + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Customise(c.library, c.iconId, 4, 6);
        DrawTarget target(96, 96);
        m_resources.DrawElementIcon(c.element, IDI_TEST, POINT{40, 30}, target.Dc(), 10, 20);
        // The default icon ignores the rectangle's corner (10, 20) and lands at (40, 30) itself.
        // The pixel at (14, 26), where the customised icon would have started, must stay black.
        ExpectDefaultIconAt(target, 40, 30);
        EXPECT_EQ(target.At(14, 26), 0u);
    }
    // Only the library that loaded is kept.
    EXPECT_EQ(m_resources.extraModules.m_nCount, 1);
}

}  // namespace
