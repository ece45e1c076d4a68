// How the slide-show player divides its window: the text band the regions
// ask for, the layout case of each slide, where each case puts the views,
// what the layout callback is told and how its rectangles are used, the
// text side's background, full screen and back, and the "ok" button.
#include <gtest/gtest.h>

#include "PlayerFixtures.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"

using namespace player_test;

// Lets EXPECT_EQ compare extents, with all three fields having to match. It stands outside the
// test namespace so that gtest's templates find it through TEXT_EXTENT's own namespace.
inline bool operator==(const TEXT_EXTENT &a, const TEXT_EXTENT &b)
{
    return a.width == b.width && a.height == b.height && a.centre == b.centre;
}

// gtest picks this up to print the fields when a comparison fails; without it the message would
// show raw bytes.
inline std::ostream &operator<<(std::ostream &os, const TEXT_EXTENT &e)
{
    return os << "{" << e.width << ", " << e.height << ", " << e.centre << "}";
}

namespace player_layout_test {

// What the layout callback was told, and how it changes the rectangles.
struct LayoutLog {
    // Tells a callback that ran from one that never did, whose zeroed fields would look like real
    // values.
    int calls = 0;
    RECT window{};
    RECT pictureRegion{}, textRegion{};
    TEXT_EXTENT portrait{}, landscape{};
    SIZE visual{};
    // Optional; runs after the inputs are recorded and may rewrite both rectangles, which the
    // player then uses to place its views.
    std::function<void(RECT *picture, RECT *text)> change;
};

// The layout callback given to Start, with a LayoutLog as its context. It copies the values
// instead of keeping the pointers, so a test can read them after the call; with several calls the
// log holds the last one's values.
void RecordLayout(RECT *picture, RECT *text, RECT *window, RECT *pictureRegion, RECT *textRegion,
                  TEXT_EXTENT *portrait, TEXT_EXTENT *landscape, SIZE *visual, void *context)
{
    auto *log = static_cast<LayoutLog *>(context);
    ++log->calls;
    log->window = *window;
    log->pictureRegion = *pictureRegion;
    log->textRegion = *textRegion;
    log->portrait = *portrait;
    log->landscape = *landscape;
    log->visual = *visual;
    // Calling an empty std::function throws, so a log without a change just records.
    if (log->change)
        log->change(picture, text);
}

// One slide of each content, in this order.
enum {
    // The values are used as slide indexes in GoToSlide and GetSlide, so they must keep step with
    // the Slide list in EveryContent: kVideoOnly is 4, the fifth slide there. Adding a kind means
    // adding both at the same place.
    kPictureOnly,
    kTextOnly,
    kTextAndPicture,
    kTextAndVideo,
    kVideoOnly,
    kSoundOnly,
};

// Slides name their parts by file, so pic.png, t.txt and clip.3gp each serve two or more slides
// while being stored once. The sound names no region, having nothing to show.
slideshow::Show EveryContent()
{
    using namespace slideshow;
    return Show{{Part("pic.png", "image/png", Picture("pic.png", 80, 60, "#00FF00")),
                 Part("t.txt", "text/plain", Utf16Text(u"Some text")),
                 Part("clip.3gp", "video/3gpp", Video3gp(1)), Part("s.wav", "audio/wav", Wav(500))},
                Smil(Layout{}, {Slide(1000, {Media("img", "pic.png", "Image")}),
                                Slide(1000, {Media("text", "t.txt", "Text")}),
                                Slide(1000, {Media("img", "pic.png", "Image"), Media("text", "t.txt", "Text")}),
                                Slide(1000, {Media("video", "clip.3gp", "Image"), Media("text", "t.txt", "Text")}),
                                Slide(1000, {Media("video", "clip.3gp", "Image")}),
                                Slide(1000, {Media("audio", "s.wav")})})};
}

}  // namespace player_layout_test

using namespace player_layout_test;

class PlayerLayout : public PlayerTest {
protected:
    RECT Client() const
    {
        RECT client{};
        GetClientRect(PlayerWindow(), &client);
        return client;
    }
    // Maps the view into the player's client coordinates, the same ones m_rcImage and m_rcText
    // use, so the two can be compared directly.
    RECT PlaceOf(const CBaseWnd &view) const { return PlaceIn(view.m_hWnd, PlayerWindow()); }
    // The show set up still at the slide.
    void ShowStill(int slide)
    {
        // The idle run lets the pending messages of the slide change finish, so that the places
        // read afterwards are final.
        m_controller->GoToSlide(slide, FALSE);
        Auto_RunUntilIdle();
    }

    // Its address goes to the player as the callback's context. Tests that loop over cases assign
    // a fresh LayoutLog to this same object, so the address stays valid while counts and change
    // start anew.
    LayoutLog m_layout;
};

TEST_F(PlayerLayout, TheTextBandIsOnTopOnlyWhenTheTextRegionIsHigher)
{
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    const RECT area = Area();
    const int width = area.right, height = area.bottom;
    const int line = Ui_GetTextLineHeight(PlayerWindow());
    ASSERT_GT(line, 0);
    // The band is three and a half text lines, cut to whole pixels: a line of 15 gives 52.5, so
    // 52. The regions' own heights do not enter, which is why text regions of 10 and of 90 percent
    // expect the same band.
    const int band = int(line * 3.5);
    struct Case {
        const char *name;
        int regions[8];  // picture, then text: left, top, right, bottom in percent
        // True just where the text region's top is above the picture's. Equal tops, as side by
        // side, put the band at the bottom, and so does a text that starts lower but overlaps the
        // picture.
        bool textOnTop;
    } cases[] = {
        {"text above, small", {0, 10, 100, 100, 0, 0, 100, 10}, true},
        {"text above, most of the root", {0, 90, 100, 100, 0, 0, 100, 90}, true},
        {"text below", {0, 0, 100, 70, 0, 70, 100, 100}, false},
        {"side by side, one top", {0, 0, 50, 100, 50, 0, 100, 100}, false},
        {"text lower but overlapping", {0, 0, 100, 60, 0, 20, 100, 100}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Player()->SetArea(&area, c.regions, FALSE);
        if (c.textOnTop) {
            EXPECT_EQ(Player()->m_rcText, (RECT{0, 0, width, band}));
            // One row stays free between the two: the band ends before row 52 in the example
            // above, and the picture starts at 53.
            EXPECT_EQ(Player()->m_rcImage, (RECT{0, band + 1, width, height}));
        } else {
            // Here the cut comes after the subtraction, so the result can differ by a pixel from
            // height minus band. With a height of 320 and a line of 15, 267.5 becomes 267 and the
            // band is 53 high, not 52. Writing height - band would fail.
            const int top = int(height - line * 3.5);
            EXPECT_EQ(Player()->m_rcText, (RECT{0, top, width, height}));
            EXPECT_EQ(Player()->m_rcImage, (RECT{0, 0, width, top - 1}));
        }
    }
    // The player lies over the owner's area, on the screen.
    RECT onScreen = area;
    // A RECT is laid out as two POINTs, hence the count of 2; a null target window means screen
    // coordinates. m_rcEmbedded is kept in those, unlike m_rcText and m_rcImage, which are
    // relative to the player.
    MapWindowPoints(m_owner->m_hWnd, nullptr, reinterpret_cast<POINT *>(&onScreen), 2);
    EXPECT_EQ(Player()->m_rcEmbedded, onScreen);
    EXPECT_EQ(Auto_GetRect(PlayerWindow()), onScreen);
}

TEST_F(PlayerLayout, EachSlideHasTheLayoutCaseOfItsContentAndTheVideoEngine)
{
    const slideshow::Show show = EveryContent();
    const int key = File(show.parts, show.smil);
    struct Case {
        int slide;
        // Without the engine a video counts as a picture: text with video falls back to
        // PLAYER_CASE_TEXT_PICTURE, and a video alone to PLAYER_CASE_VISUAL.
        int withEngine, withoutEngine;
    } cases[] = {
        {kPictureOnly, PLAYER_CASE_VISUAL, PLAYER_CASE_VISUAL},
        {kTextOnly, PLAYER_CASE_TEXT, PLAYER_CASE_TEXT},
        {kTextAndPicture, PLAYER_CASE_TEXT_PICTURE, PLAYER_CASE_TEXT_PICTURE},
        {kTextAndVideo, PLAYER_CASE_TEXT_VIDEO, PLAYER_CASE_TEXT_PICTURE},
        {kVideoOnly, PLAYER_CASE_VIDEO, PLAYER_CASE_VISUAL},
        {kSoundOnly, PLAYER_CASE_VISUAL, PLAYER_CASE_VISUAL},
    };
    for (bool engine : {true, false}) {
        SCOPED_TRACE(engine ? "video engine" : "no video engine");
        m_message = slideshow::Open(m_session.store, key);
        m_controller = std::make_unique<CPlayController>();
        const RECT area = Area();
        // Started on the controller directly, because this test has to choose whether a video
        // instance is passed or null.
        ASSERT_TRUE(m_controller->Start(m_owner->m_hWnd, &area, m_message.get(), Audio(),
                                        engine ? QVR_Global::InitVideoInstance() : nullptr, nullptr, nullptr,
                                        nullptr, nullptr));
        for (const Case &c : cases) {
            SCOPED_TRACE(c.slide);
            // The argument is both input and output: GetLayoutCase picks a case while it still
            // holds PLAYER_CASE_VISUAL, so it must be seeded with that. The second call passes
            // another value and must get it back, even for the picture slide, whose own case
            // differs.
            int layoutCase = PLAYER_CASE_VISUAL;
            Player()->GetLayoutCase(m_controller->GetSlide(c.slide), &layoutCase);
            EXPECT_EQ(layoutCase, engine ? c.withEngine : c.withoutEngine);
            int kept = PLAYER_CASE_TEXT;
            Player()->GetLayoutCase(m_controller->GetSlide(c.slide), &kept);
            EXPECT_EQ(kept, PLAYER_CASE_TEXT) << "a case already chosen stays";
        }
    }
}

TEST_F(PlayerLayout, EachCasePlacesTheViewsItsOwnWay)
{
    const slideshow::Show show = EveryContent();
    ASSERT_TRUE(Start(File(show.parts, show.smil)));
    const RECT client = Client();
    const RECT picture = Player()->m_rcImage, text = Player()->m_rcText;
    struct Case {
        int slide;
        // kPlayerParking is the place of a view the slide does not use. One player shows the rows
        // in turn, so the text view has to leave its band again when kVideoOnly follows
        // kTextAndVideo.
        RECT picture, text;
        bool html;
        // Where the HTML view is expected, checked only if html is set. For kVideoOnly it keeps
        // the text band although the text view is parked and the picture view fills the client
        // area.
        RECT htmlPlace;
    } cases[] = {
        {kPictureOnly, client, kPlayerParking, false, {}},
        {kTextOnly, kPlayerParking, client, true, client},
        {kTextAndPicture, picture, text, true, text},
        {kTextAndVideo, picture, text, true, text},
        {kVideoOnly, client, kPlayerParking, true, text},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slide);
        ShowStill(c.slide);
        EXPECT_EQ(PlaceOf(*Player()->m_pImageView), c.picture);
        EXPECT_EQ(PlaceOf(*Player()->m_pTextView), c.text);
        if (c.html) {
            EXPECT_EQ(PlaceOf(*Player()->m_pHtmlView), c.htmlPlace);
        }
    }
}

TEST_F(PlayerLayout, AnHtmlTextSqueezedBesideAPictureKeepsFiftyPixels)
{
    using namespace slideshow;
    const std::string smil = Smil(Layout{}, {Slide(3000, {Media("img", "pic.png", "Image"),
                                                          Media("text", "page.html", "Text")})});
    // Leaves the text 30 pixels, under the minimum the test is after, and lets the picture reach
    // down to it.
    m_layout.change = [](RECT *picture, RECT *text) {
        text->top = text->bottom - 30;
        picture->bottom = text->top;
    };
    ASSERT_TRUE(Start(File({Part("pic.png", "image/png", Picture("pic.png", 80, 60, "#00FF00")),
                            Part("page.html", "text/html", Html("<p>A page</p>"))},
                           smil),
                      false, RecordLayout, &m_layout));
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // The expectations below hold for an HTML text only, so the test stops here if the page was
    // not taken as one.
    ASSERT_TRUE(Player()->m_bHtml);
    // Laid out again (as a turned screen does) with the HTML text in place.
    const RECT area = Area();
    ASSERT_TRUE(m_controller->Relayout(&area, FALSE));
    const RECT client = Client();
    // The text grows upwards from 30 to 50 pixels and the picture gives up the difference. With a
    // client bottom of 300 the callback sets both edges to 270, and both must end at 250.
    EXPECT_EQ(PlaceOf(*Player()->m_pHtmlView), (RECT{0, client.bottom - 50, client.right, client.bottom}));
    EXPECT_EQ(PlaceOf(*Player()->m_pImageView), (RECT{0, 0, client.right, client.bottom - 50}));
    EXPECT_EQ(m_layout.portrait, (TEXT_EXTENT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0}))
        << "an HTML text takes the screen";
    EXPECT_EQ(m_layout.landscape, (TEXT_EXTENT{GetSystemMetrics(SM_CYSCREEN), GetSystemMetrics(SM_CXSCREEN), 0}));
}

TEST_F(PlayerLayout, TheTextIsMeasuredAtTheScreensShortSideAndTwoFifthsOfItsLongOne)
{
    using namespace slideshow;
    std::u16string words;
    // Forty six-character words, 240 characters in all, give the text enough length to wrap at
    // both measuring widths.
    for (int i = 0; i < 40; ++i)
        words += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    const std::string smil =
        Smil(Layout{}, {Slide(3000, {Media("img", "pic.png", "Image"), Media("text", "t.txt", "Text")})});
    const std::vector<WrittenPart> parts = {Part("pic.png", "image/png", Picture("pic.png", 160, 120, "#00FF00")),
                                            Part("t.txt", "text/plain", Utf16Text(words))};
    struct Case {
        const char *name;
        int width, height, dpi;
        // Both come from the screen's sides, whichever way it is turned: 240 by 320 and 320 by 240
        // alike give 234 and, in whole numbers, 628 / 5 = 125. The 480 by 800 row gives 468 and
        // 1576 / 5 - 8 = 307.
        int measureWidth, limit;
    } cases[] = {
        {"portrait", 240, 320, 96, 240 - 6, 2 * (320 - 6) / 5},
        {"landscape", 320, 240, 96, 240 - 6, 2 * (320 - 6) / 5},
        {"screen class 5", 480, 800, 192, 480 - 12, 2 * (800 - 12) / 5 - 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseScreen(c.width, c.height, c.dpi);
        m_layout = LayoutLog{};
        ASSERT_TRUE(Start(File(parts, smil), false, RecordLayout, &m_layout));
        m_controller->Play(TRUE);
        Auto_RunUntilIdle();
        ASSERT_GT(m_layout.calls, 0);
        // The same text measured at those widths by a text view of its own.
        const MMS_PART *text = static_cast<MMS_SLIDE *>(m_controller->GetSlide(0))->media[SLIDE_SLOT_TEXT]->part;
        CTextHyperViewWnd measurer;
        // The view's size does not matter, since Measure is given its widths as arguments.
        RECT rect{0, 0, 10, 10};
        ASSERT_TRUE(measurer.Create(m_owner->m_hWnd, &rect, 0, RGB(255, 255, 255)));
        HT_MEASURE portrait{}, landscape{};
        // Uses the font size stored with the part, so that both measurements start from the same
        // text and size.
        ASSERT_TRUE(measurer.Measure(CString(words.c_str()), text->fontSize, c.measureWidth, c.limit, &portrait,
                                     &landscape));
        EXPECT_EQ(m_layout.portrait, (TEXT_EXTENT{portrait.widest, portrait.height, portrait.singleLine}));
        EXPECT_EQ(m_layout.landscape, (TEXT_EXTENT{landscape.widest, landscape.height, landscape.singleLine}));
        EXPECT_LE(m_layout.landscape.width, c.limit);
        // In the first row, for instance, the column is 125 pixels wide against 234.
        EXPECT_GT(m_layout.landscape.height, m_layout.portrait.height) << "the narrower column takes more lines";
        EXPECT_EQ(m_layout.visual.cx, 160);
        EXPECT_EQ(m_layout.visual.cy, 120);
        const RECT &embedded = Player()->m_rcEmbedded;
        // m_rcEmbedded is in screen coordinates, so its width and height are taken by subtraction
        // to get a rectangle that starts at 0, 0.
        EXPECT_EQ(m_layout.window, (RECT{0, 0, embedded.right - embedded.left, embedded.bottom - embedded.top}))
            << "in the player's own coordinates, where the views go";
        EXPECT_EQ(m_layout.pictureRegion, (RECT{0, 0, 100, 70}));
        EXPECT_EQ(m_layout.textRegion, (RECT{0, 70, 100, 100}));
    }
}

TEST_F(PlayerLayout, TheViewsGoWhereTheLayoutCallbackPutsThem)
{
    m_layout.change = [](RECT *picture, RECT *text) { std::swap(*picture, *text); };
    const slideshow::Show show = slideshow::ThreeSlides();
    ASSERT_TRUE(Start(File(show.parts, show.smil), false, RecordLayout, &m_layout));
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // The callback's swap moves the views but leaves m_rcText and m_rcImage as the band division
    // made them, which is why the picture is found at the text's rectangle. m_rcPicture follows
    // the callback's result.
    EXPECT_EQ(PlaceOf(*Player()->m_pImageView), Player()->m_rcText);
    EXPECT_EQ(PlaceOf(*Player()->m_pTextView), Player()->m_rcImage);
    EXPECT_EQ(Player()->m_rcPicture, Player()->m_rcText) << "kept for painting";
}

TEST_F(PlayerLayout, TheTextsSideTakesTheTextsBackground)
{
    using namespace slideshow;
    // Both colours differ from the green picture, so a sampled pixel tells which of the three
    // surfaces it belongs to.
    const COLORREF textBack = RGB(0xFF, 0xFF, 0x00), back = RGB(0x33, 0x66, 0x99);
    Layout layout;
    layout.background = "#336699";
    const std::string smil =
        Smil(layout, {Slide(3000, {Media("img", "pic.png", "Image"),
                                   Media("text", "t.txt", "Text", -1, -1, "background-color=\"#FFFF00\"")})});
    const std::vector<WrittenPart> parts = {Part("pic.png", "image/png", Picture("pic.png", 40, 30, "#00FF00")),
                                            Part("t.txt", "text/plain", Utf16Text(u"Text"))};
    // Each side of a picture half the window's size, the text 10 pixels off.
    struct Case {
        const char *name;
        bool portrait;
        std::function<void(RECT *, RECT *, int, int)> place;
        // With a height of 300, 1.05 means row 157, inside the gap from 150 to 160, and 0.95 means
        // row 142, inside the one from 140 to 150. The factor of 0.05 fits sides shorter than 400;
        // beyond that the point would leave the 10-pixel gap.
        double gapX, gapY;     // a point of the gap, in halves of width and height
        double otherX, otherY; // a point beside the picture, on its side
    } cases[] = {
        {"portrait, text below", true,
         [](RECT *p, RECT *t, int w, int h) { *p = {0, 0, w / 2, h / 2}, *t = {0, h / 2 + 10, w, h}; }, 1.5, 1.05,
         1.5, 0.5},
        {"portrait, text above", true,
         [](RECT *p, RECT *t, int w, int h) { *p = {0, h / 2, w / 2, h}, *t = {0, 0, w, h / 2 - 10}; }, 1.5, 0.95,
         1.5, 1.5},
        {"landscape, text right", false,
         [](RECT *p, RECT *t, int w, int h) { *p = {0, 0, w / 2, h / 2}, *t = {w / 2 + 10, 0, w, h}; }, 1.05, 1.5,
         0.5, 1.5},
        {"landscape, text left", false,
         [](RECT *p, RECT *t, int w, int h) { *p = {w / 2, 0, w, h / 2}, *t = {0, 0, w / 2 - 10, h}; }, 0.95, 1.5,
         1.5, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseScreen(c.portrait ? 240 : 320, c.portrait ? 320 : 240, 96);
        m_layout = LayoutLog{};
        const RECT area = Area();
        const int w = area.right, h = area.bottom;
        // Captures c, w and h by reference, which live for this round only; the next round
        // replaces m_layout before it starts another player. w and h must be read after UseScreen,
        // as the area depends on the screen.
        m_layout.change = [&](RECT *picture, RECT *text) { c.place(picture, text, w, h); };
        ASSERT_TRUE(Start(File(parts, smil), false, RecordLayout, &m_layout));
        m_controller->Play(TRUE);
        Auto_RunUntilIdle();
        // Fatal, because the pixel checks mean nothing if the text's colour was not taken up.
        ASSERT_EQ(Player()->m_crTextBack, textBack);
        // Points of the area are used as screen points, so this counts on the area starting at the
        // screen's origin.
        auto at = [&](double x, double y) { return Auto_GetScreenPixel(int(x * w / 2), int(y * h / 2)); };
        EXPECT_EQ(at(c.gapX, c.gapY), textBack) << "the gap on the text's side";
        EXPECT_EQ(at(c.otherX, c.otherY), back) << "beside the picture";
        // c refers into the array, so the pointer difference is the row's index and the names end
        // in p0, p1, l2 and l3.
        EXPECT_EQ(viewers::SaveScreen(std::string("player_text_side_") + (c.portrait ? "p" : "l") +
                                      std::to_string(&c - cases)),
                  "PNG " + viewers::SizeName());
    }
}

TEST_F(PlayerLayout, FullScreenAndBackKeepTheViewsInANewWindow)
{
    using namespace slideshow;
    const std::string smil =
        Smil(Layout{}, {Slide(3000, {Media("img", "pic.jpg", "Image"), Media("text", "t.txt", "Text")})});
    // A picture that does not decode, so the owner is told of every change.
    const std::string jpeg = Picture("pic.jpg", 40, 30, "#FF0000");
    ASSERT_TRUE(Start(File({Part("pic.jpg", "image/jpeg", jpeg.substr(0, 20)),
                            Part("t.txt", "text/plain", Utf16Text(u"Text"))},
                           smil),
                      true));
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // Plain pointers kept for comparing identity: the view objects must survive both changes,
    // although the player's window is replaced each time.
    const CImageView *picture = Player()->m_pImageView.get();
    const CTextHyperViewWnd *text = Player()->m_pTextView.get();
    const CTextXMLViewWnd *html = Player()->m_pHtmlView.get();
    const HWND embedded = PlayerWindow();
    const RECT embeddedPlace = Auto_GetRect(embedded);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};

    struct Step {
        const char *name;
        BOOL full;
    } steps[] = {{"full screen", TRUE}, {"embedded", FALSE}};
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        m_events.events.clear();
        const HWND before = PlayerWindow();
        const RECT area = s.full ? screen : Area();
        ASSERT_TRUE(m_controller->Relayout(&area, s.full));
        Auto_RunUntilIdle();
        const HWND now = PlayerWindow();
        EXPECT_NE(now, before);
        // The old window must be destroyed and not merely hidden, with the views moved to the new
        // one first, since destroying a parent window destroys its children.
        EXPECT_FALSE(IsWindow(before));
        EXPECT_EQ(m_controller->IsFullScreen(), s.full);
        EXPECT_EQ(Player()->m_pImageView.get(), picture);
        EXPECT_EQ(Player()->m_pTextView.get(), text);
        EXPECT_EQ(Player()->m_pHtmlView.get(), html);
        for (const CBaseWnd *view : {static_cast<const CBaseWnd *>(picture), static_cast<const CBaseWnd *>(text),
                                     static_cast<const CBaseWnd *>(html)})
            EXPECT_EQ(::GetParent(view->m_hWnd), now);
        std::vector<HWND> windows;
        for (const PLAYER_EVENT &e : m_events.events)
            if (e.code == PLAYER_EVENT_WINDOW)
                windows.push_back(e.window);
        // The owner first hears of a null window and then of the new one, so it never goes on
        // holding the handle of a destroyed window.
        EXPECT_EQ(windows, (std::vector<HWND>{nullptr, now}));
        const AUTO_SHELL_STATE shell = Auto_GetShellState();
        EXPECT_EQ(shell.navigationBar, !s.full);
        EXPECT_EQ(shell.sipButtonHidden, bool(s.full));
        // Coming back must restore the exact rectangle the player had before the first change.
        EXPECT_EQ(Auto_GetRect(now), s.full ? screen : embeddedPlace);
    }
}

TEST_F(PlayerLayout, TheOkButtonOfTheActivePlayerIsItsOwners)
{
    // The owner's shell set-up brings the navigation bar.
    SHFullScreen(m_owner->m_hWnd, SHFS_SHOWTASKBAR);
    ASSERT_NO_FATAL_FAILURE(StartThreeSlides());
    m_controller->Play(TRUE);
    Auto_RunUntilIdle();
    // The title button is expected to act for the active player, so the rest of the test depends
    // on this.
    ASSERT_TRUE(Auto_GetState(PlayerWindow()).active);
    const AUTO_SHELL_STATE shell = Auto_GetShellState();
    EXPECT_TRUE(shell.navigationBar);
    EXPECT_EQ(shell.titleButton, IDOK);
    // Owner and player below the bar, as a full-screen dialog lies.
    const int top = shell.visibleDesktop.top;
    ASSERT_GT(top, 0);
    // The height is reduced by the bar's, so the owner still ends at the screen's bottom. The area
    // has to be read after this move, and the player is then moved and laid out again to follow
    // it.
    MoveWindow(m_owner->m_hWnd, 0, top, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - top, TRUE);
    RECT area = Area();
    m_controller->MovePlayer(&area);
    ASSERT_TRUE(m_controller->Relayout(&area, FALSE));
    EXPECT_EQ(Auto_GetRect(PlayerWindow()).top, top);
    m_owner->m_notices.clear();
    ASSERT_TRUE(Auto_PressTitleButton());
    Auto_RunUntilIdle();
    // The press happens while the player is active, yet the command must arrive at the owner, once
    // and as IDOK.
    ASSERT_EQ(m_owner->Count(WM_COMMAND), 1);
    EXPECT_EQ(LOWORD(Last(WM_COMMAND).wParam), IDOK);
}
