// Icons and bitmaps in STATIC controls: named by a template's ordinal title
// and loaded from the dialog's module, swapped by STM_SETIMAGE, painted at
// the control's corner with the control sized to them.
#include "../dialogs/DialogFixture.h"
#include "../gdi/GdiFixture.h"
#include "resources/tessaly_res.h"

using namespace dlgtest;
using namespace wmtest;

namespace {

const COLORREF kImageGround = RGB(255, 0, 255);
constexpr WORD kIconId = 10;
constexpr WORD kBitmapId = 11;

ItemDesc ImageStatic(WORD id, DWORD kind, WORD image, short x, short y, short cx = 10, short cy = 10)
{
    return ItemDesc{DWORD(WS_VISIBLE | kind), x, y, cx, cy, id, Field::Ord(kStatic), Field::Ord(image), {}};
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

// How the image looks drawn on the control's ground at the corner of an
// area of that size.
std::unique_ptr<gditest::Canvas> Expected(HWND control, SIZE area)
{
    auto c = std::make_unique<gditest::Canvas>(area.cx, area.cy);
    c->Fill(kImageGround);
    if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        DrawIconEx(c->Dc(), 0, 0, HICON(SendMessageW(control, STM_GETIMAGE, IMAGE_ICON, 0)), 0, 0, 0, nullptr,
                   DI_NORMAL);
        return c;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, HBITMAP(SendMessageW(control, STM_GETIMAGE, IMAGE_BITMAP, 0)));
    BitBlt(c->Dc(), 0, 0, area.cx, area.cy, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// Screen pixels of the control that differ from the image drawn alone.
int PixelsUnlikeItsImage(HWND control)
{
    RECT r = Auto_GetRect(control);
    auto expected = Expected(control, SIZE{r.right - r.left, r.bottom - r.top});
    int differ = 0;
    for (int y = 0; y < expected->Height(); ++y)
        for (int x = 0; x < expected->Width(); ++x)
            differ += Auto_GetScreenPixel(r.left + x, r.top + y) != expected->Pixel(x, y);
    return differ;
}

RECT InDialogUnits(HWND dlg, RECT r)
{
    MapDialogRect(dlg, &r);
    return r;
}

class StaticImages : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_art = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(m_art, nullptr);
        m_ground = CreateSolidBrush(kImageGround);
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        DeleteObject(m_ground);
        FreeLibrary(m_art);
    }

    // A shown dialog made with the art's module as its instance, its
    // statics on the image ground.
    HWND ShowWithArt(std::vector<ItemDesc> items)
    {
        g_handler = [this](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
            if (msg == WM_CTLCOLORSTATIC)
                return INT_PTR(m_ground);
            return msg == WM_INITDIALOG;
        };
        DialogDesc desc;
        desc.style |= WS_VISIBLE;
        desc.cx = 120;
        desc.cy = 100;
        desc.items = std::move(items);
        m_shownBytes.push_back(BuildTemplate(desc));
        HWND dlg = CreateDialogIndirectParamW(m_art, AsTemplate(m_shownBytes.back()), nullptr, TestDialogProc, 0);
        EXPECT_NE(dlg, nullptr);
        m_dialogs.push_back(dlg);
        Pump();
        return dlg;
    }

    HMODULE m_art = nullptr;
    HBRUSH m_ground = nullptr;
};

TEST_F(StaticImages, TemplateOrdinalsLoadTheImageFromTheDialogsModuleAndSizeTheControl)
{
    HWND dlg = ShowWithArt({ImageStatic(kIconId, SS_ICON, IDI_TEST, 4, 4),
                            ImageStatic(kBitmapId, SS_BITMAP, IDB_TEST, 4, 40),
                            ImageStatic(12, SS_ICON, IDI_TEST + 999, 60, 4, 20, 12),
                            ItemDesc{WS_VISIBLE, 60, 40, 40, 12, 13, Field::Ord(kEdit), Field::Ord(7), {}}});
    HWND icon = GetDlgItem(dlg, kIconId);
    HWND bitmap = GetDlgItem(dlg, kBitmapId);
    auto image = HICON(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0));
    auto picture = HBITMAP(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(picture, nullptr);

    RECT iconAt = InDialogUnits(dlg, RECT{4, 4, 14, 14});
    EXPECT_EQ(Corners(PlaceInParent(icon)), (RectCorners{iconAt.left, iconAt.top,
                                                         iconAt.left + GetSystemMetrics(SM_CXICON),
                                                         iconAt.top + GetSystemMetrics(SM_CYICON)}));
    RECT bitmapAt = InDialogUnits(dlg, RECT{4, 40, 14, 50});
    SIZE size = BitmapSize(picture);
    EXPECT_EQ(Corners(PlaceInParent(bitmap)),
              (RectCorners{bitmapAt.left, bitmapAt.top, bitmapAt.left + size.cx, bitmapAt.top + size.cy}));
    EXPECT_EQ(PixelsUnlikeItsImage(icon), 0);
    EXPECT_EQ(PixelsUnlikeItsImage(bitmap), 0);

    // An image the module lacks leaves the control empty at its template size.
    HWND missing = GetDlgItem(dlg, 12);
    EXPECT_EQ(SendMessageW(missing, STM_GETIMAGE, IMAGE_ICON, 0), 0);
    EXPECT_EQ(Corners(PlaceInParent(missing)), Corners(InDialogUnits(dlg, RECT{60, 4, 80, 16})));
    // The ordinal is never a control's text.
    EXPECT_EQ(Auto_GetText(icon), u"");
    EXPECT_EQ(Auto_GetText(GetDlgItem(dlg, 13)), u"");

    // What a control loaded itself goes with it.
    DestroyWindow(dlg);
    EXPECT_FALSE(DestroyIcon(image));
    EXPECT_FALSE(DeleteObject(picture));
}

TEST_F(StaticImages, SetImageHandsBackThePreviousImageWhichTheControlNeverDestroys)
{
    HWND dlg = ShowWithArt({ImageStatic(kIconId, SS_ICON, IDI_TEST, 4, 4),
                            ImageStatic(kBitmapId, SS_BITMAP, IDB_TEST, 4, 40),
                            Static(12, u"Text", 60, 4, 40, 12)});
    HWND icon = GetDlgItem(dlg, kIconId);
    HWND bitmap = GetDlgItem(dlg, kBitmapId);
    auto own = HICON(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0));
    auto ownPicture = HBITMAP(SendMessageW(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0));
    RECT before = PlaceInParent(icon);

    auto small = HICON(LoadImageW(m_art, MAKEINTRESOURCEW(IDI_TEST), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(HICON(SendMessageW(icon, STM_SETIMAGE, IMAGE_ICON, LPARAM(small))), own);
    EXPECT_EQ(HICON(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0)), small);
    EXPECT_EQ(Corners(PlaceInParent(icon)), (RectCorners{before.left, before.top, before.left + 16, before.top + 16}));
    Pump();
    EXPECT_EQ(PixelsUnlikeItsImage(icon), 0);

    // Only the control's own kind of image is taken or given.
    auto other = HBITMAP(LoadBitmapW(m_art, MAKEINTRESOURCEW(IDB_TEST)));
    EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(other)), 0);
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(HICON(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0)), small);
    EXPECT_EQ(SendMessageW(GetDlgItem(dlg, 12), STM_SETIMAGE, IMAGE_ICON, LPARAM(small)), 0);
    EXPECT_EQ(HBITMAP(SendMessageW(bitmap, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(other))), ownPicture);

    // What was handed back, and what was given, outlive the controls.
    DestroyWindow(dlg);
    EXPECT_TRUE(DestroyIcon(own));
    EXPECT_TRUE(DeleteObject(ownPicture));
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_TRUE(DeleteObject(other));
}

}  // namespace
