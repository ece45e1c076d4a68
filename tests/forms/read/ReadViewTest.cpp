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
#include "platform/pim.h"
#include "platform/testing.h"
#include "support/RectCompare.h"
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
                if (m_other)
                    return m_other(modal);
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
    // Answers the other modal windows when set.
    std::function<AUTO_ANSWER(const AUTO_MODAL &)> m_other;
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

// The lowest row of the player's part of the screen where the picture's red
// shows, and where text ink shows; -1 for none.
struct LowestRows {
    int red = -1, ink = -1;
};

LowestRows Lowest(const RECT &player)
{
    LowestRows rows;
    for (int y = player.top; y < player.bottom; ++y)
        for (int x = player.left; x < player.right; ++x) {
            const COLORREF c = Auto_GetScreenPixel(x, y);
            if (GetRValue(c) > 0xC0 && GetGValue(c) < 0x40 && GetBValue(c) < 0x40)
                rows.red = y;
            else if (GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80)
                rows.ink = y;
        }
    return rows;
}

// The view at both orientations: the first slide's picture above its text
// (beside it in landscape) and the player bar, the soft keys below; saved
// for a look. Picture and text stand whole above the bar, with a clear row
// between them and it.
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
        LowestRows lowest;
        EXPECT_TRUE(Run(message, {[&](HWND v) {
                            Tap(v, IDM_PLAYER_PAUSE);
                        },
                                  [&](HWND v) {
                                      shot = viewers::SaveScreen("readview_first_slide");
                                      GetWindowRect(ReadView_Object(v)->m_pController->GetPlayerWindow(), &player);
                                      GetWindowRect(ReadView_Toolbar(v), &bar);
                                      lowest = Lowest(player);
                                  }}));
        EXPECT_EQ(shot, "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(player.bottom, bar.top) << "the player ends where its bar starts";
        EXPECT_EQ(player.right - player.left, width);
        EXPECT_GT(lowest.red, player.top);
        EXPECT_GT(lowest.ink, player.top);
        EXPECT_LT(lowest.red, bar.top - 1) << "the picture whole";
        EXPECT_LT(lowest.ink, bar.top - 1) << "the text whole";
    }
    Auto_SetScreen(240, 320, 96);
    g_nDpiX = g_nDpiY = 0;
    Ui_InitScreenDpi();
}


bool HoldsBacklight()
{
    for (const TEST_POWER_REQUIREMENT &r : Test_ReadPowerRequirements())
        if (r.device == u"BKL1:" && r.processId == GetCurrentProcessId())
            return true;
    return false;
}

RECT ClientOnScreen(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

HWND PlayerOf(HWND view)
{
    return ReadView_Object(view)->m_pController->GetPlayerWindow();
}

// Plays on until the show stopped, within a minute of the show's clock.
void PlayToEnd(HWND view)
{
    for (int i = 0; i < 600 && ReadView_Object(view)->m_nPlayState != READVIEW_STOPPED; ++i)
        Advance(100);
}

// One still picture with its text goes without player bar, with the
// player over the whole view; anything that moves or a second slide has
// the bar. Only a show with the bar opens the details at its end (setting
// 61 on) and holds the backlight while it plays.
TEST_F(ReadViewTest, APlayBarUnlessOneStillPictureWithText)
{
    using namespace slideshow;
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ID(61), 1, FALSE));
    const WrittenPart jpeg = Part("red.jpg", "image/jpeg", Picture("red.jpg", 80, 60, "#FF0000"));
    const WrittenPart text = Part("one.txt", "text/plain", Utf16Text(u"Words"));
    const std::string still = Media("img", "red.jpg", "Image"), words = Media("text", "one.txt", "Text");
    const struct {
        const char *what;
        std::vector<WrittenPart> parts;
        std::vector<std::string> slides;
        bool bar;
    } rows[] = {
        {"a JPEG and a text", {jpeg, text}, {Slide(1000, {still, words})}, false},
        {"a GIF",
         {Part("a.gif", "image/gif", AnimatedGif(80, 60, {0x00C000, 0x0000FF}, 50)), text},
         {Slide(1000, {Media("img", "a.gif", "Image"), words})},
         true},
        {"an SVG",
         {Part("d.svg", "image/svg+xml", Drawing(80, 60, "#00FF00")), text},
         {Slide(1000, {Media("img", "d.svg", "Image"), words})},
         true},
        {"a sound",
         {jpeg, text, Part("b.wav", "audio/wav", Wav(500))},
         {Slide(1000, {still, words, Media("audio", "b.wav")})},
         true},
        {"a video",
         {Part("v.3gp", "video/3gpp", Video3gp(1)), text},
         {Slide(1000, {Media("video", "v.3gp", "Image"), words})},
         true},
        {"two slides", {jpeg, text}, {Slide(1000, {still, words}), Slide(1000, {still})}, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        m_others.clear();
        CMMSMessage *message = FiledShow(row.parts, row.slides);
        bool toolbar = false, backlight = false;
        RECT player{}, client{}, bar{};
        EXPECT_TRUE(Run(message, {[&](HWND v) {
                                      toolbar = ReadView_Toolbar(v) != nullptr;
                                      player = Auto_GetRect(PlayerOf(v));
                                      client = ClientOnScreen(v);
                                      if (toolbar)
                                          bar = Auto_GetRect(ReadView_Toolbar(v));
                                      backlight = HoldsBacklight();
                                  },
                                  [&](HWND v) { PlayToEnd(v); }}));
        EXPECT_EQ(toolbar, row.bar);
        EXPECT_EQ(backlight, row.bar);
        EXPECT_EQ(player.top, client.top);
        EXPECT_EQ(player.bottom, row.bar ? bar.top : client.bottom);
        EXPECT_EQ(m_others, row.bar ? std::vector<std::u16string>{std::u16string(Res_LoadUiString(IDS_DETAILS_TITLE))}
                                    : std::vector<std::u16string>{})
            << "the details at the end";
    }
}

// With setting 64 the bar has a full-screen button: the show plays on over
// the whole screen; a tap on it or the player's input notice brings it back
// into the view, paused, the keep-awake timer stopped.
TEST_F(ReadViewTest, FullScreenPlaysOnAndComesBackPaused)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_FULL_SCREEN_PLAYER, 1, FALSE));
    CMMSMessage *message = ThreeSlides();
    for (const bool tap : {true, false}) {
        SCOPED_TRACE(tap ? "a tap" : "the input notice");
        RECT full{}, back{}, area{};
        int playingFull = -1;
        BOOL fullAfter = TRUE;
        UINT timer = 1;
        BarSeen seen;
        EXPECT_TRUE(Run(message, {[&](HWND v) { Tap(v, IDM_PLAYER_FULL_SCREEN); },
                                  [&](HWND v) {
                                      full = Auto_GetRect(PlayerOf(v));
                                      playingFull = ReadView_Object(v)->m_nPlayState;
                                      Advance(500);
                                      if (tap)
                                          Auto_ClickAt(POINT{(full.left + full.right) / 2, (full.top + full.bottom) / 2});
                                      else
                                          SendMessageW(v, WM_MMS_PLAYER_INPUT, 0, 0);
                                  },
                                  [&](HWND v) {
                                      CReadView *view = ReadView_Object(v);
                                      back = Auto_GetRect(PlayerOf(v));
                                      view->GetPlayerArea(&area);
                                      MapWindowPoints(v, nullptr, reinterpret_cast<POINT *>(&area), 2);
                                      fullAfter = view->m_pController->IsFullScreen();
                                      timer = view->m_nIdleTimer;
                                      seen = Bar(v);
                                  }}));
        EXPECT_EQ(full, (RECT{0, 0, 240, 320}));
        EXPECT_EQ(playingFull, READVIEW_PLAYING);
        EXPECT_FALSE(fullAfter);
        EXPECT_EQ(back, area);
        EXPECT_EQ(timer, 0u);
        EXPECT_EQ(seen.play, kPlay) << "paused";
        EXPECT_EQ(seen.progress, u"00:00 / 00:06");
        EXPECT_TRUE(m_others.empty());
    }
}

// A turn rebuilds the bar at the new width with the time it showed, and a
// show in full screen stays in full screen.
TEST_F(ReadViewTest, ATurnKeepsTheTimeAndFullScreen)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_FULL_SCREEN_PLAYER, 1, FALSE));
    CMMSMessage *message = ThreeSlides();
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "in the view");
        std::u16string before, after;
        RECT bar{}, player{};
        BOOL fullAfter = !fullScreen;
        EXPECT_TRUE(Run(message, {[&](HWND v) {
                                      if (fullScreen)
                                          Tap(v, IDM_PLAYER_FULL_SCREEN);
                                  },
                                  [&](HWND v) {
                                      Advance(2500);
                                      Tap(v, kPause);
                                      before = ReadView_Progress(v);
                                      Auto_Rotate();
                                      after = ReadView_Progress(v);
                                      bar = Auto_GetRect(ReadView_Toolbar(v));
                                      player = Auto_GetRect(PlayerOf(v));
                                      fullAfter = ReadView_Object(v)->m_pController->IsFullScreen();
                                  }}));
        Auto_SetScreen(240, 320, 96);
        EXPECT_EQ(before, u"00:02 / 00:06");
        EXPECT_EQ(after, before);
        EXPECT_EQ(bar.right - bar.left, 320);
        EXPECT_EQ(fullAfter, fullScreen);
        if (fullScreen) {
            EXPECT_EQ(player, (RECT{0, 0, 320, 240}));
        } else {
            EXPECT_EQ(player.bottom, bar.top);
        }
    }
}

// The screen's colours in a square of the icon's size centred in rect, and
// the icon drawn on the background in such a square.
std::vector<COLORREF> ScreenSquare(const RECT &rect)
{
    const int n = GetSystemMetrics(SM_CXICON);
    const int left = (rect.left + rect.right - n) / 2, top = (rect.top + rect.bottom - n) / 2;
    std::vector<COLORREF> pixels;
    for (int y = top; y < top + n; ++y)
        for (int x = left; x < left + n; ++x)
            pixels.push_back(Auto_GetScreenPixel(x, y));
    return pixels;
}

std::vector<COLORREF> IconSquare(UINT id, COLORREF back)
{
    const int n = GetSystemMetrics(SM_CXICON);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = n;
    info.bmiHeader.biHeight = -n;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(back);
    const RECT all{0, 0, n, n};
    FillRect(dc, &all, brush);
    HICON icon = Res_GetProcessModule()->LoadIcon(id);
    DrawIconEx(dc, 0, 0, icon, n, n, 0, nullptr, DI_NORMAL);
    std::vector<COLORREF> pixels;
    for (int i = 0; i < n * n; ++i) {
        const DWORD p = static_cast<const DWORD *>(bits)[i];
        pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    DestroyIcon(icon);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

int Distance(const std::vector<COLORREF> &a, const std::vector<COLORREF> &b)
{
    int sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::abs(GetRValue(a[i]) - GetRValue(b[i])) + std::abs(GetGValue(a[i]) - GetGValue(b[i])) +
               std::abs(GetBValue(a[i]) - GetBValue(b[i]));
    return sum;
}

// An item the player cannot show is told the view, which puts the icon of
// its kind and status where the item was: the icon on the screen there is
// nearer that icon than any other status icon.
TEST_F(ReadViewTest, AnItemThatCannotBeShownShowsItsStatusIcon)
{
    const UINT icons[] = {IDI_MEDIA_VIDEO_PLAYABLE_SELECTED, IDI_MEDIA_PICTURE, IDI_MEDIA_SVG,
                          IDI_MEDIA_VIDEO_NO_FRAME, IDI_MEDIA_VIDEO_OTHER_SELECTED};
    const struct {
        const char *what;
        int status;
        DWORD type;
        UINT icon;
    } rows[] = {
        {"a video for the media player", -6, MEDIA_TYPE_3GPP, IDI_MEDIA_VIDEO_PLAYABLE_SELECTED},
        {"a damaged picture", -2, MEDIA_TYPE_JPEG, IDI_MEDIA_PICTURE},
        {"a damaged drawing", -2, MEDIA_TYPE_SVG, IDI_MEDIA_SVG},
        {"a video without its first frame", 1, MEDIA_TYPE_3GPP, IDI_MEDIA_VIDEO_NO_FRAME},
        {"a refused video", -3, MEDIA_TYPE_3GPP, IDI_MEDIA_VIDEO_OTHER_SELECTED},
    };
    CMMSMessage *message = ThreeSlides();
    const COLORREF back = message->GetContent(FALSE)->background;
    std::vector<std::vector<COLORREF>> references;
    for (UINT id : icons)
        references.push_back(IconSquare(id, back));
    const RECT item{20, 30, 140, 130};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        int answer = -1;
        std::vector<COLORREF> shown;
        EXPECT_TRUE(Run(message, {[&](HWND v) { Tap(v, kPause); },
                                  [&](HWND v) {
                                      CReadView *view = ReadView_Object(v);
                                      PLAYER_EVENT loaded{};
                                      loaded.code = PLAYER_EVENT_LOADED;
                                      loaded.status = row.status;
                                      loaded.type = row.type;
                                      loaded.window = PlayerOf(v);
                                      loaded.rect = item;
                                      answer = CReadView::OnPlayerEvent(&loaded, view);
                                      PLAYER_EVENT started{};
                                      started.code = PLAYER_EVENT_STARTED;
                                      CReadView::OnPlayerEvent(&started, view);
                                  },
                                  [&](HWND v) {
                                      RECT place = item;
                                      MapWindowPoints(PlayerOf(v), nullptr, reinterpret_cast<POINT *>(&place), 2);
                                      shown = ScreenSquare(place);
                                  }}));
        EXPECT_NE(answer, 0) << "the player parks its own view";
        size_t nearest = 0;
        for (size_t i = 1; i < references.size(); ++i)
            if (Distance(shown, references[i]) < Distance(shown, references[nearest]))
                nearest = i;
        EXPECT_EQ(icons[nearest], row.icon);
        EXPECT_LT(Distance(shown, references[nearest]), Distance(shown, std::vector<COLORREF>(shown.size(), back)));
    }
}

// The layout the view gives the player: stacked on a portrait screen, side
// by side on a landscape one, either by the regions on a square one; the
// picture first as the regions have it; a short text in a band of its own
// and centred, or a third of what the picture leaves.
TEST_F(ReadViewTest, TheSlideLayoutFollowsTheScreenAndTheRegions)
{
    const RECT above{0, 0, 100, 70}, below{0, 70, 100, 100};  // picture above text
    const RECT left{0, 0, 60, 100}, right{60, 0, 100, 100};   // side by side
    const struct {
        const char *what;
        int width, height;
        RECT pictureRegion, textRegion;
        SIZE visual;
        RECT window, picture, text;
    } rows[] = {
        {"portrait: a band, the short text centred", 240, 320, above, below, {160, 120},
         {0, 0, 240, 200}, {0, 0, 240, 150}, {68, 165, 240, 200}},
        {"portrait, the text first", 240, 320, below, above, {160, 120},
         {0, 0, 240, 200}, {0, 50, 240, 200}, {68, 15, 240, 50}},
        {"portrait: a third of the rest to the text", 240, 320, above, below, {240, 170},
         {0, 0, 240, 200}, {0, 0, 240, 177}, {68, 177, 240, 200}},
        {"landscape: the text in two fifths", 320, 240, left, right, {160, 120},
         {0, 0, 320, 160}, {0, 0, 192, 160}, {226, 60, 320, 160}},
        {"landscape, the text first", 320, 240, right, left, {160, 120},
         {0, 0, 320, 160}, {128, 0, 320, 160}, {34, 60, 128, 160}},
        {"square, side by side", 240, 240, left, right, {160, 120},
         {0, 0, 240, 200}, {0, 0, 144, 200}, {162, 80, 240, 200}},
        {"square, stacked", 240, 240, above, below, {160, 120},
         {0, 0, 240, 200}, {0, 0, 240, 150}, {68, 165, 240, 200}},
        {"square, stacked, the text first", 240, 240, below, above, {160, 120},
         {0, 0, 240, 200}, {0, 50, 240, 200}, {68, 15, 240, 50}},
        {"no visual size: nothing changes", 240, 320, above, below, {0, 0},
         {0, 0, 240, 200}, {1, 2, 3, 4}, {5, 6, 7, 8}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Auto_SetScreen(row.width, row.height, 96);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        RECT picture{1, 2, 3, 4}, text{5, 6, 7, 8}, window = row.window, pictureRegion = row.pictureRegion,
             textRegion = row.textRegion;
        TEXT_EXTENT portrait{100, 20, TRUE}, landscape{60, 40, TRUE};
        SIZE visual = row.visual;
        CReadView::OnPlayerLayout(&picture, &text, &window, &pictureRegion, &textRegion, &portrait, &landscape,
                                  &visual, nullptr);
        EXPECT_EQ(picture, row.picture);
        EXPECT_EQ(text, row.text);
    }
    Auto_SetScreen(240, 320, 96);
    g_nDpiX = g_nDpiY = 0;
    Ui_InitScreenDpi();
}

// While a show plays the device is kept awake: one idle-timer reset every
// 5000 ms of the clock, none while paused.
TEST_F(ReadViewTest, APlayingShowKeepsTheDeviceAwake)
{
    CMMSMessage *message = FiledShow(
        {slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"One")),
         slideshow::Part("two.txt", "text/plain", slideshow::Utf16Text(u"Two"))},
        {slideshow::Slide(8000, {slideshow::Media("text", "one.txt", "Text")}),
         slideshow::Slide(8000, {slideshow::Media("text", "two.txt", "Text")})});
    std::vector<DWORD> counts;
    auto count = [&] { counts.push_back(Test_GetIdleTimerResets().count); };
    EXPECT_TRUE(Run(message, {[&](HWND) {
                                  count();
                                  Advance(4990);
                                  count();
                                  Advance(10);
                                  count();
                                  Advance(5000);
                                  count();
                              },
                              [&](HWND v) { Tap(v, kPause); },
                              [&](HWND) {
                                  count();
                                  Advance(10000);
                                  count();
                              }}));
    ASSERT_EQ(counts.size(), 6u);
    const DWORD start = counts[0];
    EXPECT_EQ(counts[1], start);
    EXPECT_EQ(counts[2], start + 1);
    EXPECT_EQ(counts[3], start + 2);
    EXPECT_EQ(counts[5], counts[4]) << "paused";
}

// The compose form's preview registers no policy watch; the read view does.
TEST_F(ReadViewTest, ThePreviewWatchesNoPolicy)
{
    CMMSMessage *message = ThreeSlides();
    for (const int preview : {0, 1}) {
        bool watching = !preview;
        EXPECT_TRUE(Run(message, {[&](HWND v) { watching = ReadView_Object(v)->m_policyWatch.m_hNotify != nullptr; }},
                        preview));
        EXPECT_EQ(watching, !preview) << preview;
    }
}

// The contact chooser open over the view when the form is closed is
// cancelled, and the view goes.
TEST_F(ReadViewTest, ACloseRequestCancelsTheContactChooser)
{
    CMMSMessage *message = ThreeSlides();
    // The chooser runs modally: a window of the test opens it when told.
    static HRESULT chosen = S_OK;
    chosen = S_OK;
    WNDCLASSW cls{};
    cls.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_APP)
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        CHOOSECONTACT info{};
        info.cbSize = sizeof info;
        info.hwndOwner = HWND(wParam);
        chosen = ChooseContact(&info);
        return 0;
    };
    cls.lpszClassName = u"ReadViewChooserOpener";
    RegisterClassW(&cls);
    HWND opener = CreateWindowExW(0, cls.lpszClassName, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_TRUE(opener);
    HWND chooser = nullptr, owner = nullptr;
    m_other = [&](const AUTO_MODAL &modal) {
        if (modal.kind == AUTO_MODAL_CONTACTS && !chooser) {
            chooser = modal.hwnd;
            owner = GetParent(modal.hwnd);
            SendMessageW(owner, WM_MMS_CLOSE, 0, 0);
        }
        return Wait();
    };
    EXPECT_FALSE(Run(message, {[&](HWND v) { PostMessageW(opener, WM_APP, WPARAM(v), 0); }}));
    Auto_RunUntilIdle();
    EXPECT_TRUE(chooser);
    EXPECT_EQ(chosen, E_ABORT) << "cancelled";
    EXPECT_FALSE(IsWindow(chooser));
    EXPECT_FALSE(IsWindow(owner)) << "the view went";
    DestroyWindow(opener);
}

// A message whose package is gone shows our string once, without player or
// bar; its menu still opens the details.
TEST_F(ReadViewTest, UnreadableContentIsSaidOnceAndTheMenuWorks)
{
    CMMSMessage *message = ThreeSlides();
    const int key = message->GetProps()->GetKey();
    CString package;
    message->GetPackagePath(&package);
    m_message.reset();
    ASSERT_TRUE(DeleteFileW(package));
    m_message = slideshow::Open(m_session.store, key);
    ASSERT_TRUE(m_message);
    bool toolbar = true, chose = false;
    EXPECT_TRUE(Run(m_message.get(), {[&](HWND v) { toolbar = ReadView_Toolbar(v) != nullptr; },
                                      [&](HWND v) { chose = Auto_ChooseSoftKeyCommand(v, IDM_READVIEW_DETAILS); },
                                      [&](HWND) {}}));
    EXPECT_FALSE(toolbar);
    EXPECT_TRUE(chose);
    EXPECT_EQ(m_others, (std::vector<std::u16string>{std::u16string(Res_LoadUiString(IDS_READVIEW_UNREADABLE)),
                                                     std::u16string(Res_LoadUiString(IDS_DETAILS_TITLE))}));
}

}  // namespace read_view_test
