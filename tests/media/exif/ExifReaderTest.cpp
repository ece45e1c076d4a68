// The EXIF reader against pictures exiftool tagged and blocks made byte by
// byte: what it keeps, where it stops, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/files/Stream.h"
#include "core/settings/Settings.h"
#include "media/Exif.h"
#include "support/AllocationPeak.h"
#include "support/MediaFixtures.h"
#include "support/TestDevice.h"
#include "support/TiffBuilder.h"
#include "tools/common/Utf8.h"

namespace exif_reader {

// Checks the EXIF reader at two levels. The ExifReader tests go from a device file through
// Image_ReadExif, where the setting and media type count, and compare the record with exiftool's
// output by way of the kKeptTags table. The ExifSegment tests build a TIFF block in memory, which
// ReadBlock wraps in a minimal JPEG and ReadJpeg passes to Exif_ReadJpeg as a stream. Either way
// the record ends up in an ExifPtr, which frees it through Image_FreeExif.
struct ExifFree {
    void operator()(EXIF_INFO *info) const { Image_FreeExif(info); }
};
using ExifPtr = std::unique_ptr<EXIF_INFO, ExifFree>;

// The start-of-image marker that a JPEG must open with.
const std::string kSoi("\xFF\xD8", 2);

std::string Segment(char marker, const std::string &payload)
{
    // A JPEG segment's length counts its own two bytes but not the marker, high byte first. A
    // payload of 65 bytes gives 67, written 00 43; above 65533 bytes the length would no longer
    // fit.
    const size_t length = payload.size() + 2;
    return std::string{'\xFF', marker, char(length >> 8), char(length)} + payload;
}

// One 8-bit quantisation table: a byte for precision and number, then 64 entries. It stands for
// the tables that end the search for EXIF.
const std::string kQuantisation = Segment('\xDB', std::string(65, '\1'));

// The reader's return code together with the record, which is null when nothing was read.
struct Read {
    int code;
    ExifPtr info;
};

// Exif_ReadJpeg over the bytes as a stream.
Read ReadJpeg(std::string bytes, int kind = EXIF_KIND_TAGGED)
{
    // The parameter is taken by value to give the stream a writable buffer that lives until
    // Stream_Close. Callers look at the record after that buffer is gone, so its texts must not
    // point into it.
    IO_STREAM *stream = Stream_OpenMemory(bytes.data(), DWORD(bytes.size()));
    // Starts as null so that ExifPtr has nothing to free if the reader fails without storing a
    // record.
    EXIF_INFO *info = nullptr;
    const int code = Exif_ReadJpeg(stream, &info, kind);
    Stream_Close(stream);
    return {code, ExifPtr(info)};
}

// A JPEG's header with this TIFF block as its EXIF.
Read ReadBlock(const std::string &tiff)
{
    return ReadJpeg(kSoi + ExifApp1(tiff) + kQuantisation);
}

std::string Text(const char *text)
{
    // Keeps a missing text apart from one that is present but empty.
    return text ? text : "(none)";
}

std::string Date(const char (&date)[EXIF_DATE_CHARS])
{
    // The array may be filled to its last byte with no closing zero, so the length search has to
    // stop at its size.
    return std::string(date, strnlen(date, EXIF_DATE_CHARS));
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

template <typename Rational>
double Quotient(const Rational &r)
{
    // Converted before dividing, as whole numbers would turn 1/125 into 0. A zero denominator
    // gives infinity or NaN here instead of a crash.
    return double(r.numerator) / double(r.denominator);
}

std::string Bytes(const BYTE *bytes, int count, const char *separator)
{
    // An empty separator means the bytes are characters, so a version reads "0232"; with a
    // separator they are printed as decimal numbers, so 1, 2, 3, 0 reads "1 2 3 0".
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i ? separator : "") + (*separator ? std::to_string(bytes[i]) : std::string(1, char(bytes[i])));
    return text;
}

std::string IsoSpeeds(const EXIF_INFO &info)
{
    std::string text;
    for (int i = 0; i < info.isoSpeedCount; ++i)
        text += (i ? " " : "") + std::to_string(info.isoSpeeds[i]);
    return text;
}

// A number as six significant digits, anything else as it is, so a value
// exiftool converted and ours compare alike.
std::string Normalised(const std::string &value)
{
    char *end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // Only a value that strtod uses up to its end counts as a number: "2024:05:06" stops at the
    // first colon and stays text. The empty string needs its own test, because there too the end
    // pointer stands on the closing zero.
    return !value.empty() && *end == '\0' ? Number(number) : value;
}

// Every tag the record keeps, by exiftool's name, in exiftool's units (-n):
// the APEX speeds and apertures converted as exiftool converts them.
const std::vector<std::pair<const char *, std::function<std::string(const EXIF_INFO &)>>> kKeptTags = {
    {"Make", [](const EXIF_INFO &i) { return Text(i.make); }},
    {"Model", [](const EXIF_INFO &i) { return Text(i.model); }},
    {"DateTimeOriginal", [](const EXIF_INFO &i) { return Date(i.dateTimeOriginal); }},
    {"CreateDate", [](const EXIF_INFO &i) { return Date(i.dateTimeDigitized); }},
    {"ExifVersion", [](const EXIF_INFO &i) { return Bytes(i.exifVersion, 4, ""); }},
    {"XResolution", [](const EXIF_INFO &i) { return Number(Quotient(i.xResolution)); }},
    {"YResolution", [](const EXIF_INFO &i) { return Number(Quotient(i.yResolution)); }},
    {"ResolutionUnit", [](const EXIF_INFO &i) { return std::to_string(i.resolutionUnit); }},
    {"UserComment", [](const EXIF_INFO &i) { return Text(i.userComment); }},
    {"Flash", [](const EXIF_INFO &i) { return std::to_string(i.flash); }},
    {"ISO", IsoSpeeds},
    {"LightSource", [](const EXIF_INFO &i) { return std::to_string(i.lightSource); }},
    {"ExposureProgram", [](const EXIF_INFO &i) { return std::to_string(i.exposureProgram); }},
    {"ColorSpace", [](const EXIF_INFO &i) { return std::to_string(i.colorSpace); }},
    {"ShutterSpeedValue", [](const EXIF_INFO &i) { return Number(std::pow(2.0, -Quotient(i.shutterSpeed))); }},
    {"FNumber", [](const EXIF_INFO &i) { return Number(Quotient(i.fNumber)); }},
    {"ApertureValue", [](const EXIF_INFO &i) { return Number(std::pow(2.0, Quotient(i.aperture) / 2)); }},
    {"CompressedBitsPerPixel", [](const EXIF_INFO &i) { return Number(Quotient(i.compressedBitsPerPixel)); }},
    {"ExposureTime", [](const EXIF_INFO &i) { return Number(Quotient(i.exposureTime)); }},
    {"FocalLength", [](const EXIF_INFO &i) { return Number(Quotient(i.focalLength)); }},
    {"BrightnessValue", [](const EXIF_INFO &i) { return Number(Quotient(i.brightness)); }},
    {"ExposureCompensation", [](const EXIF_INFO &i) { return Number(Quotient(i.exposureBias)); }},
    {"MaxApertureValue", [](const EXIF_INFO &i) { return Number(std::pow(2.0, Quotient(i.maxAperture) / 2)); }},
    {"SubjectDistance", [](const EXIF_INFO &i) { return Number(Quotient(i.subjectDistance)); }},
    {"MeteringMode", [](const EXIF_INFO &i) { return std::to_string(i.meteringMode); }},
    {"ExposureIndex", [](const EXIF_INFO &i) { return Number(Quotient(i.exposureIndex)); }},
    {"ModifyDate", [](const EXIF_INFO &i) { return Date(i.dateTime); }},
    {"Software", [](const EXIF_INFO &i) { return Text(i.software); }},
    {"Orientation", [](const EXIF_INFO &i) { return std::to_string(i.orientation); }},
    {"ImageDescription", [](const EXIF_INFO &i) { return Text(i.imageDescription); }},
    {"YCbCrPositioning", [](const EXIF_INFO &i) { return std::to_string(i.yCbCrPositioning); }},
    {"Copyright", [](const EXIF_INFO &i) { return Text(i.copyright); }},
    {"ComponentsConfiguration",
     [](const EXIF_INFO &i) {
         // The four component bytes are packed into one integer with the first in the lowest bits,
         // so 0x00030201 comes out as 1 2 3 0 on any host.
         const BYTE bytes[4] = {BYTE(i.componentsConfiguration), BYTE(i.componentsConfiguration >> 8),
                                BYTE(i.componentsConfiguration >> 16), BYTE(i.componentsConfiguration >> 24)};
         return Bytes(bytes, 4, " ");
     }},
    {"FlashpixVersion", [](const EXIF_INFO &i) { return Bytes(i.flashpixVersion, 4, ""); }},
    {"ExifImageWidth", [](const EXIF_INFO &i) { return std::to_string(i.pixelXDimension); }},
    {"ExifImageHeight", [](const EXIF_INFO &i) { return std::to_string(i.pixelYDimension); }},
};

// What `exiftool -n -j` reads of a host file's EXIF, name to value.
std::map<std::string, std::string> ExifToolValues(const std::string &hostPath)
{
    // The JSON holds one object per file, hence the [0]. The script needs its line break because
    // Python allows no "for" after an import on the same line. The path stands in single quotes,
    // so it must not contain one.
    const std::string lines =
        HostOutput("(exiftool -n -j -EXIF:all -File:ExifByteOrder '" + hostPath + "' | python3 -c 'import json, sys\n"
                   "for k, v in json.load(sys.stdin)[0].items(): print(k, v, sep=\"\\t\")')");
    std::map<std::string, std::string> values;
    for (const std::string &line : OutputLines(lines)) {
        // Splits at the first tab, so a value may hold further tabs. A line without one, such as
        // the rest of a value with a line break, is dropped.
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            values[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return values;
}

// The record without its pointers, to compare two records byte by byte.
EXIF_INFO Plain(const EXIF_INFO &info)
{
    EXIF_INFO plain;
    // Copies the raw bytes, padding included, because the later memcmp looks at padding too.
    std::memcpy(&plain, &info, sizeof plain);
    // Each record has its own allocations, so these addresses differ even when the contents agree.
    // The copy owns nothing and must not go to Image_FreeExif.
    plain.make = plain.model = plain.userComment = plain.software = plain.imageDescription = plain.copyright = nullptr;
    plain.isoSpeeds = nullptr;
    plain.makerNote = nullptr;
    return plain;
}

class ExifReader : public DeviceTest {
protected:
    // With the setting at 0 Image_ReadExif refuses every file, so it is switched on before each
    // test, also after one that left it off.
    void SetUp() override { ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 1, TRUE)); }
};

TEST_F(ExifReader, ExifToolPicturesGiveOneRecordInBothByteOrders)
{
    std::vector<ExifPtr> records;
    // "II" is little-endian and "MM" big-endian, the two byte orders a TIFF block can have.
    for (const char *order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        const std::string file = std::string("pics/") + order + ".jpg";
        device.WriteFile(file, ExifToolJpeg(order));
        const std::map<std::string, std::string> expected = ExifToolValues(device.Host(file));
        // Makes sure the picture really has the order asked for; otherwise both rounds could read
        // the same layout and prove nothing.
        ASSERT_EQ(expected.at("ExifByteOrder"), order);

        EXIF_INFO *info = nullptr;
        ASSERT_TRUE(Image_ReadExif((u"\\pics\\" + Widen(order) + u".jpg").c_str(), &info, MEDIA_TYPE_UNKNOWN));
        // Ownership passes to the vector at once, so a failing assertion below does not leak the
        // record. `info` stays valid because the vector lives to the end of the test.
        records.emplace_back(info);
        for (const auto &[name, value] : kKeptTags) {
            // Has to stop the test here, since at() would throw on a tag that exiftool did not
            // report.
            ASSERT_TRUE(expected.count(name)) << name;
            EXPECT_EQ(Normalised(value(*info)), Normalised(expected.at(name))) << name;
        }
        // Every tag the file holds is one the record keeps.
        for (const auto &[name, value] : expected) {
            // The check in the other direction. The name is captured through an initialiser
            // because a structured binding cannot be captured by itself before C++20. The two
            // names let through below are not EXIF tags: exiftool adds SourceFile, and the byte
            // order was asked for.
            const bool kept = std::any_of(kKeptTags.begin(), kKeptTags.end(),
                                          [&name = name](const auto &tag) { return name == tag.first; });
            EXPECT_TRUE(kept || name == "SourceFile" || name == "ExifByteOrder") << name;
        }
        // A three-character make with its zero lies in the entry itself.
        EXPECT_EQ(info->makeLength, 4);
        EXPECT_EQ(info->isoSpeedCount, 2);
        // The length counts the 8-byte character code in front of the text: 8 + 13 = 21.
        EXPECT_EQ(info->userCommentLength, 8 + std::strlen("hello comment"));
        EXPECT_EQ(info->makerNote, nullptr);
        // Compared as a whole, so a bit too many fails as well. The make, the dates and the ISO
        // speeds are in the record but have no bit in this mask.
        EXPECT_EQ(Exif_TagsPresent(info),
                  EXIF_PRESENT_USER_COMMENT | EXIF_PRESENT_FLASH | EXIF_PRESENT_LIGHT_SOURCE |
                      EXIF_PRESENT_EXPOSURE_PROGRAM | EXIF_PRESENT_COLOR_SPACE | EXIF_PRESENT_SHUTTER_SPEED |
                      EXIF_PRESENT_F_NUMBER | EXIF_PRESENT_APERTURE | EXIF_PRESENT_COMPRESSED_BPP |
                      EXIF_PRESENT_EXPOSURE_TIME | EXIF_PRESENT_FOCAL_LENGTH | EXIF_PRESENT_BRIGHTNESS |
                      EXIF_PRESENT_EXPOSURE_BIAS | EXIF_PRESENT_MAX_APERTURE | EXIF_PRESENT_SUBJECT_DISTANCE |
                      EXIF_PRESENT_METERING_MODE | EXIF_PRESENT_EXPOSURE_INDEX | EXIF_PRESENT_ORIENTATION |
                      EXIF_PRESENT_COMPONENTS | EXIF_PRESENT_FLASHPIX_VERSION | EXIF_PRESENT_PIXEL_X |
                      EXIF_PRESENT_PIXEL_Y);
    }
    ASSERT_EQ(records.size(), 2u);
    const EXIF_INFO little = Plain(*records[0]), big = Plain(*records[1]);
    // Covers the numbers, dates and lengths. The texts and ISO speeds behind the cleared pointers
    // are compared by the loop that follows.
    EXPECT_EQ(std::memcmp(&little, &big, sizeof little), 0);
    for (const auto &[name, value] : kKeptTags)
        EXPECT_EQ(value(*records[0]), value(*records[1])) << name;
}

TEST_F(ExifReader, TheSettingAndTheTypeDecideWhetherAFileIsRead)
{
    // The same JPEG bytes go under three names, so only the name, the given type and the setting
    // can make a difference. With MEDIA_TYPE_UNKNOWN the extension decides, and .png is refused in
    // spite of its content; an explicit MEDIA_TYPE_JPEG gets .dat read.
    const std::string jpeg = ExifToolJpeg("II", "-Make=Abc");
    for (const char *name : {"pics/photo.jpg", "pics/photo.png", "pics/photo.dat"})
        device.WriteFile(name, jpeg);
    const struct {
        DWORD setting;
        const char16_t *path;
        MEDIA_TYPE type;
        BOOL read;
    } cases[] = {
        {1, u"\\pics\\photo.jpg", MEDIA_TYPE_UNKNOWN, TRUE},
        {1, u"\\pics\\photo.dat", MEDIA_TYPE_JPEG, TRUE},
        {1, u"\\pics\\photo.png", MEDIA_TYPE_UNKNOWN, FALSE},
        {1, u"\\pics\\missing.jpg", MEDIA_TYPE_UNKNOWN, FALSE},
        {0, u"\\pics\\photo.jpg", MEDIA_TYPE_UNKNOWN, FALSE},
        {0, u"\\pics\\photo.dat", MEDIA_TYPE_JPEG, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << Narrow(c.path) << " setting " << c.setting);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, c.setting, TRUE));
        EXIF_INFO *info = reinterpret_cast<EXIF_INFO *>(&info);  // anything but null
        EXPECT_EQ(Image_ReadExif(c.path, &info, c.type), c.read);
        // Takes over whatever came back, so a refusal has to overwrite the starting value with
        // null.
        const ExifPtr kept(info);
        EXPECT_EQ(info != nullptr, bool(c.read));
        if (info) {
            EXPECT_STREQ(info->make, "Abc");
        }
    }
}

TEST(ExifSegment, TheFirstApp1BeforeTheTablesDecides)
{
    const std::string tiff = CTiffBuilder(true).Ifd0Text(271, "Abc").Build();
    const std::string exif = ExifApp1(tiff);
    // The explicit lengths here and below keep the zeros inside the literals, where a plain
    // conversion would stop at the first one.
    const std::string app0 = Segment('\xE0', std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const std::string xmp = Segment('\xE1', std::string("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 42));
    // A segment length of 8 is two length bytes and the six of "Exif\0\0", leaving an empty TIFF
    // block. With 5 the rest is 5 - 8 = -3, which is 65533 in 16 bits, and the 70000 zeros are
    // there so that such a read would find enough bytes. Literals are split before "Exif" because
    // its E would count as a digit of the hex escape.
    const struct {
        const char *name;
        std::string file;
        int code;
    } cases[] = {
        {"after APP0 and a comment", kSoi + app0 + Segment('\xFE', "c") + exif + kQuantisation, EXIF_READ_OK},
        {"XMP first", kSoi + app0 + xmp + exif + kQuantisation, EXIF_READ_NONE},
        {"after the tables", kSoi + app0 + kQuantisation + exif, EXIF_READ_NONE},
        {"no JPEG", "\x89PNG\r\n\x1A\n" + exif, EXIF_READ_NONE},
        {"nothing after APP0", kSoi + app0, EXIF_READ_FAILED},
        {"an empty payload", kSoi + std::string("\xFF\xE1\0\x08" "Exif\0\0", 10) + kQuantisation, EXIF_READ_NONE},
        // A length below its own header must not wrap to almost 64 KB of
        // whatever follows.
        {"a length of 5", kSoi + std::string("\xFF\xE1\0\x05" "Exif\0\0", 10) + tiff + std::string(70000, '\0'),
         EXIF_READ_NONE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = ReadJpeg(c.file);
        EXPECT_EQ(r.code, c.code);
        // A record comes back exactly when the code is EXIF_READ_OK.
        EXPECT_EQ(r.info != nullptr, c.code == EXIF_READ_OK);
        if (r.info) {
            EXPECT_STREQ(r.info->make, "Abc");
        }
    }
    const Read record = ReadJpeg(kSoi + exif + kQuantisation, EXIF_KIND_RECORD);
    EXPECT_EQ(record.code, EXIF_READ_OK);
    ASSERT_NE(record.info, nullptr);
    EXPECT_STREQ(record.info->make, "Abc");
    // The block is a good one; the kind of 3 alone changes the answer.
    EXPECT_EQ(ReadJpeg(kSoi + exif, 3).code, EXIF_READ_NO_RECORD);
}

// IFD0 with a long model, an EXIF IFD with a rational and four shorts.
std::string CameraBlock(bool little)
{
    CTiffBuilder b(little);
    // The order of the EXIF entries matters to the test that cuts this block: exposure time and
    // flash come first and survive, light source is cut in half, metering mode and colour space
    // are lost.
    return b.Ifd0Text(272, "Test Model 9")
        .Exif(33434, CTiffBuilder::kRational, 1, b.Rational(1, 125))
        .Exif(37385, CTiffBuilder::kShort, 1, b.Short(1))
        .Exif(37384, CTiffBuilder::kShort, 1, b.Short(17))
        .Exif(37383, CTiffBuilder::kShort, 1, b.Short(5))
        .Exif(40961, CTiffBuilder::kShort, 1, b.Short(1))
        .Build();
}

TEST(ExifSegment, ABlockCutInTheExifIfdKeepsWhatCameBefore)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        const std::string whole = CameraBlock(little);
        const Read all = ReadBlock(whole);
        ASSERT_EQ(all.code, EXIF_READ_OK);
        // Colour space is the last entry. Seeing it in the whole block proves that its absence
        // below comes from the cut.
        EXPECT_EQ(all.info->hasColorSpace, 1);

        // The EXIF IFD comes last: its count, two entries and half the third.
        const std::string cut = whole.substr(0, whole.size() - (4 + 12 * 5 + 2) + 2 + 12 * 2 + 6);
        // The EXIF IFD takes 2 + 12 * 5 + 4 = 66 bytes, of which 2 + 24 + 6 = 32 are kept, so 34
        // fall away. The model and the 1/125 lie before the IFD and stay whole, and the damaged
        // block still counts as read.
        const Read r = ReadBlock(cut);
        ASSERT_EQ(r.code, EXIF_READ_OK);
        ASSERT_NE(r.info, nullptr);
        EXPECT_STREQ(r.info->model, "Test Model 9");
        EXPECT_EQ(r.info->exposureTime.numerator, 1u);
        EXPECT_EQ(r.info->exposureTime.denominator, 125u);
        EXPECT_EQ(r.info->hasFlash, 1);
        EXPECT_EQ(r.info->flash, 1);
        EXPECT_EQ(r.info->hasLightSource, 0);
        EXPECT_EQ(r.info->hasMeteringMode, 0);
        EXPECT_EQ(r.info->hasColorSpace, 0);
        EXPECT_EQ(Exif_TagsPresent(r.info.get()), EXIF_PRESENT_EXPOSURE_TIME | EXIF_PRESENT_FLASH);
    }
}

TEST(ExifSegment, CountsAndOffsetsReachingPastTheBlockEndTheReading)
{
    using B = CTiffBuilder;
    // Each entry gives a count or offset whose 32-bit sum or product looks harmless after
    // wrapping. Maker note: 8 + 0xFFFFFFF8 = 0. ISO: 0x80000002 * 2 bytes = 4, which would seem to
    // fit inside the entry. Exposure time: 0xFFFFFFFC + 8 = 4. Rationals: 0x20000001 * 8 = 8.
    const struct {
        const char *name;
        std::function<void(B &)> entry;
    } cases[] = {
        {"maker note wrapping to 0", [](B &b) { b.ExifField(37500, B::kUndefined, 0xFFFFFFF8u, 8); }},
        {"comment of 4 GB", [](B &b) { b.ExifField(37510, B::kUndefined, 0xFFFFFFFFu, 16); }},
        {"ISO count whose bytes wrap to 4", [](B &b) { b.ExifField(34855, B::kShort, 0x80000002u, 0x00640064); }},
        {"ISO array at 4 GB", [](B &b) { b.ExifField(34855, B::kShort, 0x7FFFFFFFu, 0xFFFFFF00u); }},
        {"rational wrapping to 4", [](B &b) { b.ExifField(33434, B::kRational, 1, 0xFFFFFFFCu); }},
        {"date wrapping", [](B &b) { b.ExifField(36867, B::kAscii, 20, 0xFFFFFFF0u); }},
        {"rationals whose bytes wrap to 8", [](B &b) { b.ExifField(37500, B::kRational, 0x20000001u, 8); }},
        {"make of 4 GB", [](B &b) { b.Ifd0Field(271, B::kAscii, 0xFFFFFFFFu, 8); }},
    };
    for (const auto &c : cases) {
        for (bool little : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (little ? " II" : " MM"));
            // A fresh builder for each round, since entries pile up in it.
            B builder(little);
            c.entry(builder);
            // The flash after it shows where the reading stopped.
            const std::string tiff = builder.Exif(37385, B::kShort, 1, builder.Short(1)).Build();
            // Begins after the block is built, so it measures the reading. A reader that reserved
            // memory by the claimed count would go far past the limit.
            const AllocationPeak peak;
            const Read r = ReadBlock(tiff);
            EXPECT_LT(peak.Bytes(), 64 * 1024);
            // A bad entry ends the reading but is no failure: the caller still gets a record,
            // without that field and those after it.
            ASSERT_EQ(r.code, EXIF_READ_OK);
            EXPECT_EQ(r.info->hasFlash, 0);
            EXPECT_EQ(r.info->makerNote, nullptr);
            EXPECT_EQ(r.info->userComment, nullptr);
            EXPECT_EQ(r.info->isoSpeeds, nullptr);
            EXPECT_EQ(r.info->make, nullptr);
            EXPECT_EQ(r.info->hasExposureTime, 0);
            EXPECT_EQ(r.info->dateTimeOriginalLength, 0);
        }
    }
}

TEST(ExifSegment, IsoSpeedsAreKeptOnlyWithAValue)
{
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        CTiffBuilder none(little);
        const Read empty = ReadBlock(none.Exif(34855, CTiffBuilder::kShort, 0, "").Build());
        ASSERT_EQ(empty.code, EXIF_READ_OK);
        EXPECT_EQ(empty.info->isoSpeeds, nullptr);
        EXPECT_EQ(empty.info->isoSpeedCount, 0);
        // Filled beforehand to show that a refused value empties the string and does not leave the
        // old text.
        CString shown(u"kept");
        EXPECT_FALSE(Exif_FormatValue(empty.info.get(), EXIF_VALUE_ISO, &shown));
        EXPECT_TRUE(shown.IsEmpty());

        CTiffBuilder two(little), three(little);
        // Two shorts take 4 bytes and fit in the entry's own value field; the three below take 6
        // and have to be fetched through an offset. Both ways must give the same order.
        const Read inField = ReadBlock(two.Exif(34855, CTiffBuilder::kShort, 2, two.Short(100) + two.Short(200)).Build());
        ASSERT_EQ(inField.info->isoSpeedCount, 2);
        EXPECT_EQ(IsoSpeeds(*inField.info), "100 200");
        const Read atOffset = ReadBlock(
            three.Exif(34855, CTiffBuilder::kShort, 3, three.Short(50) + three.Short(400) + three.Short(3200)).Build());
        EXPECT_EQ(IsoSpeeds(*atOffset.info), "50 400 3200");
    }
}

TEST(ExifSegment, AUnicodeCommentKeepsItsLengthButNoText)
{
    // The first 8 bytes name the character code, and "Unicode" with its zero is recognised in any
    // of these cases of letters. "Unicodex" has no zero in eighth place, so it is an ordinary code
    // followed by an empty text, while "ASC" is too short to hold a code and gives null.
    const struct {
        std::string value;
        const char *text;
    } cases[] = {
        {std::string("Unicode\0h\0i\0", 12), nullptr},
        {std::string("UNICODE\0h\0i\0", 12), nullptr},
        {std::string("unicode\0", 8), nullptr},
        {std::string("ASCII\0\0\0hello", 13), "hello"},
        {std::string("\0\0\0\0\0\0\0\0plain", 13), "plain"},
        {std::string("Unicodex", 8), ""},
        {"ASC", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        CTiffBuilder b(false);
        const Read r = ReadBlock(b.Exif(37510, CTiffBuilder::kUndefined, uint32_t(c.value.size()), c.value).Build());
        ASSERT_EQ(r.code, EXIF_READ_OK);
        EXPECT_EQ(Exif_TagsPresent(r.info.get()), EXIF_PRESENT_USER_COMMENT);
        // The length is that of the whole value, code included, even where no text is kept.
        EXPECT_EQ(r.info->userCommentLength, c.value.size());
        if (c.text) {
            EXPECT_STREQ(r.info->userComment, c.text);
        } else {
            EXPECT_EQ(r.info->userComment, nullptr);
        }
    }
}

TEST(ExifSegment, EntriesAreSizedByTheirOwnType)
{
    CTiffBuilder b(false);
    const std::string note = "\x40\x09\x21\xFB\x54\x44\x2D\x18";  // a DOUBLE: pi
    // A signed short is read like an unsigned one. Type 99 has no known size, so its entry is
    // skipped, yet the entries after it are still read. A single DOUBLE counts as 8 bytes of maker
    // note, not 1.
    const Read r = ReadBlock(b.Exif(33434, CTiffBuilder::kRational, 1, b.Rational(1, 60))
                                 .Exif(37385, 8 /* SSHORT */, 1, b.Short(1))
                                 .Exif(37384, 99, 1, b.Short(17))
                                 .Exif(37500, 12 /* DOUBLE */, 1, note)
                                 .Exif(40961, CTiffBuilder::kShort, 1, b.Short(0xFFFF))
                                 .Build());
    ASSERT_EQ(r.code, EXIF_READ_OK);
    EXPECT_EQ(r.info->flash, 1);
    EXPECT_EQ(r.info->hasLightSource, 0);
    EXPECT_EQ(r.info->makerNoteLength, 8);
    ASSERT_NE(r.info->makerNote, nullptr);
    // Reads one byte past the note's length of 8, because the record keeps a closing zero behind
    // it.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(r.info->makerNote), 9), note + std::string(1, '\0'));
    // Must stay 65535 and not turn into -1 through a signed 16-bit value.
    EXPECT_EQ(r.info->colorSpace, 0xFFFF);
    EXPECT_EQ(Exif_TagsPresent(r.info.get()), EXIF_PRESENT_EXPOSURE_TIME | EXIF_PRESENT_FLASH | EXIF_PRESENT_COLOR_SPACE);
}

TEST(ExifSegment, ADateKeepsItsTwentyBytesWithoutAZero)
{
    // A regular date is 19 characters and a zero; here a letter takes the zero's place. The
    // letters differ, so text running over from a neighbouring field would show.
    CTiffBuilder b(true);
    // Each field runs into the next one without a zero between them.
    const Read r = ReadBlock(b.Exif(36867, CTiffBuilder::kAscii, 20, "2024:05:06 07:08:09Z")
                                 .Exif(36868, CTiffBuilder::kAscii, 20, "2024:05:06 07:08:10Y")
                                 .Exif(36864, CTiffBuilder::kUndefined, 4, "0232")
                                 .Build());
    ASSERT_EQ(r.code, EXIF_READ_OK);
    EXPECT_EQ(r.info->dateTimeOriginalLength, 20);
    // Built with a count, as there is no zero to end it.
    EXPECT_EQ(std::string(r.info->dateTimeOriginal, 20), "2024:05:06 07:08:09Z");
    EXPECT_EQ(std::u16string(Exif_DateText(r.info->dateTimeOriginal)), u"2024:05:06 07:08:09Z");
    EXPECT_EQ(std::u16string(Exif_DateText(r.info->dateTimeDigitized)), u"2024:05:06 07:08:10Y");
    // A date the block does not have gives an empty text.
    EXPECT_EQ(std::u16string(Exif_DateText(r.info->dateTime)), u"");
}

}  // namespace exif_reader
