// tessaly smil FILE: the layout and slides a presentation gives, imported
// exactly as a received message's is, with the other files of its folder as
// the message's parts (each named by its file name, typed by its extension).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "store/SmilImport.h"
#include "store/SmilWriter.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PartFolder.h"

namespace {

// COLORREF keeps red in its low byte and blue in its third, so the bytes are printed from the low
// end up: 0x000080FF becomes "#ff8000".
std::string Hex(COLORREF color)
{
    // Just enough for "#", six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(color & 0xFF), unsigned((color >> 8) & 0xFF),
                  unsigned((color >> 16) & 0xFF));
    return text;
}

std::string FileOf(const MMS_PART *part)
{
    return Narrow(std::u16string(MmsPart_GetFileName(part)));
}

void PrintLayout(const CMsgContent &content, BOOL pushMail)
{
    std::printf("root %dx%d background %s\n", content.rootWidth, content.rootHeight, Hex(content.background).c_str());
    for (int i = 0; i < content.regionCount; i++) {
        const MMS_REGION &region = content.regions[i];
        std::printf("region %d %s left=%d top=%d right=%d bottom=%d fit=%s\n", i, region.kind ? "Text" : "Image",
                    region.left, region.top, region.right, region.bottom, Smil_FitName(region.fit));
    }
    std::printf("push-mail %s\n", pushMail ? "yes" : "no");
}

// The caller has checked that media.part is set; altPart may be null. Colours and font size are
// printed for the text slot alone, and there only when the part's has-flag is set, so an absent
// colour is not mistaken for black.
void PrintMedia(const char *slotName, const MMS_SLIDE_MEDIA &media, bool text)
{
    std::string line = std::string("  ") + slotName + " " + FileOf(media.part) +
                       " region=" + std::to_string(media.region) + " begin=" + std::to_string(media.begin) +
                       " end=" + std::to_string(media.end);
    if (media.altPart)
        line += " alt=" + FileOf(media.altPart);
    if (text && media.part->hasFontColor)
        line += " fontcolor=" + Hex(media.part->fontColor);
    if (text && media.part->hasBgColor)
        line += " background-color=" + Hex(media.part->bgColor);
    if (text && media.part->hasFontSize)
        line += " fontsize=" + std::to_string(media.part->fontSize);
    std::printf("%s\n", line.c_str());
}

void PrintSlides(const CMsgContent &content)
{
    // Indexed by slot number, so the names must stay in the order of the slot constants, and a new
    // slot needs a name here.
    static const char *const kSlotNames[SLIDE_SLOTS] = {"image", "text", "audio", "video"};
    int index = 0;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext, index++) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        std::printf("slide %d duration=%dms\n", index, slide->duration);
        for (int slot = 0; slot < SLIDE_SLOTS; slot++) {
            if (slide->media[slot] && slide->media[slot]->part)
                PrintMedia(kSlotNames[slot], *slide->media[slot], slot == SLIDE_SLOT_TEXT);
        }
    }
    for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext) {
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        // The list also holds the parts that slides use, so refCount tells them apart: 0 is taken
        // as a part no slide shows.
        if (part->refCount == 0)
            std::printf("attachment %s\n", FileOf(part).c_str());
    }
}


// Gives the exit code: 2 when the path names nothing or a folder, 1 when the import fails, 0
// otherwise. Standard output stays empty until the import has succeeded.
int ShowSmil(const std::string &file)
{
    // Either slash separates the folders of a device path typed in a shell.
    CString path(Widen(file).c_str());
    path.Replace(u"/", u"\\");
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "smil: no such file: %s\n", file.c_str());
        return 2;
    }
    CString folder, smilName;
    Path_SplitDirAndFile(path, &folder, &smilName);

    CMsgContent content;
    content.m_strPartFolder = folder;
    // The parts are added before the import runs, because the import is handed this list along
    // with the presentation. The file name serves as both part name and content location. A file
    // for which AddPart gives null is passed over.
    for (const std::u16string &name : PartFolder_Files(folder, smilName)) {
        MMS_PART *part = content.AddPart(name.c_str(), Media_TypeFromExtension(name.c_str(), FALSE));
        if (part)
            part->contentLocation = name.c_str();
    }
    BOOL pushMail = FALSE;
    if (!Smil_ImportToSlides(path, &content, &content.m_slides, &content.m_parts, &pushMail, folder)) {
        std::fprintf(stderr, "smil: import failed\n");
        return 1;
    }
    PrintLayout(content, pushMail);
    PrintSlides(content);
    return 0;
}

}  // namespace

void AddSmilCommand(Command &root)
{
    // The action runs after this function has returned. Its copy of the shared pointer keeps the
    // string alive, and with it the raw address handed to Argument.
    auto file = std::make_shared<std::string>();
    root.Add("smil", "reads a SMIL presentation with the part files beside it: its layout, slides and attachments",
             {"FILE"}, [file](const Command &) { return ShowSmil(*file); })
        .Argument("FILE", "the presentation, a device path", file.get());
}
