// DIB sections in every layout, their live bits, and DIB rows drawn with
// SetDIBitsToDevice, both bottom-up and top-down.
#include "GdiFixture.h"

namespace gditest {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// Its three bytes all differ, so any mix-up of channels shows. It would lose low bits in 16-bit
// pixels, so only the palette, 24-bit and 32-bit layouts use it.
constexpr COLORREF kOdd = RGB(0x12, 0x9A, 0xE4);

// A BITMAPINFO with room for a colour table or masks after the header.
struct Info {
    std::vector<BYTE> bytes;

    // The table follows the header directly, four bytes an entry, and holds either colours or the
    // three BI_BITFIELDS masks. BITMAPINFO itself has room for one entry only, which is why the
    // bytes live in a vector.
    Info(int width, int height, int bits, DWORD compression, std::vector<DWORD> table = {})
    {
        BITMAPINFO header = Header(width, height, bits, compression);
        bytes.resize(sizeof(BITMAPINFOHEADER) + table.size() * 4);
        std::memcpy(bytes.data(), &header.bmiHeader, sizeof(BITMAPINFOHEADER));
        if (!table.empty())
            std::memcpy(bytes.data() + sizeof(BITMAPINFOHEADER), table.data(), table.size() * 4);
    }
    const BITMAPINFO *Get() const { return reinterpret_cast<const BITMAPINFO *>(bytes.data()); }
    // Lets a test spoil single fields after a valid header has been built.
    BITMAPINFOHEADER &Head() { return *reinterpret_cast<BITMAPINFOHEADER *>(bytes.data()); }
};

// An RGBQUAD as a table entry.
constexpr DWORD Quad(COLORREF c)
{
    // A COLORREF has red in its low byte, while an RGBQUAD is stored blue first, so red and blue
    // change places: kOdd is 0xE49A12 as a COLORREF and 0x129AE4 as an entry.
    return (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
}

// The bits include the padding of each row to 32 bits. The expected colours are in upright order,
// whatever the order of the stored rows.
struct Layout {
    const char *name;
    Info info;
    std::vector<BYTE> bits;     // two rows of two pixels, as stored
    COLORREF expected[4];       // top-left, top-right, bottom-left, bottom-right
};

std::vector<Layout> Layouts()
{
    // Only the entries in use get a colour. The others stay black, so a wrongly read index shows
    // up.
    std::vector<DWORD> palette16(16, 0);
    palette16[3] = Quad(kRed);
    palette16[12] = Quad(kOdd);
    std::vector<DWORD> palette256(256, 0);
    palette256[200] = Quad(kBlue);
    palette256[7] = Quad(kWhite);
    // Words are stored low byte first. Two of them fill 32 bits, so the 16-bit rows need no
    // padding.
    auto word = [](WORD w) { return std::vector<BYTE>{BYTE(w), BYTE(w >> 8)}; };
    auto row16 = [&](WORD a, WORD b) {
        std::vector<BYTE> r = word(a);
        auto second = word(b);
        r.insert(r.end(), second.begin(), second.end());
        return r;
    };
    auto join = [](std::vector<BYTE> a, const std::vector<BYTE> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // In the 1-bit case the leftmost pixel is the highest bit: 0x40 begins with 01, entries 0 and
    // 1, so the bottom row is blue then green, and 0x80 gives the top row green then blue.
    std::vector<Layout> out;
    // Bottom-up: the bottom row comes first.
    out.push_back({"1 bit", Info(2, 2, 1, BI_RGB, {Quad(kBlue), Quad(kGreen)}), {0x40, 0, 0, 0, 0x80, 0, 0, 0},
                   {kGreen, kBlue, kBlue, kGreen}});
    // The high half of the byte is the left pixel: 0xC3 is entry 12 and then entry 3, so the
    // bottom row is kOdd and red.
    out.push_back({"4 bits", Info(2, 2, 4, BI_RGB, palette16), {0xC3, 0, 0, 0, 0x3C, 0, 0, 0},
                   {kRed, kOdd, kOdd, kRed}});
    out.push_back({"8 bits", Info(2, 2, 8, BI_RGB, palette256), {7, 200, 0, 0, 200, 7, 0, 0},
                   {kBlue, kWhite, kWhite, kBlue}});
    // Without masks 16 bits mean five for each channel: 0x7C00 is red, 0x03E0 green and 0x001F
    // blue.
    out.push_back({"16 bits 555", Info(2, 2, 16, BI_RGB), join(row16(0x001F, 0x7FFF), row16(0x7C00, 0x03E0)),
                   {kRed, kGreen, kBlue, kWhite}});
    out.push_back({"16 bits 565", Info(2, 2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}),
                   join(row16(0x0000, 0xF800), row16(0x07E0, 0x001F)), {kGreen, kBlue, kBlack, kRed}});
    // Two pixels of three bytes take 6 bytes, padded to 8. Blue comes first, so E4 9A 12 is kOdd.
    out.push_back({"24 bits", Info(2, 2, 24, BI_RGB),
                   {0xE4, 0x9A, 0x12, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0},
                   {kBlue, kRed, kOdd, kGreen}});
    out.push_back({"32 bits", Info(2, 2, 32, BI_RGB), {0xE4, 0x9A, 0x12, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0},
                   {kRed, kGreen, kOdd, kBlack}});
    // Red in the low byte and blue in the third: the masks decide.
    out.push_back({"32 bits with masks", Info(2, 2, 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}),
                   {0x12, 0x9A, 0xE4, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0},
                   {kBlue, kBlack, kOdd, kRed}});
    // Top-down: the top row comes first.
    out.push_back({"24 bits top-down", Info(2, -2, 24, BI_RGB),
                   {0xE4, 0x9A, 0x12, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0},
                   {kOdd, kGreen, kBlue, kRed}});
    return out;
}

TEST(Dib, EveryLayoutDrawsItsPixelsUpright)
{
    for (Layout &layout : Layouts()) {
        BYTE *bits = nullptr;
        HBITMAP dib =
            CreateDIBSection(nullptr, layout.info.Get(), DIB_RGB_COLORS, reinterpret_cast<void **>(&bits), nullptr, 0);
        ASSERT_NE(dib, nullptr) << layout.name;
        ASSERT_NE(bits, nullptr);
        // The pixels are written through the pointer after the section exists, so the blit below
        // has to read the live memory.
        std::memcpy(bits, layout.bits.data(), layout.bits.size());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dib);
        Canvas out(2, 2);
        ASSERT_TRUE(BitBlt(out.Dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out.Pixel(i % 2, i / 2), layout.expected[i]) << layout.name << " pixel " << i;

        // Drawing into the section writes its own layout: the copy back reads the same.
        Canvas again(2, 2);
        // The section receives the pixels it already holds, so each colour must find its old index
        // or bit pattern again. The later comparison covers the padding and unused bytes too.
        ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 2, out.Dc(), 0, 0, SRCCOPY));
        ASSERT_TRUE(BitBlt(again.Dc(), 0, 0, 2, 2, dc, 0, 0, SRCCOPY));
        EXPECT_EQ(std::memcmp(bits, layout.bits.data(), layout.bits.size()), 0) << layout.name;
        // A bitmap still selected into a device context cannot be deleted, so the old object goes
        // back first.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(dib);
    }
}

TEST(Dib, WritesIntoTheSectionShowInTheNextBlit)
{
    Canvas section(3, 3);
    section.Fill(kWhite);
    Canvas out(3, 3);
    // This first blit matters: if drawing kept a copy of the section's pixels from here, the
    // second blit would still show white.
    BitBlt(out.Dc(), 0, 0, 3, 3, section.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(out.Pixel(1, 1), kWhite);
    section.SetPixel(1, 1, kOdd);  // straight into the bits
    BitBlt(out.Dc(), 0, 0, 3, 3, section.Dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(out.Pixel(1, 1), kOdd);
    EXPECT_EQ(out.Count(kWhite), 8);
}

TEST(Dib, MalformedHeadersAreRefused)
{
    // Every function spoils one property of a header that is otherwise valid, so the refusal can
    // only come from that. The absurd size would need 3.6 billion bytes at 8 bits a pixel, and 300
    // colours are more than 8 bits can index.
    struct Case {
        const char *name;
        void (*spoil)(BITMAPINFOHEADER &h);
    } cases[] = {
        {"short header", [](BITMAPINFOHEADER &h) { h.biSize = 12; }},
        {"two planes", [](BITMAPINFOHEADER &h) { h.biPlanes = 2; }},
        {"7 bits", [](BITMAPINFOHEADER &h) { h.biBitCount = 7; }},
        {"no width", [](BITMAPINFOHEADER &h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER &h) { h.biWidth = -4; }},
        {"no height", [](BITMAPINFOHEADER &h) { h.biHeight = 0; }},
        // Top-down by sign, with no positive height to turn it into.
        {"most negative height", [](BITMAPINFOHEADER &h) { h.biHeight = INT32_MIN; }},
        {"absurd size", [](BITMAPINFOHEADER &h) { h.biWidth = h.biHeight = 60000; }},
        {"too many colours", [](BITMAPINFOHEADER &h) { h.biClrUsed = 300; }},
        {"compressed", [](BITMAPINFOHEADER &h) { h.biCompression = 1; }},
    };
    for (const Case &c : cases) {
        // The header is built anew for each case, so the damage does not carry over.
        Info info(4, 4, 8, BI_RGB, std::vector<DWORD>(256, 0));
        c.spoil(info.Head());
        // The pointer starts as something other than null, so the check below shows that a failed
        // call clears it.
        void *bits = &info;
        EXPECT_EQ(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr) << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
    // Red and green both claim bit 0x0800, so a pixel could not be split into channels.
    Info overlapping(2, 2, 16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F});
    EXPECT_EQ(CreateDIBSection(nullptr, overlapping.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    Info gapped(2, 2, 16, BI_BITFIELDS, {0xF000 | 0x0100, 0x07E0, 0x001F});
    EXPECT_EQ(CreateDIBSection(nullptr, gapped.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    // Masks are refused with 24 bits even when they describe the usual order of the channels.
    Info masked24(2, 2, 24, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF});
    EXPECT_EQ(CreateDIBSection(nullptr, masked24.Get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    // Nothing is wrong with this header; the refusal comes from DIB_PAL_COLORS.
    Info fine(2, 2, 24, BI_RGB);
    EXPECT_EQ(CreateDIBSection(nullptr, fine.Get(), DIB_PAL_COLORS, nullptr, nullptr, 0), nullptr);
}

// A 3x2 picture: top row A B C, bottom row D E F, as 24-bit rows.
struct Picture {
    // All six colours differ, and so do the channels within each, so a swapped row, column or
    // channel cannot go unseen.
    static constexpr COLORREF kTop[3] = {RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90)};
    static constexpr COLORREF kBottom[3] = {RGB(100, 110, 120), RGB(130, 140, 150), RGB(160, 170, 180)};

    static std::vector<BYTE> Row(const COLORREF (&row)[3])
    {
        std::vector<BYTE> out;
        for (COLORREF c : row) {
            out.push_back(GetBValue(c));
            out.push_back(GetGValue(c));
            out.push_back(GetRValue(c));
        }
        out.resize(12, 0);  // 9 bytes padded to 32 bits
        return out;
    }
    // Returns the rows in the order they are stored: the top row first when top-down, the bottom
    // row first otherwise.
    static std::vector<BYTE> Rows(bool topDown)
    {
        std::vector<BYTE> first = Row(topDown ? kTop : kBottom);
        std::vector<BYTE> second = Row(topDown ? kBottom : kTop);
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }
};

TEST(Dib, SetDIBitsToDeviceLandsBottomUpAndTopDownRowsUpright)
{
    for (bool topDown : {false, true}) {
        // A negative height marks the rows as top-down. The bits are reordered to match, so both
        // rounds must draw the same picture.
        BITMAPINFO info = Header(3, topDown ? -2 : 2, 24);
        std::vector<BYTE> bits = Picture::Rows(topDown);
        Canvas out(5, 4);
        out.Fill(kWhite);
        // The result is the number of scan lines handled, here both rows.
        EXPECT_EQ(SetDIBitsToDevice(out.Dc(), 1, 1, 3, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), 2);
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(out.Pixel(1 + x, 1), Picture::kTop[x]) << topDown << " " << x;
            EXPECT_EQ(out.Pixel(1 + x, 2), Picture::kBottom[x]) << topDown << " " << x;
        }
        // The 5x4 canvas has 20 pixels and the picture covers 6, so nothing outside it was
        // touched.
        EXPECT_EQ(out.Count(kWhite), 20 - 6);
    }
}

TEST(Dib, SetDIBitsToDeviceCountsSourceRowsAndBandsFromTheBottomOfABottomUpDib)
{
    BITMAPINFO info = Header(3, 2, 24);
    std::vector<BYTE> bits = Picture::Rows(false);
    Canvas out(3, 2);
    out.Fill(kWhite);
    // One row high from source row 0: the bottom row.
    SetDIBitsToDevice(out.Dc(), 0, 0, 3, 1, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS);
    EXPECT_EQ(out.Pixel(0, 0), Picture::kBottom[0]);
    EXPECT_EQ(out.Pixel(2, 1), kWhite);

    // A band holding only scan line 1 (the top row) fills only its own row.
    out.Fill(kWhite);
    std::vector<BYTE> top = Picture::Row(Picture::kTop);
    EXPECT_EQ(SetDIBitsToDevice(out.Dc(), 0, 0, 3, 2, 0, 0, 1, 1, top.data(), &info, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out.Pixel(1, 0), Picture::kTop[1]);
    EXPECT_EQ(out.Count(kWhite, RECT{0, 1, 3, 2}), 3);
    EXPECT_EQ(SetDIBitsToDevice(out.Dc(), 0, 0, 3, 2, 0, 0, 5, 1, top.data(), &info, DIB_RGB_COLORS), 0);
}

}  // namespace
}  // namespace gditest
