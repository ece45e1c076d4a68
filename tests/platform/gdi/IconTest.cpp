// Icons and bitmaps from holmet's resource image, compared with the art they
// were compiled from.
#include "GdiFixture.h"

#include "resources/tessaly_res.h"

namespace gditest {
namespace {

// Loads icons and bitmaps by resource number, draws them onto a Canvas and compares each pixel
// with ImageMagick's reading of the source art. The Icons fixture opens the module as a data file
// for each test, and ExpectDrawnLike is the shared check for icons. The last test makes its own
// input instead: MaskedIcon and GroupWith produce the resource data, ResImage wraps it, and the
// result is written to the device and loaded as a module. Canvases are mostly filled with the
// marker colour first, so that pixels the drawing left alone stand out.
constexpr COLORREF kMarker = RGB(255, 0, 255);

std::string Art(const std::string &file)
{
    return std::string(TESSALY_SOURCE_DIR) + "/resources/art/" + file;
}

// The frame of the source icon file with that width.
Image IconFrame(int size)
{
    // The frames are searched by width, so their order in the file does not matter. Without a
    // match the width is 0, which ExpectDrawnLike catches.
    for (int frame = 0; frame < 3; ++frame) {
        Image image = ReadImage(Art("test_icon.ico") + "[" + std::to_string(frame) + "]");
        if (image.width == size)
            return image;
    }
    return Image{};
}

class Icons : public DeviceTest {
protected:
    void SetUp() override
    {
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
        m_module = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override
    {
        FreeLibrary(m_module);
        // One test raises the screen to 192 DPI, which changes the system icon size, so the usual
        // screen is put back here.
        plat::wm::SetScreen(plat::wm::Screen{240, 320, 96});
    }

    // Draws the icon at its own size on the marker colour; every pixel must
    // be the source frame's, or the marker where the frame is transparent.
    void ExpectDrawnLike(HICON icon, int size, int drawSize = 0)
    {
        // A drawSize of 0 means the icon's own size, and DrawIconEx reads the zeros it is passed
        // the same way. The canvas leaves a 2-pixel margin on each side, where drawing outside the
        // icon would show up.
        int shown = drawSize ? drawSize : size;
        Canvas c(shown + 4, shown + 4);
        c.Fill(kMarker);
        ASSERT_TRUE(DrawIconEx(c.Dc(), 2, 2, icon, drawSize, drawSize, 0, nullptr, DI_NORMAL));
        // Holds only if the frame has visible pixels touching all four sides.
        EXPECT_TRUE(SameRect(c.InkBounds(kMarker), RECT{2, 2, 2 + shown, 2 + shown}))
            << Describe(c.InkBounds(kMarker));
        Image source = IconFrame(size);
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(source.width, size);
        int mismatches = 0;
        for (int y = 0; y < shown; ++y)
            for (int x = 0; x < shown; ++x) {
                // Maps each drawn pixel to its nearest source pixel: with size 16 shown at 32,
                // columns 4 and 5 both read source column 2.
                const Image::Pixel &p = source.At(x * size / shown, y * size / shown);
                // Only alpha 0 counts as see-through; any other alpha must show the frame's colour
                // unblended.
                mismatches += c.Pixel(2 + x, 2 + y) != (p.alpha == 0 ? kMarker : p.color);
            }
        EXPECT_EQ(mismatches, 0) << size;
    }

    HMODULE m_module = nullptr;
};

TEST_F(Icons, LoadIconTakesTheEntryNearestTheSystemIconSize)
{
    HICON icon = LoadIconW(m_module, MAKEINTRESOURCEW(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    ExpectDrawnLike(icon, 32);
    EXPECT_TRUE(DestroyIcon(icon));
    // The first call ended the handle, so a second one must fail.
    EXPECT_FALSE(DestroyIcon(icon));

    // 192 DPI is twice 96, so the system icon size goes from 32 to 64. The icon has to be loaded
    // again, as its entry is picked at load time.
    plat::wm::SetScreen(plat::wm::Screen{480, 640, 192});
    icon = LoadIconW(m_module, MAKEINTRESOURCEW(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    ExpectDrawnLike(icon, 64);
    // DrawIcon draws at the system icon size.
    Canvas c(70, 70);
    c.Fill(kMarker);
    EXPECT_TRUE(DrawIcon(c.Dc(), 0, 0, icon));
    // The canvas is 70 wide and high, so 6 pixels remain to the right and below to reveal an icon
    // drawn too large.
    EXPECT_TRUE(SameRect(c.InkBounds(kMarker), RECT{0, 0, 64, 64}));
    EXPECT_FALSE(DeleteObject(icon));  // icons go with DestroyIcon
    DestroyIcon(icon);

    EXPECT_EQ(LoadIconW(m_module, MAKEINTRESOURCEW(IDI_TEST + 999)), nullptr);
    EXPECT_EQ(LoadIconW(m_module, MAKEINTRESOURCEW(IDB_TEST)), nullptr);  // a bitmap, not an icon
}

TEST_F(Icons, LoadImageTakesTheNearestEntryAndStretchesItToTheSizeAsked)
{
    HICON small = HICON(LoadImageW(m_module, MAKEINTRESOURCEW(IDI_TEST), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    ExpectDrawnLike(small, 16);
    HICON stretched = HICON(LoadImageW(m_module, MAKEINTRESOURCEW(IDI_TEST), IMAGE_ICON, 20, 20, 0));
    ASSERT_NE(stretched, nullptr);
    Canvas c(24, 24);
    c.Fill(kMarker);
    // Zero sizes draw at the icon's own size, which is now the 20 asked for at load and not the
    // size of the entry it came from.
    DrawIconEx(c.Dc(), 0, 0, stretched, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_TRUE(SameRect(c.InkBounds(kMarker), RECT{0, 0, 20, 20}));
    // Drawn at twice its size.
    ExpectDrawnLike(small, 16, 32);
    DestroyIcon(small);
    DestroyIcon(stretched);
}

TEST_F(Icons, BitmapsMatchTheirSourceFile)
{
    Image source = ReadImage(Art("test_bitmap.bmp"));
    // A failed read gives width 0, and the pixel loops below would then compare nothing.
    ASSERT_GT(source.width, 0);
    HBITMAP bitmap = LoadBitmapW(m_module, MAKEINTRESOURCEW(IDB_TEST));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_TRUE(GetObjectW(bitmap, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, source.width);
    EXPECT_EQ(info.bmHeight, source.height);
    EXPECT_EQ(info.bmBitsPixel, 32);

    // Copies a bitmap into a Canvas, where its pixels can be read. The bitmap is taken out of the
    // temporary DC again so that it can be deleted later. The Canvas is held by pointer because it
    // cannot be copied.
    auto drawn = [&](HBITMAP b, int width, int height) {
        auto c = std::make_unique<Canvas>(width, height);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        BitBlt(c->Dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
        return c;
    };
    auto plain = drawn(bitmap, source.width, source.height);
    int mismatches = 0;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            mismatches += plain->Pixel(x, y) != source.At(x, y).color;
    EXPECT_EQ(mismatches, 0);

    HBITMAP twice = HBITMAP(LoadImageW(m_module, MAKEINTRESOURCEW(IDB_TEST), IMAGE_BITMAP, 2 * source.width,
                                       2 * source.height, LR_CREATEDIBSECTION));
    ASSERT_NE(twice, nullptr);
    ASSERT_TRUE(GetObjectW(twice, sizeof info, &info));
    EXPECT_EQ(info.bmWidth, 2 * source.width);
    // LR_CREATEDIBSECTION asks for a DIB section, whose pixel memory is exposed through bmBits.
    EXPECT_NE(info.bmBits, nullptr);
    auto doubled = drawn(twice, 2 * source.width, 2 * source.height);
    mismatches = 0;
    for (int y = 0; y < 2 * source.height; ++y)
        for (int x = 0; x < 2 * source.width; ++x)
            mismatches += doubled->Pixel(x, y) != source.At(x / 2, y / 2).color;
    EXPECT_EQ(mismatches, 0);

    EXPECT_EQ(LoadBitmapW(m_module, MAKEINTRESOURCEW(IDI_TEST)), nullptr);
    // 7 is not an image type that LoadImageW knows.
    EXPECT_EQ(LoadImageW(m_module, MAKEINTRESOURCEW(IDB_TEST), 7, 0, 0, 0), nullptr);
    DeleteObject(bitmap);
    DeleteObject(twice);
}

// A resource image in the 32-bit .res format, built entry by entry.
class ResImage {
public:
    ResImage() { Add(0, 0, {}); }  // the empty first entry

    void Add(WORD type, WORD name, const std::vector<BYTE> &data)
    {
        Dword(DWORD(data.size()));
        // The header size, counting both size fields: 4 + 4 + 8 + 4 + 2 + 2 + 4 + 4 = 32.
        Dword(32);
        // 0xFFFF says that a number follows instead of a string, first for the type and then for
        // the name.
        for (WORD w : {WORD(0xFFFF), type, WORD(0xFFFF), name})
            Word(w);
        Dword(0);           // data version
        Word(0x1030);       // memory flags
        Word(0x0409);       // language
        Dword(0);
        Dword(0);
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        // Each entry starts on a 4-byte boundary, so the data is padded with zeros: a total of 5
        // bytes would grow to 8. The size field written above stays unpadded.
        m_bytes.resize((m_bytes.size() + 3) & ~size_t(3), 0);
    }
    std::string Bytes() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    void Word(WORD w)
    {
        // Low byte first; Dword likewise writes its low word first.
        m_bytes.push_back(BYTE(w));
        m_bytes.push_back(BYTE(w >> 8));
    }
    void Dword(DWORD d)
    {
        Word(WORD(d));
        Word(WORD(d >> 16));
    }
    std::vector<BYTE> m_bytes;
};

// Builds an icon group with a 6-byte header and exactly one 14-byte entry, whatever count says, so
// a larger count makes a directory that promises more than it holds. Only the low 16 bits of bytes
// and the low 8 bits of id are stored; a size of 88 becomes 0x58, 0, 0, 0.
std::vector<BYTE> GroupWith(WORD count, WORD id, BYTE size, DWORD bytes)
{
    std::vector<BYTE> g = {0, 0, 1, 0, BYTE(count), BYTE(count >> 8)};
    std::vector<BYTE> entry = {size, size, 4, 0, 1, 0, 4, 0, BYTE(bytes), BYTE(bytes >> 8), 0, 0, BYTE(id), 0};
    g.insert(g.end(), entry.begin(), entry.end());
    return g;
}

// A 4x4 icon of 4 bits with a mask, top row first: red red - - / blue
// (inverting) - blue / black rows; '-' lets the screen show through, and
// the inverting pixel (white through a set mask bit) inverts it.
std::vector<BYTE> MaskedIcon()
{
    // An icon's header gives twice its height, since the colour rows and the mask rows are counted
    // together.
    BITMAPINFO header = Header(4, 8, 4);
    // Limits the palette to the 4 entries that follow; 0 would mean the full 16 for 4-bit pixels.
    header.bmiHeader.biClrUsed = 4;
    std::vector<BYTE> out(sizeof(BITMAPINFOHEADER));
    std::memcpy(out.data(), &header.bmiHeader, sizeof(BITMAPINFOHEADER));
    const BYTE palette[16] = {0, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 255, 0, 0, 0};  // black red white blue
    out.insert(out.end(), palette, palette + 16);
    // Each hex digit is a palette index, leftmost pixel first: 0x32, 0x03 reads blue, white,
    // black, blue. Two bytes hold the four pixels, and the other two pad the row to 4 bytes.
    const BYTE colour[4][4] = {{0x11, 0x00, 0, 0}, {0x32, 0x03, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // One bit per pixel, highest first: 0x60 is 0110, setting pixels 1 and 2. Where the bit is
    // set, the colour is XORed with the screen, so white inverts it and black leaves it unchanged.
    const BYTE mask[4][4] = {{0x30, 0, 0, 0}, {0x60, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Rows are stored bottom first, so both tables are written from row 3 up to row 0.
    for (int row = 3; row >= 0; --row)
        out.insert(out.end(), colour[row], colour[row] + 4);
    for (int row = 3; row >= 0; --row)
        out.insert(out.end(), mask[row], mask[row] + 4);
    return out;
}

TEST_F(Icons, AMaskedIconLetsTheScreenThroughAndInvertsIt)
{
    std::vector<BYTE> icon = MaskedIcon();
    std::vector<BYTE> truncated(icon.begin(), icon.begin() + 60);  // header and palette, no rows
    ResImage image;
    // Type 3 is an icon image and type 14 an icon group. LoadIconW is given the group's number,
    // and the group's entry names the image.
    image.Add(3, 1, icon);
    image.Add(14, 10, GroupWith(1, 1, 4, DWORD(icon.size())));
    image.Add(14, 11, GroupWith(50, 1, 4, DWORD(icon.size())));  // more entries than it holds
    image.Add(3, 2, truncated);
    image.Add(14, 12, GroupWith(1, 2, 4, DWORD(truncated.size())));
    device.WriteFile("Windows/masked.dll", image.Bytes());
    HMODULE module = LoadLibraryExW(u"\\Windows\\masked.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);

    HICON masked = LoadIconW(module, MAKEINTRESOURCEW(10));
    ASSERT_NE(masked, nullptr);
    constexpr COLORREF kOdd = RGB(0x12, 0x9A, 0xE4);
    Canvas c(4, 4);
    c.Fill(kOdd);
    ASSERT_TRUE(DrawIconEx(c.Dc(), 0, 0, masked, 0, 0, 0, nullptr, DI_NORMAL));
    // Each channel is flipped, 0x12 to 0xED, 0x9A to 0x65 and 0xE4 to 0x1B. The mask clears the
    // top byte, which a COLORREF leaves zero.
    const COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), inverted = ~kOdd & 0xFFFFFF;
    const COLORREF expected[2][4] = {{red, red, kOdd, kOdd}, {blue, inverted, kOdd, blue}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(c.Pixel(x, y), expected[y][x]) << x << "," << y;
    // The two lower rows have clear mask bits, so their black is painted and does not count as
    // see-through.
    EXPECT_EQ(c.Count(RGB(0, 0, 0), RECT{0, 2, 4, 4}), 8);
    DestroyIcon(masked);

    // Both broken icons must fail to load as a whole: group 11 claims 50 entries but has one, and
    // group 12 points at image data that was cut short.
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(11)), nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(12)), nullptr);
    FreeLibrary(module);
}

}  // namespace
}  // namespace gditest
