// The picture properties dialog: its fields, the menu a picture gets by its
// protection, its EXIF and the EXIF setting, the details it opens, the
// title on the button face, and its layout after a turn; screenshots with
// the menu open at both orientations.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ViewerFixtures.h"
#include "core/settings/Settings.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace image_props_test {

using form_dialogs::Height;
using form_dialogs::Width;

std::u16string TextOf(HWND dialog, int id)
{
    return Auto_GetText(GetDlgItem(dialog, id));
}

// The soft keys' commands, a popup key's own in braces.
std::vector<int> Keys(HWND dialog)
{
    std::vector<int> commands;
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        commands.push_back(key.popup ? -1 : key.command);
    return commands;
}

class ImagePropsDlg : public ViewerTest {
protected:
    std::u16string Picture(const std::string &name, int width, int height)
    {
        const std::string bytes = MadeFile(name, [&](const std::string &path) {
            return std::system(("/usr/bin/convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " xc:red '" + path + "'")
                                   .c_str()) == 0;
        });
        return Put(name, bytes);
    }
    int Show(const std::u16string &path, MEDIA_TYPE type = MEDIA_TYPE_JPEG)
    {
        return CImagePropsDlg::Show(path.c_str(), Res_GetStringModule(), Form(), type);
    }
    static std::u16string Ui(UINT id) { return S(Res_LoadUiString(id)); }
    // The size text of a file under "\My Documents\in\".
    std::u16string SizeOf(const std::string &name)
    {
        CString text;
        Ui_FormatSizeText(int(std::filesystem::file_size(device.Host("My Documents/in/" + name))), &text);
        return S(text);
    }
};

// Name, size, date and dimensions; a picture whose size cannot be read has
// unknown dimensions; without the file only the name shows.
TEST_F(ImagePropsDlg, ShowsTheNameSizeDateAndDimensionsOfThePicture)
{
    const std::u16string jpeg = Picture("wide.jpg", 300, 120);
    const std::u16string png = Picture("tall.png", 20, 50);
    const std::u16string broken = Put("broken.jpg", std::string(2500, 'x'));
    for (const char *name : {"wide.jpg", "tall.png", "broken.jpg"})
        TouchDated(name);
    const std::u16string date = DatedText();
    const struct {
        std::u16string path;
        MEDIA_TYPE type;
        std::u16string name, size, date, dimensions;
    } cases[] = {
        {jpeg, MEDIA_TYPE_JPEG, u"wide.jpg", SizeOf("wide.jpg"), date, u"300x120"},
        {png, MEDIA_TYPE_PNG, u"tall.png", SizeOf("tall.png"), date, u"20x50"},
        {broken, MEDIA_TYPE_JPEG, u"broken.jpg", SizeOf("broken.jpg"), date, Ui(IDS_VALUE_UNKNOWN)},
        {u"\\My Documents\\in\\gone.jpg", MEDIA_TYPE_JPEG, u"gone.jpg", u"", u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        std::u16string name, size, shownDate, dimensions;
        Steps({[&](const AUTO_MODAL &modal) {
            name = TextOf(modal.hwnd, IDC_IMAGE_PROPS_NAME);
            size = TextOf(modal.hwnd, IDC_IMAGE_PROPS_SIZE);
            shownDate = TextOf(modal.hwnd, IDC_IMAGE_PROPS_DATE);
            dimensions = TextOf(modal.hwnd, IDC_IMAGE_PROPS_DIMENSIONS);
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        }});
        EXPECT_EQ(Show(c.path, c.type), IDOK);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(shownDate, c.date);
        EXPECT_EQ(dimensions, c.dimensions);
    }
}

// The bar by protection, EXIF and the EXIF setting: empty, 407 (details,
// close), 342 (rights, close) or 410 (details and a menu of rights and
// close).
TEST_F(ImagePropsDlg, TheMenuFollowsProtectionExifAndTheExifSetting)
{
    const std::string exif = ExifToolJpeg("II");
    const struct {
        bool drm, withExif, setting;
        std::vector<int> keys, popup;
    } cases[] = {
        {false, false, true, {}, {}},
        {false, true, true, {IDM_PROPS_SHOW_DETAILS, IDM_PROPS_CLOSE}, {}},
        {false, true, false, {}, {}},
        {true, false, true, {IDM_PROPS_SHOW_RIGHTS, IDM_PROPS_CLOSE}, {}},
        {true, true, true, {IDM_PROPS_SHOW_DETAILS, -1}, {IDM_PROPS_SHOW_RIGHTS, IDM_PROPS_CLOSE}},
        {true, true, false, {IDM_PROPS_SHOW_RIGHTS, IDM_PROPS_CLOSE}, {}},
    };
    int n = 0;
    auto check = [&](const auto &c) {
        SCOPED_TRACE(testing::Message() << "drm " << c.drm << " exif " << c.withExif << " setting " << c.setting);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, c.setting, FALSE));
        const std::string name = "m" + std::to_string(n++) + ".jpg";
        const std::u16string path = c.withExif ? Put(name, exif) : Picture(name, 8, 8);
        if (c.drm)
            Test_MarkDrmFile(path.c_str(), -1, -1, 0);
        std::vector<int> keys, popup;
        Steps({[&](const AUTO_MODAL &modal) {
                   keys = Keys(modal.hwnd);
                   if (keys.size() == 2 && keys[1] == -1)
                       Auto_PressSoftKey(modal.hwnd, 1);
                   else
                       Auto_PressTitleButton();
                   return Wait();
               },
               [&](const AUTO_MODAL &modal) {
                   for (const AUTO_BUTTON &b : modal.buttons)
                       popup.push_back(b.id);
                   if (modal.kind == AUTO_MODAL_MENU) {
                       viewers::SaveScreen("picture_properties_menu");
                       return Press(IDM_PROPS_CLOSE);
                   }
                   return Press(IDOK);
               }});
        const int result = Show(path);
        // The second step waits for a popup that a plain bar never opens.
        Auto_ClearResponders();
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(popup, c.popup);
        EXPECT_EQ(result, c.popup.empty() ? IDOK : IDM_PROPS_CLOSE);
    };
    for (const auto &c : cases)
        check(c);
    // The menu open at the other orientation, for its screenshot.
    Auto_Rotate();
    check(cases[4]);
}

// Details opens the picture details on the record read at start: the
// camera's make from the file.
TEST_F(ImagePropsDlg, DetailsShowsTheCameraValuesOfThePicture)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 1, FALSE));
    const std::u16string path = Put("camera.jpg", ExifToolJpeg("MM"));
    HWND props = nullptr;
    std::u16string make, model;
    Steps({
        [&](const AUTO_MODAL &modal) {
            props = modal.hwnd;
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PROPS_SHOW_DETAILS));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_NE(modal.hwnd, props);
            make = Auto_GetText(Auto_FindChild(modal.hwnd, IDC_EXIF_VALUE_FIRST, nullptr, nullptr));
            model = Auto_GetText(Auto_FindChild(modal.hwnd, IDC_EXIF_VALUE_FIRST + 1, nullptr, nullptr));
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, props) << "back on the properties";
            return Press(IDM_PROPS_CLOSE);
        },
    });
    EXPECT_EQ(Show(path), IDM_PROPS_CLOSE);
    EXPECT_EQ(make, u"Abc");
    EXPECT_EQ(model, u"Test Model 9");
}

// The title and its band on the button face, the fields on white; after a
// turn both stretch across the new width.
TEST_F(ImagePropsDlg, TheTitleLiesOnTheButtonFaceAndATurnStretchesItAcrossTheScreen)
{
    const std::u16string path = Picture("face.jpg", 40, 30);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    struct Seen {
        RECT window{}, band{}, title{};
        int faceInBand = 0, bandArea = 0, whiteInFields = 0, fieldsArea = 0;
    };
    Seen seen[2];
    auto look = [&](HWND dialog, Seen *s) {
        s->window = Auto_GetRect(dialog);
        s->band = Auto_GetRect(GetDlgItem(dialog, IDC_IMAGE_PROPS_BAND));
        s->title = Auto_GetRect(GetDlgItem(dialog, IDC_IMAGE_PROPS_TITLE));
        s->bandArea = Width(s->band) * Height(s->band);
        s->faceInBand = CountOnScreen(face, s->band);
        RECT fields{s->window.left, s->band.bottom + 2, s->window.right, s->window.bottom};
        s->whiteInFields = CountOnScreen(RGB(0xFF, 0xFF, 0xFF), fields);
        s->fieldsArea = Width(fields) * Height(fields);
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd, &seen[0]);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd, &seen[1]);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(Show(path), IDOK);
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        const Seen &s = seen[turn];
        EXPECT_EQ(Width(s.window), turn ? 320 : 240);
        EXPECT_EQ(s.window.top, Ui_ScaleY(26));
        EXPECT_EQ(Height(s.window), (turn ? 240 : 320) - 2 * Ui_ScaleY(26));
        EXPECT_EQ(s.band.left, s.window.left);
        EXPECT_EQ(s.band.top, s.window.top);
        EXPECT_EQ(Width(s.band), Width(s.window));
        EXPECT_EQ(Width(s.title), Width(s.window));
        EXPECT_GT(s.faceInBand, s.bandArea / 2) << "the band on the button face, under the title's letters";
        EXPECT_GT(s.whiteInFields, s.fieldsArea * 9 / 10) << "the fields on white";
    }
}

}  // namespace image_props_test
