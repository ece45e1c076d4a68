// A received presentation imported as a stored message is opened: parsed
// and turned into the content's layout and slides, its media matched to the
// message's parts by Content-ID and Content-Location.
#include <cstdint>

#include "FuzzDevice.h"
#include "store/SmilImport.h"

namespace {

constexpr LPCWSTR kPartFolder = u"\\Fuzz\\parts\\";
constexpr LPCWSTR kPresentation = u"\\Fuzz\\parts\\mms.smil";

struct ReceivedPart {
    LPCWSTR fileName;
    MEDIA_TYPE type;
    LPCWSTR contentId;
};

// Parts a message brings; their files are not there, so a slide without a
// play time falls back to the default one.
constexpr ReceivedPart kParts[] = {
    {u"image.jpg", MEDIA_TYPE_JPEG, u"<image>"}, {u"text.txt", MEDIA_TYPE_TEXT, u"<text>"},
    {u"sound.amr", MEDIA_TYPE_AMR, u"<sound>"},  {u"video.3gp", MEDIA_TYPE_3GPP, u"<video>"},
    {u"card.vcf", MEDIA_TYPE_VCARD, u"<card>"},  {u"anim.gif", MEDIA_TYPE_GIF, u"<anim>"},
};

bool AddParts(CMsgContent &content)
{
    content.m_strPartFolder = kPartFolder;
    for (const ReceivedPart &received : kParts) {
        MMS_PART *part = content.AddPart(received.fileName, received.type);
        if (!part)
            return false;
        part->contentId = received.contentId;
        part->contentLocation = received.fileName;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!FuzzDevice_WriteFile(kPresentation, data, size))
        return 0;
    CMsgContent content;
    BOOL pushMail = FALSE;
    if (AddParts(content))
        Smil_ImportToSlides(kPresentation, &content, &content.m_slides, &content.m_parts, &pushMail, kPartFolder);
    return 0;
}
