/*
 * Checks packages by writing parts from files on a test device into \pkg.dat and then looking at
 * the result, either through a reader handle or as raw bytes. The fixture fills a writer, root
 * first, writes the package and frees the handle; the tests that need a special moment, such as a
 * locked target, drive the writer themselves. Most expectations come in pairs: what the bytes must
 * be and what a reader must give back. The rest pin down failures: a refused call returns 0 or
 * null, and an old package survives a write that could not replace it.
 */
#include <cstring>
#include <string>
#include <thread>

#include "PackageTestUtil.h"
#include "platform/files.h"
#include "platform/kernel.h"

namespace {

const std::string kSmil = "<smil><body><par><img src=\"photo.jpg\"/></par></body></smil>";
// The length 12 is spelled out because the header holds NUL bytes. With the 300 filler bytes the
// file has 312, so its length takes two bytes as a uintvar, 0x82 0x38.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 12) + std::string(300, '\x5A');
const std::string kText = "Hej \xC3\xA5 v\xC3\xA4rlden\n";
const std::string kAmr = std::string("#!AMR\n", 6) + std::string(32, '\x3C');
const std::string kCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Doe;Jane\r\nEND:VCARD\r\n";

// What one part is made from: the bytes go into a source file, the rest into the record handed to
// addPart. A null id or location means that the part is added without one.
struct SourcePart {
    const char *contentType;
    const WCHAR *fileName;
    const WCHAR *contentId;
    const WCHAR *contentLocation;
    std::string bytes;
};

class PackageWriterTest : public PackageTest {
protected:
    // Writes the files to \src and adds them, the root first when there is one.
    void *Writer(const std::vector<SourcePart> &parts, bool withRoot)
    {
        // This string ends with the function, while the returned handle is still to be written, so
        // the folder pointer in the records is good for the add calls alone.
        std::u16string src = Folder("src");
        void *writer = calls.newWriter();
        EXPECT_NE(writer, nullptr);
        if (withRoot) {
            device.WriteFile("src/mms.smil", kSmil);
            EXPECT_EQ(calls.addRoot(writer, src.c_str(), u"mms.smil"), 1);
        }
        for (const SourcePart &p : parts) {
            device.WriteFile("src/" + Narrow(p.fileName), p.bytes);
            MIME_PART_INFO info{p.contentType, src.c_str(), p.fileName, p.contentId, p.contentLocation, 0};
            EXPECT_EQ(calls.addPart(writer, &info), 1) << Narrow(p.fileName);
        }
        return writer;
    }

    // Replaces \pkg.dat from any earlier call in the same test. The handle is freed whether or not
    // the write worked, and a null id means the package is written without that id.
    bool WritePackage(const std::vector<SourcePart> &parts, bool withRoot, const char *appId = nullptr,
                      const char *replyAppId = nullptr)
    {
        void *writer = Writer(parts, withRoot);
        bool ok = calls.write(writer, u"\\pkg.dat", appId, replyAppId) == 1;
        calls.free(writer);
        return ok;
    }

    // The parts differ on purpose: with and without a Content-ID, with and without a location,
    // text with a charset, and binary data containing NUL bytes.
    const std::vector<SourcePart> kMessage = {
        {"image/jpeg", u"photo.jpg", u"<p1>", nullptr, kJpeg},
        {"text/plain;charset=utf_8", u"text_0.txt", u"<t1>", u"text_0.txt", kText},
        {"audio/amr", u"voice.amr", nullptr, u"voice.amr", kAmr},
        {"text/x-vcard", u"jane.vcf", u"<c1>", nullptr, kCard},
    };
};

TEST_F(PackageWriterTest, PartsComeBackWithTheirTypesIdsLocationsAndBytes)
{
    ASSERT_TRUE(WritePackage(kMessage, true));
    std::string root;
    std::vector<ReadPart> parts = ReadAll(u"\\pkg.dat", "out", &root);
    EXPECT_EQ(root, kSmil);
    // The root comes back separately and is not counted: the package holds five entries, but four
    // parts are read.
    ASSERT_EQ(parts.size(), kMessage.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const SourcePart &want = kMessage[i];
        SCOPED_TRACE(want.contentType);
        EXPECT_EQ(parts[i].contentType, want.contentType);
        EXPECT_EQ(parts[i].contentId, OptionalText(want.contentId));
        // The file name is the location of a part written without one.
        EXPECT_EQ(parts[i].contentLocation, std::u16string(want.contentLocation ? want.contentLocation : want.fileName));
        EXPECT_EQ(parts[i].fileName, want.fileName);
        EXPECT_EQ(parts[i].forwardLock, 0);
        EXPECT_EQ(parts[i].bytes, want.bytes);
    }
}

TEST_F(PackageWriterTest, BodyIsRelatedWithARootElseMixed)
{
    ASSERT_TRUE(WritePackage(kMessage, true));
    std::string related = device.ReadFile("pkg.dat");
    ASSERT_GT(related.size(), 8u);
    EXPECT_EQ(related.substr(0, 5), std::string("TSPK\x01", 5));
    // Content-Type in the general form, its 31 bytes counted by a uintvar:
    // related, type and start of the root.
    EXPECT_EQ(related.substr(5, 4), "\x84\x1F\x1F\xB3");
    // The literal is split because "a" is a hex digit and would otherwise be taken into the \x89
    // escape. These fields make up the 31 bytes counted above: 1 for 0xB3, 18 for 0x89 with 16
    // characters and a NUL, and 12 for 0x8A with 10 characters and a NUL.
    EXPECT_NE(related.find(Z("\x89" "application/smil")), std::string::npos);
    EXPECT_NE(related.find(Z("\x8A<mms.smil>")), std::string::npos);
    // The root goes first: application/smil, Content-ID quoted, Content-Location.
    std::string root = Z("application/smil") + Z("\xC0\x22<mms.smil>") + Z("\x8Emms.smil");
    EXPECT_NE(related.find(root), std::string::npos);
    EXPECT_LT(related.find(root), related.find(kJpeg));

    ASSERT_TRUE(WritePackage({{"text/x-vcard", u"jane.vcf", nullptr, nullptr, kCard}}, false));
    std::string mixed = device.ReadFile("pkg.dat");
    // Without a root the header is the short form, a single byte for mixed with no parameters, and
    // the 1 after it is the number of parts.
    EXPECT_EQ(mixed.substr(5, 3), std::string("\x84\xA3\x01", 3));
    void *reader = calls.openReader(u"\\pkg.dat");
    ASSERT_NE(reader, nullptr);
    std::u16string out = Folder("out");
    // Asking a mixed package for its root fails and must not leave an empty file behind, which the
    // listing at the end checks.
    EXPECT_EQ(calls.extractRoot(reader, out.c_str(), u"mms.smil", 0), 0);
    EXPECT_EQ(calls.partCount(reader), 1);
    calls.free(reader);
    EXPECT_TRUE(FilesIn("out").empty());
}

TEST_F(PackageWriterTest, ContentTypesTakeTheShortestStandardForm)
{
    struct Case {
        const char *recordType;
        // A type without parameters is one byte or NUL-terminated text. With parameters it starts
        // with a length: UTF-8 is number 106, so 0x80 + 106 gives 0xEA and three bytes follow.
        // UCS-2 is 1000, too big for that, so it is written as a count of 2 and the bytes 03 E8,
        // making five. For x-unknown the 0x13 counts 1 + 8 + 10 = 19 bytes.
        std::string wire;
        // What a reader returns is normalised and need not be the text put in: "latin1" returns as
        // iso-8859-1, and the name parameter of the audio type is not returned.
        const char *readBack;
    } cases[] = {
        {"image/JPEG", "\x9E", "image/jpeg"},
        {"image/bmp", Z("image/bmp"), "image/bmp"},
        {"text/plain; charset=\"UTF-8\"", "\x03\x83\x81\xEA", "text/plain;charset=utf_8"},
        {"text/plain;charset=iso-10646-ucs-2", std::string("\x05\x83\x81\x02\x03\xE8", 6),
         "text/plain;charset=iso-10646-ucs-2"},
        {"text/plain;charset=latin1", "\x03\x83\x81\x84", "text/plain;charset=iso-8859-1"},
        {"text/plain;charset=GB2312", "\x05\x83\x81\x02\x07\xE9", "text/plain;charset=gb2312"},
        {"text/plain;charset=x-unknown", "\x13\x83" + Z("charset") + Z("x-unknown"), "text/plain;charset=x-unknown"},
        {"audio/amr;name=v.amr", "\x11" + Z("audio/amr") + Z("\x85v.amr"), "audio/amr"},
        {nullptr, Z("application/octet-stream"), "application/octet-stream"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.readBack);
        SourcePart part{c.recordType, u"f.bin", nullptr, u"f", "x"};
        ASSERT_TRUE(WritePackage({part}, false));
        std::string bytes = device.ReadFile("pkg.dat");
        // Body after "TSPK", version, 0x84 0xA3 and the count: headers length, data length.
        std::string entry = bytes.substr(8);
        // Skips the two lengths, which take one byte each here because the headers stay below 128
        // bytes and the data is the single byte "x".
        EXPECT_EQ(entry.substr(2, c.wire.size()), c.wire);
        std::vector<ReadPart> parts = ReadAll(u"\\pkg.dat", "out");
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].contentType, c.readBack);
    }
}

TEST_F(PackageWriterTest, AppIdsAreStoredAndCutToTheBuffer)
{
    // At most 259 characters of an id come back, followed by a NUL: the 300 letters are cut, while
    // the 259 of the reply id fit whole.
    char app[TARVIK_APPID_CAPACITY];
    char reply[TARVIK_APPID_CAPACITY];
    struct Case {
        std::string appId;
        std::string replyAppId;
        // One id of either kind is enough for 1; a package with neither gives 0, although it is a
        // valid package.
        int result;
    } cases[] = {
        {"com.example.app", "com.example.reply", 1},
        {"com.example.app", "", 1},
        {"", "reply.only", 1},
        {"", "", 0},
        {std::string(300, 'a'), std::string(259, 'b'), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.appId.size());
        ASSERT_TRUE(WritePackage(kMessage, true, c.appId.empty() ? nullptr : c.appId.c_str(),
                                 c.replyAppId.empty() ? nullptr : c.replyAppId.c_str()));
        // Filling the buffers with 'x' means that a terminator found afterwards was put there by
        // the call.
        std::memset(app, 'x', sizeof(app));
        std::memset(reply, 'x', sizeof(reply));
        EXPECT_EQ(calls.getAppId(u"\\pkg.dat", app, reply), c.result);
        EXPECT_EQ(std::string(app), c.appId.substr(0, 259));
        EXPECT_EQ(std::string(reply), c.replyAppId.substr(0, 259));
        // The reply buffer may be left out without changing the result.
        EXPECT_EQ(calls.getAppId(u"\\pkg.dat", app, nullptr), c.result);
    }
    // No package, or a file that is none.
    device.WriteFile("junk.dat", "TSPK\x02");
    // The second file has the right letters but version byte 2 where the writer puts 1. In both
    // cases the texts must be emptied and not keep what the caller had in them.
    for (const WCHAR *path : {u"\\missing.dat", u"\\junk.dat"}) {
        std::memset(app, 'x', sizeof(app));
        EXPECT_EQ(calls.getAppId(path, app, reply), 0);
        EXPECT_EQ(app[0], 0);
        EXPECT_EQ(reply[0], 0);
    }
}

TEST_F(PackageWriterTest, AFailedWriteLeavesTheOldPackageByteForByte)
{
    ASSERT_TRUE(WritePackage(kMessage, true, "old.app"));
    const std::string old = device.ReadFile("pkg.dat");

    // The package is held open, or read-only: replacing it fails.
    {
        void *writer = Writer({{"text/x-vcard", u"jane.vcf", nullptr, nullptr, kCard}}, false);
        // Sharing for reading alone denies others writing and deleting while this handle is open,
        // so the package cannot be replaced until it is closed.
        HANDLE held = CreateFileW(u"\\pkg.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(calls.write(writer, u"\\pkg.dat", "new.app", nullptr), 0);
        CloseHandle(held);
        calls.free(writer);
    }
    EXPECT_EQ(device.ReadFile("pkg.dat"), old);
    {
        void *writer = Writer({{"text/x-vcard", u"jane.vcf", nullptr, nullptr, kCard}}, false);
        // The handle from the first attempt is closed by now, so the attribute alone has to make
        // this write fail.
        ASSERT_TRUE(SetFileAttributesW(u"\\pkg.dat", FILE_ATTRIBUTE_READONLY));
        EXPECT_EQ(calls.write(writer, u"\\pkg.dat", "new.app", nullptr), 0);
        calls.free(writer);
    }
    EXPECT_EQ(device.ReadFile("pkg.dat"), old);
    // No temporary file stays beside it.
    std::set<std::string> expected = {"pkg.dat", "src"};
    EXPECT_EQ(FilesIn(""), expected);
}

TEST_F(PackageWriterTest, HandlesOnSeveralThreadsDoNotMeet)
{
    constexpr int kThreads = 4;
    std::u16string src = Folder("src");
    std::vector<std::u16string> folders;
    for (int t = 0; t < kThreads; ++t) {
        // Length and letter both depend on the thread, so data that strayed between handles would
        // show: part2.txt is 1002 times 'c'.
        device.WriteFile("src/part" + std::to_string(t) + ".txt", std::string(1000 + t, char('a' + t)));
        folders.push_back(Folder("out" + std::to_string(t)));
    }
    std::vector<int> results(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing t while the
        // threads run; the other captured objects outlive the join.
        threads.emplace_back([&, t] {
            // Builds a one-digit name, which works for thread numbers up to 9.
            std::u16string name = u"part" + std::u16string(1, char16_t(u'0' + t)) + u".txt";
            std::u16string package = u"\\pkg" + std::u16string(1, char16_t(u'0' + t)) + u".dat";
            for (int round = 0; round < 10; ++round) {
                void *writer = calls.newWriter();
                MIME_PART_INFO info{"text/plain", src.c_str(), name.c_str(), nullptr, nullptr, 0};
                bool ok = calls.addPart(writer, &info) && calls.write(writer, package.c_str(), nullptr, nullptr);
                calls.free(writer);
                void *reader = calls.openReader(package.c_str());
                MIME_PART_INFO out{};
                out.folder = folders[size_t(t)].c_str();
                // The reader is tested before it is used, since opening fails if the write did.
                // The returned file name is compared before the reader is freed.
                ok = ok && reader && calls.partCount(reader) == 1 && calls.extractPart(reader, 0, &out) &&
                     std::u16string(out.fileName) == name;
                calls.free(reader);
                // Each thread touches just its own element, so the counters need no lock, and they
                // are read after the joins.
                results[size_t(t)] += ok ? 1 : 0;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[size_t(t)], 10) << t;
        std::string name = "part" + std::to_string(t) + ".txt";
        EXPECT_EQ(device.ReadFile("out" + std::to_string(t) + "/" + name), device.ReadFile("src/" + name));
    }
}

TEST_F(PackageWriterTest, RefusesUnreadableFilesAndForeignHandles)
{
    std::u16string src = Folder("src");
    void *writer = calls.newWriter();
    ASSERT_NE(writer, nullptr);
    // The source folder exists but is empty, so this part and the root below fail for lack of a
    // file, and the part after this one for lack of a name.
    MIME_PART_INFO missing{"image/jpeg", src.c_str(), u"none.jpg", nullptr, nullptr, 0};
    EXPECT_EQ(calls.addPart(writer, &missing), 0);
    MIME_PART_INFO unnamed{"image/jpeg", src.c_str(), nullptr, nullptr, nullptr, 0};
    EXPECT_EQ(calls.addPart(writer, &unnamed), 0);
    EXPECT_EQ(calls.addPart(writer, nullptr), 0);
    EXPECT_EQ(calls.addRoot(writer, src.c_str(), u"mms.smil"), 0);

    // A writer is no reader, and the other way round.
    EXPECT_EQ(calls.partCount(writer), 0);
    EXPECT_EQ(calls.isForwardLocked(writer), 0);
    // Refused parts do not spoil the writer: it still writes a package, one with no parts, and
    // that package opens.
    ASSERT_TRUE(calls.write(writer, u"\\pkg.dat", nullptr, nullptr));
    void *reader = calls.openReader(u"\\pkg.dat");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(calls.partCount(reader), 0);
    EXPECT_EQ(calls.addRoot(reader, src.c_str(), u"mms.smil"), 0);
    EXPECT_EQ(calls.write(reader, u"\\other.dat", nullptr, nullptr), 0);
    calls.free(reader);
    calls.free(writer);
    // Freeing null is allowed; the thread test relies on this when a reader fails to open.
    calls.free(nullptr);
    EXPECT_EQ(calls.openReader(nullptr), nullptr);
    EXPECT_EQ(calls.openReader(u"\\missing.dat"), nullptr);
}

}  // namespace
