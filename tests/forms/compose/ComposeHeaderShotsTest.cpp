// Screenshots of the header pane, scrolled to its top so that every row
// shows, and of the message kind pane, at both orientations of the phone's
// screen: a picture of the screen's size, the fields underlined in the pane's
// line colour, the To label drawn right-aligned in the menu text colour and
// the attachments picture inside its button.
#include <memory>
#include <string>

#include "ComposeHeaderFixture.h"
#include "forms/compose/ComposeRadioPane.h"
#include "support/ScreenPixels.h"

namespace compose_header_shots_test {

using compose_header::ScreenRect;

// A COLORREF is laid out 0x00BBGGRR; red and blue are equal here, so the value reads the same in
// either order.
constexpr COLORREF kFieldLine = 0xC6C3C6;
constexpr COLORREF kWhite = 0xFFFFFF;

struct SCREEN_SIZE {
    int width;
    int height;
};

// The size in the name keeps the two orientations from overwriting each other, as in
// compose_header_240x320.png.
std::string ShotPath(const std::string &name, const SCREEN_SIZE &size)
{
    return testing::TempDir() + "compose_" + name + "_" + std::to_string(size.width) + "x" +
           std::to_string(size.height) + ".png";
}

class HeaderShots : public ComposeHeaderTest, public testing::WithParamInterface<SCREEN_SIZE> {
protected:
    // The form comes from the base fixture, so that runs first. The screen is set before a test
    // opens the pane, because the owner takes its width and height from the system metrics when it
    // is created.
    void SetUp() override
    {
        ComposeHeaderTest::SetUp();
        Auto_SetScreen(GetParam().width, GetParam().height, 96);
        MoveWindow(Form(), 0, 0, GetParam().width, GetParam().height, TRUE);
    }

    // Needs ImageMagick's identify at the path given; for the upright screen it must print "PNG
    // 240x320". A failed ASSERT leaves only this helper, and the calling test goes on with its
    // pixel checks.
    void ExpectPicture(const std::string &path)
    {
        ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
        const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + path + "'"), "PNG " + size) << path;
    }
};

TEST_P(HeaderShots, ThePaneWithEveryRow)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"+15559999", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"Operator", TRUE));
    ASSERT_NE(m_people.Add({.fileAs = u"Bob", .mobile = u"+15550002"}), 0);
    // The finder was started in SetUp, when Ann was the only person added. Reopening the store and
    // starting it again lets the pane look up Bob too.
    m_people.Close();
    ASSERT_NO_FATAL_FAILURE(m_people.Open());
    m_people.StartFinder();
    StoreHeader(u"+15550001;+15550002;+15550077", u"", u"", u"Holiday pictures");
    ASSERT_NE(m_model->AddFile(PutInputFile(device, "notes.txt", "notes").c_str(), MEDIA_TYPE_TEXT), nullptr);
    OpenPane();
    ASSERT_TRUE(m_pane->UpdateAttachmentButton());
    // Scrolled to the top, as the compose window shows Bcc, and painted again.
    RECT pane = ScreenRect(m_pane->m_hWnd);
    MoveWindow(m_pane->m_hWnd, 0, 0, pane.right - pane.left, pane.bottom - pane.top, TRUE);
    InvalidateRect(m_owner->m_hWnd, nullptr, TRUE);
    Focus(IDC_HEADER_TO);
    Auto_RunUntilIdle();
    // The third number belongs to neither contact, so it stays a bare number between two resolved
    // ones and the new caret place.
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"\"Ann\"<+15550001>;\"Bob\"<+15550002>;+15550077;");

    ExpectPicture(ShotPath("header", GetParam()));

    // The strip is two pixels high, the field's last row and the one beneath, so the line may lie
    // on either. At least half the field's width must have its colour: 50 pixels for a field 100
    // wide.
    for (int id : {IDC_HEADER_BCC, IDC_HEADER_CC, IDC_HEADER_TO, IDC_HEADER_SUBJECT}) {
        const RECT field = ScreenRect(Item(id));
        const RECT bottom{field.left, field.bottom - 1, field.right, field.bottom + 1};
        EXPECT_GE(CountOnScreen(kFieldLine, bottom), (field.right - field.left) / 2) << id;
    }

    // The label: right-aligned text of its extent, in the menu text colour
    // (its smoothed edges lighter).
    RECT label = m_pane->m_rcToLabel;
    MapWindowPoints(m_pane->m_hWnd, nullptr, reinterpret_cast<POINT *>(&label), 2);
    const COLORREF ink = GetSysColor(COLOR_MENUTEXT);
    EXPECT_GT(CountOnScreen(ink, label), 0);
    // The bounds start crossed, left beyond right. If no pixel differs from white they stay so,
    // and the ASSERT_LE after the loop fails instead of measuring an empty label.
    int left = label.right, right = label.left - 1;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            if (Auto_GetScreenPixel(x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_LE(left, right) << "no label text";
    // Measures the text in the pane's own label font. The old font is selected back before the
    // context is deleted, and the label font is left alone because the pane still uses it.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_pane->m_hLabelFont);
    const std::u16string to(Text(IDS_BUBBLE_LABEL_TO));
    SIZE extent{};
    GetTextExtentPoint32W(dc, to.c_str(), int(to.size()), &extent);
    SelectObject(dc, old);
    DeleteDC(dc);
    // With a text 20 wide and the label's right edge at 50, the first inked column must be from 29
    // to 39: not further left than right alignment allows, and not so far right that half the text
    // is lost.
    EXPECT_GE(left, label.right - extent.cx - 1) << "right-aligned, a smoothed pixel aside";
    EXPECT_LT(left, label.right - extent.cx / 2);

    const RECT button = ScreenRect(Item(IDC_HEADER_ATTACHMENTS));
    // Subtracting the white pixels from the area leaves those of other colours; one is enough to
    // tell a drawn button from a blank one.
    const int area = (button.right - button.left) * (button.bottom - button.top);
    ASSERT_GT(area, 0);
    EXPECT_GT(area - CountOnScreen(kWhite, button), 0) << "the paper clip shows";
    EXPECT_GT(CountOnScreen(ink, ScreenRect(Item(IDC_HEADER_ALPHA_TAG))), 0) << "the alpha-tag line";
}

TEST_P(HeaderShots, TheKindPane)
{
    // The local pointer destroys the pane when the test body ends, before the fixture's TearDown
    // runs.
    auto kind = std::make_unique<CComposeRadioPane>();
    ASSERT_TRUE(kind->Create(Form(), Res_GetStringModule()));
    Auto_RunUntilIdle();
    ExpectPicture(ShotPath("kind", GetParam()));
    const RECT video = ScreenRect(GetDlgItem(kind->m_hWnd, IDC_KIND_VIDEO));
    EXPECT_GT((video.right - video.left) * (video.bottom - video.top) - CountOnScreen(kWhite, video), 0);
    EXPECT_EQ(Auto_GetSoftKeys(kind->m_hWnd).size(), 2u);
}

// The generator names each case by its size, such as 240x320. Test names may hold only letters,
// digits and underscores, so the separator is the letter x.
INSTANTIATE_TEST_SUITE_P(Screens, HeaderShots, testing::Values(SCREEN_SIZE{240, 320}, SCREEN_SIZE{320, 240}),
                         [](const testing::TestParamInfo<SCREEN_SIZE> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace compose_header_shots_test
