// The template store over a fresh device: the index file byte for byte, the
// list's order, adding and removing templates with their files and previews,
// the index name the compose side picks, and indexes another program wrote.
// Pictures come from the project's encoder, videos from ffmpeg; previews are
// checked with ImageMagick's identify.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/TemplateStore.h"
#include "forms/toolkit/ToolkitFixtures.h"
#include "support/CStringText.h"
#include "support/ComposeFixtures.h"
#include "support/MediaFixtures.h"

namespace template_store_test {

// Checks the store against index files put together byte by byte here, so the format is not judged
// by the store's own output. A Record becomes bytes through IndexRecord, and IndexFile sets the
// header before such records. Tests put the result on the device, open a CTemplateStore over it
// and compare its entries, the index and the files beside it. A second store opened on the same
// index shows that what was saved can be read back. The last tests replace the string resources,
// which decide the name of the index on the compose side.
constexpr char16_t kFolder[] = u"\\My Documents\\UAContents\\Templates\\";
// The same folder in the form the device's file helpers take, with forward slashes and none in
// front. It must be kept in step with kFolder.
constexpr char kFolderUtf8[] = "My Documents/UAContents/Templates/";
constexpr char kIndex[] = "My Documents/UAContents/Templates/MMSTemplates.inf";

void PutDword(std::string &out, uint32_t value)
{
    toolkit_fixtures::PutLittleEndian(out, value, 4);
}

// A text as the index holds it: UTF-16LE with its NUL, nothing when empty.
std::string IndexText(const std::u16string &text)
{
    // "Trip" gives 4 * 2 + 2 = 10 bytes. An empty text gives none, not even a NUL, so its length
    // in the record is 0.
    std::string bytes;
    if (text.empty())
        return bytes;
    for (char16_t c : text)
        toolkit_fixtures::PutLittleEndian(bytes, c, 2);
    bytes += std::string(2, '\0');
    return bytes;
}

// The texts stand in the order the record stores them. custom is 1 for the blank entry and 0 for a
// template.
struct Record {
    std::u16string content, preview, name;
    uint32_t custom;
};

// A record laid out as the format has it, its lengths from the texts.
std::string IndexRecord(const Record &r)
{
    const std::string a = IndexText(r.content), b = IndexText(r.preview), c = IndexText(r.name);
    std::string out;
    // 20 is the five DWORDs: this size, the three lengths and the custom value behind the texts.
    // For kBlank the preview path takes 92 bytes and the name 14, so the size is 20 + 0 + 92 + 14
    // = 126.
    PutDword(out, uint32_t(20 + a.size() + b.size() + c.size()));
    PutDword(out, uint32_t(a.size()));
    PutDword(out, uint32_t(b.size()));
    PutDword(out, uint32_t(c.size()));
    out += a + b + c;
    PutDword(out, r.custom);
    return out;
}

// The count comes from the vector and so agrees with the records, while the next serial and the
// version are free for a test to choose. Records follow the header without gaps.
std::string IndexFile(uint32_t nextSerial, const std::vector<std::string> &records, uint32_t version = 1)
{
    std::string out;
    PutDword(out, version);
    PutDword(out, uint32_t(records.size()));
    PutDword(out, nextSerial);
    PutDword(out, 16);
    for (const std::string &r : records)
        out += r;
    return out;
}

std::u16string InFolder(const std::u16string &name)
{
    return kFolder + name;
}

// The entry a store makes by itself: no package path, a fixed preview path and the name that
// OpenStore passes. The name here has to stay equal to that one.
const Record kBlank{u"", InFolder(u"custom.jpg"), u"Custom", 1};

// What the store reports for one position. The defaulted comparison covers all four members, so
// one check compares whole lists.
struct Entry {
    std::u16string name, content, preview;
    DWORD custom;
    bool operator==(const Entry &) const = default;
};

// Lets a failed comparison print its entries as readable text.
std::ostream &operator<<(std::ostream &out, const Entry &e)
{
    return out << testing::PrintToString(e.name) << "|" << testing::PrintToString(e.content) << "|"
               << testing::PrintToString(e.preview) << "|" << e.custom;
}

std::vector<Entry> Entries(const CTemplateStore &store)
{
    std::vector<Entry> entries;
    for (int i = 0; i < store.GetCount(); ++i) {
        CString name, content, preview;
        // Starts at a value no test expects, so an output that GetAt left alone would show up in
        // the comparison.
        DWORD custom = 99;
        EXPECT_TRUE(store.GetAt(i, &name, &content, &preview, &custom));
        entries.push_back({S(name), S(content), S(preview), custom});
    }
    return entries;
}

std::vector<std::u16string> Names(const CTemplateStore &store)
{
    std::vector<std::u16string> names;
    for (const Entry &e : Entries(store))
        names.push_back(e.name);
    return names;
}

// Opens stores on a device folder by the default index name, and offers the index and picture
// files for checking.
class TemplateStoreTest : public DeviceTest {
protected:
    // The path constants above are fixed, so this stops a test at once if the configured templates
    // folder is a different one.
    void SetUp() override
    {
        CString folder;
        Config_GetFolder(SETTING_FOLDER_TEMPLATES, &folder);
        ASSERT_EQ(S(folder), kFolder);
    }
    // The video instance, which previews of clips may have brought up, is released before the
    // global object is destroyed.
    void TearDown() override
    {
        QVR_Global::UninitVideoInstance();
        QVR_Global::DestroyGlobal();
    }

    bool Exists(const std::string &deviceFile) const { return std::filesystem::exists(device.Host(deviceFile)); }
    std::string Index() const { return device.ReadFile(kIndex); }
    // Reads the third DWORD of the header, bytes 8 to 11. An index too short to have it gives
    // 0xFFFFFFFF, which no test expects as a serial.
    uint32_t IndexNextSerial() const
    {
        const std::string index = Index();
        if (index.size() < 12)
            return 0xFFFFFFFF;
        uint32_t value = 0;
        // Goes from the highest byte down: 08 00 00 00 yields 8. The cast to uint8_t keeps a byte
        // above 0x7F from being sign-extended into the bits above it.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | uint8_t(index[size_t(8 + i)]);
        return value;
    }
    // With null as the last argument the store works on the file named in kIndex. "Custom" is the
    // name a newly made blank entry gets.
    BOOL OpenStore(CTemplateStore *store) { return store->Open(kFolder, u"Custom", nullptr); }
    // A JPEG of the given sides under "\My Documents\in\".
    std::u16string PutJpeg(const std::string &name, int width, int height)
    {
        // The empty file is written for its device path and its folder; the encoder then fills it
        // with the picture.
        const std::u16string path = PutInputFile(device, name, "");
        EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 80, [](int64_t i) { return BYTE(i * 3); });
        return path;
    }
    // "JPEG 100x75" for a JPEG of 100 x 75.
    std::string Identify(const std::string &deviceFile) const
    {
        return HostOutput("/usr/bin/identify -format '%m %wx%h' '" + device.Host(deviceFile) + "'");
    }
};

// An index whose header cannot be used is replaced, and Open returns FALSE although the store is
// ready for use. The second open finds the new index and returns TRUE.
TEST_F(TemplateStoreTest, AMissingUnreadableOrOtherVersionIndexBecomesTheBlankEntryAlone)
{
    const std::string blankIndex = IndexFile(0, {IndexRecord(kBlank)});
    // Well formed apart from its version, with a template and a serial of 5, so a store that
    // ignored the version would show "Old". Its first 8 bytes are half a header and serve as the
    // short file.
    std::string version2 = IndexFile(5, {IndexRecord({InFolder(u"1.dat"), u"", u"Old", 0})}, 2);
    const struct {
        const char *what;
        std::optional<std::string> bytes;  // none: no index file
    } cases[] = {
        {"no index", std::nullopt},
        {"version 2", version2},
        {"a short header", version2.substr(0, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(device.Host(kIndex));
        if (c.bytes)
            device.WriteFile(kIndex, *c.bytes);
        CTemplateStore store;
        EXPECT_FALSE(OpenStore(&store));
        EXPECT_EQ(Entries(store), (std::vector<Entry>{{u"Custom", u"", InFolder(u"custom.jpg"), 1}}));
        // Numbering starts again at 0; the 5 of the refused index is not carried over.
        EXPECT_EQ(store.m_nNextSerial, 0u);
        // {1, 1, 0, 16}, a = 0, the preview path and the name with their NULs.
        EXPECT_EQ(Index(), blankIndex);

        CTemplateStore again;
        EXPECT_TRUE(OpenStore(&again));
        EXPECT_EQ(Entries(again), Entries(store));
    }
}

TEST_F(TemplateStoreTest, NamesSortAsLstrcmpWWithTheBlankEntryFirst)
{
    // Written in no particular order, and the blank entry named to sort last.
    const Record blank{u"", InFolder(u"custom.jpg"), u"zz blank", 1};
    device.WriteFile(kIndex, IndexFile(5, {IndexRecord({InFolder(u"0.dat"), u"", u"Banana", 0}),
                                           IndexRecord({InFolder(u"1.dat"), u"", u"apple", 0}),
                                           IndexRecord(blank),
                                           IndexRecord({InFolder(u"2.dat"), InFolder(u"2.jpg"), u"Apple", 0}),
                                           IndexRecord({InFolder(u"3.dat"), u"", u"cherry", 0})}));
    CTemplateStore store;
    ASSERT_TRUE(OpenStore(&store));
    // The serial is taken from the header. The highest number among the files is 3, so counting
    // from those would have given 4.
    EXPECT_EQ(store.m_nNextSerial, 5u);
    // Letters come before case, and of two equal words the lower-case one comes first. Sorting by
    // character codes would put "Apple" and "Banana" before "apple". The blank entry is first in
    // spite of its name.
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"zz blank", u"apple", u"Apple", u"Banana", u"cherry"}));

    // Lookups match the exact name only, and never the blank entry.
    ASSERT_NE(store.FindByName(u"Apple"), nullptr);
    EXPECT_EQ(S(store.FindByName(u"Apple")->m_strContentPath), InFolder(u"2.dat"));
    EXPECT_EQ(S(store.FindByName(u"apple")->m_strContentPath), InFolder(u"1.dat"));
    EXPECT_TRUE(store.Exists(u"cherry"));
    EXPECT_FALSE(store.Exists(u"APPLE"));
    EXPECT_FALSE(store.Exists(u"zz blank"));
    EXPECT_FALSE(store.Exists(u"banana"));

    // An added name goes into its place and the index keeps the order.
    const std::u16string source = PutInputFile(device, "m.dat", "package");
    ASSERT_TRUE(store.AddTemplate(u"banana", source.c_str(), u"\\My Documents\\in\\none.jpg", 0));
    const std::vector<std::u16string> order = {u"zz blank", u"apple", u"Apple", u"banana", u"Banana", u"cherry"};
    EXPECT_EQ(Names(store), order);
    CTemplateStore again;
    ASSERT_TRUE(OpenStore(&again));
    EXPECT_EQ(Names(again), order);
    // Serial 5 names the package file. The preview source does not exist, which leaves the preview
    // path empty but does not fail the add.
    EXPECT_EQ(Entries(again)[3], (Entry{u"banana", InFolder(u"5.dat"), u"", 0}));

    // Six entries have positions 0 to 5, so -1 and 6 are the nearest ones outside.
    EXPECT_FALSE(store.GetAt(-1, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(store.GetAt(6, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(TemplateStoreTest, AddingCopiesThePackageWithAPreviewAndRemovingDeletesBoth)
{
    // Serial 7 makes the first added template 7.dat and 7.jpg.
    device.WriteFile(kIndex, IndexFile(7, {IndexRecord(kBlank)}));
    CTemplateStore store;
    ASSERT_TRUE(OpenStore(&store));
    const std::u16string source = PutInputFile(device, "msg.dat", "the package");
    const std::u16string picture = PutJpeg("pic.jpg", 640, 480);

    // Refused without a name, a source or a preview source, or when the
    // source is missing, or the record would not fit the index.
    const std::string before = Index();
    EXPECT_FALSE(store.AddTemplate(nullptr, source.c_str(), picture.c_str(), 0));
    EXPECT_FALSE(store.AddTemplate(u"Trip", nullptr, picture.c_str(), 0));
    EXPECT_FALSE(store.AddTemplate(u"Trip", source.c_str(), nullptr, 0));
    EXPECT_FALSE(store.AddTemplate(u"Trip", u"\\My Documents\\in\\gone.dat", picture.c_str(), 0));
    // The name takes 1001 * 2 = 2002 bytes and the package path 41 * 2 = 82. Together that is
    // 2084, over the 2080 bytes of text a record may hold even before the preview path.
    EXPECT_FALSE(store.AddTemplate(std::u16string(1000, u'n').c_str(), source.c_str(), picture.c_str(), 0));
    EXPECT_EQ(store.GetCount(), 1);
    EXPECT_EQ(Index(), before);
    // A refused add leaves no package behind and uses up no serial, so the add below still gets 7.
    EXPECT_FALSE(Exists(std::string(kFolderUtf8) + "7.dat"));

    ASSERT_TRUE(store.AddTemplate(u"Trip", source.c_str(), picture.c_str(), 0));
    EXPECT_EQ(device.ReadFile(std::string(kFolderUtf8) + "7.dat"), "the package");
    // The preview fits into 100 x 80 with its proportions kept. For 640 x 480 the width is the
    // limit: 480 * 100 / 640 = 75.
    EXPECT_EQ(Identify(std::string(kFolderUtf8) + "7.jpg"), "JPEG 100x75");
    EXPECT_EQ(IndexNextSerial(), 8u);
    EXPECT_EQ(Index(), IndexFile(8, {IndexRecord(kBlank),
                                     IndexRecord({InFolder(u"7.dat"), InFolder(u"7.jpg"), u"Trip", 0})}));

    // The same name again replaces the package and the preview under the
    // same files, without a new serial or a new index.
    const std::string added = Index();
    const std::u16string other = PutInputFile(device, "other.dat", "another package");
    const std::u16string tall = PutJpeg("tall.jpg", 300, 600);
    ASSERT_TRUE(store.AddTemplate(u"Trip", other.c_str(), tall.c_str(), 0));
    EXPECT_EQ(device.ReadFile(std::string(kFolderUtf8) + "7.dat"), "another package");
    // Here the height is the limit: 300 * 80 / 600 = 40.
    EXPECT_EQ(Identify(std::string(kFolderUtf8) + "7.jpg"), "JPEG 40x80");
    EXPECT_FALSE(Exists(std::string(kFolderUtf8) + "8.dat"));
    EXPECT_EQ(Index(), added);

    ASSERT_TRUE(store.RemoveTemplate(u"Trip"));
    EXPECT_FALSE(Exists(std::string(kFolderUtf8) + "7.dat"));
    EXPECT_FALSE(Exists(std::string(kFolderUtf8) + "7.jpg"));
    // The serial stays at 8 after the removal, so the number of a deleted template is not given
    // out again.
    EXPECT_EQ(Index(), IndexFile(8, {IndexRecord(kBlank)}));
    // The name is gone from the list, so removing it a second time reports FALSE.
    EXPECT_FALSE(store.RemoveTemplate(u"Trip"));
    EXPECT_FALSE(store.RemoveTemplate(u"Custom")) << "the blank entry is no template";
}

// The preview source may be a clip or something that cannot be decoded. The add succeeds either
// way, and only the preview path and file differ.
TEST_F(TemplateStoreTest, AVideoPreviewsItsFirstFrameAndAnUndecodableSourceNone)
{
    device.WriteFile(kIndex, IndexFile(3, {IndexRecord(kBlank)}));
    CTemplateStore store;
    ASSERT_TRUE(OpenStore(&store));
    const std::u16string source = PutInputFile(device, "msg.dat", "package");
    const std::u16string clip = PutInputFile(device, "clip.3gp", Video3gp(1));
    const std::u16string broken = PutInputFile(device, "broken.jpg", "not a picture at all");

    ASSERT_TRUE(store.AddTemplate(u"Clip", source.c_str(), clip.c_str(), 0));
    const std::string frame = Identify(std::string(kFolderUtf8) + "3.jpg");
    int width = 0, height = 0;
    // Both numbers must be read, so output for a missing or different kind of file stops the test
    // here.
    ASSERT_EQ(std::sscanf(frame.c_str(), "JPEG %dx%d", &width, &height), 2) << frame;
    // The size of the frame is not fixed by the test, only that it is not empty and fits the
    // preview's 100 x 80.
    EXPECT_TRUE(width > 0 && width <= 100 && height > 0 && height <= 80) << frame;
    // The test pattern's colour bars, not the white background alone.
    const std::string mean =
        HostOutput("/usr/bin/identify -format '%[fx:mean]' '" + device.Host(std::string(kFolderUtf8) + "3.jpg") + "'");
    // The mean runs from 0 for black to 1 for white, so a blank white preview would come out near
    // 1.
    EXPECT_LT(std::atof(mean.c_str()), 0.9) << mean;

    ASSERT_TRUE(store.AddTemplate(u"Broken", source.c_str(), broken.c_str(), 0));
    // Broken was added second and has serial 4, yet it stands before Clip because the list is
    // sorted by name.
    EXPECT_EQ(Entries(store)[1], (Entry{u"Broken", InFolder(u"4.dat"), u"", 0}));
    EXPECT_FALSE(Exists(std::string(kFolderUtf8) + "4.jpg"));
    EXPECT_EQ(Entries(store)[2], (Entry{u"Clip", InFolder(u"3.dat"), InFolder(u"3.jpg"), 0}));
    CTemplateStore again;
    ASSERT_TRUE(OpenStore(&again));
    EXPECT_EQ(Entries(again), Entries(store));
}

// Damaged records: each leaves an empty list and the index as it was, and
// no file the record names is deleted.
TEST_F(TemplateStoreTest, AnIndexRecordThatDoesNotHoldTogetherIsDamaged)
{
    // These two files are named by some of the damaged records below. Their content is read again
    // after each case to show that they were left alone.
    device.WriteFile("My Documents/secret.txt", "keep");
    device.WriteFile(std::string(kFolderUtf8) + "sub/1.dat", "keep");
    const std::u16string secret = u"\\My Documents\\secret.txt";
    // Changes only the low byte of the size and carries nothing over. That suits the records used:
    // good has 20 + 82 + 82 + 10 = 194, and the empty one has 20.
    auto withSize = [](const Record &r, int delta) {
        std::string bytes = IndexRecord(r);
        bytes[0] = char(uint8_t(bytes[0]) + delta);
        return bytes;
    };
    // Whole as it stands. It is bent by withSize in two cases and loaded unchanged at the end.
    const Record good{InFolder(u"1.dat"), InFolder(u"1.jpg"), u"Good", 0};
    // a = 3: an odd length, the record size still adding up.
    std::string odd;
    PutDword(odd, 20 + 3 + 4);
    PutDword(odd, 3);
    PutDword(odd, 0);
    PutDword(odd, 4);
    odd += std::string("ab\0", 3) + std::string("x\0\0\0", 4);
    PutDword(odd, 0);
    // A name without its NUL.
    std::string unterminated;
    PutDword(unterminated, 20 + 4);
    PutDword(unterminated, 0);
    PutDword(unterminated, 0);
    PutDword(unterminated, 4);
    unterminated += "a\0b\0";
    PutDword(unterminated, 0);
    // The last five records are well formed and are refused for their paths alone: outside the
    // folder, in a sub-folder, "..", or the folder itself.
    const struct {
        const char *what;
        std::string record;
    } cases[] = {
        {"size below the texts", withSize(good, -2)},
        {"size beyond the texts", withSize(good, 2)},
        {"size below 20", withSize({u"", u"", u"", 0}, -1)},
        {"an odd length", odd},
        {"texts over 2080 bytes", IndexRecord({InFolder(u"1.dat"), u"", std::u16string(1040, u'n'), 0})},
        {"a text without its NUL", unterminated},
        {"a package outside the folder", IndexRecord({secret, u"", u"Evil", 0})},
        {"a preview outside the folder", IndexRecord({InFolder(u"1.dat"), secret, u"Evil", 0})},
        {"a package in a sub-folder", IndexRecord({InFolder(u"sub\\1.dat"), u"", u"Evil", 0})},
        {"a package named ..", IndexRecord({InFolder(u".."), u"", u"Evil", 0})},
        {"a preview that is the folder itself", IndexRecord({InFolder(u"1.dat"), kFolder, u"Evil", 0})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The blank entry in front is sound, so an empty list shows that one damaged record
        // discards the whole index and not just itself.
        const std::string index = IndexFile(2, {IndexRecord(kBlank), c.record});
        device.WriteFile(kIndex, index);
        CTemplateStore store;
        EXPECT_FALSE(OpenStore(&store));
        EXPECT_EQ(store.GetCount(), 0);
        // Removing a template deletes the files it names, so a record with a foreign path must not
        // be found by its name.
        EXPECT_FALSE(store.RemoveTemplate(u"Evil"));
        // Unlike an index with an unusable header, a damaged one is not replaced by a new one.
        EXPECT_EQ(Index(), index);
        EXPECT_EQ(device.ReadFile("My Documents/secret.txt"), "keep");
        EXPECT_EQ(device.ReadFile(std::string(kFolderUtf8) + "sub/1.dat"), "keep");
    }

    // The same records made whole load, and a record of exactly 2080 bytes
    // of texts is not damaged.
    const std::u16string longName(1040 - (InFolder(u"1.dat").size() + 1) - 1, u'n');
    // The path has 40 characters and its NUL, so longName gets 1040 - 41 - 1 = 998. In bytes that
    // is 82 + 999 * 2 = 2080, exactly the limit.
    device.WriteFile(kIndex, IndexFile(2, {IndexRecord(kBlank), IndexRecord(good),
                                           IndexRecord({InFolder(u"1.dat"), u"", longName, 0})}));
    CTemplateStore store;
    EXPECT_TRUE(OpenStore(&store));
    EXPECT_EQ(Names(store), (std::vector<std::u16string>{u"Custom", u"Good", longName}));
}

TEST_F(TemplateStoreTest, AnIndexThatCannotBeWrittenWholeStaysAsItWas)
{
    device.WriteFile(kIndex, IndexFile(4, {IndexRecord(kBlank)}));
    CTemplateStore store;
    ASSERT_TRUE(OpenStore(&store));
    // A directory takes the name of the file that a save writes first, so the save fails before
    // the index itself is touched.
    std::filesystem::create_directories(device.Host(std::string(kIndex) + ".new"));
    const std::string before = Index();

    EXPECT_FALSE(store.Save());
    const std::u16string source = PutInputFile(device, "msg.dat", "package");
    // The result is FALSE because the index could not be saved, although the source is there and
    // the name is acceptable.
    EXPECT_FALSE(store.AddTemplate(u"Trip", source.c_str(), u"\\My Documents\\in\\none.jpg", 0));
    EXPECT_EQ(Index(), before);

    std::filesystem::remove(device.Host(std::string(kIndex) + ".new"));
    EXPECT_TRUE(store.Save());
    // After a successful save nothing is left under the temporary name.
    EXPECT_FALSE(Exists(std::string(kIndex) + ".new"));
    // The template from the failed add is still in the store's list, so this save writes it, with
    // package 4.dat and the next serial 5.
    EXPECT_EQ(Index(), IndexFile(5, {IndexRecord(kBlank), IndexRecord({InFolder(u"4.dat"), u"", u"Trip", 0})}));
}

// The compose side's index: UI string 40797 formatted with 40920 when such
// a file exists, else "MMSTemplates0409.inf".
class TemplateIndexNameTest : public TemplateStoreTest {
protected:
    // The global object must drop its pointer before the module is unloaded, and it has to happen
    // before the base TearDown destroys the global object.
    void TearDown() override
    {
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        m_resources.Unload();
        TemplateStoreTest::TearDown();
    }
    // Unloads the previous module before its file is overwritten, so each case gets its own
    // strings. The global pointer is set only after the new file has loaded.
    void UseStrings(const std::map<UINT, std::u16string> &strings)
    {
        m_resources.Unload();
        device.WriteFile("My Documents/TemplateStrings.dll", toolkit_fixtures::StringImage(strings));
        ASSERT_TRUE(m_resources.SetFiles(u"\\My Documents\\TemplateStrings.dll", u""));
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }

    // Owned by the fixture; the global object just points to it while a test runs.
    CResModule m_resources;
};

// A missing 40920 is replaced by "0409", while a missing 40797 leads straight to the fallback
// name.
TEST_F(TemplateIndexNameTest, TheFormattedNameWhenItsFileExistsElseTheFallback)
{
    // In "no format" and "outside the folder" the file in question does exist, so the fallback
    // there comes from the missing format and from the path, not from a missing file.
    const struct {
        const char *what;
        std::map<UINT, std::u16string> strings;
        const char *existing;  // a file in the folder, or null
        const char16_t *name;
    } cases[] = {
        {"formatted", {{40797, u"Tpl%s.inf"}, {40920, u"0407"}}, "Tpl0407.inf", u"Tpl0407.inf"},
        {"no such file", {{40797, u"Tpl%s.inf"}, {40920, u"0407"}}, nullptr, u"MMSTemplates0409.inf"},
        {"no language code", {{40797, u"Tpl%s.inf"}}, "Tpl0409.inf", u"Tpl0409.inf"},
        {"no format", {{40920, u"0407"}}, "0407", u"MMSTemplates0409.inf"},
        {"outside the folder", {{40797, u"..\\Tpl%s.inf"}, {40920, u"0407"}}, "../Tpl0407.inf",
         u"MMSTemplates0409.inf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case: "no such file" has the same strings as "formatted" and would
        // otherwise find the Tpl0407.inf that case left.
        std::filesystem::remove_all(device.Host(kFolderUtf8));
        if (c.existing)
            device.WriteFile(std::string(kFolderUtf8) + c.existing, "");
        UseStrings(c.strings);
        EXPECT_EQ(S(Template_GetIndexFileName(kFolder)), c.name);
    }
    // Without a module there are no strings to load, and the function must still return a name.
    QVR_Global::GetGlobal()->m_pResModule = nullptr;
    EXPECT_EQ(S(Template_GetIndexFileName(kFolder)), u"MMSTemplates0409.inf") << "no resource module";
}

TEST_F(TemplateIndexNameTest, TheComposeSideOpensTheTemplatesFolderWithItsOwnStrings)
{
    ASSERT_TRUE(m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll"));
    QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    // The expected name is read from the same resources. The check that it is not empty keeps the
    // comparison below from passing on a missing string.
    const CString custom = Res_LoadUiString(40359);
    ASSERT_FALSE(custom.IsEmpty());

    // Without an index the fallback name is made, with the blank entry of
    // UI string 40359.
    CTemplateStore store;
    EXPECT_FALSE(Template_OpenStore(&store));
    EXPECT_EQ(S(store.m_strIndexFileName), u"MMSTemplates0409.inf");
    const std::string made = device.ReadFile(std::string(kFolderUtf8) + "MMSTemplates0409.inf");
    // A serial of 0 and the blank entry alone, as for any index that is made new, but under the
    // compose side's file name.
    EXPECT_EQ(made, IndexFile(0, {IndexRecord({u"", InFolder(u"custom.jpg"), S(custom), 1})}));
    // The index made by the first call is now found, so the second open of the same store reports
    // TRUE.
    EXPECT_TRUE(Template_OpenStore(&store));
    // The store's default index name must stay unused when the compose side opens the folder.
    EXPECT_FALSE(Exists(kIndex));
}

}  // namespace template_store_test
