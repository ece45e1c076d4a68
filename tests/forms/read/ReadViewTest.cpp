// The read view over messages filed as the transport files them: what it
// refuses, when it plays without player bar, what its player bar shows as
// the show plays, pauses, stops and ends, and its screens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "forms/read/PlayController.h"
#include "forms/read/ReadView.h"
#include "resources/tessaly_res.h"
#include "support/ReadViewDriver.h"

namespace read_view_test {

// Three slides of two seconds: a JPEG with a text, a GIF, a text.
constexpr int kTotal = 6000;

class ReadViewTest : public MsgTextTest {
protected:
    void SetUp() override
    {
        MsgTextTest::SetUp();
        // The details at the end of a show are a case of their own.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ID(61), 0, FALSE));
    }

    CMMSMessage *FiledShow(const std::vector<WrittenPart> &parts, const std::vector<std::string> &slides)
    {
        const int key = slideshow::File(device, m_session.store, parts, slideshow::Smil({}, slides), 1,
                                        {u"+4930123456", u"", u"", u"Show"});
        EXPECT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        return m_message.get();
    }

    CMMSMessage *ThreeSlides()
    {
        return FiledShow({slideshow::Part("red.jpg", "image/jpeg", slideshow::Picture("red.jpg", 160, 120, "#FF0000")),
                          slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"The first slide")),
                          slideshow::Part("anim.gif", "image/gif",
                                          slideshow::AnimatedGif(80, 60, {0x00C000, 0x0000FF}, 50)),
                          slideshow::Part("three.txt", "text/plain", slideshow::Utf16Text(u"The last slide"))},
                         {slideshow::Slide(2000, {slideshow::Media("img", "red.jpg", "Image"),
                                                  slideshow::Media("text", "one.txt", "Text")}),
                          slideshow::Slide(2000, {slideshow::Media("img", "anim.gif", "Image")}),
                          slideshow::Slide(2000, {slideshow::Media("text", "three.txt", "Text")})});
    }

    // Shows the message in the view and runs the steps on it, each once its
    // loop is idle; then Done. Other dialogs and boxes are noted and left
    // with OK; the soft keys' menus are their choosers'.
    BOOL Run(CMMSMessage *message, std::vector<std::function<void(HWND)>> steps, int preview = 0)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(steps));
        Auto_ClearResponders();
        Auto_AddResponder([this, next, all](const AUTO_MODAL &modal) {
            if (modal.kind == AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            if (!ReadView_Is(modal)) {
                m_others.push_back(modal.kind == AUTO_MODAL_MESSAGEBOX ? modal.text : modal.caption);
                return Press(IDOK);
            }
            ++m_shown;
            if (*next >= all->size())
                return Press(IDOK);
            (*all)[(*next)++](modal.hwnd);
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
        return CReadView::ShowMessage(message, Form(), nullptr, preview);
    }

    int m_shown = 0;
    std::vector<std::u16string> m_others;
};

// What the player bar shows: the play button's command and image, whether
// previous and next are enabled, the time bar's text and the view's slide.
struct BarSeen {
    int play = 0, image = 0;
    bool previous = false, next = false;
    std::u16string progress;
    int slide = -1;
    bool operator==(const BarSeen &) const = default;
};

std::ostream &operator<<(std::ostream &out, const BarSeen &b)
{
    return out << "{" << b.play << "/" << b.image << " prev " << b.previous << " next " << b.next << " '"
               << Narrow(b.progress) << "' slide " << b.slide << "}";
}

BarSeen Bar(HWND view)
{
    BarSeen seen;
    const AUTO_TOOLBAR_BUTTON play = ReadView_Button(view, IDM_PLAYER_PLAY);
    const AUTO_TOOLBAR_BUTTON pause = ReadView_Button(view, IDM_PLAYER_PAUSE);
    seen.play = play.command ? play.command : pause.command;
    seen.image = play.command ? play.image : pause.image;
    seen.previous = ReadView_Enabled(view, IDM_PLAYER_PREVIOUS);
    seen.next = ReadView_Enabled(view, IDM_PLAYER_NEXT);
    seen.progress = ReadView_Progress(view);
    seen.slide = ReadView_Object(view)->m_nSlide;
    return seen;
}

constexpr int kPlay = IDM_PLAYER_PLAY, kPause = IDM_PLAYER_PAUSE;
constexpr int kPlayImage = PLAYER_IMAGE_PLAY, kPauseImage = PLAYER_IMAGE_PAUSE;

// The show clock moves on in ticks of the player's timer.
void Advance(int ms)
{
    for (int step = 0; step < ms; step += 10)
        Auto_AdvanceClock(10);
}

void Tap(HWND view, int command)
{
    EXPECT_TRUE(Auto_ToolbarTap(ReadView_Toolbar(view), command)) << command;
}

// A key pressed where the focus is: in the player.
void Key(HWND, UINT vk)
{
    Auto_KeyPress(vk);
}

TEST_F(ReadViewTest, ThePlayerBarFollowsTheShow)
{
    CMMSMessage *message = ThreeSlides();
    const struct {
        const char *what;
        std::function<void(HWND)> act;
        BarSeen seen;
    } rows[] = {
        {"opened: it plays", [](HWND) {}, {kPause, kPauseImage, false, true, u"00:00 / 00:06", 0}},
        {"into the second slide", [](HWND) { Advance(2500); },
         {kPause, kPauseImage, true, true, u"00:02 / 00:06", 1}},
        {"pause", [](HWND v) { Tap(v, kPause); }, {kPlay, kPlayImage, true, true, u"00:02 / 00:06", 1}},
        {"the clock runs on paused", [](HWND) { Advance(1000); },
         {kPlay, kPlayImage, true, true, u"00:02 / 00:06", 1}},
        {"play resumes", [](HWND v) {
             Tap(v, kPlay);
             Advance(1000);
         },
         {kPause, kPauseImage, true, true, u"00:03 / 00:06", 1}},
        {"next pauses on the last slide", [](HWND v) { Tap(v, IDM_PLAYER_NEXT); },
         {kPlay, kPlayImage, true, false, u"00:04 / 00:06", 2}},
        {"the right key at the last does nothing", [](HWND v) { Key(v, VK_RIGHT); },
         {kPlay, kPlayImage, true, false, u"00:04 / 00:06", 2}},
        {"the left key goes back", [](HWND v) { Key(v, VK_LEFT); },
         {kPlay, kPlayImage, true, true, u"00:02 / 00:06", 1}},
        {"stop", [](HWND v) { Tap(v, IDM_PLAYER_STOP); }, {kPlay, kPlayImage, false, true, u"00:00 / 00:06", 0}},
        {"next while stopped", [](HWND v) { Tap(v, IDM_PLAYER_NEXT); },
         {kPlay, kPlayImage, true, true, u"00:02 / 00:06", 1}},
        // The slide is set up still: the play button must stay a play
        // button, or nothing would start the show again.
        {"previous while stopped keeps play", [](HWND v) { Tap(v, IDM_PLAYER_PREVIOUS); },
         {kPlay, kPlayImage, false, true, u"00:00 / 00:06", 0}},
        {"play from there", [](HWND v) {
             Tap(v, kPlay);
             Advance(1500);
         },
         {kPause, kPauseImage, false, true, u"00:01 / 00:06", 0}},
        {"the left key at the first does nothing", [](HWND v) { Key(v, VK_LEFT); },
         {kPause, kPauseImage, false, true, u"00:01 / 00:06", 0}},
        {"played to the end", [](HWND v) {
             for (int i = 0; i < 100 && ReadView_Object(v)->m_nPlayState != READVIEW_STOPPED; ++i)
                 Advance(100);
         },
         {kPlay, kPlayImage, true, false, u"00:06 / 00:06", 2}},
        {"play after the end starts at slide 1", [](HWND v) {
             Tap(v, kPlay);
             Advance(500);
         },
         {kPause, kPauseImage, false, true, u"00:00 / 00:06", 0}},
    };
    std::vector<std::function<void(HWND)>> steps;
    for (const auto &row : rows) {
        steps.push_back(row.act);
        steps.push_back([&row](HWND view) { EXPECT_EQ(Bar(view), row.seen) << row.what; });
    }
    EXPECT_TRUE(Run(message, steps));
    EXPECT_TRUE(m_others.empty());
}

// Setting 190 at 0: the first slide shows still, at 0 of the total, and the
// play button keeps its play form until Play.
TEST_F(ReadViewTest, WithoutAutoPlayTheFirstSlideShowsStill)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MSG_AUTO_PLAY, 0, FALSE));
    CMMSMessage *message = ThreeSlides();
    BarSeen still, later, playing;
    EXPECT_TRUE(Run(message, {[&](HWND v) { still = Bar(v); },
                              [&](HWND v) {
                                  Advance(2500);
                                  later = Bar(v);
                                  Tap(v, kPlay);
                              },
                              [&](HWND v) {
                                  Advance(1500);
                                  playing = Bar(v);
                              }}));
    EXPECT_EQ(still, (BarSeen{kPlay, kPlayImage, false, true, u"00:00 / 00:06", 0}));
    EXPECT_EQ(later, still) << "nothing runs";
    EXPECT_EQ(playing, (BarSeen{kPause, kPauseImage, false, true, u"00:01 / 00:06", 0}));
}

TEST_F(ReadViewTest, RefusesWithoutMessageOrFormAndOnLowStorage)
{
    CMMSMessage *message = ThreeSlides();
    EXPECT_FALSE(Run(nullptr, {}));
    HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_FALSE(Run(message, {}));
    QVR_Global::GetGlobal()->m_hFormWnd = form;
    EXPECT_EQ(m_shown, 0);
    EXPECT_TRUE(m_others.empty());

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RESERVED_SPACE, 0x7FFFFFFF, FALSE));
    EXPECT_FALSE(Run(message, {}));
    EXPECT_EQ(m_shown, 0);
    ASSERT_EQ(m_others.size(), 1u);
    EXPECT_EQ(m_others[0], std::u16string(Res_LoadUiString(IDS_STORAGE_LOW)));
}

// The view at both orientations: the first slide's picture above its text
// and the player bar, the soft keys below; saved for a look.
TEST_F(ReadViewTest, ScreensAtBothOrientations)
{
    CMMSMessage *message = ThreeSlides();
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(width);
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        std::string shot;
        RECT player{}, bar{};
        EXPECT_TRUE(Run(message, {[&](HWND v) {
                            Tap(v, IDM_PLAYER_PAUSE);
                        },
                                  [&](HWND v) {
                                      shot = viewers::SaveScreen("readview_first_slide");
                                      GetWindowRect(ReadView_Object(v)->m_pController->GetPlayerWindow(), &player);
                                      GetWindowRect(ReadView_Toolbar(v), &bar);
                                  }}));
        EXPECT_EQ(shot, "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(player.bottom, bar.top) << "the player ends where its bar starts";
        EXPECT_EQ(player.right - player.left, width);
    }
    Auto_SetScreen(240, 320, 96);
    g_nDpiX = g_nDpiY = 0;
    Ui_InitScreenDpi();
}

}  // namespace read_view_test
