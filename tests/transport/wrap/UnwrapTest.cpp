// VelmMMS_UnwrapMime on packages from outside: the records the caller has
// room for, a picture the presentation shows twice, names and texts that
// would not fit or would leave the folder, and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "transport/wrap/WrapFixture.h"

namespace wrap_test {
namespace {

// The 21 bytes are the eight-byte PNG signature and thirteen bytes of filler, so no codec could
// decode them. The tests that unwrap this part still expect MMS_WRAP_OK, which shows that a
// picture is copied by its bytes and never has to decode.
const std::string kPng("\x89PNG\r\n\x1A\n-not-decoded-", 21);

// Builds a presentation with one par for each body, so the number of bodies is the number of
// slides the unwrap finds. Each par lasts 3000 ms, the duration the tests look for in the records.
// Texts and pictures alike must name the region "Image", the only one the layout has.
std::string Pars(const std::vector<std::string> &bodies)
{
    std::string smil = "<smil><head><layout><root-layout width=\"176\" height=\"144\"/>"
                       "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"144\"/></layout></head><body>";
    for (const std::string &body : bodies)
        smil += "<par dur=\"3000ms\">" + body + "</par>";
    return smil + "</body></smil>";
}

class UnwrapTest : public WrapTest {
protected:
    void SetUp() override
    {
        WrapTest::SetUp();
        // Writing the placeholder makes the folder \Back. The unwrap does not create its target: a
        // folder that is missing gives MMS_WRAP_NOT_FOUND.
        device.WriteFile("Back/.keep", "");
    }
};

// The counts in the info go both ways: the caller sets them to the records it has room for, and
// the call sets them to the records it filled. Here five slides meet room for two.
TEST_F(UnwrapTest, FillsOnlyTheSlideRecordsGiven)
{
    std::vector<SourcePart> parts;
    std::vector<std::string> pars;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "t" + std::to_string(i) + ".txt";
        parts.push_back({name, "text/plain", "slide " + std::to_string(i), u""});
        pars.push_back("<text src=\"" + name + "\" region=\"Image\"/>");
    }
    WritePackage(u"\\In\\five.mms", parts, Pars(pars));

    // The one file record is there because an attachment count of 0 is refused as a bad argument,
    // even for a package without attachments.
    UnwrapRecords records(2, 1);
    ASSERT_EQ(unwrap(u"\\In\\five.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    EXPECT_EQ(records.info.slideCount, 2);
    // The texts of slides 2 to 4 have no record, yet they are not handed out as attachments
    // either, since the presentation names them.
    EXPECT_EQ(records.info.attachmentCount, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(records.Slide(i).index, i);
        EXPECT_EQ(records.Slide(i).duration, 3000);
        EXPECT_EQ(Buffer(records.Slide(i).text), u"\\Back\\t" + Widen(std::to_string(i)) + u".txt");
    }
    // Every part file is copied, whether a record names it or not.
    EXPECT_TRUE(std::filesystem::exists(device.Host("Back/t4.txt")));
}

// Two slides name the same part. Both records must lead to the one copy, without a second file
// under a changed name.
TEST_F(UnwrapTest, PictureShownTwiceIsCopiedOnceAndNamedTwice)
{
    WritePackage(u"\\In\\twice.mms", {{"a.png", "image/png", kPng, u""}},
                 Pars({"<img src=\"a.png\" region=\"Image\"/>", "<img src=\"a.png\" region=\"Image\"/>"}));
    UnwrapRecords records(3, 1);
    ASSERT_EQ(unwrap(u"\\In\\twice.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    ASSERT_EQ(records.info.slideCount, 2);
    EXPECT_EQ(Buffer(records.Slide(0).picture), u"\\Back\\a.png");
    EXPECT_EQ(Buffer(records.Slide(1).picture), u"\\Back\\a.png");
    std::vector<std::string> copied;
    for (const auto &entry : std::filesystem::directory_iterator(device.Host("Back")))
        copied.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison; '.' sorts before 'a'.
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{".keep", "a.png"}));
    EXPECT_EQ(device.ReadFile("Back/a.png"), kPng);
}

// The texts come from whoever sent the package: they are cut to the
// buffers, and a name never leads out of the folder.
TEST_F(UnwrapTest, ReceivedNamesAndTextsStayInsideFolderAndBuffers)
{
    // 296 letters and the four of ".vcf" make a location of 300 units.
    const std::u16string longLocation = std::u16string(296, u'L') + u".vcf";
    WritePackage(u"\\In\\odd.mms",
                 {{"card.vcf", "text/x-vcard", "BEGIN:VCARD\r\nEND:VCARD\r\n", longLocation},
                  {"note.vcf", "text/x-vcard", "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n", u"..\\escape.vcf"},
                  {"a.png", "image/png", kPng, u""}},
                 Pars({"<img src=\"a.png\" region=\"Image\"/>"}));
    UnwrapRecords records(1, 4);
    ASSERT_EQ(unwrap(u"\\In\\odd.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    // Only the two cards count. The picture belongs to the slide, and the presentation is not
    // listed as a file.
    ASSERT_EQ(records.info.attachmentCount, 2);

    const std::u16string location = Buffer(records.Slide(0).pictureMedia->contentLocation);
    // The part was written with an empty location, for which the package carries the file name.
    EXPECT_EQ(location, u"a.png");
    for (int i = 0; i < 2; ++i) {
        const std::u16string path = Buffer(records.File(i).path);
        SCOPED_TRACE(Narrow(path));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the path begins with the folder.
        EXPECT_EQ(path.rfind(u"\\Back\\", 0), 0u);
        EXPECT_EQ(path.find(u'\\', 6), std::u16string::npos);
        EXPECT_TRUE(std::filesystem::exists(device.Host(Narrow(path).substr(1))));
    }
    // Taken as it stands, ..\escape.vcf below \Back would have ended up in the device's root.
    EXPECT_FALSE(std::filesystem::exists(device.Host("escape.vcf")));
}

TEST_F(UnwrapTest, LongContentLocationIsCutToTheBuffer)
{
    const std::u16string longLocation = std::u16string(296, u'L') + u".png";
    // The presentation names the picture by its full 300-unit location. The slide must be matched
    // on that full text, and only the copy in the caller's record is cut.
    WritePackage(u"\\In\\long.mms", {{"a.png", "image/png", kPng, longLocation}},
                 Pars({"<img src=\"" + Narrow(longLocation) + "\" region=\"Image\"/>"}));
    UnwrapRecords records(1, 1);
    ASSERT_EQ(unwrap(u"\\In\\long.mms", u"\\Back", &records.info), MMS_WRAP_OK);
    ASSERT_EQ(records.info.slideCount, 1);
    const std::u16string location = Buffer(records.Slide(0).pictureMedia->contentLocation);
    // One unit of the buffer is kept for the terminating zero.
    EXPECT_EQ(location, longLocation.substr(0, MMS_WRAP_TEXT_CHARS - 1));
    // Each buffer starts out as "#", so any other text shows that the picture's path was written.
    EXPECT_NE(Buffer(records.Slide(0).picture), u"#");
}

TEST_F(UnwrapTest, PathLongerThanTheBufferIsNotWritten)
{
    WritePackage(u"\\In\\p.mms", {{"a.png", "image/png", kPng, u""}}, Pars({"<img src=\"a.png\" region=\"Image\"/>"}));
    const std::string deep = "Back/" + std::string(250, 'd');
    // The folder has to exist, or the call would end with MMS_WRAP_NOT_FOUND before it came to the
    // copy.
    device.WriteFile(deep + "/.keep", "");
    UnwrapRecords records(1, 1);
    EXPECT_EQ(unwrap(u"\\In\\p.mms", (u"\\" + Widen(deep)).c_str(), &records.info), MMS_WRAP_COPY_FAILED);
    // The record keeps its "#": a path that does not fit is left out, not cut to something that
    // names another file.
    EXPECT_EQ(Buffer(records.Slide(0).picture), u"#");
    // A failed unwrap also has to clear its message from Drafts and its files from the contents
    // folder.
    EXPECT_EQ(DraftCount(), 0);
    EXPECT_EQ(ContentFiles(), std::vector<std::string>());
}

TEST_F(UnwrapTest, ArgumentsAreChecked)
{
    WritePackage(u"\\In\\p.mms", {{"a.png", "image/png", kPng, u""}}, Pars({"<img src=\"a.png\" region=\"Image\"/>"}));
    // Each case makes one change to arguments that are otherwise good. The first case changes
    // nothing and must succeed, so that a refusal in the others comes from their own change.
    const struct {
        const char *name;
        void (*change)(UnwrapRecords &);
        LPCWSTR package;
        LPCWSTR folder;
        int expected;
    } cases[] = {
        {"as given", [](UnwrapRecords &) {}, u"\\In\\p.mms", u"\\Back", MMS_WRAP_OK},
        {"null package", [](UnwrapRecords &) {}, nullptr, u"\\Back", MMS_WRAP_BAD_ARGUMENTS},
        {"null folder", [](UnwrapRecords &) {}, u"\\In\\p.mms", nullptr, MMS_WRAP_BAD_ARGUMENTS},
        {"no lists",
         [](UnwrapRecords &r) {
             // Only the pointers go; both counts stay at 1, so it is the missing lists that are
             // refused.
             r.info.slides = nullptr;
             r.info.attachments = nullptr;
         },
         u"\\In\\p.mms", u"\\Back", MMS_WRAP_BAD_ARGUMENTS},
        {"slide count 0", [](UnwrapRecords &r) { r.info.slideCount = 0; }, u"\\In\\p.mms", u"\\Back",
         MMS_WRAP_BAD_ARGUMENTS},
        {"attachment count 0", [](UnwrapRecords &r) { r.info.attachmentCount = 0; }, u"\\In\\p.mms", u"\\Back",
         MMS_WRAP_BAD_ARGUMENTS},
        {"info size", [](UnwrapRecords &r) { r.info.size = 20; }, u"\\In\\p.mms", u"\\Back", MMS_WRAP_BAD_ARGUMENTS},
        {"slide size", [](UnwrapRecords &r) { r.Slide(0).size = 44; }, u"\\In\\p.mms", u"\\Back",
         MMS_WRAP_BAD_ARGUMENTS},
        {"media size", [](UnwrapRecords &r) { r.Slide(0).textMedia->size = 16; }, u"\\In\\p.mms", u"\\Back",
         MMS_WRAP_BAD_ARGUMENTS},
        {"file size", [](UnwrapRecords &r) { r.File(0).size = 8; }, u"\\In\\p.mms", u"\\Back",
         MMS_WRAP_BAD_ARGUMENTS},
        {"missing package", [](UnwrapRecords &) {}, u"\\In\\none.mms", u"\\Back", MMS_WRAP_NOT_FOUND},
        {"missing folder", [](UnwrapRecords &) {}, u"\\In\\p.mms", u"\\Nowhere", MMS_WRAP_NOT_FOUND},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The records are made anew for every case, since a change spoils them and a successful
        // unwrap overwrites the counts.
        UnwrapRecords records(1, 1);
        c.change(records);
        EXPECT_EQ(unwrap(c.package, c.folder, &records.info), c.expected);
    }
    // The null info stands outside the table because the loop always passes the address of a real
    // one.
    EXPECT_EQ(unwrap(u"\\In\\p.mms", u"\\Back", nullptr), MMS_WRAP_BAD_ARGUMENTS);
    // This covers the successful case as well as the refused ones.
    EXPECT_EQ(DraftCount(), 0);
    EXPECT_EQ(ContentFiles(), std::vector<std::string>());
}

}  // namespace
}  // namespace wrap_test
