// A received slide without "dur" that shows only an animated GIF lasts as
// long as the animation plays.
#include <gtest/gtest.h>

#include "support/GifBuilder.h"
#include "store/SmilImport.h"
#include "support/TestDevice.h"

namespace {

class SmilPlayTime : public DeviceTest {
protected:
    // The slide duration imported for a par holding only the GIF.
    int ImportedDuration(const GifDesc &gif)
    {
        device.WriteFile("My Documents/msg/anim.gif", BuildGif(gif));
        device.WriteFile("My Documents/msg/mms.smil", "<smil><body><par><img src=\"anim.gif\"/></par></body></smil>");
        CMsgContent content;
        MMS_PART *part = content.AddPart(u"anim.gif", MEDIA_TYPE_GIF);
        if (!part)
            return -1;
        part->contentLocation = u"anim.gif";
        BOOL pushMail = FALSE;
        if (!Smil_ImportToSlides(u"\\My Documents\\msg\\mms.smil", &content, &content.m_slides, &content.m_parts,
                                 &pushMail, u"\\My Documents\\msg\\"))
            return -1;
        LIST_NODE *node = content.m_slides.FindIndex(0);
        return node ? static_cast<MMS_SLIDE *>(node->data)->duration : -1;
    }
};

TEST_F(SmilPlayTime, AGifLongerThanTheDefaultSetsTheSlideDuration)
{
    GifDesc gif = Screen(4, 4, {0x000000, 0xFFFFFF});
    gif.frames = {SolidFrame(0, 0, 4, 4, 0), SolidFrame(0, 0, 4, 4, 1), SolidFrame(1, 1, 2, 2, 0)};
    gif.frames[0].delay = 150;
    gif.frames[1].delay = 150;
    gif.frames[2].delay = 100;
    EXPECT_EQ(ImportedDuration(gif), 4000);

    // A short animation keeps the default of 2000 ms.
    gif.frames.resize(1);
    EXPECT_EQ(ImportedDuration(gif), 2000);
}

}  // namespace
