// The picture preview: the picture, or the placeholder when it cannot be
// shown; the wallpaper command offered only for a picture the wallpaper can
// be written from, and what it opens; the view after a turn; screenshots
// with the menu open at both orientations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ViewerFixtures.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/ImageView.h"
#include "resources/tessaly_res.h"

namespace image_preview_test {

using form_dialogs::Height;
using form_dialogs::Width;

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

CImagePreviewDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CImagePreviewDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

RECT ClientOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

class ImagePreviewDlg : public ViewerTest {
protected:
    std::u16string Made(const std::string &name, const std::string &colour = "red")
    {
        return Put(name, MadeFile(name, [&](const std::string &path) {
                       return std::system(("/usr/bin/convert -size 60x40 xc:" + colour + " '" + path + "'").c_str()) ==
                              0;
                   }));
    }

    // Opens the menu and tells whether the wallpaper command is enabled in
    // it, then leaves by Done.
    bool WallpaperOffered(const std::u16string &path, MEDIA_TYPE type, const std::string &shot = "")
    {
        bool offered = false, asked = false;
        // A picture whose rights do not let it show says so first.
        Auto_AddResponder([](const AUTO_MODAL &modal) {
            return modal.kind == AUTO_MODAL_MESSAGEBOX ? Press(modal.defaultButton) : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                asked = true;
                for (const AUTO_BUTTON &b : modal.buttons)
                    offered = offered || b.id == IDM_PREVIEW_WALLPAPER;
                if (!shot.empty()) {
                    EXPECT_EQ(viewers::SaveScreen(shot), "PNG " + viewers::SizeName());
                }
                return Press(0);
            },
            [&](const AUTO_MODAL &) {
                EXPECT_TRUE(Auto_PressTitleButton());
                return Wait();
            },
        });
        EXPECT_EQ(CImagePreviewDlg::Show(Form(), path.c_str(), type, TRUE), IDOK);
        Auto_ClearResponders();
        EXPECT_TRUE(asked);
        return offered;
    }
};

// A picture fills the view; one that cannot be decoded shows the
// placeholder icon instead.
TEST_F(ImagePreviewDlg, APictureThatCannotBeDecodedShowsThePlaceholder)
{
    const std::u16string red = Made("red.png");
    const std::u16string broken = Put("broken.jpg", "\xFF\xD8\xFF\xE0 cut short");
    for (const std::u16string &path : {red, broken}) {
        const bool good = path == red;
        SCOPED_TRACE(good);
        int redPixels = -1, inked = -1;
        bool failed = !good, icon = good;
        Steps({[&](const AUTO_MODAL &modal) {
            const RECT client = ClientOnScreen(modal.hwnd);
            redPixels = CountOnScreen(kRed, client);
            inked = Width(client) * Height(client) - CountOnScreen(kWhite, client);
            CImagePreviewDlg *dialog = DialogOf(modal.hwnd);
            failed = dialog->m_bFailed;
            icon = dialog->m_pView->m_hStatusIcon != nullptr;
            return Press(IDOK);
        }});
        EXPECT_EQ(CImagePreviewDlg::Show(Form(), path.c_str(), good ? MEDIA_TYPE_PNG : MEDIA_TYPE_JPEG, TRUE), IDOK);
        EXPECT_EQ(failed, !good);
        EXPECT_EQ(icon, !good);
        if (good) {
            EXPECT_GT(redPixels, 60 * 40 - 1) << "the picture, at least its own size";
        } else {
            EXPECT_EQ(redPixels, 0);
            EXPECT_GT(inked, 100) << "the icon";
        }
    }
    EXPECT_EQ(CImagePreviewDlg::Show(Form(), u"", MEDIA_TYPE_JPEG, TRUE), 0);
}

// The command by the picture's kind, whether it was shown and its rights.
TEST_F(ImagePreviewDlg, TheWallpaperCommandIsOfferedOnlyForAPictureItCanBeWrittenFrom)
{
    const std::u16string locked = Made("locked.jpg");
    Test_MarkDrmFile(locked.c_str(), -1, 0, 0);
    const std::u16string allowed = Made("allowed.jpg");
    Test_MarkDrmFile(allowed.c_str(), -1, -1, 0);
    const struct {
        std::u16string path;
        MEDIA_TYPE type;
        bool offered;
    } cases[] = {
        {Made("a.jpg"), MEDIA_TYPE_JPEG, true},
        {Made("a.gif"), MEDIA_TYPE_GIF, true},
        {Made("a.png"), MEDIA_TYPE_PNG, true},
        {Made("a.bmp"), MEDIA_TYPE_BMP, true},
        {Made("a.wbmp", "black"), MEDIA_TYPE_WBMP, false},
        {Put("a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"), MEDIA_TYPE_SVG, false},
        {Put("cut.jpg", "\xFF\xD8\xFF\xE0 cut short"), MEDIA_TYPE_JPEG, false},
        {locked, MEDIA_TYPE_JPEG, false},
        {allowed, MEDIA_TYPE_JPEG, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        EXPECT_EQ(WallpaperOffered(c.path, c.type, c.path == allowed ? "picture_preview_menu" : ""), c.offered);
    }
    Auto_Rotate();
    EXPECT_TRUE(WallpaperOffered(cases[0].path, MEDIA_TYPE_JPEG, "picture_preview_menu"));
}

// The command opens the wallpaper dialog on the picture, over the preview.
TEST_F(ImagePreviewDlg, TheWallpaperCommandOpensTheWallpaperDialog)
{
    const std::u16string path = Made("wall.jpg");
    HWND preview = nullptr, wallpaper = nullptr, box = nullptr;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            preview = modal.hwnd;
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PREVIEW_WALLPAPER));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            wallpaper = modal.hwnd;
            box = GetDlgItem(modal.hwnd, IDC_WALLPAPER_TRANSPARENCY);
            EXPECT_EQ(GetParent(modal.hwnd), preview);
            return Press(IDCANCEL);
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, preview);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CImagePreviewDlg::Show(Form(), path.c_str(), MEDIA_TYPE_JPEG, TRUE), IDOK);
    EXPECT_NE(wallpaper, preview);
    EXPECT_NE(box, nullptr);
}

// A turn lays the dialog out between the bars of the new screen, the view
// over its whole client area.
TEST_F(ImagePreviewDlg, ATurnMovesTheViewOverTheNewClientArea)
{
    const std::u16string path = Made("turn.jpg");
    RECT client{}, view{}, window{};
    Steps({
        [&](const AUTO_MODAL &) {
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            window = Auto_GetRect(modal.hwnd);
            client = ClientOnScreen(modal.hwnd);
            view = Auto_GetRect(DialogOf(modal.hwnd)->m_pView->m_hWnd);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CImagePreviewDlg::Show(Form(), path.c_str(), MEDIA_TYPE_JPEG, TRUE), IDOK);
    EXPECT_EQ(Width(window), 320);
    EXPECT_EQ(Height(window), 240 - 2 * Ui_ScaleY(26));
    EXPECT_EQ(view.left, client.left);
    EXPECT_EQ(view.top, client.top);
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(view.bottom, client.bottom);
}

}  // namespace image_preview_test
