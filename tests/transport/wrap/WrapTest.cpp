// VelmMMS_WrapMime as a client program calls it: slides laid out by index,
// files placed by their kind, durations kept or measured, the send limit,
// the argument checks, and nothing left behind in the store or the device.
#include <gtest/gtest.h>

#include <functional>

#include "transport/wrap/WrapFixture.h"

namespace wrap_test {
namespace {

// The text starts with the UTF-8 byte order mark and has bare line feeds and one letter of two
// bytes, C3 B6. Mark, line ends and letter each take another form in the converted copy, so a file
// copied without conversion cannot pass for it.
const std::string kUtf8Text = "\xEF\xBB\xBFHello\nW\xC3\xB6rld\n";
// The same text as the part folder keeps it: FF FE, UTF-16 LE, CR LF.
const std::string kUcs2Text("\xFF\xFEH\0e\0l\0l\0o\0\r\0\n\0W\0\xF6\0r\0l\0d\0\r\0\n\0", 30);

// Wraps slides given out of order and with a gap, then reads the package back with the unwrap. The
// wrap's result is seen only through that second call, so a failure here can lie on either side.
TEST_F(WrapTest, SlidesFollowTheirIndexesAndFilesGoToTheirKind)
{
    const std::u16string picture = PutPng("a.png", 16, 12);
    const std::u16string text = Put("notes.txt", kUtf8Text);
    const std::u16string sound = Put("tone.wav", Wav(3000));
    // Index 2 first; slide 0 carries a sound in its picture field.
    ASSERT_EQ(Wrap({{2, 5000, u"", picture, u"", text, u""}, {0, 0, u"", sound, u"", u"", u""}}, {},
                   u"\\Out\\m.mms"),
              MMS_WRAP_OK);

    device.WriteFile("Back/.keep", "");
    // Room for five slides is more than needed; the count comes back as 3.
    UnwrapRecords records(5, 1);
    ASSERT_EQ(unwrap(u"\\Out\\m.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    // The highest index is 2, so the package has slides 0 to 2, and index 1, which the caller
    // never gave, becomes an empty slide.
    ASSERT_EQ(records.info.slideCount, 3);
    EXPECT_EQ(records.info.attachmentCount, 0);

    const MMS_WRAP_SLIDE &first = records.Slide(0);
    EXPECT_EQ(first.index, 0);
    // The sound was handed over in the picture field. The wrap goes by the kind of the file, so it
    // comes back as the slide's sound and the picture stays empty.
    EXPECT_EQ(Buffer(first.sound), u"\\Back\\tone.wav");
    EXPECT_EQ(Buffer(first.picture), u"");
    EXPECT_EQ(Buffer(first.soundMedia->contentType), u"audio/x-wav");
    // A duration of 0 is outside the bounds: the sound's length counts.
    EXPECT_EQ(first.duration, 3000);

    const MMS_WRAP_SLIDE &empty = records.Slide(1);
    EXPECT_EQ(empty.index, 1);
    // With no requested duration and no medium to measure, the slide gets the default of 2000 ms.
    EXPECT_EQ(empty.duration, kDefaultDuration);
    for (const WCHAR *path : {empty.video, empty.picture, empty.sound, empty.text})
        EXPECT_EQ(Buffer(path), u"");

    const MMS_WRAP_SLIDE &last = records.Slide(2);
    // The requested 5000 ms lie within the bounds and are kept.
    EXPECT_EQ(last.duration, 5000);
    EXPECT_EQ(Buffer(last.picture), u"\\Back\\a.png");
    // The working copy's name is the part's; the file beside the caller's
    // text was never made.
    EXPECT_EQ(Buffer(last.text), u"\\Back\\notes_temp.txt");
    EXPECT_FALSE(std::filesystem::exists(device.Host("My Documents/in/notes_temp.txt")));
    // The byte order mark is now FF FE, each line feed has become CR LF, and C3 B6 has become the
    // single unit 00F6, stored as F6 00.
    EXPECT_EQ(device.ReadFile("Back/notes_temp.txt"), kUcs2Text);
    // The conversion worked on a copy; the caller's file keeps its bytes.
    EXPECT_EQ(device.ReadFile("My Documents/in/notes.txt"), kUtf8Text);
}

// Takes one slide and one attachment through both calls. Pictures are compared by their pixels,
// the text by its converted bytes and the card by its unchanged bytes.
TEST_F(WrapTest, RoundTripGivesBackTextsPicturesIdsAndAttachments)
{
    const std::u16string picture = PutPng("photo.png", 40, 30);
    const std::u16string text = Put("caption.txt", kUtf8Text);
    const std::u16string card = Put("card.vcf", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n");
    ASSERT_EQ(Wrap({{0, 4000, u"", picture, u"", text, u"<photo1>"}}, {card}, u"\\Out\\m.mms"), MMS_WRAP_OK);

    device.WriteFile("Back/.keep", "");
    UnwrapRecords records(2, 2);
    // The folder is given with a closing backslash this time. The paths below must still have just
    // one between folder and name.
    ASSERT_EQ(unwrap(u"\\Out\\m.mms", u"\\Back\\", &records.info), MMS_WRAP_OK);
    ASSERT_EQ(records.info.slideCount, 1);
    ASSERT_EQ(records.info.attachmentCount, 1);
    const MMS_WRAP_SLIDE &slide = records.Slide(0);
    EXPECT_EQ(slide.duration, 4000);
    // The content id comes back with its angle brackets, just as the caller gave it.
    EXPECT_EQ(Buffer(slide.pictureMedia->contentId), u"<photo1>");
    EXPECT_EQ(Buffer(slide.pictureMedia->contentType), u"image/png");
    EXPECT_EQ(Buffer(slide.pictureMedia->contentLocation), u"photo.png");
    const std::string pixels = Pixels(picture);
    // Pixels gives an empty string when a picture cannot be decoded. Checking the size first keeps
    // two failed decodes from comparing as equal.
    EXPECT_EQ(pixels.substr(0, 6), "40x30:");
    EXPECT_EQ(Pixels(Buffer(slide.picture)), pixels);
    // The record's path starts at the device's root, while ReadFile takes it without the leading
    // backslash.
    EXPECT_EQ(device.ReadFile(Narrow(Buffer(slide.text)).substr(1)), kUcs2Text);
    EXPECT_EQ(Buffer(records.File(0).path), u"\\Back\\card.vcf");
    EXPECT_EQ(device.ReadFile("Back/card.vcf"), device.ReadFile("My Documents/in/card.vcf"));
}

TEST_F(WrapTest, RequestedDurationWithinTheBoundsIsKeptOtherwiseMeasured)
{
    // The sound lasts 7000 ms, a length none of the cases requests, so a measured duration cannot
    // be mistaken for a kept one.
    const std::u16string sound = Put("long.wav", Wav(7000));
    // 5000 is kept although the sound runs longer. 0 and 1000 are too short and 700000 is too
    // long, and all three give way to the sound's 7000.
    const struct {
        int requested;
        int expected;
    } cases[] = {{5000, 5000}, {0, 7000}, {700000, 7000}, {1000, 7000}};
    device.WriteFile("Back/.keep", "");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.requested);
        // Every round writes to the same package path. The second round expects 7000 after the
        // first gave 5000, so the new package must have replaced the old one.
        ASSERT_EQ(Wrap({{0, c.requested, u"", u"", sound, u"", u""}}, {}, u"\\Out\\d.mms"), MMS_WRAP_OK);
        UnwrapRecords records(1, 1);
        ASSERT_EQ(unwrap(u"\\Out\\d.mms", u"\\Back", &records.info), MMS_WRAP_OK);
        EXPECT_EQ(records.Slide(0).duration, c.expected);
    }
}

// A drawing goes in as the slide's picture. It is rewritten on the way, so the test looks for what
// must survive in it and what must be gone, not for equal bytes.
TEST_F(WrapTest, DrawingIsPackedAndTimedByItsAnimation)
{
    const std::u16string drawing =
        Put("move.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
                        "<!-- a comment the pack drops -->"
                        "<rect width=\"20\" height=\"20\" fill=\"red\">"
                        "<animate attributeName=\"x\" from=\"0\" to=\"180\" dur=\"3s\"/></rect></svg>");
    ASSERT_EQ(Wrap({{0, 0, u"", drawing, u"", u"", u""}}, {}, u"\\Out\\s.mms"), MMS_WRAP_OK);
    device.WriteFile("Back/.keep", "");
    UnwrapRecords records(1, 1);
    ASSERT_EQ(unwrap(u"\\Out\\s.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    EXPECT_EQ(Buffer(records.Slide(0).picture), u"\\Back\\move.svg");
    // No duration was requested, so the animation's dur of 3s is measured and gives 3000 ms.
    EXPECT_EQ(records.Slide(0).duration, 3000);
    const std::string packed = device.ReadFile("Back/move.svg");
    EXPECT_NE(packed.find("<animate"), std::string::npos);
    // The word stands only in the XML comment of the source, so finding it would mean that the
    // comment was carried along.
    EXPECT_EQ(packed.find("comment"), std::string::npos);
}

TEST_F(WrapTest, FilesOverTheSendLimitGiveSixAndLeaveNothingBehind)
{
    // The limit has to be in the settings before the first wrap. Each sound fits below 20000 bytes
    // by itself; together they have 8044 + 12044 = 20088 and are 88 bytes over.
    SetMaxSendSize(20000);
    const std::u16string first = Put("a.wav", Wav(1000));    // 8044 bytes
    const std::u16string second = Put("b.wav", Wav(1500));   // 12044 bytes
    EXPECT_EQ(Wrap({{0, 0, u"", u"", first, u"", u""}}, {}, u"\\Out\\ok.mms"), MMS_WRAP_OK);
    EXPECT_EQ(Wrap({{0, 0, u"", u"", first, u"", u""}, {1, 0, u"", u"", second, u"", u""}}, {}, u"\\Out\\big.mms"),
              MMS_WRAP_TOO_LARGE);
    // A refused wrap leaves no partial package at its target, and the package made before it
    // stays.
    EXPECT_FALSE(std::filesystem::exists(device.Host("Out/big.mms")));
    EXPECT_TRUE(std::filesystem::exists(device.Host("Out/ok.mms")));
    EXPECT_EQ(DraftCount(), 0);
    EXPECT_EQ(ContentFiles(), std::vector<std::string>());
}

TEST_F(WrapTest, ArgumentsAreCheckedBeforeAnyWork)
{
    const std::u16string sound = Put("a.wav", Wav(500));
    // The content does not matter: the slide is refused for having a video beside a sound.
    const std::u16string video = Put("v.3gp", "not really a video");
    const std::u16string odd = Put("data.xyz", "?");
    // The records take pointers to writable text, so the constant paths are copied into strings
    // that can give one. These strings must outlive the records that point into them.
    std::u16string soundPath = sound;
    MMS_WRAP_MEDIA media{sizeof(MMS_WRAP_MEDIA), nullptr, nullptr, nullptr};
    MMS_WRAP_FILE file{sizeof(MMS_WRAP_FILE), soundPath.data()};
    const MMS_WRAP_SLIDE good{sizeof(MMS_WRAP_SLIDE), 0, 0, nullptr, nullptr, soundPath.data(), nullptr,
                              nullptr, nullptr, &media, nullptr};

    std::u16string missing = u"\\My Documents\\in\\gone.wav";
    std::u16string videoPath = video;
    std::u16string oddPath = odd;
    using Change = std::function<void(MMS_WRAP_INFO &, std::vector<MMS_WRAP_SLIDE> &, MMS_WRAP_MEDIA &,
                                      MMS_WRAP_FILE &)>;
    struct Case {
        const char *name;
        Change change;
        int expected;
    };
    // Every case spoils one thing in a set of good arguments. Wrong sizes and absent lists give
    // MMS_WRAP_BAD_ARGUMENTS, while a bad index or a negative attachment count gives
    // MMS_WRAP_BAD_SLIDES.
    const Case cases[] = {
        {"info size", [](auto &info, auto &, auto &, auto &) { info.size = 20; }, MMS_WRAP_BAD_ARGUMENTS},
        {"slide size", [](auto &, auto &s, auto &, auto &) { s[0].size = 44; }, MMS_WRAP_BAD_ARGUMENTS},
        {"media size", [](auto &, auto &, auto &m, auto &) { m.size = 16; }, MMS_WRAP_BAD_ARGUMENTS},
        {"file size", [](auto &, auto &, auto &, auto &f) { f.size = 8; }, MMS_WRAP_BAD_ARGUMENTS},
        {"nothing given",
         [](auto &info, auto &, auto &, auto &) {
             // The counts stay at 2 and 1; only the lists themselves are gone.
             info.slides = nullptr;
             info.attachments = nullptr;
         },
         MMS_WRAP_BAD_ARGUMENTS},
        {"missing file", [&](auto &, auto &s, auto &, auto &) { s[0].sound = missing.data(); }, MMS_WRAP_NOT_FOUND},
        {"same index twice", [](auto &, auto &s, auto &, auto &) { s[1].index = 0; }, MMS_WRAP_BAD_SLIDES},
        {"index at MaxSlides", [](auto &, auto &s, auto &, auto &) { s[1].index = 9; }, MMS_WRAP_BAD_SLIDES},
        {"negative index", [](auto &, auto &s, auto &, auto &) { s[1].index = -1; }, MMS_WRAP_BAD_SLIDES},
        {"negative attachment count", [](auto &info, auto &, auto &, auto &) { info.attachmentCount = -1; },
         MMS_WRAP_BAD_SLIDES},
        {"video with a sound", [&](auto &, auto &s, auto &, auto &) { s[0].video = videoPath.data(); },
         MMS_WRAP_BAD_SLIDES},
        {"unknown kind on a slide", [&](auto &, auto &s, auto &, auto &) { s[1].text = oddPath.data(); },
         MMS_WRAP_NOT_ALLOWED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MMS_WRAP_SLIDE> slides{good, good};
        // Both slides are copies of the same record, and two slides with index 0 would be refused
        // in every case.
        slides[1].index = 1;
        slides[1].soundMedia = nullptr;
        MMS_WRAP_MEDIA m = media;
        MMS_WRAP_FILE f = file;
        // The copied record still points to the media record outside the loop. It has to be turned
        // to this round's own copy, or the "media size" change would not reach the call.
        slides[0].soundMedia = &m;
        MMS_WRAP_INFO info{sizeof(MMS_WRAP_INFO), 2, slides.data(), 1, &f};
        // The change comes last, when slides, media, file and info are already tied together, so
        // that nothing afterwards puts a good value back.
        c.change(info, slides, m, f);
        EXPECT_EQ(wrap(&info, u"\\Out\\x.mms", nullptr, nullptr), c.expected);
    }
    MMS_WRAP_SLIDE one = good;
    // A good info for the null checks below, so that the null package path is the only thing wrong
    // in its call.
    const MMS_WRAP_INFO info{sizeof(MMS_WRAP_INFO), 1, &one, 0, nullptr};
    EXPECT_EQ(wrap(nullptr, u"\\Out\\x.mms", nullptr, nullptr), MMS_WRAP_BAD_ARGUMENTS);
    EXPECT_EQ(wrap(&info, nullptr, nullptr, nullptr), MMS_WRAP_BAD_ARGUMENTS);
    // Every call above names this same package, so one look is enough to show that none of them
    // wrote it.
    EXPECT_FALSE(std::filesystem::exists(device.Host("Out/x.mms")));
    EXPECT_EQ(DraftCount(), 0);
}

// A process that already had its global object keeps it, and the store the
// call lent it is taken back.
TEST_F(WrapTest, ProcessGlobalSurvivesAndKeepsNoReleasedStore)
{
    // This is the object inside the loaded Corvane.dll, reached through its exported function; the
    // test program has a QVR_Global of its own.
    QVR_Global *before = CorvaneGlobal();
    ASSERT_NE(before, nullptr);
    // The text marks the object. One destroyed and made again could come to lie at the same
    // address, but it would not have this text.
    before->m_strHelp = u"kept";
    const std::u16string sound = Put("a.wav", Wav(500));
    ASSERT_EQ(Wrap({{0, 0, u"", u"", sound, u"", u""}}, {}, u"\\Out\\m.mms"), MMS_WRAP_OK);
    UnwrapRecords records(1, 1);
    device.WriteFile("Back/.keep", "");
    ASSERT_EQ(unwrap(u"\\Out\\m.mms", u"\\Back", &records.info), MMS_WRAP_OK);

    QVR_Global *after = CorvaneGlobal();
    ASSERT_EQ(after, before);
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(after->m_strHelp)), u"kept");
    // The wrap and the unwrap have each released the store they worked on, so a pointer left here
    // would lead the process to a store that is gone. The same goes for the audio engine below.
    EXPECT_EQ(after->m_pMsgStore, nullptr);
    EXPECT_EQ(after->m_pAudioEngine, nullptr);
    EXPECT_TRUE(after->m_strPickerFilter.IsEmpty());
    EXPECT_EQ(DraftCount(), 0);
    EXPECT_EQ(ContentFiles(), std::vector<std::string>());
}

// In a process that had no global object, the wrap ends the one it made;
// the unwrap keeps it like any other call.
TEST_F(WrapTest, WrapEndsOnlyTheGlobalItMade)
{
    const std::u16string sound = Put("a.wav", Wav(500));
    // The peek matters here: asking through CorvaneGlobal would make the very object that must not
    // exist yet.
    ASSERT_EQ(CorvanePeekGlobal(), nullptr);
    ASSERT_EQ(Wrap({{0, 0, u"", u"", sound, u"", u""}}, {}, u"\\Out\\m.mms"), MMS_WRAP_OK);
    EXPECT_EQ(CorvanePeekGlobal(), nullptr);
    // A wrap that fails must end the object it made just as a successful one does.
    EXPECT_EQ(Wrap({{0, 0, u"", u"", u"\\My Documents\\in\\gone.wav", u"", u""}}, {}, u"\\Out\\n.mms"),
              MMS_WRAP_NOT_FOUND);
    EXPECT_EQ(CorvanePeekGlobal(), nullptr);

    UnwrapRecords records(1, 1);
    device.WriteFile("Back/.keep", "");
    ASSERT_EQ(unwrap(u"\\Out\\m.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    // The object stays after the unwrap but holds neither store nor audio engine. The fixture's
    // TearDown ends it before the library is freed.
    QVR_Global *kept = CorvanePeekGlobal();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_pMsgStore, nullptr);
    EXPECT_EQ(kept->m_pAudioEngine, nullptr);
}

}  // namespace
}  // namespace wrap_test
