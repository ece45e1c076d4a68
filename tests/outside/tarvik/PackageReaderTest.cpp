/*
 * Feeds hand-built packages to the library's reader and checks what it reports and writes: types,
 * ids, locations, file names, the root and the forward-lock flag. Tests of reported values go
 * through Read, which stores the bytes as in.dat and lets ReadAll extract the parts into the
 * folder out. Tests of opening, package lock state and failed extraction use the function pointers
 * in calls directly and must free each reader they get. Parts come back in package order without
 * the root, so an index in the result matches the entry only when no root was taken out.
 */
#include <string>

#include "PackageTestUtil.h"

namespace {

// A related body whose start names the root.
std::string RelatedType(const std::string &start)
{
    // The length octet in front counts everything after it. For "<root>" that is 2 + 7 + 1 + 17 =
    // 27, or 0x1B. The short form of a Value-length ends at 30, so start may have at most 9
    // characters here.
    std::string body = "\xB3\x8A" + Z(start) + "\x89" + Z("application/smil");
    return std::string(1, char(body.size())) + body;
}

class PackageReaderTest : public PackageTest {
protected:
    std::vector<ReadPart> Read(const std::string &bytes, std::string *root = nullptr)
    {
        // A second call in the same test uses the same two names, and files of earlier reads may
        // remain in out. A listing of out is therefore exact only after a single Read.
        device.WriteFile("in.dat", bytes);
        return ReadAll(u"\\in.dat", "out", root);
    }
};

TEST_F(PackageReaderTest, AcceptsEveryStandardFormOfContentTypesAndCharsets)
{
    // A charset is a MIBenum or a name. The number comes as one octet with the high bit set (0xEA
    // is 106, UTF-8) or as a Long-integer: 02 07 E9 is two octets holding 2025, gb2312. The first
    // octet of the longer forms counts the rest, as in 05 before 83 81 02 07 E9, and must be
    // adjusted when a row is changed. The reader reports its own spelling, such as utf_8, whatever
    // form came in.
    struct Case {
        std::string wire;
        const char *reported;
    } cases[] = {
        {"\x9E", "image/jpeg"},
        {Z("IMAGE/Jpeg"), "image/jpeg"},
        {Z("\x7F" "\xC3\xA9t/x"), "\xC3\xA9t/x"},
        {"\x03\x9E\x81\xEA", "image/jpeg;charset=utf_8"},
        {"\x03\x83\x81\xEA", "text/plain;charset=utf_8"},
        {std::string("\x05\x83\x81\x02\x03\xE8", 6), "text/plain;charset=iso-10646-ucs-2"},
        {"\x08\x83\x81" + Z("utf-8"), "text/plain;charset=utf_8"},
        {"\x09\x83\x81" + Z("Latin1"), "text/plain;charset=iso-8859-1"},
        {"\x03\x83\x81\xF1", "text/plain;charset=gbk"},
        {"\x05\x83\x81\x02\x07\xE9", "text/plain;charset=gb2312"},
        {"\x05\x83\x81\x02\x08\xCC", "text/plain;charset=windows-1252"},
        {"\x03\x83\x81\x83", "text/plain;charset=us-ascii"},
        // Untyped charset, untyped and unknown typed parameters, Q-value.
        {"\x10\x83" + Z("CharSet") + Z("gb2312"), "text/plain;charset=gb2312"},
        {"\x10" + Z("text/plain") + "\x81\xEA\x80\x81\x01", "text/plain;charset=utf_8"},
        {"\x0C\x83" + Z("level") + "\x81" + "\x81\x84" + "\x96\x81", "text/plain;charset=iso-8859-1"},
        // Media as a long integer in the general form; Any-charset is no charset.
        {"\x04\x01\x03\x81\x80", "text/plain"},
        {"\x03\x83\x81\x85", "text/plain;charset=iso-8859-2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reported);
        std::vector<ReadPart> parts = Read(WirePackage(kMixedType, {{c.wire, "", "data"}}));
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].contentType, c.reported);
        EXPECT_EQ(parts[0].bytes, "data");
    }
}

TEST_F(PackageReaderTest, ReadsContentIdsEitherWayAndSkipsUnknownHeaders)
{
    // Each piece ends its value in a different way, so a reader that misjudges one length loses
    // its place and misses the id and location that follow. The explicit size 5 keeps the NUL at
    // the end of the first piece. The octet 0xC0 means Content-ID only on the default code page,
    // so "<elsewhere>" must not be taken for the id.
    std::string unknown =
        std::string("\xAE\x03\x81\x85\x00", 5)   // Content-Disposition, a Value-length
        + "\x83\x85"                              // a short-integer value
        + Z("\xA9" "any text")                     // a text value
        + "\xAF\x1F\x20" + std::string(32, 'q')    // a uintvar length
        + Z("X-Custom") + Z("value")               // an application header
        + "\x7F\x02" + Z("\xC0" "<elsewhere>")    // a header of another code page
        + "\x7F\x01";                              // and back
    // The quoted id has only its opening quote mark, which is not part of the reported value. The
    // third entry spells its header names out as text in mixed case, and the last has no headers,
    // so its id and location are null rather than empty.
    std::vector<WireEntry> entries = {
        {"\x9E", Z("\xC0\x22<quoted>") + Z("\x8E" "a.jpg"), "A"},
        {"\x9E", unknown + Z("\xC0<plain>") + Z("\x8E" "b/c.jpg"), "B"},
        {"\x9E", Z("Content-ID") + Z("<app>") + Z("content-location") + Z("d\\e.jpg"), "C"},
        {"\x9E", "", "D"},
    };
    std::vector<ReadPart> parts = Read(WirePackage(kMixedType, entries));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].contentId, u"<quoted>");
    EXPECT_EQ(parts[1].contentId, u"<plain>");
    EXPECT_EQ(parts[2].contentId, u"<app>");
    EXPECT_EQ(parts[3].contentId, std::nullopt);
    EXPECT_EQ(parts[0].contentLocation, u"a.jpg");
    EXPECT_EQ(parts[1].contentLocation, u"b_c.jpg");
    EXPECT_EQ(parts[2].contentLocation, u"d_e.jpg");
    EXPECT_EQ(parts[3].contentLocation, std::nullopt);
    EXPECT_EQ(parts[1].bytes, "B");
    // Without a name the part is called after its zero-based index. image/jpeg adds no extension
    // here, unlike the DRM types in ForwardLockFollowsTheDrmMessageType.
    EXPECT_EQ(parts[3].fileName, u"part3");
}

TEST_F(PackageReaderTest, HeaderTextsThatAreNotUtf8AreLatin1)
{
    // C3 A9 is valid UTF-8 for U+00E9. A lone E9 would have to be followed by continuation octets,
    // but a dot follows, so the whole text is read as Latin-1, where E9 is U+00E9 too.
    std::vector<ReadPart> parts =
        Read(WirePackage(kMixedType, {{"\x9E", Z("\x8E" "caf\xC3\xA9.jpg"), "A"}, {"\x9E", Z("\x8E" "caf\xE9.jpg"), "B"}}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].contentLocation, u"caf\u00E9.jpg");
    // Both spell the same name, so the second one is made unique.
    EXPECT_EQ(parts[1].contentLocation, u"caf\u00E9.jpg");
    EXPECT_EQ(parts[1].fileName, u"caf\u00E9_1.jpg");
}

TEST_F(PackageReaderTest, RootIsTheStartPartElseTheFirstSmil)
{
    // The root stands last, behind another SMIL part, so the start parameter and the first-SMIL
    // rule pick different entries.
    std::vector<WireEntry> entries = {
        {"\x9E", Z("\xC0\x22<img>"), "JPEG"},
        {Z("application/smil"), Z("\xC0\x22<other>") + Z("\x8E" "other.smil"), "OTHER"},
        {Z("application/smil"), Z("\xC0<root>"), "ROOT"},
    };
    std::string root;
    std::vector<ReadPart> parts = Read(WirePackage(RelatedType("<root>"), entries), &root);
    EXPECT_EQ(root, "ROOT");
    // The root is not counted among the parts, while a SMIL part that was not chosen stays an
    // ordinary one.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].bytes, "JPEG");
    EXPECT_EQ(parts[1].bytes, "OTHER");
    EXPECT_EQ(parts[1].contentType, "application/smil");

    // No start, or one that names nothing: the first SMIL part, in mixed too.
    for (const std::string &type : {std::string(kMixedType), RelatedType("<gone>")}) {
        // ReadAll assigns root only when extraction succeeds, so an old value left here could hide
        // a failure.
        root.clear();
        parts = Read(WirePackage(type, entries), &root);
        EXPECT_EQ(root, "OTHER");
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(parts[1].bytes, "ROOT");
    }
}

TEST_F(PackageReaderTest, ForwardLockFollowsTheDrmMessageType)
{
    // The type alone decides: "--b\r\n" is no complete message, yet its part is locked.
    std::vector<WireEntry> entries = {
        {"\x9E", "", "A"},
        {"\xC8", "", "--b\r\n"},
        {"\xC9", "", "DCF"},
    };
    device.WriteFile("in.dat", WirePackage(kMixedType, entries));
    void *reader = calls.openReader(u"\\in.dat");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(calls.isForwardLocked(reader), 1);
    calls.free(reader);
    std::vector<ReadPart> parts = ReadAll(u"\\in.dat", "out");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].forwardLock, 0);
    EXPECT_EQ(parts[1].forwardLock, 1);
    EXPECT_EQ(parts[1].contentType, "application/vnd.oma.drm.message");
    EXPECT_EQ(parts[1].fileName, u"part1.dm");
    EXPECT_EQ(parts[2].forwardLock, 0);
    EXPECT_EQ(parts[2].fileName, u"part2.dcf");

    // One locked part was enough to lock the package above. Without it the package is unlocked,
    // even though the "\xC9" entry remains.
    device.WriteFile("plain.dat", WirePackage(kMixedType, {entries[0], entries[2]}));
    reader = calls.openReader(u"\\plain.dat");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(calls.isForwardLocked(reader), 0);
    calls.free(reader);
}

TEST_F(PackageReaderTest, HostileNamesStayInsideTheFolderAndApart)
{
    // Leading and trailing dots and spaces are dropped, then separators, control characters and
    // other forbidden ones become "_": "..\x" loses its dots and gives "_x". Names are cut to 64
    // characters with the extension kept, so 296 n and ".jpg" give 60 n and ".jpg". Reserved names
    // such as mms.smil get "_1" even with no root present. Duplicates are found without regard to
    // case, so "a_1.jpg" clashes with the earlier "A_1.JPG" and becomes "a_1_1.jpg".
    struct Case {
        std::string headers;
        std::u16string name;
    } cases[] = {
        {Z("\x8E..\\x"), u"_x"},
        {Z("\x8E" "a/b/c.jpg"), u"a_b_c.jpg"},
        {Z("\x8E" "C:x"), u"C_x"},
        {Z("\x8E" "a\x01\x1F\x7F" "b?*|<>\".txt"), u"a___b______.txt"},
        {Z("\x8E" "mms.smil"), u"mms_1.smil"},
        {Z("\x8E" "velmtemp.drm"), u"velmtemp_1.drm"},
        {Z("\x8E" "VelmTempHeader.drm"), u"VelmTempHeader_1.drm"},
        {Z("\x8E" "TextTempFile"), u"TextTempFile_1"},
        {Z("\x8E" "a.jpg"), u"a.jpg"},
        {Z("\x8E" "A.JPG"), u"A_1.JPG"},
        {Z("\x8E" "a_1.jpg"), u"a_1_1.jpg"},
        {Z("\x8E" + std::string(296, 'n') + ".jpg"), std::u16string(60, u'n') + u".jpg"},
        {Z("\x8E" + std::string(300, 'e')), std::u16string(64, u'e')},
        {Z("\x8E" "..") + Z("\xC0<id.txt>"), u"part13"},
        {Z("\x8E" " . ") + Z("\xC0\x22<cid.png>"), u"part14"},
        {Z("\xC0\x22<cid.png>"), u"cid.png"},
        {Z("\x8E \t.hidden. "), u"_.hidden"},
    };
    // The rows share one package because the clashes depend on earlier names. The order also fixes
    // part13 and part14, whose locations have nothing left after trimming; their Content-IDs are
    // not used instead.
    std::vector<WireEntry> entries;
    for (const Case &c : cases)
        entries.push_back({"\x9E", c.headers, "x"});
    // A name given as the name parameter.
    entries.push_back({"\x0E\x9E\x85" + Z("..\\..\\n.gif"), "", "x"});
    std::vector<ReadPart> parts = Read(WirePackage(kMixedType, entries));
    ASSERT_EQ(parts.size(), entries.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(parts[i].fileName, cases[i].name) << i;
    // Only the outer dots go: "..\..\n.gif" loses the first pair, and the inner pair is harmless
    // once both separators are "_".
    EXPECT_EQ(parts.back().fileName, u"_.._n.gif");
    // Every part is a file of its own in the folder, nothing else is written.
    EXPECT_EQ(FilesIn("out").size(), entries.size());
    std::set<std::string> top = {"in.dat", "out"};
    EXPECT_EQ(FilesIn(""), top);
}

TEST_F(PackageReaderTest, TruncatedOrOversizedPackagesDoNotOpen)
{
    std::vector<WireEntry> entries = {
        {"\x9E", Z("\xC0\x22<a>") + Z("\x8E" "a.jpg"), std::string(200, 'A')},
        {"\x03\x83\x81\xEA", Z("\x8E" "t.txt"), "text"},
    };
    std::string good = WirePackage(kMixedType, entries, Z("\xB7" "app"));
    device.WriteFile("good.dat", good);
    void *reader = calls.openReader(u"\\good.dat");
    ASSERT_NE(reader, nullptr);
    calls.free(reader);

    // Every cut of the file, and one byte too many.
    for (size_t size = 0; size < good.size(); ++size) {
        // The cuts run from the empty file to one octet short, so each length and each terminator
        // is cut through at some point.
        device.WriteFile("bad.dat", good.substr(0, size));
        EXPECT_EQ(calls.openReader(u"\\bad.dat"), nullptr) << size;
    }
    std::string body = WireBody(entries);
    // 8F FF FF FF 7F is the uintvar 4294967295. Added to a position in 32 bits it would wrap to
    // one less than that position and pass a simple bounds check. body.substr(1) drops the
    // one-octet entry count so that another can replace it. In the last six rows WirePackage
    // computes correct outer lengths, which leaves the fault inside the entry's own type or
    // headers.
    std::string badCases[] = {
        good + "x",
        // Wrong magic or version; a header field out of order or unknown;
        // a Content-Type that is no multipart.
        "TSPX\x01" + good.substr(5),
        "TSPK\x02" + good.substr(5),
        std::string("TSPK\x01", 5) + "\x84\xA3" + Z("\xB7" "app") + body,
        std::string("TSPK\x01", 5) + Z("\xB8" "r") + Z("\xB7" "a") + "\x84\xA3" + body,
        std::string("TSPK\x01", 5) + "\x8A\x80\x84\xA3" + body,
        std::string("TSPK\x01", 5) + "\x84\x9E" + body,
        // Counts and lengths past the bytes left, a uintvar of six bytes.
        WirePackage(kMixedType, {}) + std::string("\x8F\xFF\xFF\xFF\x7F"),
        std::string("TSPK\x01\x84\xA3", 7) + "\x8F\xFF\xFF\xFF\x7F" + body.substr(1),
        std::string("TSPK\x01\x84\xA3", 7) + "\x81\x80\x80\x80\x80\x01" + body.substr(1),
        std::string("TSPK\x01\x84\xA3\x01", 8) + "\x01\x8F\xFF\xFF\xFF\x7F\x9E",
        std::string("TSPK\x01\x84\xA3\x01", 8) + std::string("\x8F\xFF\xFF\xFF\x7F\x00\x9E", 7),
        // Lengths inside an entry that run past its headers.
        WirePackage(kMixedType, {{"\x1F\x8F\xFF\x7F", "", "x"}}),
        WirePackage(kMixedType, {{"\x05\x83\x81\x1E\x01", "", "x"}}),
        WirePackage(kMixedType, {{"\x9E", "\xAE\x1F\x05\x01", "x"}}),
        WirePackage(kMixedType, {{"\x9E", "\xC0\x22<open", "x"}}),
        WirePackage(kMixedType, {{"\x9E", "\x7F", "x"}}),
        WirePackage(kMixedType, {{"\x9E", std::string("\x00", 1), "x"}}),
    };
    for (const std::string &bad : badCases) {
        device.WriteFile("bad.dat", bad);
        EXPECT_EQ(calls.openReader(u"\\bad.dat"), nullptr) << testing::PrintToString(bad);
    }
}

TEST_F(PackageReaderTest, BadIndexesAndFailedWritesFailThePart)
{
    std::string root;
    device.WriteFile("in.dat", WirePackage(RelatedType("<r>"), {{Z("application/smil"), Z("\xC0<r>"), "S"},
                                                                 {"\x9E", Z("\x8E" "a.jpg"), "A"}}));
    void *reader = calls.openReader(u"\\in.dat");
    ASSERT_NE(reader, nullptr);
    std::u16string out = Folder("out");
    MIME_PART_INFO info{};
    info.folder = out.c_str();
    // The package has two entries, but one is the root, so 0 is the only valid index and 1 is
    // already past the end.
    for (int index : {-1, 1, 1000})
        EXPECT_EQ(calls.extractPart(reader, index, &info), 0) << index;
    MIME_PART_INFO nowhere{};
    nowhere.folder = u"\\missing";
    EXPECT_EQ(calls.extractPart(reader, 0, &nowhere), 0);
    MIME_PART_INFO noFolder{};
    EXPECT_EQ(calls.extractPart(reader, 0, &noFolder), 0);
    // The root goes only under a plain name.
    for (const WCHAR *name : {u"..\\mms.smil", u"a/b", u"..", u""})
        EXPECT_EQ(calls.extractRoot(reader, out.c_str(), name, 0), 0);
    // The refused calls must leave no empty or partial file behind, and the same reader has to
    // remain usable for the calls below.
    EXPECT_TRUE(FilesIn("out").empty());
    // A folder ending in "\" is joined with one separator.
    std::u16string slash = out + u"\\";
    // info.folder only points into the string, so slash has to outlive the extractPart call.
    info.folder = slash.c_str();
    EXPECT_EQ(calls.extractPart(reader, 0, &info), 1);
    EXPECT_EQ(calls.extractRoot(reader, slash.c_str(), u"mms.smil", 0), 1);
    std::set<std::string> written = {"a.jpg", "mms.smil"};
    EXPECT_EQ(FilesIn("out"), written);
    calls.free(reader);
}

}  // namespace
