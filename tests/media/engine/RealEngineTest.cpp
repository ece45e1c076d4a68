// The shared instances over the real engine: the SMIL import's sound and
// video lengths, and a first frame through the instance's callback table.
#include <string>

#include "core/framework/Global.h"
#include "media/MediaEngine.h"
#include "store/SmilImport.h"
#include "store/smil/ContentBuilder.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"

namespace {

// Measures real media files by two routes: a SMIL body is imported into slides and the first
// slide's duration read back, and the shared video instance is asked directly for a frame and a
// picture size. The fixture releases the instances and then the global after each test.
constexpr LPCWSTR kFolder = u"\\My Documents\\msg\\";

class RealEngine : public DeviceTest {
protected:
    void TearDown() override {
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
    }

    int ImportedDuration(const std::string &par) {
        device.WriteFile("My Documents/msg/mms.smil", "<smil><head></head><body>" + par + "</body></smil>");
        CMsgContent &c = built.content;
        // Emptied first, so that the slide at index 0 comes from this import and not from the call
        // before. A failed import, or one without slides, gives -1, which no expected length
        // equals.
        c.Clear(FALSE);
        BOOL pushMail = FALSE;
        if (!Smil_ImportToSlides(u"\\My Documents\\msg\\mms.smil", &c, &c.m_slides, &c.m_parts, &pushMail, kFolder))
            return -1;
        LIST_NODE *node = c.m_slides.FindIndex(0);
        return node ? static_cast<MMS_SLIDE *>(node->data)->duration : -1;
    }

    ContentBuilder built;
};

TEST_F(RealEngine, SmilParWithoutDurationTakesTheMeasuredLengths) {
    device.WriteFile("My Documents/msg/a.wav", Wav(7000));
    device.WriteFile("My Documents/msg/a.3gp", Video3gp(2));
    built.Part(u"a.wav", MEDIA_TYPE_WAV)->contentLocation = u"a.wav";
    built.Part(u"a.3gp", MEDIA_TYPE_3GPP)->contentLocation = u"a.3gp";
    EXPECT_EQ(ImportedDuration("<par><audio src=\"a.wav\"/></par>"), 7000);
    // The start time is added to the measured length: 1000 + 7000 = 8000 ms.
    EXPECT_EQ(ImportedDuration("<par><audio src=\"a.wav\" begin=\"1s\"/></par>"), 8000);
    // The default duration still wins over a shorter video.
    EXPECT_EQ(ImportedDuration("<par><video src=\"a.3gp\" begin=\"3s\"/></par>"), 5000);
}

TEST_F(RealEngine, FirstFrameThroughTheVideoInstance) {
    device.WriteFile("My Documents/a.3gp", Video3gp(2));
    QVR_VideoEngine *video = QVR_Global::InitVideoInstance();
    ASSERT_NE(video, nullptr);
    int box[2] = {88, 72};
    PACKED_DIB *dib = video->LoadFirstFrame(u"\\My Documents\\a.3gp", box);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->header.biWidth, 88);
    EXPECT_EQ(dib->header.biHeight, 72);
    // The frame belongs to the caller, who frees it apart from the instance.
    Image_FreeDib(dib);
    int width = 0, height = 0;
    EXPECT_EQ(video->GetVideoInfo(u"\\My Documents\\a.3gp", &width, &height, nullptr, 0), 1);
    // Checks both sizes in one number, 176 * 1000 + 144. Halved, they fill the 88x72 box above
    // exactly.
    EXPECT_EQ(width * 1000 + height, 176144);
}

}  // namespace
