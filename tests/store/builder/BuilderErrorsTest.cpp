// Every error the builder reports for what a caller can get wrong: files,
// settings, slide records and a full device. A failed build leaves no
// message behind in Drafts or the Outbox.
#include <functional>

#include "BuilderFixture.h"
#include "platform/testing.h"

namespace builder_test {
namespace {

const std::string kUtf8Text = "\xEF\xBB\xBFHello";

class BuilderErrors;

struct ErrorCase {
    const char *name;
    int expected;
    std::function<int(BuilderErrors &)> run;
};

class BuilderErrors : public BuilderTest, public ::testing::WithParamInterface<ErrorCase> {
public:
    using BuilderTest::Put;
    using BuilderTest::PutNoiseJpeg;
    using BuilderTest::SendFile;
    using BuilderTest::SendSlides;
    using BuilderTest::SetDword;
    using BuilderTest::SetFreeKB;
    using BuilderTest::SetMaxSendSize;
    using BuilderTest::Slide;

    static int OneSlide(LPCWSTR picture, LPCWSTR sound)
    {
        return SendSlides({Slide(0, nullptr, picture, sound, nullptr)});
    }

protected:
    void TearDown() override
    {
        Test_HideModule(nullptr);
        BuilderTest::TearDown();
    }
};

using B = BuilderErrors;

const ErrorCase kCases[] = {
    {"null file", NOUI_E_ARGUMENT, [](B &) { return B::SendFile(nullptr); }},
    {"empty file", NOUI_E_ARGUMENT, [](B &) { return B::SendFile(u""); }},
    {"null slides", NOUI_E_ARGUMENT,
     [](B &) {
         CNoUiBuilder builder;
         return builder.InitForSlides(nullptr, 0, 1, 0, nullptr);
     }},
    {"steps without a draft", NOUI_E_ARGUMENT,
     [](B &) {
         CNoUiBuilder builder;
         return builder.SetSubject(u"x") == NOUI_E_ARGUMENT && builder.BuildFromFile() == NOUI_E_ARGUMENT
                    ? builder.BuildFromSlides()
                    : 0;
     }},
    {"text that cannot be copied", NOUI_E_ADD,
     [](B &) { return B::SendFile(u"\\My Documents\\in\\gone.txt"); }},
    {"text over the limit", NOUI_E_TOO_LARGE,
     [](B &b) {
         b.SetMaxSendSize(3000);
         return B::SendFile(b.Put("long.txt", kUtf8Text + std::string(2000, 'a')).c_str());
     }},
    {"sounds over the room left on the slide road", NOUI_E_TOO_LARGE,
     [](B &b) {
         b.SetMaxSendSize(40000);
         const std::u16string a = b.Put("a.wav", Wav(3000)), c = b.Put("c.wav", Wav(3000));
         return B::SendSlides({B::Slide(0, nullptr, nullptr, a.c_str(), nullptr),
                                           B::Slide(1, nullptr, nullptr, c.c_str(), nullptr)});
     }},
    {"picture not shrinkable enough", NOUI_E_NOT_SHRUNK,
     [](B &b) {
         const std::u16string jpeg = b.PutNoiseJpeg("big.jpg", 640, 480);
         b.SetMaxSendSize(1500);
         return B::SendFile(jpeg.c_str(), NOUI_OPTION_SHRINK);
     }},
    {"protected without forward rights", NOUI_E_LOCKED,
     [](B &b) {
         b.SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1);
         const std::u16string sound = b.Put("locked.wav", Wav(500));
         Test_MarkDrmFile(sound.c_str(), -1, -1, 0);
         return B::SendFile(sound.c_str());
     }},
    {"protected picture over the limit is not halved", NOUI_E_TOO_LARGE,
     [](B &b) {
         b.SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1);
         const std::u16string jpeg = b.PutNoiseJpeg("locked.jpg", 320, 240);
         Test_MarkDrmFile(jpeg.c_str(), -1, -1, -1);
         b.SetMaxSendSize(3000);
         return B::SendFile(jpeg.c_str(), NOUI_OPTION_SHRINK);
     }},
    {"file type the picker hides", NOUI_E_NOT_ALLOWED,
     [](B &b) {
         return B::SendFile(b.Put("tool.exe", "MZ").c_str());
     }},
    {"SVG without the player", NOUI_E_NOT_ALLOWED,
     [](B &b) {
         const std::u16string svg = b.Put(
             "d.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>");
         Test_HideModule(u"Vextor.dll");
         return B::SendFile(svg.c_str());
     }},
    {"device full", NOUI_E_NO_SPACE,
     [](B &b) {
         b.SetFreeKB(1000);
         return B::SendFile(b.Put("a.wav", Wav(500)).c_str());
     }},
    {"device full on the slide road", NOUI_E_NO_SPACE,
     [](B &b) {
         b.SetFreeKB(1000);
         const std::u16string sound = b.Put("a.wav", Wav(500));
         return B::OneSlide(nullptr, sound.c_str());
     }},
    {"picture that cannot be copied", NOUI_E_RECIPIENTS,
     [](B &) { return B::SendFile(u"\\My Documents\\in\\gone.jpg"); }},
    {"more slides than allowed", NOUI_E_TOO_MANY_SLIDES,
     [](B &b) {
         b.SetDword(SETTING_DWORD_MAX_SLIDES, 1);
         return B::SendSlides({B::Slide(0, nullptr, nullptr, nullptr, nullptr),
                                           B::Slide(1, nullptr, nullptr, nullptr, nullptr)});
     }},
    {"index past the allowed slides", NOUI_E_TOO_MANY_SLIDES,
     [](B &b) {
         b.SetDword(SETTING_DWORD_MAX_SLIDES, 4);
         return B::SendSlides({B::Slide(0, nullptr, nullptr, nullptr, nullptr),
                                           B::Slide(4, nullptr, nullptr, nullptr, nullptr)});
     }},
    {"video with a picture", NOUI_E_VIDEO_WITH_MEDIA,
     [](B &b) {
         const std::u16string video = b.Put("v.3gp", "x"), picture = b.Put("p.jpg", "x");
         return B::SendSlides({B::Slide(0, video.c_str(), picture.c_str(), nullptr, nullptr)});
     }},
    {"video with a sound", NOUI_E_VIDEO_WITH_MEDIA,
     [](B &b) {
         const std::u16string video = b.Put("v.3gp", "x"), sound = b.Put("s.wav", Wav(100));
         return B::SendSlides({B::Slide(0, video.c_str(), nullptr, sound.c_str(), nullptr)});
     }},
    {"sound in the picture place", NOUI_E_WRONG_PLACE,
     [](B &b) {
         const std::u16string sound = b.Put("s.wav", Wav(100));
         return B::OneSlide(sound.c_str(), nullptr);
     }},
    {"slide text without a mark", NOUI_E_NO_TEXT_MARK,
     [](B &b) {
         const std::u16string text = b.Put("plain.txt", "no mark");
         return B::SendSlides({B::Slide(0, nullptr, nullptr, nullptr, text.c_str())});
     }},
    {"repeated index after a valid slide", NOUI_E_SAME_INDEX,
     [](B &b) {
         const std::u16string sound = b.Put("s.wav", Wav(100));
         return B::SendSlides({B::Slide(0, nullptr, nullptr, sound.c_str(), nullptr),
                                           B::Slide(0, nullptr, nullptr, nullptr, nullptr)});
     }},
    {"slide record below slide 0", E_FAIL,
     [](B &b) {
         const std::u16string sound = b.Put("s.wav", Wav(100));
         return B::SendSlides({B::Slide(-1, nullptr, nullptr, sound.c_str(), nullptr)});
     }},
};

TEST_P(BuilderErrors, ReportsTheCodeAndLeavesNoMessage)
{
    const ErrorCase &c = GetParam();
    EXPECT_EQ(c.run(*this), c.expected);
    EXPECT_EQ(Count(PR_IPM_OUTBOX_ENTRYID), 0);
    EXPECT_EQ(Count(PR_STORE_DRAFTS_ENTRYID), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BuilderErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
}  // namespace builder_test
