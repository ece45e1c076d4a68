// tessaly image: a picture file's facts, a picture written in another format,
// and a smaller copy, through the system's own picture drivers. Drawings and
// videos are read too: their facts, and their first frame as a picture. A
// JPEG's EXIF is read as the picture details page reads it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/framework/Global.h"
#include "core/text/CString.h"
#include "glimra/Glimra.h"
#include "media/GifAnim.h"
#include "media/ImageDispatch.h"
#include "media/ImageRoads.h"
#include "media/MediaEngine.h"
#include "media/SvgFiles.h"
#include "media/SvgView.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/ImageExif.h"
#include "tools/tessaly/ImageFormats.h"
#include "tools/tessaly/ImageProps.h"
#include "tools/tessaly/ImageView.h"
#include "tools/tessaly/ViewerRun.h"

namespace {

// Stands in for a QUALITY left off the command line. kQualityHelp states the same number in words,
// so the two must change together.
constexpr int kDefaultQuality = 90;

// Makes the CString that the media calls take as LPCWSTR. When the result is passed straight into
// a call, as PrintInfo does, the temporary lives until that call returns, so the pointer must not
// be kept longer.
CString DeviceFile(const std::string &arg)
{
    return CString(DevicePath(arg).c_str());
}

// The name of a drawing or video type whose first frame the drivers read,
// or null.
const char *MotionTypeName(MEDIA_TYPE type)
{
    // These types and those of Image_FormatName do not overlap, so a type has a name from one list
    // or the other. InfoLine and Readable count on that to tell a motion type from a plain
    // picture.
    switch (type) {
    case MEDIA_TYPE_SVG:
        return "SVG";
    case MEDIA_TYPE_MP4:
        return "MP4";
    case MEDIA_TYPE_3GPP:
        return "3GP";
    case MEDIA_TYPE_3G2:
        return "3G2";
    default:
        return nullptr;
    }
}

// The name of a picture type the drivers read and write, or null.
const char *TypeName(MEDIA_TYPE type)
{
    return Image_FormatName(type);
}

// The type comes from the path alone. Convert also asks it about a target that need not exist yet,
// so there may be no contents to look at.
MEDIA_TYPE PictureType(LPCWSTR path)
{
    return Media_TypeFromExtension(path, FALSE);
}

// A type whose file the drivers can read: a picture, a drawing or a video.
bool Readable(MEDIA_TYPE type)
{
    // Convert accepts any of these as its source, while Scale and every target need a type with a
    // TypeName.
    return TypeName(type) || MotionTypeName(type);
}

// "<TYPE> <w>x<h> duration=<ms>ms" of a drawing or a video.
bool MotionInfoLine(LPCWSTR path, MEDIA_TYPE type, std::string *line)
{
    int width = 0, height = 0, duration = 0;
    // A drawing is measured by the SVG reader and needs no video engine; MP4, 3GP and 3G2 go to
    // the engine. MotionTypeName must have a name for the type, since the line below is built from
    // its result without a null test.
    if (type == MEDIA_TYPE_SVG) {
        if (!Svg_GetFileInfo(path, &width, &height, &duration, nullptr))
            return false;
    } else {
        // The engine stays initialised after this returns. The command's MediaLibrariesReleaser
        // ends it, so a new caller needs one in scope too.
        QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
        if (!engine || !engine->GetVideoInfo(path, &width, &height, &duration, 0))
            return false;
    }
    *line = std::string(MotionTypeName(type)) + " " + std::to_string(width) + "x" + std::to_string(height) +
            " duration=" + std::to_string(duration) + "ms";
    return true;
}

// "<TYPE> <w>x<h> <bpp>bpp", and for a GIF its frames and play time.
bool InfoLine(LPCWSTR path, std::string *line)
{
    const MEDIA_TYPE type = PictureType(path);
    // Motion types branch off first, because TypeName gives null for them and the test below would
    // turn them away as unreadable.
    if (MotionTypeName(type))
        return MotionInfoLine(path, type, line);
    const char *name = TypeName(type);
    SIZE size{};
    int bpp = 0;
    if (!name || !Image_GetFileInfo(path, &size, &bpp, type))
        return false;
    *line = std::string(name) + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy) + " " +
            std::to_string(bpp) + "bpp";
    // A GIF of 120 by 80 with 12 frames over 960 ms gives "GIF 120x80 8bpp frames=12
    // duration=960ms" if its depth is 8.
    if (type == MEDIA_TYPE_GIF) {
        const int frames = Gif_GetFrameCount(path);
        const LONG duration = Gif_GetDurationMs(path);
        // A negative frame count or play time fails the whole call. By then the line already holds
        // the first part, so callers must use it only when the result is true.
        if (frames < 0 || duration < 0)
            return false;
        *line += " frames=" + std::to_string(frames) + " duration=" + std::to_string(duration) + "ms";
    }
    return true;
}

// Returns the exit status, 0 or 1. Convert and Scale end with it, so the line they print is read
// back from the file they wrote, and a target that cannot be read back makes them fail.
int PrintInfo(const std::string &arg)
{
    std::string line;
    if (!InfoLine(DeviceFile(arg), &line)) {
        std::fprintf(stderr, "image: cannot read %s\n", arg.c_str());
        return 1;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// A picture larger than the decode budget gets its own message; true when
// the size is over it.
bool OverBudget(const std::string &arg, MEDIA_TYPE type, SIZE size)
{
    // The budget applies to the picture types alone. A drawing or video has no TypeName and counts
    // as within it.
    if (!TypeName(type) || Image_PictureWithinBudget(type, size))
        return false;
    // The casts make the arguments fit %ld whatever integer type SIZE has for its members.
    std::fprintf(stderr, "image: %s is too large to decode: %ldx%ld is more than %d pixels\n", arg.c_str(),
                 long(size.cx), long(size.cy), GLIMRA_MAX_PIXELS);
    return true;
}

// A number in 1..100, or -1.
int ParseQuality(const std::string &text)
{
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be the number: "85" gives 85, "85%" stops at the percent sign and gives
    // -1, and so do "0" and "101". A number too long for a long comes back from strtol as its
    // limit and fails the range test.
    return !text.empty() && *end == '\0' && value >= 1 && value <= 100 ? int(value) : -1;
}

// "<w>x<h>" with both sides above 0.
bool ParseBox(const std::string &text, SIZE *box)
{
    int width = 0, height = 0;
    char tail = 0;
    // The %c catches anything after the height. "320x240" fills two fields and passes, "320x240px"
    // fills three and "320" only one, so both are refused. The box is left untouched on failure.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2 || width <= 0 || height <= 0)
        return false;
    *box = SIZE{width, height};
    return true;
}

// Returns 2 when the target's extension names no picture format, and 1 when reading, decoding or
// writing fails. The target's type is settled first, so a bad target is refused before the source
// is opened.
int Convert(const std::string &source, const std::string &target, int quality)
{
    const CString from = DeviceFile(source), to = DeviceFile(target);
    const MEDIA_TYPE fromType = PictureType(from), toType = PictureType(to);
    if (!TypeName(toType)) {
        std::fprintf(stderr, "image: no picture format for %s\n", target.c_str());
        return 2;
    }
    SIZE size{};
    // The size is fetched ahead of the pixels so that the budget test below can stop a huge
    // picture before anything decodes it.
    if (!Readable(fromType) || !Image_GetFileInfo(from, &size, nullptr, fromType)) {
        std::fprintf(stderr, "image: cannot read %s\n", source.c_str());
        return 1;
    }
    if (OverBudget(source, fromType, size))
        return 1;
    // The DibPtr owns the decoded bitmap, so the failure return after the encoder needs no cleanup
    // of its own.
    DibPtr dib(Image_DecodeFile(from, &size, fromType, IMAGE_BACKGROUND_WHITE));
    if (!dib) {
        std::fprintf(stderr, "image: cannot read %s\n", source.c_str());
        return 1;
    }
    if (!Image_EncodeFile(dib.get(), to, toType, quality, nullptr, 0)) {
        std::fprintf(stderr, "image: cannot write %s\n", target.c_str());
        return 1;
    }
    return PrintInfo(target);
}

// The resize is given one type, the source's, so unlike Convert this changes no format. The
// target's extension counts only in PrintInfo, which uses it to choose how the result is read.
int Scale(const std::string &source, const std::string &target, SIZE box, int quality)
{
    const CString from = DeviceFile(source);
    const MEDIA_TYPE type = PictureType(from);
    if (!TypeName(type)) {
        std::fprintf(stderr, "image: cannot read %s\n", source.c_str());
        return 1;
    }
    SIZE declared{};
    // A size that cannot be read does not stop the command here. It goes on to Image_ResizeFile,
    // whose failure is reported below.
    if (Image_GetFileInfo(from, &declared, nullptr, type) && OverBudget(source, type, declared))
        return 1;
    if (!Image_ResizeFile(DeviceFile(target), from, &box, type, quality)) {
        std::fprintf(stderr, "image: cannot scale %s into %s\n", source.c_str(), target.c_str());
        return 1;
    }
    return PrintInfo(target);
}

// The drawing player and the video engine a command loaded go before the
// process ends.
struct MediaLibrariesReleaser {
    // Runs as the command's action returns, when its result is already computed. Both calls are
    // made whether or not the command used a drawing or a video.
    ~MediaLibrariesReleaser()
    {
        CSvgView::ReleaseInstance();
        QVR_Global::UninitVideoInstance();
    }
};

// Tests the text only and drops the parsed size. The actions parse the same text again and ignore
// that result, so they depend on this check having passed.
Command::Check ScreenCheck()
{
    return [](const std::string &text) {
        SIZE size;
        return Viewer_ParseScreen(text, &size);
    };
}

// Shared by convert and scale; convert leaves the box empty.
struct ImageLine {
    std::string source, target, box;
    std::optional<std::string> quality;

    // ParseQuality's -1 is not handled here: the check registered with each QUALITY argument has
    // to keep such texts out.
    int Quality() const { return quality ? ParseQuality(*quality) : kDefaultQuality; }
};

}  // namespace

// Each subcommand keeps its parsed values in a shared_ptr that its action captures by value. The
// arguments and options get raw pointers into those values, so it is the capture that keeps the
// pointers valid after this function returns. Dropping a capture would leave them dangling.
void AddImageCommand(Command &root)
{
    Command &image = root.Add("image", "reads, converts and scales pictures with the picture codec", {});
    // Accepts exactly what ParseQuality accepts, since a refused text gives -1 and the lowest good
    // value is 1.
    const Command::Check quality = [](const std::string &text) { return ParseQuality(text) > 0; };
    constexpr char kQualityHelp[] = "the JPEG quality, 1 to 100 (90 when not given)";

    auto info = std::make_shared<std::string>();
    image
        .Add("info", "prints a picture's type and size, or a clip's or drawing's", {"FILE"},
             [info](const Command &) {
                 // Declared before the work so that it is destroyed after PrintInfo has returned.
                 const MediaLibrariesReleaser release;
                 return PrintInfo(*info);
             })
        .Argument("FILE", "a device path", info.get());

    auto exif = std::make_shared<IMAGE_EXIF_LINE>();
    // The option stores text while the line wants a SIZE, so the text waits here until the action
    // turns it into one. The other viewer commands do the same.
    auto exifScreen = std::make_shared<std::optional<std::string>>();
    image
        .Add("exif", "prints what a JPEG picture's EXIF holds and the values its details show",
             {"FILE [--show] [--screen WxH] [--screenshots DIR]"},
             [exif, exifScreen](const Command &) {
                 // The emplace has to come first, because it creates the SIZE that the parser then
                 // writes through the pointer; the comma keeps that order. Without --screen the
                 // line's optional stays empty.
                 if (*exifScreen)
                     exif->screen.emplace(), Viewer_ParseScreen(**exifScreen, &*exif->screen);
                 return Image_PrintExif(*exif);
             })
        .Argument("FILE", "a device path", &exif->file)
        .Flag("--show", "opens the picture details dialog on the values, as a person sees them", &exif->show)
        .Option("--screen", "WxH", "the screen's size for the dialog", exifScreen.get(), ScreenCheck())
        .Option("--screenshots", "DIR", "a host folder for the dialog's screenshots", &exif->screenshots)
        .Needs("--screen", "--show")
        .Needs("--screenshots", "--show");

    auto view = std::make_shared<IMAGE_VIEW_LINE>();
    auto viewScreen = std::make_shared<std::optional<std::string>>();
    image
        .Add("view", "shows a picture, video or drawing in its viewer and takes steps in it as a person would",
             {"FILE [--screen WxH] [--screenshots DIR] [STEP]...\n"
              "STEP: --press BUTTON | --wait MS | --tap X,Y | --key KEY | --answer yes|no | --rotate |\n"
              "      --input-panel up|down"},
             [view, viewScreen](const Command &) {
                 if (*viewScreen)
                     view->screen.emplace(), Viewer_ParseScreen(**viewScreen, &*view->screen);
                 return Image_View(*view);
             })
        .Argument("FILE", "a device path", &view->file)
        .Option("--screen", "WxH", "the screen's size", viewScreen.get(), ScreenCheck())
        .Option("--screenshots", "DIR", "a host folder for a screenshot after opening and after each step",
                &view->screenshots)
        .Steps(Image_ViewStepOptions(), &view->steps);

    // This action and the wallpaper's need no MediaLibrariesReleaser, as their runs in
    // ImageProps.cpp release the libraries themselves.
    auto props = std::make_shared<IMAGE_PROPS_LINE>();
    auto propsScreen = std::make_shared<std::optional<std::string>>();
    auto propsSize = std::make_shared<std::optional<std::string>>();
    image
        .Add("properties", "opens the properties dialog of a file and takes steps in it as a person would",
             {"FILE [--size BYTES] [--screen WxH] [--screenshots DIR] [STEP]...\n"
              "STEP: --press details|rights|close|done | --input-panel up|down | --rotate | --wait MS"},
             [props, propsScreen, propsSize](const Command &) {
                 if (*propsScreen)
                     props->screen.emplace(), Viewer_ParseScreen(**propsScreen, &*props->screen);
                 // The option's check stops at 4294967295, the largest DWORD, so the cast loses
                 // nothing. Without --size the line keeps its own default.
                 if (*propsSize)
                     props->size = DWORD(std::stoul(**propsSize));
                 return Image_ShowProperties(*props);
             })
        .Argument("FILE", "a device path", &props->file)
        .Option("--size", "BYTES", "the size an object's dialog shows (0, the default: the file's own)",
                propsSize.get(), Cli_WholeNumber(0, 4294967295L))
        .Option("--screen", "WxH", "the screen's size", propsScreen.get(), ScreenCheck())
        .Option("--screenshots", "DIR", "a host folder for a screenshot after opening and after each step",
                &props->screenshots)
        .Steps(Image_PropsStepOptions(), &props->steps);

    // The transparency, key and tap arguments of the usage text are not options of this command.
    // They are the steps of Image_WallpaperStepOptions, kept in the order given.
    auto wallpaper = std::make_shared<IMAGE_WALLPAPER_LINE>();
    auto wallpaperScreen = std::make_shared<std::optional<std::string>>();
    image
        .Add("wallpaper", "makes a picture the home screen's background through the wallpaper dialog",
             {"FILE [--transparency N] [--key up|down]... [--tap X,Y]... [--screen WxH] [--screenshots DIR]\n"
              "     [--cancel]"},
             [wallpaper, wallpaperScreen](const Command &) {
                 if (*wallpaperScreen)
                     wallpaper->screen.emplace(), Viewer_ParseScreen(**wallpaperScreen, &*wallpaper->screen);
                 return Image_SetWallpaper(*wallpaper);
             })
        .Argument("FILE", "a device path", &wallpaper->file)
        .Option("--screen", "WxH", "the screen's size", wallpaperScreen.get(), ScreenCheck())
        .Option("--screenshots", "DIR", "a host folder for a screenshot after opening and after each step",
                &wallpaper->screenshots)
        .Flag("--cancel", "cancels the dialog after the steps instead of confirming it", &wallpaper->cancel)
        .Steps(Image_WallpaperStepOptions(), &wallpaper->steps);

    auto convert = std::make_shared<ImageLine>();
    image
        .Add("convert", "converts a picture to the type of the target's extension", {"SOURCE TARGET [QUALITY]"},
             [convert](const Command &) {
                 // Needed because the source may be a drawing or a video, whose reading can load
                 // the libraries.
                 const MediaLibrariesReleaser release;
                 return Convert(convert->source, convert->target, convert->Quality());
             })
        .Argument("SOURCE", "a device path", &convert->source)
        .Argument("TARGET", "a device path", &convert->target)
        .OptionalArgument("QUALITY", kQualityHelp, &convert->quality, quality);

    auto scale = std::make_shared<ImageLine>();
    image
        .Add("scale", "scales a picture to fit a box, keeping its proportions",
             {"SOURCE TARGET WIDTHxHEIGHT [QUALITY]"},
             [scale](const Command &) {
                 const MediaLibrariesReleaser release;
                 SIZE box{};
                 // The result is ignored because the argument's own check below ran the same
                 // parser on the same text.
                 ParseBox(scale->box, &box);
                 return Scale(scale->source, scale->target, box, scale->Quality());
             })
        .Argument("SOURCE", "a device path", &scale->source)
        .Argument("TARGET", "a device path", &scale->target)
        .Argument("WIDTHxHEIGHT", "the box, both sides above 0", &scale->box,
                  [](const std::string &text) {
                      // A scratch box; only the verdict matters here.
                      SIZE box;
                      return ParseBox(text, &box);
                  })
        .OptionalArgument("QUALITY", kQualityHelp, &scale->quality, quality);
}
