// Damaged and missing media in a slide show: the owner hears of each with
// its status and may show a place-holder of its own, and the show runs to
// its end without losing a slide.
#include <gtest/gtest.h>

#include <filesystem>

#include "PlayerFixtures.h"

using namespace player_test;

namespace {

// A picture, then an empty text, then a sound that is no sound.
slideshow::Show DamagedShow(const std::string &jpeg)
{
    // Three slides of 2000 ms each make a show of 6000 ms, so positions 2500 and 4500 in the test
    // fall 500 ms into the second and third slides. The noise has a RIFF start but nothing
    // playable behind it, and shares its slide with a text that must still appear.
    return slideshow::Show{
        {slideshow::Part("pic.jpg", "image/jpeg", jpeg),
         slideshow::Part("one.txt", "text/plain", slideshow::Utf16Text(u"Under the picture")),
         slideshow::Part("empty.txt", "text/plain", ""),
         slideshow::Part("noise.wav", "audio/wav", "RIFF....WAVEnot a sound at all"),
         slideshow::Part("three.txt", "text/plain", slideshow::Utf16Text(u"After the noise"))},
        slideshow::Smil(slideshow::Layout{},
                        {slideshow::Slide(2000, {slideshow::Media("img", "pic.jpg", "Image"),
                                                 slideshow::Media("text", "one.txt", "Text")}),
                         slideshow::Slide(2000, {slideshow::Media("text", "empty.txt", "Text")}),
                         slideshow::Slide(2000, {slideshow::Media("audio", "noise.wav"),
                                                 slideshow::Media("text", "three.txt", "Text")})})};
}

}  // namespace

class PlayerMedia : public PlayerTest {};

TEST_F(PlayerMedia, DamagedAndMissingMediaAreToldTheOwnerAndTheShowRunsToItsEnd)
{
    const std::string jpeg = slideshow::Picture("pic.jpg", 120, 90, "#FF0000");
    struct Case {
        const char *name;
        bool missing;   // the picture's file is gone from the part folder, else cut short
        bool callback;
        int answer;
        bool parked;    // the picture view left for the owner's place-holder
    } cases[] = {
        {"missing, the owner shows it", true, true, 1, true},
        {"cut short, the owner shows it", false, true, 1, true},
        {"cut short, the owner leaves it", false, true, 0, false},
        {"cut short, no owner's callback", false, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old controller goes before the logs are emptied, so whatever it still tells while
        // going cannot be counted in the next case.
        m_controller.reset();
        m_owner->m_notices.clear();
        m_events = EventLog{};
        // Set after the log is replaced, since a fresh EventLog would drop it. The same answer is
        // given to every event, the sound's included.
        m_events.answer = [&c](const PLAYER_EVENT &) { return c.answer; };
        // A missing picture is filed whole, so that only its deletion can make it fail; the other
        // cases keep just the first 20 bytes.
        const slideshow::Show show = DamagedShow(c.missing ? jpeg : jpeg.substr(0, 20));
        ASSERT_TRUE(Start(File(show.parts, show.smil), c.callback));
        CString folder;
        m_message->GetPartFolder(&folder);
        // Deleted between Start and Play, so the first slide finds its file gone when it loads.
        if (c.missing) {
            ASSERT_TRUE(DeleteFileW(folder + u"pic.jpg"));
        }
        m_controller->Play(FALSE);
        Auto_RunUntilIdle();

        CImageView *picture = Player()->m_pImageView.get();
        EXPECT_EQ(Player()->m_nVisualStatus, IMAGEVIEW_DECODE_FAILED);
        const RECT place = PlaceIn(picture->m_hWnd, PlayerWindow());
        // Parking takes both a callback and the answer 1; in the last two rows the view keeps the
        // picture's rectangle even though it has nothing to show.
        EXPECT_EQ(place, c.parked ? kPlayerParking : Player()->m_rcImage);
        if (c.parked) {
            EXPECT_EQ(picture->m_dwType, MEDIA_TYPE_UNKNOWN) << "unloaded";
        }
        if (c.callback) {
            ASSERT_FALSE(m_events.events.empty());
            // The picture belongs to the first slide, so its event comes first. The reference is
            // used up before the show plays on and adds more events.
            const PLAYER_EVENT &loaded = m_events.events.front();
            EXPECT_EQ(loaded.code, PLAYER_EVENT_LOADED);
            EXPECT_EQ(loaded.status, IMAGEVIEW_DECODE_FAILED);
            // The owner is still told JPEG, while a parked view itself reads unknown.
            EXPECT_EQ(loaded.type, MEDIA_TYPE_JPEG);
            EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(loaded.path)),
                      std::u16string(static_cast<LPCWSTR>(folder)) + u"pic.jpg");
            EXPECT_EQ(loaded.begin, 0);
            EXPECT_EQ(loaded.end, 2000);
            EXPECT_EQ(loaded.window, PlayerWindow());
            EXPECT_EQ(loaded.rect, Player()->m_rcImage) << "where the picture was to be";
        }
        EXPECT_EQ(ShownText(), u"Under the picture") << "the text of a slide with a bad picture";

        ASSERT_TRUE(PlayToPosition(2500));
        EXPECT_EQ(ShownText(), u"") << "an empty text shows nothing";
        ASSERT_TRUE(PlayToPosition(4500));
        EXPECT_EQ(ShownText(), u"After the noise");
        EXPECT_EQ(Engine_AudioGetState(Audio()), ENGINE_AUDIO_EMPTY) << "the sound is silent";
        if (c.callback) {
            // By 4500 ms the failed sound must be the latest event, so the text beside it may not
            // add one after it.
            const PLAYER_EVENT &sound = m_events.events.back();
            EXPECT_EQ(sound.code, PLAYER_EVENT_LOADED);
            EXPECT_EQ(sound.status, PLAYER_SOUND_FAILED);
            EXPECT_EQ(sound.type, MEDIA_TYPE_WAV);
        }

        ASSERT_TRUE(PlayUntil(WM_MMS_PLAY_DONE, 3000));
        // 3 slides of 2000 ms: neither the failed items nor the empty text shorten the show.
        EXPECT_EQ(Last(WM_MMS_PLAY_DONE).wParam, 6000u) << "to its end";
        EXPECT_EQ(m_owner->Count(WM_MMS_SLIDE_SHOWN), 3) << "no slide lost";
        EXPECT_TRUE(Test_ReadSpeakerTakes().empty());
    }
}
