// Media whose part depends on an outside library: a QCELP sound that the
// engine may play as EVRC, and a drawing packed by the SVG player.
#include <cstdlib>

#include "SlideFixture.h"
#include "core/framework/Global.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "outside/hadrel/QcpFixture.h"

namespace slide_test {
namespace {

// Builds the bytes of a QCP file whose codec is the given one, with the other fields left at the
// fixture's defaults.
std::string QcpOf(QcpCodec codec)
{
    QcpDesc desc;
    desc.codec = codec;
    return MakeQcp(desc);
}

class MediaKindsTest : public SlideTest {
protected:
    // The environment belongs to the whole process, so variables left set would steer the engine
    // chosen in later tests. The SVG player instance is dropped here for the same reason.
    void TearDown() override
    {
        CSvgView::ReleaseInstance();
        unsetenv("TESSALY_MODULE_PATH");
        unsetenv("FAKE_ENGINE_TYPE");
        SlideTest::TearDown();
    }

    // The variables matter when an engine is loaded, so an instance already loaded has to be
    // dropped before this call for the new type to count.
    static void UseFakeEngine(const char *engineType)
    {
        setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/media_engine").c_str(), 1);
        setenv("FAKE_ENGINE_TYPE", engineType, 1);
    }

    // Each call appends a fresh slide, so its audio slot is free whatever earlier calls added. A
    // missing slide, slot or part gives MEDIA_TYPE_UNKNOWN after the failed expectation, not a
    // crash.
    MEDIA_TYPE PartTypeOf(const std::u16string &source)
    {
        MMS_SLIDE *slide = nullptr;
        EXPECT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
        EXPECT_EQ(1, m_model->AddMediaToSlide(slide, source.c_str(), 0, 0, 0, 0, nullptr, 0, TRUE));
        const MMS_SLIDE_MEDIA *media = slide ? slide->media[SLIDE_SLOT_AUDIO] : nullptr;
        return media && media->part ? media->part->type : MEDIA_TYPE_UNKNOWN;
    }
};

TEST_F(MediaKindsTest, AnEvrcFileInQcelpClothesBecomesEvrcWithTheRealEngine)
{
    const std::u16string evrc = Source("evrc.qcp", QcpOf(QcpCodec::Evrc));
    const std::u16string qcelp = Source("qcelp.qcp", QcpOf(QcpCodec::Qcelp1));
    // The expected types below hold for this engine type only, so the test stops early if another
    // engine was loaded.
    ASSERT_EQ(ENGINE_TYPE_EVRC_PROBE, QVR_AudioEngine::GetEngineType());
    EXPECT_EQ(MEDIA_TYPE_EVRC, PartTypeOf(evrc));
    EXPECT_EQ(MEDIA_TYPE_QCELP, PartTypeOf(qcelp));
}

TEST_F(MediaKindsTest, OnlyAnEngineOfTheEvrcTypeAsksTheQcpReader)
{
    const std::u16string evrc = Source("evrc.qcp", QcpOf(QcpCodec::Evrc));
    struct Case {
        const char *engineType;
        MEDIA_TYPE expected;
    } cases[] = {{"3", MEDIA_TYPE_QCELP}, {"6", MEDIA_TYPE_EVRC}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.engineType);
        // Without dropping the instance, the second round would still use engine type 3 and report
        // QCELP for the same file.
        QVR_Global::UninitAudioInstance();
        UseFakeEngine(c.engineType);
        EXPECT_EQ(c.expected, PartTypeOf(evrc));
    }
}

// The XML comment serves as a marker: it is gone from a packed file and still present in a plain
// copy.
constexpr char kDrawing[] =
    "<?xml version=\"1.0\"?>\n<!-- a comment the pack drops -->\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
    "<rect width=\"20\" height=\"10\" fill=\"red\"/></svg>\n";

TEST_F(MediaKindsTest, ADrawingIsPackedIntoThePartFolderWhileThePlayerIsLoaded)
{
    const std::u16string drawing = Source("d.svg", kDrawing);
    // Getting the instance loads the player. The next test leaves this step out, and there the
    // same drawing is copied unpacked.
    ASSERT_NE(nullptr, CSvgView::GetInstance(nullptr));
    MMS_SLIDE *slide = nullptr;
    ASSERT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, drawing.c_str(), 0, 0, 0, 0, nullptr, 0, TRUE));
    const MMS_PART *part = slide->media[SLIDE_SLOT_IMAGE]->part;
    EXPECT_EQ(MEDIA_TYPE_SVG, part->type);
    EXPECT_EQ(u"d.svg", S(part->fileName));
    const std::string packed = PartFileBytes("d.svg");
    EXPECT_EQ(std::string::npos, packed.find("comment"));
    EXPECT_NE(std::string::npos, packed.find("<rect"));
    // The total must count the packed file and not the longer source.
    EXPECT_EQ(int(packed.size()), m_model->GetTotalBytes());
}

TEST_F(MediaKindsTest, ADrawingIsCopiedWhenItCannotBePacked)
{
    const std::u16string drawing = Source("d.svg", kDrawing);
    MMS_SLIDE *slide = nullptr;
    ASSERT_EQ(1, m_model->InsertSlide(-1, 0, &slide));
    ASSERT_EQ(1, m_model->AddMediaToSlide(slide, drawing.c_str(), 0, 0, 0, 0, nullptr, 0, TRUE));
    // No player has been loaded here, so the part holds the source byte for byte, comment
    // included.
    EXPECT_EQ(kDrawing, PartFileBytes("d.svg"));
    // sizeof also counts the literal's closing zero, which is not in the file.
    EXPECT_EQ(int(sizeof kDrawing - 1), m_model->GetTotalBytes());
}

}  // namespace
}  // namespace slide_test
