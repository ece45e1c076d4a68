/*
 * Reads a picture's EXIF record and prints it twice: the tags it holds in nearly raw form, driven
 * by a table, and then the formatted values of the details page. On request it also opens the
 * details dialog, where a responder called from the dialog's modal loop prints the shown texts,
 * tabs down to the last value and closes it. Formatted and shown values carry the same keys in the
 * same order, so the two lists can be compared line by line. Image_PrintExif owns the record
 * throughout and lends it to the dialog, so it must outlive the dialog. The printing of shown
 * values also serves the properties run, which meets the same dialog.
 */
#include "tools/tessaly/ImageExif.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "forms/read/viewers/ExifDlg.h"
#include "media/Exif.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "tools/common/Utf8.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/ProcessStrings.h"
#include "tools/tessaly/ViewerRun.h"

namespace {

// Lets a unique_ptr give the record back through Image_FreeExif instead of delete. The unique_ptr
// skips the call when it holds null.
struct ExifFree {
    void operator()(EXIF_INFO *info) const { Image_FreeExif(info); }
};

// The file's 8-bit text (code page 1252) in UTF-8.
std::string Text(const char *text)
{
    // CString widens the narrow text and Narrow turns that into UTF-8. Null gives an empty string,
    // which PrintLine prints as the name alone.
    return text ? Narrow(static_cast<LPCWSTR>(CString(text))) : std::string();
}

// Takes the array by reference, so that only a date field of the full length compiles. The text is
// Exif_DateText's form of the date, not the stored characters.
std::string Date(const char (&date)[EXIF_DATE_CHARS])
{
    return Narrow(static_cast<LPCWSTR>(Exif_DateText(date)));
}

// Keeps both numbers as stored, neither reduced nor divided: 10 over 1250 prints as "10/1250", and
// a zero denominator does no harm.
std::string Ratio(const EXIF_RATIONAL &r)
{
    return std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
}

// The signed counterpart, for values that may be negative, such as "-1/3".
std::string SignedRatio(const EXIF_SRATIONAL &r)
{
    return std::to_string(r.numerator) + "/" + std::to_string(r.denominator);
}

// Items are appended one at a time: gcc 12 at -O3 takes a separator joined
// to an item with operator+ for a copy of unbounded size.
void AppendSpaced(std::string &text, const std::string &item)
{
    // The space goes only between items, so the text never starts or ends with one that this
    // function added.
    if (!text.empty())
        text += ' ';
    text += item;
}

// Four bytes as the characters they are (a version's digits), or as
// numbers when one is no printable character.
std::string FourBytes(const BYTE (&bytes)[4])
{
    // Both forms are built in one pass, since only the last byte settles which is wanted. The
    // characters 0, 2, 2, 0 give "0220", while the byte values 1, 2, 3, 0 give "1 2 3 0".
    std::string characters, numbers;
    bool printable = true;
    for (BYTE b : bytes) {
        // Once one byte fails, this stays false for the rest.
        printable = printable && b >= 0x20 && b < 0x7F;
        characters += char(b);
        AppendSpaced(numbers, std::to_string(b));
    }
    return printable ? characters : numbers;
}

// Takes the bytes from the lowest up: 0x00030201 gives "1 2 3 0".
std::string Components(DWORD value)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
        AppendSpaced(text, std::to_string((value >> (8 * i)) & 0xFF));
    return text;
}

// Reads only the first isoSpeedCount entries. With a count of 0 the tag is not held, so this is
// not called from the table.
std::string IsoSpeeds(const EXIF_INFO &info)
{
    std::string text;
    for (int i = 0; i < info.isoSpeedCount; ++i)
        AppendSpaced(text, std::to_string(info.isoSpeeds[i]));
    return text;
}

// Without text and with 8 bytes or more, the length is printed in its place: 40 bytes give
// "(unicode, 40 bytes)". A shorter comment without text falls through to Text, which makes null an
// empty string.
std::string UserComment(const EXIF_INFO &info)
{
    // Only a Unicode comment of its full code keeps no text.
    if (!info.userComment && info.userCommentLength >= 8)
        return "(unicode, " + std::to_string(info.userCommentLength) + " bytes)";
    return Text(info.userComment);
}

// One printed tag. The value function is called only when held is true, so it may rely on its
// field being there. Several held functions return a length or a count, which std::function turns
// into true for anything but 0.
struct TAG_LINE {
    const char *name;
    std::function<bool(const EXIF_INFO &)> held;
    std::function<std::string(const EXIF_INFO &)> value;
};

// The record's tags in its own order, with the standard's names.
const std::vector<TAG_LINE> kTagLines = {
    {"Make", [](const EXIF_INFO &i) { return i.makeLength; }, [](const EXIF_INFO &i) { return Text(i.make); }},
    {"Model", [](const EXIF_INFO &i) { return i.modelLength; }, [](const EXIF_INFO &i) { return Text(i.model); }},
    {"DateTimeOriginal", [](const EXIF_INFO &i) { return i.dateTimeOriginalLength; },
     [](const EXIF_INFO &i) { return Date(i.dateTimeOriginal); }},
    {"DateTimeDigitized", [](const EXIF_INFO &i) { return i.dateTimeDigitizedLength; },
     [](const EXIF_INFO &i) { return Date(i.dateTimeDigitized); }},
    {"ExifVersion", [](const EXIF_INFO &i) { return i.hasExifVersion; },
     [](const EXIF_INFO &i) { return FourBytes(i.exifVersion); }},
    {"XResolution", [](const EXIF_INFO &i) { return i.hasXResolution; },
     [](const EXIF_INFO &i) { return Ratio(i.xResolution); }},
    {"YResolution", [](const EXIF_INFO &i) { return i.hasYResolution; },
     [](const EXIF_INFO &i) { return Ratio(i.yResolution); }},
    {"ResolutionUnit", [](const EXIF_INFO &i) { return i.hasResolutionUnit; },
     [](const EXIF_INFO &i) { return std::to_string(i.resolutionUnit); }},
    {"UserComment", [](const EXIF_INFO &i) { return i.userCommentLength; }, UserComment},
    {"Flash", [](const EXIF_INFO &i) { return i.hasFlash; },
     [](const EXIF_INFO &i) { return std::to_string(i.flash); }},
    {"ISOSpeedRatings", [](const EXIF_INFO &i) { return i.isoSpeedCount; }, IsoSpeeds},
    {"LightSource", [](const EXIF_INFO &i) { return i.hasLightSource; },
     [](const EXIF_INFO &i) { return std::to_string(i.lightSource); }},
    {"ExposureProgram", [](const EXIF_INFO &i) { return i.hasExposureProgram; },
     [](const EXIF_INFO &i) { return std::to_string(i.exposureProgram); }},
    {"ColorSpace", [](const EXIF_INFO &i) { return i.hasColorSpace; },
     [](const EXIF_INFO &i) { return std::to_string(i.colorSpace); }},
    {"ShutterSpeedValue", [](const EXIF_INFO &i) { return i.hasShutterSpeed; },
     [](const EXIF_INFO &i) { return SignedRatio(i.shutterSpeed); }},
    {"FNumber", [](const EXIF_INFO &i) { return i.hasFNumber; }, [](const EXIF_INFO &i) { return Ratio(i.fNumber); }},
    {"ApertureValue", [](const EXIF_INFO &i) { return i.hasAperture; },
     [](const EXIF_INFO &i) { return Ratio(i.aperture); }},
    {"CompressedBitsPerPixel", [](const EXIF_INFO &i) { return i.hasCompressedBitsPerPixel; },
     [](const EXIF_INFO &i) { return Ratio(i.compressedBitsPerPixel); }},
    {"ExposureTime", [](const EXIF_INFO &i) { return i.hasExposureTime; },
     [](const EXIF_INFO &i) { return Ratio(i.exposureTime); }},
    {"FocalLength", [](const EXIF_INFO &i) { return i.hasFocalLength; },
     [](const EXIF_INFO &i) { return Ratio(i.focalLength); }},
    {"BrightnessValue", [](const EXIF_INFO &i) { return i.hasBrightness; },
     [](const EXIF_INFO &i) { return SignedRatio(i.brightness); }},
    {"ExposureBiasValue", [](const EXIF_INFO &i) { return i.hasExposureBias; },
     [](const EXIF_INFO &i) { return SignedRatio(i.exposureBias); }},
    {"MaxApertureValue", [](const EXIF_INFO &i) { return i.hasMaxAperture; },
     [](const EXIF_INFO &i) { return Ratio(i.maxAperture); }},
    {"SubjectDistance", [](const EXIF_INFO &i) { return i.hasSubjectDistance; },
     [](const EXIF_INFO &i) { return Ratio(i.subjectDistance); }},
    {"MeteringMode", [](const EXIF_INFO &i) { return i.hasMeteringMode; },
     [](const EXIF_INFO &i) { return std::to_string(i.meteringMode); }},
    {"ExposureIndex", [](const EXIF_INFO &i) { return i.hasExposureIndex; },
     [](const EXIF_INFO &i) { return Ratio(i.exposureIndex); }},
    {"DateTime", [](const EXIF_INFO &i) { return i.dateTimeLength; },
     [](const EXIF_INFO &i) { return Date(i.dateTime); }},
    {"Software", [](const EXIF_INFO &i) { return i.softwareLength; },
     [](const EXIF_INFO &i) { return Text(i.software); }},
    {"Orientation", [](const EXIF_INFO &i) { return i.hasOrientation; },
     [](const EXIF_INFO &i) { return std::to_string(i.orientation); }},
    {"ImageDescription", [](const EXIF_INFO &i) { return i.imageDescriptionLength; },
     [](const EXIF_INFO &i) { return Text(i.imageDescription); }},
    {"YCbCrPositioning", [](const EXIF_INFO &i) { return i.hasYCbCrPositioning; },
     [](const EXIF_INFO &i) { return std::to_string(i.yCbCrPositioning); }},
    {"Copyright", [](const EXIF_INFO &i) { return i.copyrightLength; },
     [](const EXIF_INFO &i) { return Text(i.copyright); }},
    {"ComponentsConfiguration", [](const EXIF_INFO &i) { return i.hasComponentsConfiguration; },
     [](const EXIF_INFO &i) { return Components(i.componentsConfiguration); }},
    {"FlashpixVersion", [](const EXIF_INFO &i) { return i.hasFlashpixVersion; },
     [](const EXIF_INFO &i) { return FourBytes(i.flashpixVersion); }},
    {"PixelXDimension", [](const EXIF_INFO &i) { return i.hasPixelXDimension; },
     [](const EXIF_INFO &i) { return std::to_string(i.pixelXDimension); }},
    {"PixelYDimension", [](const EXIF_INFO &i) { return i.hasPixelYDimension; },
     [](const EXIF_INFO &i) { return std::to_string(i.pixelYDimension); }},
    {"MakerNote", [](const EXIF_INFO &i) { return i.makerNoteLength; },
     [](const EXIF_INFO &i) { return std::to_string(i.makerNoteLength) + " bytes"; }},
};

// The keys of the details page's values, in their order.
constexpr const char *kValueKeys[EXIF_VALUE_COUNT] = {
    "make",  "model", "software", "color-space", "shutter-speed", "flash", "f-number", "exposure-time", "iso",
    "metering-mode", "light-source", "exposure-bias", "date-taken",
};

void PrintLine(const std::string &key, const std::string &value)
{
    // An empty value leaves no space after the key. The joined temporary lives until printf has
    // returned, so its c_str is still valid there.
    std::printf("%s%s\n", key.c_str(), value.empty() ? "" : (" " + value).c_str());
}

}  // namespace

// Counts on the value controls having consecutive ids from IDC_EXIF_VALUE_FIRST, in the order of
// kValueKeys. A missing control prints "-", while an empty one prints its key alone, so the two
// can be told apart.
void Image_PrintShownExifValues(HWND dialog)
{
    for (int value = 0; value < EXIF_VALUE_COUNT; ++value) {
        HWND control = Auto_FindChild(dialog, IDC_EXIF_VALUE_FIRST + value, nullptr, nullptr);
        PrintLine(std::string("shown ") + kValueKeys[value] + ":", control ? Narrow(Auto_GetText(control)) : "-");
    }
}

namespace {

// The details dialog on the record, as a person sees it: each value's text,
// the top and, after the tab key went down to the last value, the end.
int ShowDialog(const IMAGE_EXIF_LINE &line, const CString &path, const EXIF_INFO *info)
{
    CString folder, name;
    // A path that cannot be split serves as the name whole.
    if (!Path_SplitDirAndFile(path, &folder, &name))
        name = path;
    // Made before the dialog, which takes the session's frame as its parent.
    CViewerSession session(line.screen, name, {}, line.screenshots);
    HWND dialog = nullptr;
    bool saved = true, done = false;
    int presses = 0;
    // Each key goes through the dialog's own loop, which moves the focus.
    const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
        // Other kinds of modal, other dialogs and calls after the closing press are passed on
        // untouched.
        if (modal.kind != AUTO_MODAL_DIALOG || done || (dialog && modal.hwnd != dialog))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        HWND last = Auto_FindChild(modal.hwnd, IDC_EXIF_VALUE_FIRST + EXIF_VALUE_COUNT - 1, nullptr, nullptr);
        // The first call fixes which dialog this run drives; later calls are held against that
        // handle.
        if (!dialog) {
            dialog = modal.hwnd;
            Image_PrintShownExifValues(modal.hwnd);
            // The screenshot stands to the left of && so that it is taken even after an earlier
            // one failed, while one failure is still remembered to the end.
            saved = session.Screenshot("exif") && saved;
            // A tap on the first value gives the keys a place to start from.
            if (HWND first = Auto_FindChild(modal.hwnd, IDC_EXIF_VALUE_FIRST, nullptr, nullptr))
                Auto_Click(first);
        } else if (last && GetFocus() != last && presses++ < 2 * EXIF_VALUE_COUNT) {
            // One key per call, so the dialog's loop can handle it before the focus is looked at
            // again. The limit of twice the value count, 26 for thirteen values, ends the walk if
            // the focus never arrives.
            Auto_KeyPress(VK_TAB);
        } else {
            // Reached with the focus on the last value, with the presses used up, or when there is
            // no last control.
            saved = session.Screenshot("exif-end") && saved;
            done = true;
            Auto_PressTitleButton();
        }
        // The empty message gives the modal loop something to wake for, so that it asks the
        // responder again.
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    // Does not return until the dialog has closed; all the steps above happen inside this call.
    const int shown = CExifDlg::Show(info, session.Frame());
    // Has to go before this function returns, as the lambda refers to its locals.
    Auto_RemoveResponder(responder);
    if (!dialog || !shown) {
        std::fprintf(stderr, "image: the picture details did not open\n");
        return 1;
    }
    std::printf("closed\n");
    return saved ? 0 : 1;
}

}  // namespace

int Image_PrintExif(const IMAGE_EXIF_LINE &line)
{
    const CString path(DevicePath(line.file).c_str());
    if (!File_Exists(path)) {
        std::fprintf(stderr, "image: no file %s\n", line.file.c_str());
        return 1;
    }
    // Tested before reading, so that a switched-off setting is not mistaken for a picture without
    // EXIF.
    if (!Config_GetDword(SETTING_DWORD_SUPPORT_EXIF)) {
        std::fprintf(stderr, "image: EXIF reading is switched off (setting %d SupportEXIF is 0)\n",
                     SETTING_DWORD_SUPPORT_EXIF);
        return 1;
    }
    EXIF_INFO *read = nullptr;
    Image_ReadExif(path, &read, MEDIA_TYPE_UNKNOWN);
    // Takes over the record from the raw pointer. The reader's return value is not looked at; a
    // null pointer is what means no EXIF.
    const std::unique_ptr<EXIF_INFO, ExifFree> info(read);
    if (!info) {
        // Goes to stdout, unlike the failures above, though the status is 1 as well.
        std::printf("no EXIF\n");
        return 1;
    }
    for (const TAG_LINE &tag : kTagLines) {
        if (tag.held(*info))
            PrintLine(tag.name, tag.value(*info));
    }
    std::printf("\n");
    {
        // Held only while the values are formatted; the block ends it before ShowDialog makes its
        // viewer session.
        const CProcessStrings strings;
        for (int value = 0; value < EXIF_VALUE_COUNT; ++value) {
            CString text;
            Exif_FormatValue(info.get(), EXIF_VALUE(value), &text);
            PrintLine(std::string(kValueKeys[value]) + ":", Narrow(static_cast<LPCWSTR>(text)));
        }
    }
    // Puts the lists out before the dialog runs, as stdout may be fully buffered when it is not a
    // terminal.
    std::fflush(stdout);
    return line.show ? ShowDialog(line, path, info.get()) : 0;
}
