// Image lists: strips cut into images, masks from a bitmap, a colour or an
// icon, drawing through the mask; and "commctrl.dll" binding the calls by
// name.
#include "../gdi/GdiFixture.h"
#include "platform/commctrl.h"
#include "resources/tessaly_res.h"

using namespace gditest;

namespace {

// Differs from all three inks and from the ground, so a pixel read back tells whether the key, an
// ink or the background is showing.
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kGround = RGB(0, 255, 0);
constexpr int kSize = 4;
const COLORREF kInks[] = {RGB(200, 0, 0), RGB(0, 0, 200), RGB(90, 90, 90)};

DWORD Raw(COLORREF c)
{
    // COLORREF keeps red in its low byte while a 32-bit bitmap pixel keeps blue there, so the
    // outer bytes change places: RGB(200, 0, 0) is 0x0000C8 as a COLORREF and becomes 0xC80000.
    return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}

// Three 4 x 4 images side by side, each of its ink with the key colour in
// its top-left pixel.
HBITMAP Strip()
{
    std::vector<DWORD> bits(size_t(3 * kSize * kSize));
    // x / kSize picks the image and x % kSize the column in it. In row 0 the key lands at x = 0, 4
    // and 8, while x = 5 is column 1 of image 1 and takes the second ink.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < 3 * kSize; ++x)
            bits[size_t(y * 3 * kSize + x)] = Raw((x % kSize == 0 && y == 0) ? kKey : kInks[x / kSize]);
    // CreateBitmap copies the pixels, so the vector may go at the return. The caller owns the
    // bitmap.
    return CreateBitmap(3 * kSize, kSize, 1, 32, bits.data());
}

// Gives each test a fresh strip in m_strip and destroys the lists that Make recorded in m_lists. A
// test that destroys a list itself must create it without Make, or TearDown would destroy it a
// second time.
class ImageLists : public DeviceTest {
protected:
    void SetUp() override { m_strip = Strip(); }
    void TearDown() override
    {
        for (HIMAGELIST list : m_lists)
            ImageList_Destroy(list);
        DeleteObject(m_strip);
    }
    HIMAGELIST Make(int cx, int cy, UINT flags)
    {
        // No room is asked for at the start, so the first add already has to grow the list, by
        // steps of four.
        HIMAGELIST list = ImageList_Create(cx, cy, flags, 0, 4);
        EXPECT_NE(list, nullptr);
        m_lists.push_back(list);
        return list;
    }
    // Image `index` drawn at (2, 2) on the ground colour.
    static std::vector<COLORREF> Drawn(HIMAGELIST list, int index, UINT style)
    {
        // Two pixels of ground are left on each side: with kSize 4 the canvas is 8 x 8 and the
        // image covers 2 to 5 both ways.
        Canvas canvas(kSize + 4, kSize + 4);
        canvas.Fill(kGround);
        EXPECT_TRUE(ImageList_Draw(list, index, canvas.Dc(), 2, 2, style));
        // (1, 1) and (6, 6) are the pixels diagonally just outside the image, so a draw that
        // spills over either corner is caught.
        EXPECT_EQ(canvas.Pixel(1, 1), kGround);
        EXPECT_EQ(canvas.Pixel(kSize + 2, kSize + 2), kGround);
        std::vector<COLORREF> pixels;
        // Row by row, so pixel (x, y) is element y * kSize + x, the order that Clear and Expected
        // use too.
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                pixels.push_back(canvas.Pixel(2 + x, 2 + y));
        return pixels;
    }
    // Knows only the ink and what lies under the clear pixels. Where the key pixel is drawn
    // opaque, the caller has to overwrite element 0 itself.
    static std::vector<COLORREF> Expected(int image, const std::vector<bool> &clear, COLORREF under)
    {
        std::vector<COLORREF> pixels;
        for (size_t i = 0; i < clear.size(); ++i)
            pixels.push_back(clear[i] ? under : kInks[image]);
        return pixels;
    }

    HBITMAP m_strip = nullptr;
    std::vector<HIMAGELIST> m_lists;
};

// Positions count row by row through one image and must stay below 16; 0 to 3 are the top row.
std::vector<bool> Clear(std::initializer_list<int> at)
{
    std::vector<bool> clear(size_t(kSize * kSize), false);
    for (int i : at)
        clear[size_t(i)] = true;
    return clear;
}

TEST_F(ImageLists, StripsAreCutIntoImagesDrawnThroughTheirMasks)
{
    HIMAGELIST list = Make(kSize, kSize, ILC_COLOR | ILC_MASK);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, kSize);
    EXPECT_EQ(cy, kSize);

    // An add answers the index of its first new image. The strip is 12 wide and gives 12 / 4 = 3
    // images, so the three adds answer 0, 3 and 6.
    EXPECT_EQ(ImageList_AddMasked(list, m_strip, kKey), 0);
    // The top row of the mask set: 1 shows the background.
    const BYTE rows[] = {0xFF, 0xF0, 0, 0, 0, 0, 0, 0};
    // One bit a pixel, with each row padded to 16 bits: the 12 pixels of a row take two bytes, and
    // 0xFF, 0xF0 sets all 12 of the top row.
    HBITMAP mask = CreateBitmap(3 * kSize, kSize, 1, 1, rows);
    EXPECT_EQ(ImageList_Add(list, m_strip, mask), 3);
    EXPECT_EQ(ImageList_Add(list, m_strip, nullptr), 6);
    // Deleted before anything is drawn, so the list has to hold its own copy of the mask.
    DeleteObject(mask);
    EXPECT_EQ(ImageList_GetImageCount(list), 9);

    struct Case {
        const char *name;
        // index / 3 is the add that made the image and index % 3 its ink: 4 is the second image of
        // the add with a mask bitmap, 8 the third of the add without one.
        int index;
        UINT style;
        std::vector<bool> clear;
        COLORREF keyPixel;  // what an opaque top-left pixel shows
    } cases[] = {
        {"the key colour", 1, ILD_TRANSPARENT, Clear({0}), kKey},
        {"the key colour, ILD_NORMAL", 2, ILD_NORMAL, Clear({0}), kKey},
        {"a mask bitmap", 4, ILD_TRANSPARENT, Clear({0, 1, 2, 3}), kKey},
        {"no mask", 8, ILD_TRANSPARENT, Clear({}), kKey},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<COLORREF> expected = Expected(c.index % 3, c.clear, kGround);
        // Only the image added without a mask gets here; its top-left pixel is drawn like the rest
        // and shows the key colour.
        if (!c.clear[0])
            expected[0] = c.keyPixel;
        EXPECT_EQ(Drawn(list, c.index, c.style), expected);
    }

    // Without ILC_MASK the whole image is copied.
    HIMAGELIST plain = Make(kSize, kSize, ILC_COLOR);
    EXPECT_EQ(ImageList_AddMasked(plain, m_strip, kKey), 0);
    std::vector<COLORREF> whole = Expected(0, Clear({}), kGround);
    // With no mask to hold the key's place, even ILD_TRANSPARENT paints that pixel in the key
    // colour.
    whole[0] = kKey;
    EXPECT_EQ(Drawn(plain, 0, ILD_TRANSPARENT), whole);
}

TEST_F(ImageLists, IconsAreAddedOrReplacedAtTheListsSize)
{
    HMODULE module = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    HIMAGELIST list = Make(16, 16, ILC_COLOR | ILC_MASK);
    // The strip is 12 wide and an image 16, so not one fits. The list stays empty, which the index
    // 0 from the next call confirms.
    EXPECT_EQ(ImageList_AddMasked(list, m_strip, kKey), -1);  // narrower than one image
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 0);
    EXPECT_EQ(ImageList_ReplaceIcon(list, -1, icon), 1);
    // -1 appends, while an existing index replaces and answers itself. Index 2 equals the count
    // and is refused, not taken as an append.
    EXPECT_EQ(ImageList_ReplaceIcon(list, 1, icon), 1);
    EXPECT_EQ(ImageList_ReplaceIcon(list, 2, icon), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);

    // The icon as DrawIconEx draws it at 16 x 16: where it leaves the ground,
    // so does the list.
    Canvas byIcon(16, 16);
    Canvas byList(16, 16);
    byIcon.Fill(kGround);
    byList.Fill(kGround);
    ASSERT_TRUE(DrawIconEx(byIcon.Dc(), 0, 0, icon, 16, 16, 0, nullptr, DI_NORMAL));
    ASSERT_TRUE(ImageList_Draw(list, 1, byList.Dc(), 0, 0, ILD_TRANSPARENT));
    RECT all{0, 0, 16, 16};
    int ground = byIcon.Count(kGround, all);
    // Of the 256 pixels some must stay ground and some must not, otherwise the equal counts below
    // would prove nothing about the mask.
    EXPECT_GT(ground, 0);
    EXPECT_LT(ground, 256);
    EXPECT_EQ(byList.Count(kGround, all), ground);
    DestroyIcon(icon);
    FreeLibrary(module);
}

TEST_F(ImageLists, BadHandlesAndSizesFail)
{
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR, 1, 1), nullptr);
    // Created directly and not through Make, because the test destroys it. From then on `list` is
    // kept as a stale handle for the calls below.
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLORDDB, 1, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, m_strip, nullptr), -1);
    Canvas canvas(8, 8);
    EXPECT_FALSE(ImageList_Draw(list, 0, canvas.Dc(), 0, 0, ILD_NORMAL));
    HIMAGELIST live = Make(kSize, kSize, ILC_COLOR);
    // Here the handle is good but the list is empty, so it is the index that fails.
    EXPECT_FALSE(ImageList_Draw(live, 0, canvas.Dc(), 0, 0, ILD_NORMAL));
}

TEST_F(ImageLists, CommCtrlServesTheCallsByNameOnly)
{
    HMODULE module = LoadLibraryW(u"COMMCTRL.DLL");
    ASSERT_NE(module, nullptr);
    // Each name is paired with the function this test links to; looking the name up in the module
    // must give that same address.
    const std::pair<const char *, void *> calls[] = {
        {"InitCommonControlsEx", reinterpret_cast<void *>(&InitCommonControlsEx)},
        {"ImageList_Create", reinterpret_cast<void *>(&ImageList_Create)},
        {"ImageList_Destroy", reinterpret_cast<void *>(&ImageList_Destroy)},
        {"ImageList_Add", reinterpret_cast<void *>(&ImageList_Add)},
        {"ImageList_AddMasked", reinterpret_cast<void *>(&ImageList_AddMasked)},
        {"ImageList_ReplaceIcon", reinterpret_cast<void *>(&ImageList_ReplaceIcon)},
        {"ImageList_GetImageCount", reinterpret_cast<void *>(&ImageList_GetImageCount)},
        {"ImageList_GetIconSize", reinterpret_cast<void *>(&ImageList_GetIconSize)},
        {"ImageList_Draw", reinterpret_cast<void *>(&ImageList_Draw)},
        {"PropertySheetW", reinterpret_cast<void *>(&PropertySheetW)},
        {"CreatePropertySheetPageW", reinterpret_cast<void *>(&CreatePropertySheetPageW)},
        {"DestroyPropertySheetPage", reinterpret_cast<void *>(&DestroyPropertySheetPage)},
    };
    for (const auto &[name, function] : calls)
        EXPECT_EQ(reinterpret_cast<void *>(GetProcAddressA(module, name)), function) << name;
    EXPECT_EQ(GetProcAddressA(module, "SendMessageW"), nullptr);
    // Asks by ordinal 1 instead of by name, which must find nothing.
    EXPECT_EQ(GetProcAddressW(module, MAKEINTRESOURCEW(1)), nullptr);

    auto init = ProcAs<decltype(&InitCommonControlsEx)>(GetProcAddressA(module, "InitCommonControlsEx"));
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    EXPECT_EQ(sizeof icc, 8u);
    EXPECT_TRUE(init(&icc));
    // The structure is two DWORDs, 8 bytes, so a dwSize of 12 does not match it. The last error is
    // cleared first so that the code read afterwards comes from this call.
    icc.dwSize = 12;
    SetLastError(0);
    EXPECT_FALSE(init(&icc));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(init(nullptr));
    FreeLibrary(module);
}

}  // namespace
