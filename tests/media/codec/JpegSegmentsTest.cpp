/*
 * Checks how the header segments of a JPEG are collected, how the pixel size in an EXIF block is
 * rewritten, and how a resize puts the two together. The helpers build the segments byte by byte.
 * The first tests work on memory alone, while the resize tests need CodecTest's device and the
 * EXIF setting, and splice such segments into a JPEG the codec has written. There the copy is read
 * back by both ImageMagick and the segment reader.
 */
#include <cstdlib>
#include <cstring>

#include "PictureFixtures.h"
#include "core/settings/Settings.h"
#include "media/Exif.h"
#include "media/JpegFile.h"
#include "media/JpegSegments.h"
#include "support/TiffBuilder.h"

namespace {

using FileBytes = std::string;

FileBytes Segment(BYTE marker, const FileBytes &payload)
{
    // The length is stored high byte first and counts its own two bytes but not the marker: four
    // payload bytes after 0xE0 give FF E0 00 06. A payload may therefore have at most 65533 bytes.
    const size_t length = payload.size() + 2;
    FileBytes s = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)};
    return s + payload;
}

// An EXIF segment in either byte order whose EXIF IFD holds PixelXDimension
// and PixelYDimension of the given TIFF type (3 SHORT, 4 LONG).
FileBytes ExifSegment(bool little, WORD type, DWORD width, DWORD height)
{
    CTiffBuilder tiff(little);
    auto value = [&tiff, type](DWORD v) { return type == 3 ? tiff.Short(WORD(v)) : tiff.Long(v); };
    return ExifApp1(tiff.Exif(0xA002, type, 1, value(width)).Exif(0xA003, type, 1, value(height)).Build());
}

// The value of a dimension tag as its own type reads it.
DWORD ReadDimension(const FileBytes &segments, bool little, WORD type, int which)
{
    // Six bytes skip "Exif" and its two zeros to reach the TIFF header.
    const size_t tiff = segments.find("Exif") + 6;
    // The EXIF IFD is taken to start at offset 26: 8 bytes of TIFF header, then a first IFD of one
    // entry, 2 + 12 + 4. Past its 2-byte count, entries are 12 bytes long with the value at byte
    // 8, so the width is at offset 36 and the height at 48. A change in the builder's layout has
    // to be followed here.
    const size_t field = tiff + 26 + 2 + 12 * which + 8;
    auto byte = [&](size_t i) { return static_cast<DWORD>(static_cast<BYTE>(segments[field + i])); };
    if (type == 3)
        return little ? byte(0) | byte(1) << 8 : byte(0) << 8 | byte(1);
    return little ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                  : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

struct ReadResult {
    int code;
    FileBytes segments;
};

// The file is passed by value, so the memory stream reads a copy that lasts until after the stream
// is closed. The segments come back in a block that this function has to free, and are copied out
// first.
ReadResult ReadSegments(FileBytes file)
{
    IO_STREAM *stream = Stream_OpenMemory(file.data(), static_cast<DWORD>(file.size()));
    BYTE *out = nullptr;
    int length = -1;
    ReadResult r{Jpeg_ReadAppSegments(stream, &out, &length), {}};
    Stream_Close(stream);
    if (out)
        r.segments.assign(reinterpret_cast<char *>(out), static_cast<size_t>(length));
    std::free(out);
    return r;
}

std::vector<int> Markers(const FileBytes &segments)
{
    std::vector<int> markers;
    for (size_t at = 0; at + 4 <= segments.size();) {
        markers.push_back(static_cast<BYTE>(segments[at + 1]));
        // The length field leaves out the two marker bytes, so they are added: FF E0 00 06 and its
        // payload advance 8 bytes.
        at += 2 + (static_cast<BYTE>(segments[at + 2]) << 8 | static_cast<BYTE>(segments[at + 3]));
    }
    return markers;
}

const FileBytes kSoi = "\xFF\xD8";
const FileBytes kSos = "\xFF\xDA\x00\x02";

}  // namespace

TEST(JpegSegments, CollectsTheCarriedSegmentsInOrder)
{
    const FileBytes app0 = Segment(0xE0, "JFIF");
    const FileBytes exif = ExifSegment(true, 4, 1, 1);
    const FileBytes comment = Segment(0xFE, "note");
    // The quantisation table and the frame header are passed over without ending the collection;
    // what follows the start of scan is not collected.
    const ReadResult r = ReadSegments(kSoi + app0 + Segment(0xDB, "quant") + exif + Segment(0xC0, "sof") +
                                      comment + kSos + "scan data");
    EXPECT_EQ(r.code, JPEG_SEGMENTS_OK);
    EXPECT_EQ(r.segments, app0 + exif + comment);
}

TEST(JpegSegments, RefusesWhatIsNoJpegOrIsMalformed)
{
    struct Case {
        const char *name;
        FileBytes file;
        int code;
        FileBytes collected;
    };
    const FileBytes app0 = Segment(0xE0, "JFIF");
    // The stated length includes its own two bytes, so 0 and 1 are impossible, and 0x40 asks for
    // 62 more bytes where 5 are left. These errors discard even an APP0 already read, whereas
    // bytes that are no marker end the reading and keep it.
    const std::vector<Case> cases = {
        {"png", FileBytes("\x89PNG\r\n\x1A\n", 8) + "rest", JPEG_SEGMENTS_NOT_JPEG, ""},
        {"quant table first", kSoi + Segment(0xDB, "q") + app0, JPEG_SEGMENTS_OK, ""},
        {"length 0", kSoi + app0 + FileBytes("\xFF\xE1\x00\x00", 4) + "xxxx", JPEG_SEGMENTS_MALFORMED, ""},
        {"length 1", kSoi + FileBytes("\xFF\xE0\x00\x01", 4) + "xxxx", JPEG_SEGMENTS_MALFORMED, ""},
        {"past the end", kSoi + app0 + FileBytes("\xFF\xFE\x00\x40", 4) + "short", JPEG_SEGMENTS_MALFORMED, ""},
        {"no marker where due", kSoi + app0 + FileBytes("\x00\x11", 2) + Segment(0xE1, "later"), JPEG_SEGMENTS_OK, app0},
        {"empty", "", JPEG_SEGMENTS_MALFORMED, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ReadSegments(c.file);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.segments, c.collected);
    }
}

TEST(ExifPixelSize, WritesEachTagInItsOwnWidthAndOrder)
{
    struct Case {
        bool little;
        WORD type;
        int width;
        int height;
        DWORD expectX;
        DWORD expectY;
    };
    const std::vector<Case> cases = {
        {true, 3, 640, 480, 640, 480},
        {false, 3, 640, 480, 640, 480},
        {true, 4, 640, 480, 640, 480},
        {false, 4, 70000, 480, 70000, 480},
        {false, 3, 70000, 480, 1600, 480},   // a SHORT cannot hold it: left alone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.little ? "II" : "MM") << " type " << c.type << " " << c.width);
        FileBytes segments = Segment(0xE0, "JFIF") + ExifSegment(c.little, c.type, 1600, 1200) + Segment(0xFE, "c");
        // Success is expected even where a SHORT cannot take the width of 70000, above 65535; the
        // height is still written.
        EXPECT_TRUE(Exif_SetPixelSize(reinterpret_cast<BYTE *>(segments.data()), static_cast<int>(segments.size()),
                                      c.width, c.height));
        EXPECT_EQ(ReadDimension(segments, c.little, c.type, 0), c.expectX);
        EXPECT_EQ(ReadDimension(segments, c.little, c.type, 1), c.expectY);
    }
}

TEST(ExifPixelSize, LeavesACutBlockUnchanged)
{
    const FileBytes whole = ExifSegment(false, 4, 1600, 1200);
    // The cuts end after "Exif", after the entry count of the first IFD, and ten bytes before the
    // end, while the segment length still claims the whole block. Even a tag that is complete must
    // stay as it was.
    for (size_t cut : {size_t{8}, size_t{20}, whole.size() - 10}) {
        FileBytes segments = whole.substr(0, cut);
        const FileBytes before = segments;
        EXPECT_FALSE(Exif_SetPixelSize(reinterpret_cast<BYTE *>(segments.data()), static_cast<int>(segments.size()),
                                       10, 10));
        EXPECT_EQ(segments, before);
    }
}

using JpegResize = CodecTest;

// A JPEG written by the codec with these segments put in right after SOI in
// place of its own header segments.
void WriteJpegWithSegments(const TestDevice &device, const std::string &file, const FileBytes &segments)
{
    DibPtr picture = MakeGradient(320, 240);
    ASSERT_TRUE(Jpeg_SaveDib(picture.get(), DevicePath(file).c_str(), 90, nullptr, 0));
    const FileBytes plain = device.ReadFile(file);
    size_t at = 2;
    // Starting behind SOI, this steps over the APP0 to APP15 segments and stops at the first other
    // marker, which is kept with all that follows.
    while (static_cast<BYTE>(plain[at + 1]) >= 0xE0 && static_cast<BYTE>(plain[at + 1]) <= 0xEF)
        at += 2 + (static_cast<BYTE>(plain[at + 2]) << 8 | static_cast<BYTE>(plain[at + 3]));
    device.WriteFile(file, kSoi + segments + plain.substr(at));
}

TEST_F(JpegResize, CarriesTheHeaderSegmentsWithTheNewPixelSize)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 1, TRUE));
    const FileBytes jfif = Segment(0xE0, FileBytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const FileBytes icc = Segment(0xE2, FileBytes("ICC_PROFILE\0\1\1", 14));
    const FileBytes iptc = Segment(0xED, FileBytes("Photoshop 3.0\0", 14));
    const FileBytes adobe = Segment(0xEE, FileBytes("Adobe\0\x64\0\0\0\0\1", 12));
    const FileBytes comment = Segment(0xFE, "made for the test");
    for (bool little : {true, false}) {
        for (WORD type : {WORD{3}, WORD{4}}) {
            SCOPED_TRACE(::testing::Message() << (little ? "II" : "MM") << " type " << type);
            WriteJpegWithSegments(device, "pics/exif.jpg",
                                  jfif + ExifSegment(little, type, 320, 240) + icc + iptc + adobe + comment);
            ASSERT_EQ(Identify(device, "pics/exif.jpg", "%[EXIF:PixelXDimension]x%[EXIF:PixelYDimension]"),
                      "320x240");
            SIZE size{160, 160};
            ASSERT_TRUE(Jpeg_ResizeFile(u"\\pics\\small.jpg", u"\\pics\\exif.jpg", &size, 85));
            EXPECT_EQ(size.cx, 160);
            EXPECT_EQ(size.cy, 120);
            EXPECT_EQ(Identify(device, "pics/small.jpg", "%m %wx%h %[EXIF:PixelXDimension]x%[EXIF:PixelYDimension]"),
                      "JPEG 160x120 160x120");
            const ReadResult r = ReadSegments(device.ReadFile("pics/small.jpg"));
            ASSERT_EQ(r.code, JPEG_SEGMENTS_OK);
            // The exact list also shows that the encoder's own header segments were not added
            // beside the carried ones.
            EXPECT_EQ(Markers(r.segments), (std::vector<int>{0xE0, 0xE1, 0xE2, 0xED, 0xEE, 0xFE}));
        }
    }
}

TEST_F(JpegResize, WithoutTheSettingTheCopyHasNoExif)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_EXIF, 0, TRUE));
    WriteJpegWithSegments(device, "pics/exif.jpg", Segment(0xE0, FileBytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14)) +
                                                       ExifSegment(true, 4, 320, 240));
    SIZE size{160, 160};
    ASSERT_TRUE(Jpeg_ResizeFile(u"\\pics\\small.jpg", u"\\pics\\exif.jpg", &size, 85));
    const ReadResult r = ReadSegments(device.ReadFile("pics/small.jpg"));
    ASSERT_EQ(r.code, JPEG_SEGMENTS_OK);
    // Only EXIF is ruled out; nothing is asked of the other segments.
    for (int marker : Markers(r.segments))
        EXPECT_NE(marker, 0xE1);
    EXPECT_EQ(Identify(device, "pics/small.jpg", "%wx%h"), "160x120");
}
