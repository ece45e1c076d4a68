// tessaly package list|unpack|pack: shows what a message's package holds,
// unpacks it into a part folder as a stored message is opened, and packs a
// folder of part files as a composed message is saved.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PackageFile.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "store/MimePackage.h"
#include "store/SmilImport.h"
#include "store/TextParts.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PackageParts.h"
#include "tools/tessaly/PartFolder.h"

namespace {

// Widens the argument and turns forward slashes into backslashes, so "Temp/in/a.mms" becomes
// "Temp\in\a.mms". WithSlash and CreatePackageFolder look only for backslashes, so a path has to
// pass through here before it reaches them.
CString DevicePath(const std::string &argument)
{
    // Either slash separates the folders of a device path typed in a shell.
    CString path(Widen(argument).c_str());
    path.Replace(u"/", u"\\");
    return path;
}

// Ends a folder in exactly the separator the callers rely on when they append a file name
// directly: "\Temp\in" becomes "\Temp\in\", and a folder that already ends in a backslash comes
// back unchanged.
CString WithSlash(CString folder)
{
    // The empty test has to come first, since the index of the last character would be -1 for an
    // empty folder. Empty text becomes "\".
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != u'\\')
        folder += u'\\';
    return folder;
}

std::string OrDash(const std::string &text)
{
    return text.empty() ? "-" : text;
}

// A parameter the header lacks is left out altogether, so a type with a start of "<a>" and no type
// parameter prints as "content-type: MEDIA; start=<a>".
std::string ContentTypeLine(const wsp::ContentType &type)
{
    std::string line = "content-type: " + type.media;
    if (type.type)
        line += "; type=" + *type.type;
    if (type.start)
        line += "; start=" + *type.start;
    return line;
}

// Works from two views of the same file: the decoded image supplies the header and the root
// entry's fields, while the reader extracts the root and counts and extracts the parts. The
// listing starts only when both views could be had.
int ListPackage(const std::string &package)
{
    const CString path = DevicePath(package);
    CMm1MimeHandle reader(Mm1_MimeOpenReader(path));
    std::string bytes;
    std::optional<package::PackageImage> image;
    // The image stays empty when the reader did not open, the file could not be read or the bytes
    // did not decode, so the one test below covers all three.
    if (reader && File_ReadAll(path, &bytes))
        image = package::DecodePackage({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    if (!image) {
        std::fprintf(stderr, "package: cannot read %s\n", package.c_str());
        return 1;
    }
    // Extraction needs real files, because the sizes printed are those of the files written. The
    // destructor removes them on each return below, including the one after a failed part.
    ScratchFolder scratch(u"package-list");
    if (scratch.Path().IsEmpty()) {
        std::fprintf(stderr, "package: no room to unpack %s\n", package.c_str());
        return 1;
    }
    char appId[TARVIK_APPID_CAPACITY];
    char replyAppId[TARVIK_APPID_CAPACITY];
    Mm1_MimeGetAppId(path, appId, replyAppId);
    std::printf("appid: %s\nreply-appid: %s\n%s\n", OrDash(appId).c_str(), OrDash(replyAppId).c_str(),
                ContentTypeLine(image->type).c_str());
    // The root line keeps the seven tab-separated columns of a part line, with "root" in place of
    // "part N" and a fixed 0 for the forward lock. A root that is absent or cannot be extracted
    // just drops this line, and the parts are still listed.
    const std::optional<size_t> rootIndex = package::FindRoot(*image);
    if (rootIndex && Mm1_MimeExtractRoot(reader.Get(), scratch.Path(), PACKAGE_ROOT_FILE, 0)) {
        const wsp::MultipartEntry &root = image->entries[*rootIndex];
        std::printf("root\t%s\t%s\t%s\t0\t%u\t%s\n", wsp::LowerAscii(root.type.media).c_str(), OrDash(root.contentId.value_or("")).c_str(),
                    OrDash(root.contentLocation.value_or("")).c_str(),
                    unsigned(File_GetSize(scratch.Path() + PACKAGE_ROOT_FILE)), "mms.smil");
    }
    const int count = Mm1_MimePartCount(reader.Get());
    // The first part that cannot be extracted ends the listing with exit code 1; the lines printed
    // before it stand.
    for (int i = 0; i < count; i++) {
        if (!PackageParts_PrintPart(reader.Get(), i, scratch.Path())) {
            std::fprintf(stderr, "package: cannot extract part %d of %s\n", i, package.c_str());
            return 1;
        }
    }
    return 0;
}

// Gives "-" both for a slot without media and for media without a part, so each label on a slide
// line has a value.
std::string SlotFile(const MMS_SLIDE *slide, int slot)
{
    const MMS_SLIDE_MEDIA *media = slide->media[slot];
    return media && media->part ? Utf8(MmsPart_GetFileName(media->part)) : "-";
}

int UnpackPackage(const std::string &package, const std::string &folderText)
{
    const CString path = DevicePath(package);
    const CString folder = WithSlash(DevicePath(folderText));
    CMsgContent content;
    BOOL pushMail = FALSE;
    // The folder is made first, and the load is tried only if that worked. A negative result from
    // LoadPackage is the failure; zero and above go on to the listing.
    if (!Path_CreateDirectoryTree(folder) || content.LoadPackage(path, folder, &pushMail, FALSE) < 0) {
        std::fprintf(stderr, "unpack failed\n");
        return 1;
    }
    int index = 0;
    // The list nodes hold untyped data, so the cast is right only for this list: m_parts carries
    // MMS_PART and m_slides below carries MMS_SLIDE. The number printed is the position in the
    // list, counted from 0.
    for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext, index++) {
        const MMS_PART *part = static_cast<const MMS_PART *>(node->data);
        std::printf("part %d\t%s\t0x%08x\t%s\t%d\t%d\n", index, Utf8(MmsPart_GetFileName(part)).c_str(),
                    unsigned(part->type), Utf8(part->contentType).c_str(), part->originalSize, part->refCount);
    }
    // Slides are numbered on their own, so the counter starts again.
    index = 0;
    for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext, index++) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        std::printf("slide %d\t%dms\timage=%s\ttext=%s\taudio=%s\tvideo=%s\n", index, slide->duration,
                    SlotFile(slide, SLIDE_SLOT_IMAGE).c_str(), SlotFile(slide, SLIDE_SLOT_TEXT).c_str(),
                    SlotFile(slide, SLIDE_SLOT_AUDIO).c_str(), SlotFile(slide, SLIDE_SLOT_VIDEO).c_str());
    }
    std::printf("attachments: %d\npush-mail: %s\n", content.GetAttachmentCount(), pushMail ? "yes" : "no");
    return 0;
}

// Part folders keep text as FF FE UTF-16; a file typed in an editor is
// taken as UTF-8 unless it says it is big-endian UCS-2.
void NormaliseText(const CString &path)
{
    // A file already marked as little-endian is not touched. Of the others, a big-endian mark
    // selects UCS-2, and whatever else the mark test reports, no mark included, is converted as
    // UTF-8.
    const int bom = File_GetTextBom(path);
    if (bom != TEXT_BOM_UTF16LE)
        Text_ConvertFileToUcs2(path, bom == TEXT_BOM_UTF16BE ? TEXT_KIND_UCS2 : TEXT_KIND_UTF8);
}

// Slides from the folder's presentation, else one per part. A presentation
// that cannot be imported (media straight in the body, outside any par, as
// some senders write it) is left out as unpacking leaves it out.
bool BuildSlides(const CString &folder, CMsgContent &content)
{
    const CString smilPath = folder + PACKAGE_ROOT_FILE;
    BOOL pushMail = FALSE;
    if (File_Exists(smilPath)) {
        if (Smil_ImportToSlides(smilPath, &content, &content.m_slides, &content.m_parts, &pushMail, folder))
            return true;
        // The second import fills the same slide list the failed one was given, so the content is
        // cleared between them; otherwise slides from a half-read presentation could stay in front
        // of the new ones.
        content.Clear(FALSE);
        if (!Smil_ImportSlides(folder, &content, &content.m_slides, &content.m_parts))
            return false;
        // The notice goes to stderr and the result is still true, so the pack carries on and
        // stdout keeps just its own result line.
        std::fprintf(stderr, "package: %s not used: one slide per part\n", Utf8(smilPath).c_str());
        return true;
    }
    return Smil_ImportSlides(folder, &content, &content.m_slides, &content.m_parts);
}

// Adds the folder's files as parts first and builds the slides last, because both slide imports
// are handed the part list. The part folder is set before that, as the parts are added by bare
// file name.
bool BuildContent(const CString &folder, CMsgContent &content)
{
    content.m_strPartFolder = folder;
    for (const std::u16string &name : PartFolder_Files(folder, PACKAGE_ROOT_FILE)) {
        const MEDIA_TYPE type = Media_TypeFromExtension(name.c_str(), FALSE);
        MMS_PART *part = content.AddPart(name.c_str(), type);
        // One file that cannot be added fails the whole pack; no package is written without it.
        if (!part)
            return false;
        part->contentLocation = name.c_str();
        // HTML is left out of the conversion and keeps its bytes as they are. For other text the
        // path passed on is that of the file in the source folder itself, not of a copy.
        if (Media_Kind(type) == MEDIA_KIND_TEXT && type != MEDIA_TYPE_HTML)
            NormaliseText(folder + name.c_str());
    }
    return BuildSlides(folder, content);
}

// The package's folder, made when it is missing as unpack makes its folder.
bool CreatePackageFolder(const CString &packagePath)
{
    // For "\Temp\out\a.mms" the last backslash is at 9, so the first 10 characters, "\Temp\out\",
    // are created. A bare file name gives -1 and counts as success with nothing to make.
    const int slash = packagePath.ReverseFind(u'\\');
    return slash < 0 || Path_CreateDirectoryTree(packagePath.Left(slash + 1));
}

// Filled by the command line through the pointers registered in AddPackageCommand. An option that
// was not given stays unset, and PackFolder passes it on as empty text.
struct PackRequest {
    std::string folder, package;
    std::optional<std::string> appId, replyAppId;
};

int PackFolder(const PackRequest &r)
{
    const CString folder = WithSlash(DevicePath(r.folder));
    CMsgContent content;
    content.SetApplicationIds(Widen(r.appId.value_or("")).c_str(), Widen(r.replyAppId.value_or("")).c_str());
    const CString packagePath = DevicePath(r.package);
    // The order matters: the content is built before the package's folder is made, so input that
    // cannot be packed creates no output folder, and saving comes last because it needs both.
    if (!BuildContent(folder, content) || !CreatePackageFolder(packagePath) ||
        !content.SavePackage(folder, packagePath)) {
        std::fprintf(stderr, "pack failed\n");
        return 1;
    }
    std::printf("packed %d parts, %d slides into %s\n", content.m_parts.m_nCount, content.m_slides.m_nCount,
                r.package.c_str());
    return 0;
}

}  // namespace

// The handlers run after this function has returned, so what the parser writes into lives in
// shared pointers. Each handler captures its own by value, which keeps the raw pointers given to
// Argument and Option valid for as long as the handler exists. A plain local here would dangle.
void AddPackageCommand(Command &root)
{
    Command &package = root.Add("package", "reads, unpacks, packs, wraps and unwraps message packages", {});

    auto list = std::make_shared<std::string>();
    package.Add("list", "shows what a package holds: its header, parts and slides", {"PACKAGE"},
                [list](const Command &) { return ListPackage(*list); })
        .Argument("PACKAGE", "the package, a device path", list.get());

    // The first of the pair is the package and the second the folder, the order UnpackPackage
    // takes them in.
    auto unpack = std::make_shared<std::pair<std::string, std::string>>();
    package
        .Add("unpack", "unpacks a package into a part folder as a stored message is opened", {"PACKAGE FOLDER"},
             [unpack](const Command &) { return UnpackPackage(unpack->first, unpack->second); })
        .Argument("PACKAGE", "the package, a device path", &unpack->first)
        .Argument("FOLDER", "the part folder, a device path, made when missing", &unpack->second);

    // The arguments come the other way round from unpack: source folder first, then the package to
    // write.
    auto pack = std::make_shared<PackRequest>();
    package
        .Add("pack", "packs a folder of part files as a composed message is saved",
             {"FOLDER PACKAGE [--appid ID] [--reply-appid ID]"}, [pack](const Command &) { return PackFolder(*pack); })
        .Argument("FOLDER", "the part folder, a device path", &pack->folder)
        .Argument("PACKAGE", "the package to write, a device path", &pack->package)
        .Option("--appid", "ID", "the application id the message is for", &pack->appId)
        .Option("--reply-appid", "ID", "the application id a reply is for", &pack->replyAppId);

    // The wrap and unwrap commands hang below the same "package" command but are defined with
    // their handlers elsewhere.
    AddPackageWrapCommands(package);
}
