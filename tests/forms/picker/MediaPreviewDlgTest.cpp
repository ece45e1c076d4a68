// The media picker's preview, run from a window standing for the picker:
// the viewer by the file's type, what its soft keys end it with, when the
// wallpaper command is offered and what it opens, a turn and the input
// panel, a viewer that cannot be made, the player road of the preview
// command, and screenshots of a picture at both orientations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../read/viewers/ViewerFixtures.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPreviewDlg.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/read/viewers/SvgLargeView.h"
#include "forms/read/viewers/VideoView.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormMessages.h"
#include "media/SvgView.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/LaunchJournal.h"

namespace media_preview_test {

using form_dialogs::Height;
using form_dialogs::Width;

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr char kSvg[] = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='60'>"
                        "<rect width='100' height='60' fill='#FF0000'/></svg>";

CMediaPreviewDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CMediaPreviewDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

RECT ClientOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// The viewer classes, in the order CMediaPreviewDlg keeps them.
const LPCWSTR kViewerClasses[] = {IMAGEVIEW_CLASS, VIDEOVIEW_CLASS, SVGLARGEVIEW_CLASS};

// The classes of the viewers the dialog holds, "" for none.
std::u16string ViewersOf(HWND dialog)
{
    std::u16string found;
    for (LPCWSTR name : kViewerClasses)
        if (Auto_FindChild(dialog, -1, name, nullptr))
            found += name;
    return found;
}

// A file and the viewer class the preview shows it in ("" for none).
struct ViewerCase {
    std::u16string path;
    MEDIA_TYPE type;
    LPCWSTR viewer;
};

// The state of the wallpaper command in a menu: -1 absent, 0 greyed, 1
// enabled.
int WallpaperState(HMENU menu)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (!menu || !GetMenuItemInfoW(menu, IDM_PREVIEW_WALLPAPER, FALSE, &info))
        return -1;
    return (info.fState & MFS_GRAYED) ? 0 : 1;
}

class MediaPreviewDlg : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        // A video the fake engine reads has a first frame, so it loads.
        Answers("Video_LoadFirstFrame.colour=3174592");
    }
    void TearDown() override
    {
        Test_HideModule(nullptr);
        ViewerTest::TearDown();
    }

    // A 60 x 40 picture by ImageMagick under "\My Documents\in\".
    std::u16string Made(const std::string &name, const std::string &colour = "red")
    {
        return Put(name, MadeFile(name, [&](const std::string &path) {
                       return std::system(("/usr/bin/convert -size 60x40 xc:" + colour + " '" + path + "'").c_str()) ==
                              0;
                   }));
    }
    static std::unique_ptr<CFileItem> Item(const std::u16string &path, MEDIA_TYPE type)
    {
        auto item = std::make_unique<CFileItem>();
        item->m_strPath = path.c_str();
        item->m_nType = type;
        return item;
    }
    // Opens the menu of the preview of item, reads the wallpaper command's
    // state in it, closes it and chooses the file.
    int WallpaperOffered(CFileItem &item, const std::string &shot = "")
    {
        int state = -2;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                state = WallpaperState(modal.menu);
                if (!shot.empty()) {
                    EXPECT_EQ(viewers::SaveScreen(shot), "PNG " + viewers::SizeName());
                }
                return Press(0);
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 0));
                return Wait();
            },
        });
        int chosen = 0;
        EXPECT_TRUE(MediaPreviewDlg_Show(Form(), &item, &chosen));
        EXPECT_EQ(chosen, 1);
        Auto_ClearResponders();
        return state;
    }
};

// Pictures get the picture view, a drawing the SVG view playing, a video the
// video view playing through the engine; a sound or a text opens empty.
// Each is full screen under its title and Select chooses it.
TEST_F(MediaPreviewDlg, TheViewerFollowsTheTypeAndSelectChooses)
{
    const ViewerCase cases[] = {
        {Made("a.jpg"), MEDIA_TYPE_JPEG, IMAGEVIEW_CLASS},
        {Made("a.gif"), MEDIA_TYPE_GIF, IMAGEVIEW_CLASS},
        {Made("a.png"), MEDIA_TYPE_PNG, IMAGEVIEW_CLASS},
        {Made("a.bmp"), MEDIA_TYPE_BMP, IMAGEVIEW_CLASS},
        {Put("a.svg", kSvg), MEDIA_TYPE_SVG, SVGLARGEVIEW_CLASS},
        {Put("a.3gp", "a video the fake engine reads"), MEDIA_TYPE_3GPP, VIDEOVIEW_CLASS},
        {Put("a.amr", AmrClip(1000)), MEDIA_TYPE_AMR, u""},
        {Put("a.txt", "some text"), MEDIA_TYPE_TEXT, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        ForgetJournal();
        auto item = Item(c.path, c.type);
        std::u16string title, viewers;
        RECT window{}, viewer{}, client{};
        int redPixels = -1, svgState = -1;
        std::vector<AUTO_SOFTKEY> keys;
        Steps({[&](const AUTO_MODAL &modal) {
            title = modal.caption;
            viewers = ViewersOf(modal.hwnd);
            window = Auto_GetRect(modal.hwnd);
            client = ClientOnScreen(modal.hwnd);
            if (HWND view = Auto_FindChild(modal.hwnd, -1, c.viewer, nullptr); *c.viewer && view)
                viewer = Auto_GetRect(view);
            redPixels = CountOnScreen(kRed, client);
            if (c.type == MEDIA_TYPE_SVG)
                svgState = CSvgView::GetInstance(nullptr)->GetState();
            keys = Auto_GetSoftKeys(modal.hwnd);
            EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 0));
            return Wait();
        }});
        int chosen = 0;
        EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
        Auto_ClearResponders();
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(title, std::u16string(Res_LoadUiString(IDS_APP_NAME)));
        EXPECT_EQ(viewers, std::u16string(c.viewer));
        EXPECT_EQ(Width(window), 240);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].command, IDM_MEDIA_CHOOSE);
        EXPECT_TRUE(keys[0].enabled);
        EXPECT_TRUE(keys[1].popup);
        if (*c.viewer) {
            EXPECT_EQ(viewer.left, client.left);
            EXPECT_EQ(viewer.top, client.top);
            EXPECT_EQ(viewer.right, client.right);
            EXPECT_EQ(viewer.bottom, client.bottom);
        }
        if (c.viewer == std::u16string(IMAGEVIEW_CLASS) && c.type != MEDIA_TYPE_JPEG) {
            EXPECT_GE(redPixels, 60 * 40) << "the picture, exactly red where it is not lossy";
        }
        if (c.type == MEDIA_TYPE_SVG) {
            EXPECT_EQ(svgState, SVG_STATE_PLAYING);
        }
        EXPECT_EQ(Calls("Video_LoadFile"), c.type == MEDIA_TYPE_3GPP ? 1 : 0);
        EXPECT_EQ(Calls("Video_Play"), c.type == MEDIA_TYPE_3GPP ? 1 : 0);
        EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
        FormEvents().clear();
    }
}

// On the video engine itself the preview plays the video at once: a second
// in, the frame of that second shows, upright and turned.
TEST_F(MediaPreviewDlg, AVideoPlaysAtOnceThroughTheEngine)
{
    UseRealEngine();
    const std::u16string clip = Put("clip.3gp", Video3gp(2));
    const std::string onHost = device.Host("My Documents/in/clip.3gp");
    for (const char *size : {"240x320", "320x240"}) {
        SCOPED_TRACE(size);
        auto item = Item(clip, MEDIA_TYPE_3GPP);
        double psnr = 0;
        std::string shot;
        Steps({[&](const AUTO_MODAL &modal) {
            const CVideoView *view = viewers::VideoViewOf(Auto_FindChild(modal.hwnd, -1, VIDEOVIEW_CLASS, nullptr));
            if (!view)
                return Press(IDCANCEL);
            Auto_AdvanceClock(1000);
            DibPtr shown = viewers::ScreenPicture(modal.hwnd, viewers::VideoPicture(*view, true));
            if (shown)
                psnr = PsnrAgainst(shown.get(), viewers::FfmpegFrame(onHost, 15, 176, 144));
            shot = viewers::SaveScreen("media_preview_video");
            return Press(IDCANCEL);
        }});
        int chosen = 0;
        EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
        Auto_ClearResponders();
        EXPECT_GT(psnr, 40) << "the frame at 1 s";
        EXPECT_EQ(shot, std::string("PNG ") + size);
        Auto_Rotate();
    }
}

// Cancel from the menu, the title button and the close request each end the
// preview with *chosen as it was; no item shows nothing.
TEST_F(MediaPreviewDlg, CancelAndTheCloseRequestLeaveTheChoiceAlone)
{
    const std::u16string path = Made("c.jpg");
    const std::vector<Step> ways = {
        [](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDCANCEL));
            return Wait();
        },
        [](const AUTO_MODAL &) {
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
        [](const AUTO_MODAL &modal) {
            PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
            return Wait();
        },
    };
    for (size_t way = 0; way < ways.size(); ++way) {
        SCOPED_TRACE(way);
        auto item = Item(path, MEDIA_TYPE_JPEG);
        DialogSteps({ways[way]});
        int chosen = 7;
        EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
        Auto_ClearResponders();
        EXPECT_EQ(chosen, 7);
        EXPECT_EQ(Auto_FindWindow(nullptr, Res_LoadUiString(IDS_APP_NAME)), nullptr);
    }
    Auto_ClearModalJournal();
    int chosen = 7;
    EXPECT_FALSE(MediaPreviewDlg_Show(Form(), nullptr, &chosen));
    EXPECT_EQ(chosen, 7);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

// Only a JPEG, GIF, PNG or BMP that was decoded and whose rights let it be
// used may become the wallpaper. A picture that cannot be decoded shows the
// placeholder and can still be chosen. The screenshots show a picture with
// the menu open, upright and turned.
TEST_F(MediaPreviewDlg, TheWallpaperCommandIsOfferedOnlyForAStillPictureItCanBeWrittenFrom)
{
    const std::u16string locked = Made("locked.jpg");
    Test_MarkDrmFile(locked.c_str(), -1, 0, 0);
    const std::u16string allowed = Made("allowed.jpg");
    Test_MarkDrmFile(allowed.c_str(), -1, -1, 0);
    const std::u16string cut = Put("cut.jpg", "\xFF\xD8\xFF\xE0 cut short");
    const struct {
        std::u16string path;
        MEDIA_TYPE type;
        int state;
    } cases[] = {
        {Made("a.jpg"), MEDIA_TYPE_JPEG, 1},
        {Made("a.gif"), MEDIA_TYPE_GIF, 1},
        {Made("a.png"), MEDIA_TYPE_PNG, 1},
        {Made("a.bmp"), MEDIA_TYPE_BMP, 1},
        {Made("a.wbmp", "black"), MEDIA_TYPE_WBMP, 0},
        {Put("a.svg", kSvg), MEDIA_TYPE_SVG, 0},
        {cut, MEDIA_TYPE_JPEG, 0},
        {locked, MEDIA_TYPE_JPEG, 0},
        {allowed, MEDIA_TYPE_JPEG, 1},
    };
    // A picture whose rights do not let it show says so first.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        auto item = Item(c.path, c.type);
        Auto_ClearResponders();
        Auto_AddResponder([](const AUTO_MODAL &modal) {
            return modal.kind == AUTO_MODAL_MESSAGEBOX ? Press(modal.defaultButton) : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        EXPECT_EQ(WallpaperOffered(*item), c.state);
    }

    // The placeholder of the picture that cannot be decoded.
    auto broken = Item(cut, MEDIA_TYPE_JPEG);
    BOOL failed = FALSE;
    bool icon = false;
    int redPixels = -1;
    Steps({[&](const AUTO_MODAL &modal) {
        CMediaPreviewDlg *dialog = DialogOf(modal.hwnd);
        failed = dialog->m_bDecodeFailed;
        icon = dialog->m_hStatusIcon && dialog->m_pImageView->m_hStatusIcon == dialog->m_hStatusIcon;
        redPixels = CountOnScreen(kRed, ClientOnScreen(modal.hwnd));
        return Press(IDCANCEL);
    }});
    int chosen = 0;
    EXPECT_TRUE(MediaPreviewDlg_Show(Form(), broken.get(), &chosen));
    Auto_ClearResponders();
    EXPECT_TRUE(failed);
    EXPECT_TRUE(icon);
    EXPECT_EQ(redPixels, 0);

    auto picture = Item(cases[0].path, MEDIA_TYPE_JPEG);
    EXPECT_EQ(WallpaperOffered(*picture, "media_preview_picture_menu"), 1);
    Auto_Rotate();
    EXPECT_EQ(WallpaperOffered(*picture, "media_preview_picture_menu"), 1);
}

// The command opens the wallpaper dialog on the file over the preview, which
// stays for the choice afterwards.
TEST_F(MediaPreviewDlg, TheWallpaperCommandOpensTheWallpaperDialog)
{
    auto item = Item(Made("wall.png"), MEDIA_TYPE_PNG);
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
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_MEDIA_CHOOSE));
            return Wait();
        },
    });
    int chosen = 0;
    EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
    EXPECT_EQ(chosen, 1);
    EXPECT_NE(wallpaper, nullptr);
    EXPECT_NE(wallpaper, preview);
    EXPECT_NE(box, nullptr);
}

// A turn lays each viewer over the turned dialog's client area; the input
// panel's change pauses the video and leaves the drawing playing. The
// screenshots show each viewer upright and turned.
TEST_F(MediaPreviewDlg, ATurnMovesTheViewerAndTheInputPanelReachesTheVideoOnly)
{
    const ViewerCase cases[] = {
        {Made("turn.jpg"), MEDIA_TYPE_JPEG, IMAGEVIEW_CLASS},
        {Put("turn.svg", kSvg), MEDIA_TYPE_SVG, SVGLARGEVIEW_CLASS},
        {Put("turn.3gp", "a video the fake engine reads"), MEDIA_TYPE_3GPP, VIDEOVIEW_CLASS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
        auto item = Item(c.path, c.type);
        RECT window{}, client{}, view{};
        int svgBefore = -1, svgAfter = -1, pauses = -1;
        const std::string shot = "media_preview_" + std::string(c.path.end() - 3, c.path.end());
        std::vector<std::string> shots;
        Steps({
            [&](const AUTO_MODAL &modal) {
                shots.push_back(viewers::SaveScreen(shot));
                if (c.type == MEDIA_TYPE_SVG)
                    svgBefore = CSvgView::GetInstance(nullptr)->GetState();
                ForgetJournal();
                PostMessageW(modal.hwnd, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
                return Wait();
            },
            [&](const AUTO_MODAL &) {
                pauses = Calls("Video_Pause");
                if (c.type == MEDIA_TYPE_SVG)
                    svgAfter = CSvgView::GetInstance(nullptr)->GetState();
                Auto_Rotate();
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                window = Auto_GetRect(modal.hwnd);
                client = ClientOnScreen(modal.hwnd);
                view = Auto_GetRect(Auto_FindChild(modal.hwnd, -1, c.viewer, nullptr));
                shots.push_back(viewers::SaveScreen(shot));
                return Press(IDCANCEL);
            },
        });
        int chosen = 0;
        EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
        Auto_ClearResponders();
        EXPECT_EQ(Width(window), 320);
        EXPECT_LT(Height(window), 240);
        EXPECT_EQ(view.left, client.left);
        EXPECT_EQ(view.top, client.top);
        EXPECT_EQ(view.right, client.right);
        EXPECT_EQ(view.bottom, client.bottom);
        EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240"}));
        EXPECT_EQ(pauses, c.type == MEDIA_TYPE_3GPP ? 1 : 0);
        if (c.type == MEDIA_TYPE_SVG) {
            EXPECT_EQ(svgBefore, SVG_STATE_PLAYING);
            EXPECT_EQ(svgAfter, SVG_STATE_PLAYING);
        }
        Auto_Rotate();
    }
}

// Without the resource library the drawing's player bar cannot be made: the
// preview ends at once as cancelled.
TEST_F(MediaPreviewDlg, AViewerThatCannotBeMadeEndsThePreviewAsCancelled)
{
    auto item = Item(Put("bar.svg", kSvg), MEDIA_TYPE_SVG);
    Test_HideModule(u"Holmet.dll");
    bool stayed = false;
    Steps({[&](const AUTO_MODAL &modal) {
        stayed = true;
        EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 0));
        return Wait();
    }});
    int chosen = 7;
    EXPECT_TRUE(MediaPreviewDlg_Show(Form(), item.get(), &chosen));
    EXPECT_FALSE(stayed);
    EXPECT_EQ(chosen, 7);
    EXPECT_EQ(Auto_FindChild(Form(), -1, SVGLARGEVIEW_CLASS, nullptr), nullptr);
    EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
}

// A type the media player plays opens as a temporary copy in it; any other
// type, a folder and no item open nothing.
TEST_F(MediaPreviewDlg, ThePlayersTypesOpenInThePlayer)
{
    const std::u16string song = Put("song.mp3", "mp3 bytes");
    const std::u16string picture = Made("still.jpg");
    auto played = Item(song, MEDIA_TYPE_MP3);
    EXPECT_TRUE(MediaPreviewDlg_OpenInPlayer(Form(), played.get()));
    auto still = Item(picture, MEDIA_TYPE_JPEG);
    EXPECT_FALSE(MediaPreviewDlg_OpenInPlayer(Form(), still.get()));
    auto folder = Item(u"\\My Documents\\in", 0);
    folder->m_nEntryKind = FILE_ENTRY_FOLDER;
    EXPECT_FALSE(MediaPreviewDlg_OpenInPlayer(Form(), folder.get()));
    EXPECT_FALSE(MediaPreviewDlg_OpenInPlayer(Form(), nullptr));
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "\\Temp\\UATemp\\song.mp3");
}

}  // namespace media_preview_test
