// tessaly package wrap|unwrap: Corvane's package exports called as any
// client program calls them, through the platform loader.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/media/MediaTypes.h"
#include "corvane/MmsWrap.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/CorvaneModule.h"
#include "tools/tessaly/DevicePath.h"

namespace {

// Room the unwrap is given; a package rarely holds more than a few of each.
constexpr int kUnwrapSlides = 256;
constexpr int kUnwrapAttachments = 256;

// Fixed room for one text, held by value so that each text an unwrap writes has storage of its
// own.
typedef std::array<WCHAR, MMS_WRAP_TEXT_CHARS> TextBuffer;

// Serves both wrap and unwrap, which handle MMS_WRAP_OK before they ask. A code outside the list
// still gets a text, and the callers print the number beside it.
const char *Meaning(int code)
{
    switch (code) {
    case MMS_WRAP_BAD_ARGUMENTS:
        return "bad arguments";
    case MMS_WRAP_NO_RESOURCES:
        return "no memory, store or workspace";
    case MMS_WRAP_NOT_FOUND:
        return "file or folder not found";
    case MMS_WRAP_NOT_ALLOWED:
        return "file not allowed";
    case MMS_WRAP_BAD_SLIDES:
        return "invalid slide structure";
    case MMS_WRAP_TOO_LARGE:
        return "over the send size limit";
    case MMS_WRAP_COPY_FAILED:
        return "slide missing or copy failed";
    default:
        return "unknown result";
    }
}

// One --slide group: its files sorted into the fields of their kinds.
struct SlideInput {
    int index = 0;
    int duration = 0;
    // An empty string marks a free field: AddSlideFile tests for it before it stores a path, and
    // OrNull later turns it into a null pointer.
    std::u16string fields[4];   // video, picture, sound, text
};

// Owns the strings that the records built in Wrap point into, so it has to outlive the call to the
// export and must not change once those pointers are taken.
struct WrapRequest {
    std::u16string package;
    std::vector<SlideInput> slides;
    std::vector<std::u16string> attachments;
    std::u16string appId;
    std::u16string replyAppId;
};

// INDEX or INDEX@MS, both whole numbers.
bool ParseSlideArgument(const std::string &argument, SlideInput *slide)
{
    // "2@5000" splits into index "2" and duration "5000". Without an "@" the whole argument is the
    // index and the duration is "0", while "2@" leaves the duration empty and is refused below.
    const size_t at = argument.find('@');
    const std::string index = argument.substr(0, at);
    const std::string ms = at == std::string::npos ? "0" : argument.substr(at + 1);
    char *end = nullptr;
    const long i = std::strtol(index.c_str(), &end, 10);
    // The number must reach the end of the text, so "2x" is refused. Empty text needs its own
    // test, because strtol then stops at the terminator just as it does after a good number.
    if (index.empty() || *end)
        return false;
    const long d = std::strtol(ms.c_str(), &end, 10);
    if (ms.empty() || *end)
        return false;
    // Written only after both numbers were accepted, so a refused argument leaves the slide as it
    // was.
    slide->index = int(i);
    slide->duration = int(d);
    return true;
}

// The field of the file's kind; -1 for a file no slide field takes.
int FieldOfKind(const std::u16string &path)
{
    // The kind comes from the file's extension, not its contents. The results are positions in
    // SlideInput::fields, and Wrap hands those fields over in the same order, so the three have to
    // change together.
    switch (Media_Kind(Media_TypeFromExtension(path.c_str(), FALSE))) {
    case MEDIA_KIND_VIDEO:
        return 0;
    case MEDIA_KIND_PICTURE:
        return 1;
    case MEDIA_KIND_SOUND:
        return 2;
    case MEDIA_KIND_TEXT:
        return 3;
    default:
        return -1;
    }
}

bool AddSlideFile(SlideInput *slide, const std::string &argument)
{
    const std::u16string path = DevicePath(argument);
    const int field = FieldOfKind(path);
    // A slide has one place per kind: after a first picture has taken field 1, a second is refused
    // rather than replacing it. A file of no slide kind fails the same way, and the caller reports
    // both with one message.
    if (field < 0 || !slide->fields[field].empty())
        return false;
    slide->fields[field] = path;
    return true;
}

// The wrap as the command line gives it.
struct WrapLine {
    // Holds the raw text as the parser stores it. In each slide group the first item is INDEX[@MS]
    // and the rest are files, as in {"0@3000", "a.jpg", "a.txt"}.
    std::string package;
    std::vector<std::vector<std::string>> slides;
    std::vector<std::string> attachments;
    std::optional<std::string> appId, replyAppId;
};

// The request the line describes; the reason when it describes none.
std::optional<std::string> MakeRequest(const WrapLine &line, WrapRequest *request)
{
    // An empty optional means success here; a text is the reason for refusing. On a refusal the
    // request may be partly filled, so the caller must not use it then.
    request->package = DevicePath(line.package);
    for (const std::vector<std::string> &group : line.slides) {
        SlideInput &slide = request->slides.emplace_back();
        // A group without items yields an empty index, which ParseSlideArgument refuses, so
        // front() is not called on an empty group.
        const std::string index = group.empty() ? std::string() : group.front();
        if (!ParseSlideArgument(index, &slide))
            return Cli_BadValue(index, "--slide");
        // Starts at 1, since item 0 was the index.
        for (size_t i = 1; i < group.size(); ++i)
            if (!AddSlideFile(&slide, group[i]))
                return group[i] + " has no free place on its slide";
    }
    for (const std::string &file : line.attachments)
        request->attachments.push_back(DevicePath(file));
    request->appId = Widen(line.appId.value_or(""));
    request->replyAppId = Widen(line.replyAppId.value_or(""));
    return std::nullopt;
}

// Gives the export a null pointer for a text that was not supplied. Otherwise the pointer leads
// into the caller's own string, so that string must stay alive and unchanged while the pointer is
// in use.
WCHAR *OrNull(std::u16string &text)
{
    return text.empty() ? nullptr : text.data();
}

// Takes the highest index plus one, not the number of groups: groups for slides 0 and 2 give 3,
// two groups for slide 0 give 1, and no groups give 0.
int SlidesDescribed(const std::vector<SlideInput> &slides)
{
    int count = 0;
    for (const SlideInput &slide : slides)
        count = std::max(count, slide.index + 1);
    return count;
}


// Turns the command line into the export's records in three steps: parsed strings in the request,
// then records pointing into those strings, then one info record pointing at the arrays. The
// earlier stages have to stay in place until the export returns.
int Wrap(const Command &self, const WrapLine &line)
{
    WrapRequest request;
    // A bad command line is refused before the module is looked up.
    if (const std::optional<std::string> reason = MakeRequest(line, &request))
        return self.Refuse(*reason);
    std::vector<MMS_WRAP_SLIDE> slides;
    // Walks the request by reference, because the record must point into the stored strings; with
    // a copy the pointers would dangle after each round.
    for (SlideInput &input : request.slides) {
        MMS_WRAP_SLIDE &slide = slides.emplace_back();
        slide = MMS_WRAP_SLIDE{sizeof(MMS_WRAP_SLIDE), input.index, input.duration, OrNull(input.fields[0]),
                               OrNull(input.fields[1]), OrNull(input.fields[2]), OrNull(input.fields[3]),
                               nullptr, nullptr, nullptr, nullptr};
    }
    std::vector<MMS_WRAP_FILE> files;
    for (std::u16string &path : request.attachments)
        files.push_back(MMS_WRAP_FILE{sizeof(MMS_WRAP_FILE), path.data()});
    // The array addresses are taken only now that both vectors are complete, since adding a record
    // can move the earlier ones. An empty list goes over as count 0 with a null pointer.
    const MMS_WRAP_INFO info{sizeof(MMS_WRAP_INFO), int(slides.size()), slides.empty() ? nullptr : slides.data(),
                             int(files.size()), files.empty() ? nullptr : files.data()};

    CorvaneModule corvane;
    auto wrap = corvane.Find<PFN_VELMMMS_WRAPMIME>(MMS_WRAP_EXPORT_NAME);
    if (!wrap) {
        std::fprintf(stderr, "package wrap: Corvane.dll or its export is missing\n");
        return 1;
    }
    const int result = wrap(&info, request.package.c_str(), OrNull(request.appId), OrNull(request.replyAppId));
    // The export's own code becomes the result of the command, so a caller can tell the failures
    // apart; 1 is also what a missing module or export returns.
    if (result != MMS_WRAP_OK) {
        std::printf("wrap failed: %d %s\n", result, Meaning(result));
        return result;
    }
    std::printf("wrapped %d slides, %d attachments into %s\n", SlidesDescribed(request.slides), int(files.size()),
                line.package.c_str());
    return 0;
}

// Buffers for every text the unwrap may write.
class UnwrapRecords {
public:
    // Allocates four texts for each of the 256 slides, 1024 buffers, and one for each attachment,
    // then points the records at them. The vectors get their full size here and are not resized
    // later, which keeps those pointers valid. The buffers start zeroed, so a text the unwrap
    // leaves alone reads as empty.
    UnwrapRecords()
        : m_slideTexts(size_t(kUnwrapSlides) * 4), m_fileTexts(kUnwrapAttachments), m_slides(kUnwrapSlides),
          m_files(kUnwrapAttachments)
    {
        for (int i = 0; i < kUnwrapSlides; ++i) {
            MMS_WRAP_SLIDE &slide = m_slides[size_t(i)];
            slide = MMS_WRAP_SLIDE{sizeof(MMS_WRAP_SLIDE), 0, 0, Text(i, 0), Text(i, 1), Text(i, 2), Text(i, 3),
                                   nullptr, nullptr, nullptr, nullptr};
        }
        for (int i = 0; i < kUnwrapAttachments; ++i)
            m_files[size_t(i)] = MMS_WRAP_FILE{sizeof(MMS_WRAP_FILE), m_fileTexts[size_t(i)].data()};
        // On the way in the two counts state the room available; Unwrap reads them after the call
        // as the number of entries to print.
        m_info = MMS_WRAP_INFO{sizeof(MMS_WRAP_INFO), kUnwrapSlides, m_slides.data(), kUnwrapAttachments,
                               m_files.data()};
    }

    // The pointer leads into this object, as do the pointers inside the record, so the object has
    // to be used in place and kept until the results have been read.
    MMS_WRAP_INFO *Info() { return &m_info; }

private:
    // The slides' texts lie in one row, four to a slide: field 3 of slide 2 is buffer 2 * 4 + 3 =
    // 11.
    WCHAR *Text(int slide, int field) { return m_slideTexts[size_t(slide) * 4 + size_t(field)].data(); }

    std::vector<TextBuffer> m_slideTexts;
    std::vector<TextBuffer> m_fileTexts;
    std::vector<MMS_WRAP_SLIDE> m_slides;
    std::vector<MMS_WRAP_FILE> m_files;
    MMS_WRAP_INFO m_info{};
};

// The file name of a path the unwrap wrote; empty for an empty buffer.
std::string NameOf(LPCWSTR path)
{
    // A null path is treated as empty. "\Temp\out\a.jpg" gives "a.jpg", and a path without a
    // backslash is returned whole.
    const std::u16string text = path ? path : u"";
    const size_t slash = text.find_last_of(u'\\');
    return Narrow(slash == std::u16string::npos ? text : text.substr(slash + 1));
}

void PrintSlide(const MMS_WRAP_SLIDE &slide)
{
    std::printf("slide %d %dms", slide.index, slide.duration);
    const std::pair<const char *, LPCWSTR> fields[] = {
        {"video", slide.video}, {"picture", slide.picture}, {"sound", slide.sound}, {"text", slide.text}};
    // A field the slide does not use may be null or an empty buffer; both are skipped, so only the
    // files present are printed.
    for (const auto &[label, path] : fields) {
        if (path && *path)
            std::printf(" %s=%s", label, NameOf(path).c_str());
    }
    std::printf("\n");
}


int Unwrap(const std::string &packageText, const std::string &folderText)
{
    const std::u16string package = DevicePath(packageText);
    const std::u16string folder = DevicePath(folderText);
    Path_CreateDirectoryTree(folder.c_str());
    CorvaneModule corvane;
    auto unwrap = corvane.Find<PFN_VELMMMS_UNWRAPMIME>(MMS_UNWRAP_EXPORT_NAME);
    if (!unwrap) {
        std::fprintf(stderr, "package unwrap: Corvane.dll or its export is missing\n");
        return 1;
    }
    // Declared before the call and kept to the end of the function, because the loops below print
    // straight from its buffers.
    UnwrapRecords records;
    MMS_WRAP_INFO *info = records.Info();
    const int result = unwrap(package.c_str(), folder.c_str(), info);
    if (result != MMS_WRAP_OK) {
        std::printf("unwrap failed: %d %s\n", result, Meaning(result));
        return result;
    }
    // Reached only after MMS_WRAP_OK, when the counts are read as results and no longer as room.
    for (int i = 0; i < info->slideCount; ++i)
        PrintSlide(info->slides[i]);
    for (int i = 0; i < info->attachmentCount; ++i)
        std::printf("attachment %s\n", NameOf(info->attachments[i].path).c_str());
    return 0;
}

}  // namespace

void AddPackageWrapCommands(Command &package)
{
    // Shared with the handler so that the parser's targets outlive this function. The handler also
    // takes its own command, which Wrap needs to refuse a bad slide argument.
    auto wrap = std::make_shared<WrapLine>();
    package
        .Add("wrap", "builds a package from slides and attachments through Corvane's wrap export",
             {"PACKAGE (--slide INDEX[@MS] FILE...)... [--attach FILE]... [--appid ID] [--reply-appid ID]"},
             [wrap](const Command &self) { return Wrap(self, *wrap); })
        .Argument("PACKAGE", "the package to write, a device path", &wrap->package)
        .Groups("--slide", "INDEX[@MS] FILE...",
                "a slide: its index, its duration in milliseconds, and its video, picture, sound and text files",
                &wrap->slides)
        .Repeated("--attach", "FILE", "a file attached beside the slides", &wrap->attachments)
        .Option("--appid", "ID", "the application id the message is for", &wrap->appId)
        .Option("--reply-appid", "ID", "the application id a reply is for", &wrap->replyAppId);

    // First the package, then the folder. The handler ignores its command, as Unwrap has no
    // argument of its own to refuse.
    auto unwrap = std::make_shared<std::pair<std::string, std::string>>();
    package
        .Add("unwrap", "unpacks a package through Corvane's unwrap export and lists its slides and attachments",
             {"PACKAGE FOLDER"}, [unwrap](const Command &) { return Unwrap(unwrap->first, unwrap->second); })
        .Argument("PACKAGE", "the package, a device path", &unwrap->first)
        .Argument("FOLDER", "the folder for its files, a device path, made when missing", &unwrap->second);
}
