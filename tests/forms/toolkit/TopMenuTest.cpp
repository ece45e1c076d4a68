// The top strip: taps reported to the parent as the owner asked, the items'
// bookkeeping, and where texts and bitmaps land by pixels.
#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/testing.h"

namespace top_menu_test {

using toolkit_fixtures::DrawTarget;
using toolkit_fixtures::PutLittleEndian;
using toolkit_fixtures::PutResource;

// The bitmap's id in the library the tests write.
constexpr UINT kMarkBitmap = 7300;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
// The strip must leave this colour out when it draws the bitmap. TextInk counts it as ink, so a
// key pixel that did get painted would also widen the measured text bounds.
constexpr uint32_t kKey = 0xC0C0C0;
// The test bitmap: 10 x 8 in the key colour around a red block of 6 x 4 at
// (2, 2).
constexpr int kBitmapWidth = 10;
constexpr int kBitmapHeight = 8;
// Right and bottom are exclusive, so the block covers columns 2 to 7 and rows 2 to 5.
constexpr RECT kBlock{2, 2, 8, 6};

// A resource library holding the test bitmap, 32 bits bottom-up.
std::string BitmapLibrary()
{
    // The data starts at the 40-byte info header, since a bitmap resource carries no file header.
    // The fields below take 4 + 4 + 4 + 2 + 2 = 16 bytes and the 24 zero bytes complete the 40,
    // which also leaves the compression field at zero for plain RGB.
    std::string dib;
    PutLittleEndian(dib, 40, 4);
    PutLittleEndian(dib, kBitmapWidth, 4);
    PutLittleEndian(dib, kBitmapHeight, 4);
    PutLittleEndian(dib, 1, 2);
    PutLittleEndian(dib, 32, 2);
    dib += std::string(24, '\0');
    // A positive height in the header means bottom-up storage, so the last row is written first,
    // while row itself still counts from the top as kBlock does. At four bytes a pixel each row is
    // 40 bytes and needs no padding.
    for (int row = kBitmapHeight - 1; row >= 0; --row)
        for (int x = 0; x < kBitmapWidth; ++x) {
            bool block = x >= kBlock.left && x < kBlock.right && row >= kBlock.top && row < kBlock.bottom;
            PutLittleEndian(dib, block ? kRed : kKey, 4);
        }
    std::string image;
    PutResource(image, 0, 0, "");
    PutResource(image, 2, WORD(kMarkBitmap), dib);
    return image;
}

// Every WM_MMS_TOPMENU_CLICK the parent got, as {wParam, lParam}.
std::vector<std::pair<WPARAM, LPARAM>> g_clicks;

// Records the click and still passes it on to the default handling. The list is a global because a
// plain window procedure has no pointer to the fixture.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MMS_TOPMENU_CLICK)
        g_clicks.emplace_back(wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The stored items, for the bookkeeping checks.
class ProbedTopMenu : public CPTopMenu {
public:
    int Count() const { return m_nItems; }
    const TOPMENU_ITEM &Item(int i) const { return m_items[i]; }
    // A null text reads as "(none)", so a test can tell an item without text from one whose stored
    // text is empty.
    std::u16string Text(int i) const { return m_items[i].text ? m_items[i].text : u"(none)"; }
};

// Ink bounds of the pixels in area that are neither white nor red.
RECT TextInk(const DrawTarget &target, RECT area)
{
    // Starts inside out, so the first ink pixel sets all four edges: a single pixel at (5, 3)
    // gives {5, 3, 6, 4}. Without ink the result stays inside out, and callers must check left <
    // right or top < bottom before using it.
    RECT ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            uint32_t c = target.At(x, y);
            // Red is skipped so that the bitmap's block does not count as text.
            if (c == kWhite || c == kRed)
                continue;
            ink.left = std::min<LONG>(ink.left, x);
            ink.top = std::min<LONG>(ink.top, y);
            ink.right = std::max<LONG>(ink.right, x + 1);
            ink.bottom = std::max<LONG>(ink.bottom, y + 1);
        }
    return ink;
}

// The red block's bounds in area; empty when there is none.
RECT RedBounds(const DrawTarget &target, RECT area)
{
    RECT red{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (target.At(x, y) == kRed) {
                red.left = std::min<LONG>(red.left, x);
                red.top = std::min<LONG>(red.top, y);
                red.right = std::max<LONG>(red.right, x + 1);
                red.bottom = std::max<LONG>(red.bottom, y + 1);
            }
    // Unlike TextInk, a miss gives an all-zero rectangle, so a right edge of 0 tells the caller
    // that no red was found.
    return red.right > red.left ? red : RECT{};
}

// Gives each test a live strip inside a white popup parent that collects its clicks. The strip
// reaches its resources and the window it notifies through the global object, so SetUp fills in
// those pointers and TearDown must clear them again.
class TopStrip : public ToolkitTest {
protected:
    // Below where the navigation bar would be, so the screen shows the strip.
    static constexpr POINT kParentAt{0, 60};
    // In the parent's client coordinates. With the parent at y = 60, the strip covers screen rows
    // 60 to 89.
    static constexpr RECT kStripRect{0, 0, 240, 30};

    void SetUp() override
    {
        ToolkitTest::SetUp();
        g_clicks.clear();
        device.WriteFile("My Documents/StripArt.dll", BitmapLibrary());
        ASSERT_TRUE(m_resources.SetFiles(u"", u"\\My Documents\\StripArt.dll"));
        // The global object is handed the address of a fixture member, so the pointer must be
        // cleared before the fixture goes away.
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
        WNDCLASSW wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = u"TopStripParent";
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        RegisterClassW(&wc);
        // A popup without a frame has its client origin at its window origin. Tap and the screen
        // pixel checks rely on this when they just add kParentAt.
        m_parent = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP | WS_VISIBLE, kParentAt.x, kParentAt.y, 240,
                                   200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        // The parent paints first: it does not clip its children.
        Auto_RunUntilIdle();
        // Clicks are sent to the form window, which here is also the strip's parent. While this
        // pointer is null a tap reports nothing.
        QVR_Global::GetGlobal()->m_hFormWnd = m_parent;
        m_strip = std::make_unique<ProbedTopMenu>();
        ASSERT_TRUE(m_strip->Create(nullptr, m_parent, &kStripRect, u"CPTopMenu"));
        m_strip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);
    }

    void TearDown() override
    {
        // The strip goes first: destroying the parent would destroy the child window while the
        // strip object still held its handle. The resources are unloaded only once the global
        // pointer to them is cleared.
        m_strip.reset();
        DestroyWindow(m_parent);
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        m_resources.Unload();
        ToolkitTest::TearDown();
    }

    // The commands posted by a tap at the strip's client point.
    std::vector<WPARAM> Tap(int x, int y)
    {
        // Dropping earlier clicks makes the result hold this tap's commands alone.
        g_clicks.clear();
        // Turns the client point into a screen point, so Tap(50, 10) clicks at (50, 70). The
        // messages must then be run until idle, because the click is posted and reaches ParentProc
        // only from the queue.
        Auto_ClickAt(POINT{kParentAt.x + x, kParentAt.y + y});
        Auto_RunUntilIdle();
        std::vector<WPARAM> commands;
        for (const auto &[command, lParam] : g_clicks) {
            EXPECT_EQ(lParam, 0);
            commands.push_back(command);
        }
        return commands;
    }

    // The strip's paint over a white target, its background fill left out,
    // so the bitmap's left-out pixels stay white.
    void PaintOverWhite(const DrawTarget &target)
    {
        PatBlt(target.Dc(), 0, 0, kStripRect.right, kStripRect.bottom, WHITENESS);
        PAINTSTRUCT ps{};
        m_strip->OnDraw(target.Dc(), &ps);
    }

    // The text's width in the strip's font.
    int TextWidth(LPCWSTR text)
    {
        // The arguments must match the font the strip draws with, since the placement test derives
        // its expected positions from this width. The caller owns the font and deletes it below.
        HFONT font = m_resources.CreateFont(1, TRUE, 12, FALSE);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        // The old font goes back first, because a font still selected into a DC must not be
        // deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
        return size.cx;
    }

    CResModule m_resources;
    HWND m_parent = nullptr;
    std::unique_ptr<ProbedTopMenu> m_strip;
};

TEST_F(TopStrip, ATapPostsTheFirstItemHitAndNothingElse)
{
    // The first two rectangles overlap from x = 40 to 59, and the third has no width, so it can
    // contain no point.
    const TOPMENU_ITEM items[] = {
        {11, 0, u"One", 0, TOPMENU_ALIGN_CENTER, {0, 0, 60, 30}},
        {12, 0, u"Two", 0, TOPMENU_ALIGN_CENTER, {40, 0, 120, 30}},
        {13, 0, u"Hidden", 0, TOPMENU_ALIGN_CENTER, {150, 0, 150, 30}},
    };
    ASSERT_TRUE(m_strip->SetItems(items, 3));
    const struct {
        int x;
        std::vector<WPARAM> posted;
    } taps[] = {
        {50, {11}},   // both items: the first in the array
        {100, {12}},  // the second alone
        {150, {}},    // the empty item
        {200, {}},    // no item
    };
    for (const auto &t : taps)
        EXPECT_EQ(Tap(t.x, 10), t.posted) << "at " << t.x;

    // No form window, or no message: nothing is posted.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_TRUE(Tap(50, 10).empty());
    // The form window is put back before the message is cleared, so the next tap tests the missing
    // message alone.
    QVR_Global::GetGlobal()->m_hFormWnd = m_parent;
    m_strip->SetNotifyMessage(0);
    EXPECT_TRUE(Tap(50, 10).empty());
    m_strip->SetNotifyMessage(WM_MMS_TOPMENU_CLICK);

    // An empty item list is refused and the old items stay tappable.
    EXPECT_FALSE(m_strip->SetItems(items, 0));
    EXPECT_FALSE(m_strip->SetItems(nullptr, 3));
    EXPECT_EQ(m_strip->Count(), 3);
    EXPECT_EQ(Tap(100, 10), std::vector<WPARAM>{12});
}

TEST_F(TopStrip, ItemsKeepTheirOwnTextsAndUpdatesChangeOnlyWhatTheMaskNames)
{
    // A writable array, so the test can change the caller's text after SetItems and see whether
    // the strip kept its own copy.
    char16_t first[] = u"First";
    TOPMENU_ITEM items[] = {
        {1, 0, first, 0, 0, {0, 0, 60, 30}},
        {2, 0, u"", 0, 0, {60, 0, 120, 30}},
        {2, 0, u"Shadowed", 0, 0, {120, 0, 180, 30}},
    };
    ASSERT_TRUE(m_strip->SetItems(items, 3));
    first[0] = u'X';
    EXPECT_EQ(m_strip->Text(0), u"First") << "the strip copied the caller's text";
    EXPECT_EQ(m_strip->Text(1), u"(none)") << "an empty text is stored as none";

    EXPECT_FALSE(m_strip->SetItemText(99, u"Nobody"));
    // The first argument is a command and not an index: an item at index 0 exists, but none has
    // command 0.
    EXPECT_FALSE(m_strip->SetItemText(0, u"Nobody"));
    // An empty or null text for a known command still returns TRUE, although the stored text stays
    // as it was.
    EXPECT_TRUE(m_strip->SetItemText(1, u""));
    EXPECT_TRUE(m_strip->SetItemText(1, nullptr));
    EXPECT_EQ(m_strip->Text(0), u"First") << "an empty text leaves the old one";
    EXPECT_TRUE(m_strip->SetItemText(2, u"Second"));
    EXPECT_EQ(m_strip->Text(1), u"Second");
    EXPECT_EQ(m_strip->Text(2), u"Shadowed") << "only the first item of a command changes";

    // For UpdateItem the style field carries the mask of fields to take over. The text is filled
    // in but not named by the mask, so it must not reach the item.
    TOPMENU_ITEM update{1, kMarkBitmap, u"Ignored", 0, TOPMENU_MASK_BITMAP | TOPMENU_MASK_RECT,
                        {5, 1, 55, 29}};
    EXPECT_TRUE(m_strip->UpdateItem(&update));
    const TOPMENU_ITEM &changed = m_strip->Item(0);
    EXPECT_EQ(changed.bitmap, kMarkBitmap);
    EXPECT_EQ(changed.rect.left, 5);
    EXPECT_EQ(changed.rect.bottom, 29);
    EXPECT_EQ(m_strip->Text(0), u"First");
    // Now the other way round: the mask names the text alone, and the zeroed bitmap and rectangle
    // must leave the stored ones untouched.
    update.style = TOPMENU_MASK_TEXT;
    update.bitmap = 0;
    update.rect = RECT{};
    EXPECT_TRUE(m_strip->UpdateItem(&update));
    EXPECT_EQ(m_strip->Text(0), u"Ignored");
    EXPECT_EQ(m_strip->Item(0).bitmap, kMarkBitmap);
    EXPECT_EQ(m_strip->Item(0).rect.right, 55);
    EXPECT_FALSE(m_strip->UpdateItem(nullptr));
    EXPECT_EQ(m_strip->GetHeight(), 30);
}

TEST_F(TopStrip, BitmapsAndTextsLandByPlacementAndAlignment)
{
    const RECT item{10, 0, 200, 30};
    // Measured rather than fixed, so the expected positions follow whatever font the device
    // supplies.
    const int textWidth = TextWidth(u"Ab");
    ASSERT_GT(textWidth, 0);
    const int afterText = item.left + textWidth;
    // 200 - 10 = 190. Centred, the bitmap's top is (30 - 8) / 2 = 11, so the red block is expected
    // at {192, 13, 198, 17}.
    const int atRight = item.right - kBitmapWidth;
    const struct {
        const char *name;
        UINT bitmap;
        UINT style;
        POINT bitmapAt;  // the bitmap's top-left corner
        int textLeft, textRight;  // where the text's ink may lie
    } cases[] = {
        {"after the text, centred", kMarkBitmap, TOPMENU_BITMAP_AFTER_TEXT | TOPMENU_ALIGN_CENTER,
         {afterText, (30 - kBitmapHeight) / 2}, item.left, afterText},
        {"after the text, at the bottom", kMarkBitmap, TOPMENU_BITMAP_AFTER_TEXT | TOPMENU_ALIGN_BOTTOM,
         {afterText, 30 - kBitmapHeight}, item.left, afterText},
        {"at the right edge, at the top", kMarkBitmap, TOPMENU_BITMAP_AT_RIGHT | TOPMENU_ALIGN_TOP,
         {atRight, 0}, atRight - textWidth, atRight},
        {"at the right edge, centred", kMarkBitmap, TOPMENU_BITMAP_AT_RIGHT | TOPMENU_ALIGN_CENTER,
         {atRight, (30 - kBitmapHeight) / 2}, atRight - textWidth, atRight},
        {"no bitmap, text at the right", 0, TOPMENU_BITMAP_AT_RIGHT | TOPMENU_ALIGN_CENTER, {-1, -1},
         item.right - textWidth, item.right},
    };
    DrawTarget target(kStripRect.right, kStripRect.bottom);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TOPMENU_ITEM one{1, c.bitmap, u"Ab", 0, c.style, item};
        ASSERT_TRUE(m_strip->SetItems(&one, 1));
        // Counted after SetItems and after the target was made, so a difference can come only from
        // the painting.
        int objects = Test_CountGdiObjects();
        PaintOverWhite(target);
        EXPECT_EQ(Test_CountGdiObjects(), objects) << "the font and the bitmap were deleted";
        RECT red = RedBounds(target, kStripRect);
        if (c.bitmap) {
            EXPECT_EQ(red.left, c.bitmapAt.x + kBlock.left);
            EXPECT_EQ(red.top, c.bitmapAt.y + kBlock.top);
            EXPECT_EQ(red.right, c.bitmapAt.x + kBlock.right);
            EXPECT_EQ(red.bottom, c.bitmapAt.y + kBlock.bottom);
            // The key colour around the block is left out.
            for (int y = 0; y < kBitmapHeight; ++y)
                for (int x = 0; x < kBitmapWidth; ++x)
                    ASSERT_NE(target.At(c.bitmapAt.x + x, c.bitmapAt.y + y), kKey) << x << ", " << y;
        } else {
            EXPECT_EQ(red.right, 0) << "no bitmap drawn";
        }
        // The whole strip is searched, not just the item, so ink that strays outside the allowed
        // span fails the checks below.
        RECT ink = TextInk(target, kStripRect);
        ASSERT_LT(ink.left, ink.right) << "the text was drawn";
        EXPECT_GE(ink.left, c.textLeft);
        EXPECT_LE(ink.right, c.textRight);
    }

    // The text follows the vertical alignment too: top, centre, bottom.
    std::vector<LONG> tops;
    for (UINT alignment : {TOPMENU_ALIGN_TOP, TOPMENU_ALIGN_CENTER, TOPMENU_ALIGN_BOTTOM}) {
        const TOPMENU_ITEM one{1, 0, u"Ab", 0, alignment, item};
        ASSERT_TRUE(m_strip->SetItems(&one, 1));
        PaintOverWhite(target);
        RECT ink = TextInk(target, kStripRect);
        ASSERT_LT(ink.top, ink.bottom);
        EXPECT_LE(ink.bottom, item.bottom);
        tops.push_back(ink.top);
    }
    // Only the order is compared, because the exact top of the ink depends on the font's glyphs.
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
}

TEST_F(TopStrip, TheWindowPaintsItsBackgroundAndItems)
{
    // The first item has no text, so its red block is easy to count. Its bitmap starts at 100 - 10
    // = 90, where the second item, which has no width, would otherwise draw too.
    const TOPMENU_ITEM items[] = {
        {1, kMarkBitmap, nullptr, 0, TOPMENU_BITMAP_AT_RIGHT | TOPMENU_ALIGN_TOP, {0, 0, 100, 30}},
        {2, kMarkBitmap, u"Hidden", 0, TOPMENU_ALIGN_TOP, {100, 0, 100, 30}},
    };
    ASSERT_TRUE(m_strip->SetItems(items, 2));
    UpdateWindow(m_strip->m_hWnd);
    Auto_RunUntilIdle();
    auto screen = [](int x, int y) { return Auto_GetScreenPixel(kParentAt.x + x, kParentAt.y + y); };
    const COLORREF red = RGB(0xFF, 0, 0);
    EXPECT_EQ(screen(90 + kBlock.left, kBlock.top), red);
    // The block's last pixel, one inside the exclusive edges: (97, 5) in the strip.
    EXPECT_EQ(screen(90 + kBlock.right - 1, kBlock.bottom - 1), red);
    int redPixels = 0;
    for (int y = 0; y < kStripRect.bottom; ++y)
        for (int x = 0; x < kStripRect.right; ++x)
            redPixels += screen(x, y) == red;
    // One block is 6 x 4 = 24 pixels; a bitmap drawn for the second item would add to the count.
    EXPECT_EQ(redPixels, (kBlock.right - kBlock.left) * (kBlock.bottom - kBlock.top)) << "the empty item is not drawn";
    EXPECT_EQ(screen(150, 15), GetSysColor(COLOR_BTNFACE));

    // Without a resource module there is no font: only the background.
    QVR_Global::GetGlobal()->m_pResModule = nullptr;
    // The erase flag matters: without it the red pixels of the earlier paint could remain and the
    // check below would still find them.
    InvalidateRect(m_strip->m_hWnd, nullptr, TRUE);
    UpdateWindow(m_strip->m_hWnd);
    Auto_RunUntilIdle();
    EXPECT_EQ(screen(90 + kBlock.left, kBlock.top), GetSysColor(COLOR_BTNFACE));
}

TEST_F(TopStrip, TheClassBackgroundOutlivesTheStripThatRegisteredIt)
{
    DrawTarget target(4, 4);
    const RECT all{0, 0, 4, 4};
    // Destroying the strip leaves its window class registered, so the class's brush must stay
    // valid.
    m_strip.reset();
    // A later strip of the class is erased with the class's brush.
    WNDCLASSW wc{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"CPTopMenu", &wc));
    EXPECT_TRUE(FillRect(target.Dc(), &all, wc.hbrBackground));
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // A COLORREF keeps red in its lowest byte while At returns 0xRRGGBB, so the channels are put
    // in the other order before comparing.
    EXPECT_EQ(target.At(1, 1), uint32_t(GetRValue(face)) << 16 | GetGValue(face) << 8 | GetBValue(face));
}

}  // namespace top_menu_test
