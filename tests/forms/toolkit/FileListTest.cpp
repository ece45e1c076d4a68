// The media file list: owning items, thumbnails decoded once per size.
#include <string>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/media/MediaTypes.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FolderFilter.h"
#include "platform/testing.h"
#include "store/MsgContent.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;

namespace filelist_test {

// Counts the decodes a thumbnail asks for and answers what the test chose.
struct DecodeProbe {
    // The state is static because the loader is installed as a plain function pointer, which has
    // no object to carry it.
    static inline int calls = 0;
    // Null and the two markers are returned as they stand; another value only means "give a
    // picture" and is not itself handed out.
    static inline PACKED_DIB *answer = nullptr;
    static inline SIZE lastBox{};

    static PACKED_DIB *Load(LPCWSTR, SIZE *size, MEDIA_TYPE)
    {
        ++calls;
        lastBox = *size;
        // The markers are not addresses of pictures, so they and null must reach the caller
        // unchanged.
        if (answer == PACKED_DIB_MARKER_1 || answer == PACKED_DIB_MARKER_2 || !answer)
            return answer;
        // Each call makes a new picture of exactly the asked size, so the item that gets it can
        // own it and free it.
        return Image_AllocDib(size->cx, size->cy, 24);
    }
};

// Installs the probe as the process's picture loader for one test.
class ThumbnailLoader {
public:
    explicit ThumbnailLoader(PACKED_DIB *answer)
    {
        // The probe's statics outlive a test and, within one, a loop round, so the count starts
        // again with each loader.
        DecodeProbe::calls = 0;
        DecodeProbe::answer = answer;
        // The global holds the loader as an untyped FARPROC. Nothing checks the signature at
        // compile time, so Load must keep the parameters that the thumbnail code passes.
        QVR_Global::GetGlobal()->m_pfnLoadDib = reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&DecodeProbe::Load));
    }
    // With no loader set, thumbnails are decoded from the file itself, which a later test relies
    // on.
    ~ThumbnailLoader() { QVR_Global::GetGlobal()->m_pfnLoadDib = nullptr; }
};

// A live picture the probe stands for.
PACKED_DIB *const kDecodes = reinterpret_cast<PACKED_DIB *>(uintptr_t(1));

// The item is made with new because a list takes ownership at Append; the caller must not delete
// it afterwards.
CFileItem *NewItem(LPCWSTR path, DWORD kind = FILE_ENTRY_FILE)
{
    auto *item = new CFileItem;
    item->m_strPath = path;
    item->m_nEntryKind = kind;
    return item;
}

// Counts the thumbnail items destroyed.
class CountedThumb : public CThumbItem {
public:
    static inline int gone = 0;
    // Counts only if the list's delete through the base class reaches this destructor, that is, if
    // the base destructor is virtual.
    ~CountedThumb() override { ++gone; }
};

}  // namespace filelist_test

using namespace filelist_test;

class FileListContainer : public ToolkitTest {};

TEST_F(FileListContainer, ItemsAreOwnedInOrderAndRemovedByIndex)
{
    CFileList list;
    for (LPCWSTR path : {u"\\a", u"\\b", u"\\c", u"\\d"})
        ASSERT_TRUE(list.Append(NewItem(path)));
    ASSERT_EQ(list.GetCount(), 4);
    // An index equal to the count and a negative one both give null, so a caller may pass an index
    // it has not checked.
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    EXPECT_TRUE(list.RemoveAt(1));
    // Index 3 was valid a moment ago, but the removal left three items, 0 to 2. Later items move
    // down, so an index kept from before a removal is stale.
    EXPECT_FALSE(list.RemoveAt(3));
    std::u16string order;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString path;
        ASSERT_TRUE(CFileItem::GetPath(&list, &path, list.GetItem(i)));
        order += S(path);
    }
    EXPECT_EQ(order, u"\\a\\c\\d");
    CString untouched(u"x");
    // Without an item there is no path to give, and the call says so by its result.
    EXPECT_FALSE(CFileItem::GetPath(&list, &untouched, nullptr));

    // Set by hand, since no scan ran, to show that emptying the list clears the folder count along
    // with the items.
    list.m_nSubFolders = 2;
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_nSubFolders, 0u);

    // Items go when removed and when their list goes, thumbnail items
    // through the base class (a thumbnail left behind is a leak the
    // sanitizer reports).
    CountedThumb::gone = 0;
    {
        CFileList owner;
        for (int i = 0; i < 2; ++i) {
            auto *thumb = new CountedThumb;
            // Gives the item a real picture, so that destroying the item has something to free.
            thumb->m_pThumbnail = Image_AllocDib(4, 4, 24);
            ASSERT_TRUE(owner.Append(thumb));
        }
        EXPECT_TRUE(owner.RemoveAt(0));
        EXPECT_EQ(CountedThumb::gone, 1);
        EXPECT_EQ(owner.GetCount(), 1);
    }
    // One item went at RemoveAt, the other when the list left its scope: 1 + 1 = 2, and neither
    // was destroyed twice.
    EXPECT_EQ(CountedThumb::gone, 2);
}

TEST_F(FileListContainer, AThumbnailIsDecodedOncePerSize)
{
    ThumbnailLoader loader(kDecodes);
    CThumbItem item;
    item.m_strPath = u"\\My Documents\\a.jpg";
    PACKED_DIB *first = item.GetThumbnail(40, 30);
    ASSERT_TRUE(Dib_IsUsable(first));
    // The same pointer comes back and the count stays at 1: the item keeps its picture and lends
    // it out, so the caller must not free it.
    EXPECT_EQ(item.GetThumbnail(40, 30), first);
    EXPECT_EQ(DecodeProbe::calls, 1);
    EXPECT_EQ(DecodeProbe::lastBox.cx, 40);
    EXPECT_EQ(DecodeProbe::lastBox.cy, 30);

    // The item holds one thumbnail, together with the size it was asked for. Another size means a
    // second decode, and the pointer from the first is not used again from here on.
    PACKED_DIB *second = item.GetThumbnail(20, 10);
    ASSERT_TRUE(Dib_IsUsable(second));
    EXPECT_EQ(DecodeProbe::calls, 2);
    EXPECT_EQ(item.m_nThumbWidth, 20u);
    EXPECT_EQ(item.m_nThumbHeight, 10u);
}

TEST_F(FileListContainer, AFailedDecodeIsNotTriedAgainAtItsSize)
{
    const struct {
        PACKED_DIB *failure;
        // For null, 40 by 30 asks once, its repeat not at all, 60 by 60 asks again and its repeat
        // not: 2 calls. A marker is kept after the first call: 1.
        int callsAfterResize;  // a marker sticks at any size; a 0 is tried again
    } cases[] = {{nullptr, 2}, {PACKED_DIB_MARKER_1, 1}, {PACKED_DIB_MARKER_2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(uintptr_t(c.failure));
        // Made anew in each round, which sets the call count back to 0 and the probe's answer to
        // this round's failure.
        ThumbnailLoader loader(c.failure);
        CThumbItem item;
        item.m_strPath = u"\\My Documents\\broken.jpg";
        EXPECT_EQ(item.GetThumbnail(40, 30), c.failure);
        EXPECT_EQ(item.GetThumbnail(40, 30), c.failure);
        EXPECT_EQ(DecodeProbe::calls, 1);
        EXPECT_EQ(item.GetThumbnail(60, 60), c.failure);
        EXPECT_EQ(item.GetThumbnail(60, 60), c.failure);
        EXPECT_EQ(DecodeProbe::calls, c.callsAfterResize);
    }
    // A 0 tried again at a new size may give a picture after all.
    ThumbnailLoader loader(nullptr);
    CThumbItem item;
    item.m_strPath = u"\\My Documents\\late.jpg";
    EXPECT_EQ(item.GetThumbnail(40, 30), nullptr);
    // The installed loader stays and only its answer changes, as with a file that becomes readable
    // between two requests.
    DecodeProbe::answer = kDecodes;
    PACKED_DIB *picture = item.GetThumbnail(20, 10);
    ASSERT_TRUE(Dib_IsUsable(picture));
    // The width is the newly asked 20, not the 40 of the failed try.
    EXPECT_EQ(picture->header.biWidth, 20);
    EXPECT_EQ(DecodeProbe::calls, 2);
}

TEST_F(FileListContainer, WithoutALoaderTheFileItselfIsDecodedAndMeasured)
{
    device.WriteFile("My Documents/red.gif", SolidGif(64, 32, 0xFF0000));
    CThumbItem item;
    item.m_strPath = u"\\My Documents\\red.gif";
    item.m_nType = MEDIA_TYPE_GIF;
    ASSERT_TRUE(item.ReadInfo());
    EXPECT_EQ(item.m_nWidth, 64u);
    EXPECT_EQ(item.m_nHeight, 32u);
    EXPECT_NE(item.m_nFormat, 0u);

    // The picture keeps its proportions inside the box: 64 by 32 has to be halved to fit a width
    // of 32, which gives 32 by 16.
    PACKED_DIB *thumb = item.GetThumbnail(32, 32);
    ASSERT_TRUE(Dib_IsUsable(thumb));
    EXPECT_EQ(thumb->header.biWidth, 32);
    EXPECT_EQ(thumb->header.biHeight, 16);

    CThumbItem missing;
    missing.m_strPath = u"\\My Documents\\none.gif";
    // A leftover width that the failed read must clear, so that an item does not keep the measures
    // of a file that could not be read.
    missing.m_nWidth = 5;
    EXPECT_FALSE(missing.ReadInfo());
    EXPECT_EQ(missing.m_nWidth, 0u);
    EXPECT_EQ(missing.GetThumbnail(32, 32), nullptr);
}

namespace filelist_test {

// The same folder twice: here as the test device takes it for writing files, below as the scanned
// code sees it. The two must be changed together.
constexpr char kPictures[] = "My Documents/Pics/";
constexpr char16_t kPicturesPath[] = u"\\My Documents\\Pics\\";
// The order matters to the tests that pass a count: with a count of 1 only the first entry is used
// and the scan offers pictures alone.
constexpr MEDIA_TYPE kPictureAndVideo[] = {0x1FFFF, 0x4FFFF};
constexpr MEDIA_TYPE kAnyFile[] = {0x7FFFF};

// The scanned list as "kind:name" words, capture entries as "photo" and
// "video", a thumbnail item's name marked with '+'.
std::string Listed(const CFileList &list)
{
    std::string text;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CFileItem *item = list.GetItem(i);
        if (!text.empty())
            text += ' ';
        // Capture entries leave the loop round here, before the folder's length is cut off a path,
        // which would go wrong on a path shorter than that.
        if (item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO || item->m_nEntryKind == FILE_ENTRY_RECORD_VIDEO) {
            text += item->m_nEntryKind == FILE_ENTRY_TAKE_PHOTO ? "photo" : "video";
            continue;
        }
        std::u16string path = S(item->m_strPath);
        // Drops the folder in front, so "\My Documents\Pics\a.jpg" becomes "a.jpg". The names are
        // narrowed character by character, which holds for the plain ASCII names used here.
        std::string name(path.begin() + std::u16string(kPicturesPath).size(), path.end());
        text += (item->m_nEntryKind == FILE_ENTRY_FOLDER ? "dir:" : "") + name;
        // Asks for the object's real class, since that decides whether an item can show a
        // thumbnail.
        if (dynamic_cast<const CThumbItem *>(item))
            text += '+';
    }
    return text;
}

}  // namespace filelist_test

// Scans run on a device whose filters are the defaults; each test sets the
// creation mode and the compose form's allow words it needs.
class FileListScan : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // The scan sorts files by their extension's media type, so the type table has to be filled
        // before a test scans.
        Media_InitSupportedTypes();
        QVR_Global *global = QVR_Global::GetGlobal();
        // These three words are the open settings: "*" lets every extension through, and both
        // kinds are allowed. Tests narrow them from here.
        global->m_strPickerFilter = u"*";
        global->m_bAllowPicture = TRUE;
        global->m_bAllowVideo = TRUE;
    }
    void TearDown() override
    {
        // The global is put back before the base class tears down what the fixture stands on.
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strPickerFilter.Empty();
        global->m_bAllowPicture = FALSE;
        global->m_bAllowVideo = FALSE;
        ToolkitTest::TearDown();
    }
    // The one byte "x" is enough for most scans: "a.jpg" is listed as a JPEG by its name, without
    // its content being a picture.
    void Write(const std::string &name, const std::string &bytes = "x") const
    {
        device.WriteFile(std::string(kPictures) + name, bytes);
    }
    // Mode 0 is the restricted one, in which the creation filter applies, and 2 the open one. A
    // failing ASSERT only leaves this helper, not the test that called it.
    static void SetRestricted(bool restricted)
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, restricted ? 0 : 2, FALSE));
    }
};

TEST_F(FileListScan, CaptureEntriesFollowTheSettingTheAllowWordsAndTheSensor)
{
    Write("a.jpg");
    // Bit 1 of the setting offers the photo entry and bit 2 the video entry, so 3 offers both.
    // Each row then takes one condition away, and the file a.jpg must stay listed in all of them.
    const struct {
        DWORD captureBits;
        BOOL allowPicture, allowVideo, sensor;
        int count;
        const char *expected;
    } cases[] = {
        {3, TRUE, TRUE, TRUE, 2, "photo video a.jpg+"},
        {1, TRUE, TRUE, TRUE, 2, "photo a.jpg+"},
        {2, TRUE, TRUE, TRUE, 2, "video a.jpg+"},
        {3, FALSE, TRUE, TRUE, 2, "video a.jpg+"},
        {3, TRUE, FALSE, TRUE, 2, "photo a.jpg+"},
        {3, TRUE, TRUE, FALSE, 2, "a.jpg+"},
        {0, TRUE, TRUE, TRUE, 2, "a.jpg+"},
        {3, TRUE, TRUE, TRUE, 1, "a.jpg+"},  // only a picture-and-video pick offers capture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.captureBits << c.allowPicture << c.allowVideo << c.sensor << c.count);
        Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, c.captureBits, FALSE);
        // Stays 1 for all rows, so that the sensor type decides: with type 0 both capture entries
        // disappear.
        Config_SetDword(SETTING_DWORD_NEED_JUDGE_CAMERA_SENSOR, 1, FALSE);
        Config_SetDword(SETTING_DWORD_CAMERA_SENSOR_TYPE, c.sensor ? 1 : 0, FALSE);
        QVR_Global::GetGlobal()->m_bAllowPicture = c.allowPicture;
        QVR_Global::GetGlobal()->m_bAllowVideo = c.allowVideo;
        CFileList list;
        int found = list.ScanFolder(kPicturesPath, kPictureAndVideo, c.count, FALSE, FALSE);
        EXPECT_EQ(Listed(list), c.expected);
        // The returned number includes the capture entries, not just the files found.
        EXPECT_EQ(found, list.GetCount());
        for (int i = 0; i < list.GetCount(); ++i) {
            const CFileItem *item = list.GetItem(i);
            if (item->m_nEntryKind != FILE_ENTRY_FILE) {
                // Capture entries are not files, so code that looks at the type must be ready for
                // 0.
                EXPECT_EQ(item->m_nType, 0u);
            }
        }
    }
}

TEST_F(FileListScan, AMissingFolderIsCreatedOnlyWhenAsked)
{
    // Only the photo entry is offered, so a scan that finds no file still lists exactly one item.
    Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 1, FALSE);
    CFileList list;
    // A missing folder is no failure: the scan returns 1 for the photo entry and leaves the disk
    // as it was.
    EXPECT_EQ(list.ScanFolder(u"\\My Documents\\New", kPictureAndVideo, 2, TRUE, FALSE), 1);
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\New"), INVALID_FILE_ATTRIBUTES);

    // Both missing levels are created in one call. The result is again 1, not 2, since a scan
    // empties the list before filling it.
    EXPECT_EQ(list.ScanFolder(u"\\My Documents\\New\\Deeper", kPictureAndVideo, 2, TRUE, TRUE), 1);
    EXPECT_EQ(Listed(list), "photo");
    DWORD attributes = GetFileAttributesW(u"\\My Documents\\New\\Deeper");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    // A plain file stands where the parent folder would have to be, so the folder cannot be
    // created and the scan gives -1.
    device.WriteFile("My Documents/plain", "x");
    EXPECT_EQ(list.ScanFolder(u"\\My Documents\\plain\\Sub", kPictureAndVideo, 2, TRUE, TRUE), -1);
    // No type list, or a count of 0, is refused with -1, which keeps it apart from 0 for a folder
    // with nothing to offer.
    EXPECT_EQ(list.ScanFolder(kPicturesPath, nullptr, 2, TRUE, TRUE), -1);
    EXPECT_EQ(list.ScanFolder(kPicturesPath, kAnyFile, 0, TRUE, TRUE), -1);
}

TEST_F(FileListScan, FilesByKindThenSubFoldersInSearchOrder)
{
    for (const char *name : {"b.3gp", "a.jpg", "c.txt", "d.amr", "e.unknownext"})
        Write(name);
    // Zeta is made before Alpha but listed after it, so the expected order does not come from the
    // order of creation.
    Write("Zeta/x.jpg");
    Write("Alpha/y.jpg");
    // The any-file entry comes second here and still decides: the result is the same as for
    // kAnyFile alone.
    const MEDIA_TYPE soundThenAny[] = {0x2FFFF, 0x7FFFF};
    const struct {
        const MEDIA_TYPE *types;
        int count;
        BOOL subFolders;
        const char *expected;
        DWORD folders;
    } cases[] = {
        {kPictureAndVideo, 2, TRUE, "a.jpg+ b.3gp+ dir:Alpha dir:Zeta", 2},
        {kPictureAndVideo, 2, FALSE, "a.jpg+ b.3gp+", 0},
        // Any file: a picture is a plain item; an extension no one knows is
        // offered too, as the picker filter "*" allows it.
        {kAnyFile, 1, FALSE, "a.jpg b.3gp c.txt d.amr e.unknownext", 0},
        {soundThenAny, 2, FALSE, "a.jpg b.3gp c.txt d.amr e.unknownext", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        CFileList list;
        list.ScanFolder(kPicturesPath, c.types, c.count, c.subFolders, FALSE);
        EXPECT_EQ(Listed(list), c.expected);
        // Folders are counted only when they are asked for; the rows without them expect 0
        // although both folders exist.
        EXPECT_EQ(list.m_nSubFolders, c.folders);
    }

    CFileList list;
    // The count of 1 cuts the pair down to its first entry, so b.3gp is not offered and a.jpg is
    // the single item.
    list.ScanFolder(kPicturesPath, kPictureAndVideo, 1, FALSE, FALSE);
    ASSERT_EQ(list.GetCount(), 1);
    const CFileItem *item = list.GetItem(0);
    EXPECT_EQ(item->m_nType, MEDIA_TYPE_JPEG);
    // The size comes from the file, which holds the single byte "x".
    EXPECT_EQ(item->m_nSize, 1u);
    EXPECT_NE(item->m_ftLastWrite.dwHighDateTime, 0u);
    EXPECT_TRUE(item->m_bUsable);
}

TEST_F(FileListScan, ARestrictedScanKeepsWholeFilterEntriesOnly)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(u".jpg;.txt;"), FALSE));
    // "b.jp" and "c.t" have extensions that are only the beginning of a filter entry, "d.JPG"
    // differs in case, and "e.gif" is not in the filter at all.
    for (const char *name : {"a.jpg", "b.jp", "c.t", "d.JPG", "e.gif"})
        Write(name);
    SetRestricted(false);
    CFileList list;
    list.ScanFolder(kPicturesPath, kAnyFile, 1, FALSE, FALSE);
    // In the open mode the creation filter is set but has no effect, so all five files are listed.
    EXPECT_EQ(Listed(list), "a.jpg b.jp c.t d.JPG e.gif");

    SetRestricted(true);
    list.ScanFolder(kPicturesPath, kAnyFile, 1, FALSE, FALSE);
    // Only whole entries match, and case does not matter here: ".JPG" passes for ".jpg;", while
    // ".jp" does not.
    EXPECT_EQ(Listed(list), "a.jpg d.JPG");
    list.ScanFolder(kPicturesPath, kPictureAndVideo, 2, FALSE, FALSE);
    EXPECT_EQ(Listed(list), "a.jpg+ d.JPG+");
}

TEST_F(FileListScan, ProtectedFilesByStateAndMode)
{
    // The files are written with real picture data, and three of the four are then marked as
    // protected; plain.jpg is left unmarked for comparison.
    for (const char *name : {"plain.jpg", "locked.jpg", "free.jpg", "spent.jpg"})
        Write(name, SolidGif(4, 4, 0xFF));
    Test_MarkDrmFile(u"\\My Documents\\Pics\\locked.jpg", -1, -1, 0);
    Test_MarkDrmFile(u"\\My Documents\\Pics\\free.jpg", -1, -1, -1);
    Test_MarkDrmFile(u"\\My Documents\\Pics\\spent.jpg", -1, 0, -1);

    SetRestricted(false);
    CFileList list;
    list.ScanFolder(kPicturesPath, kPictureAndVideo, 2, FALSE, FALSE);
    // locked.jpg is left out even in the open mode, while spent.jpg is listed but not usable. The
    // check stops the test on a mismatch because the loop below reads three items by index.
    ASSERT_EQ(Listed(list), "free.jpg+ plain.jpg+ spent.jpg+");
    // In the listed order: free, plain, spent. Both protected files have state 3, so the state
    // alone does not tell whether a file can be used.
    const struct {
        DWORD state;
        BOOL usable;
    } expected[] = {{3, TRUE}, {0, TRUE}, {3, FALSE}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetItem(i)->m_nDrmState, expected[i].state) << i;
        EXPECT_EQ(list.GetItem(i)->m_bUsable, expected[i].usable) << i;
    }

    SetRestricted(true);
    list.ScanFolder(kPicturesPath, kPictureAndVideo, 2, FALSE, FALSE);
    // The restricted mode drops protected files altogether, including free.jpg, which was usable
    // above.
    EXPECT_EQ(Listed(list), "plain.jpg+");
}

namespace filelist_test {

CFileItem *Dated(LPCWSTR path, DWORD kind, DWORD size, DWORD high, DWORD low)
{
    CFileItem *item = NewItem(path, kind);
    item->m_nSize = size;
    // FILETIME holds the low word first, while this helper takes the high word first, so the two
    // change places here.
    item->m_ftLastWrite = FILETIME{low, high};
    return item;
}

// Paths of the list after its leading entries, '|'-separated.
std::u16string Order(const CFileList &list)
{
    std::u16string order;
    // A capture entry has an empty path and adds just its '|', which is why the sorted texts below
    // begin with "||".
    for (int i = 0; i < list.GetCount(); ++i)
        order += S(list.GetItem(i)->m_strPath) + u"|";
    return order;
}

}  // namespace filelist_test

TEST_F(FileListContainer, SortKeepsCaptureEntriesAndGroupsFolders)
{
    // Names compare without regard to case, so C comes after b. Folders stand before files when
    // ascending and after them when descending, and the two groups do not mix.
    const struct {
        int key;
        BOOL ascending;
        const char16_t *expected;
    } cases[] = {
        {FILE_SORT_NAME, TRUE, u"||Y|Z|a|b|C|"},
        {FILE_SORT_NAME, FALSE, u"||C|b|a|Z|Y|"},
        // Equal sizes and dates order by path in the same direction.
        {FILE_SORT_SIZE, TRUE, u"||Y|Z|C|a|b|"},
        {FILE_SORT_SIZE, FALSE, u"||b|a|C|Z|Y|"},
        // Dates by high word first; folders by date too.
        {FILE_SORT_DATE, TRUE, u"||Z|Y|b|C|a|"},
        {FILE_SORT_DATE, FALSE, u"||a|C|b|Y|Z|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << c.ascending);
        CFileList list;
        list.Append(NewItem(u"", FILE_ENTRY_TAKE_PHOTO));
        list.Append(NewItem(u"", FILE_ENTRY_RECORD_VIDEO));
        list.Append(Dated(u"b", FILE_ENTRY_FILE, 10, 0, 5));
        list.Append(Dated(u"Z", FILE_ENTRY_FOLDER, 0, 0, 1));
        // The newest file although its low word is 0: the high word 1 outweighs the low 5 of b and
        // C, which tie on date and so go by path.
        list.Append(Dated(u"a", FILE_ENTRY_FILE, 10, 1, 0));
        list.Append(Dated(u"C", FILE_ENTRY_FILE, 5, 0, 5));
        list.Append(Dated(u"Y", FILE_ENTRY_FOLDER, 0, 0, 9));
        EXPECT_TRUE(list.Sort(c.key, c.ascending));
        EXPECT_EQ(Order(list), c.expected);
        // The capture entries keep the first two places and their own order in both directions.
        EXPECT_EQ(list.GetItem(0)->m_nEntryKind, DWORD(FILE_ENTRY_TAKE_PHOTO));
        EXPECT_EQ(list.GetItem(1)->m_nEntryKind, DWORD(FILE_ENTRY_RECORD_VIDEO));
    }
}

TEST_F(FileListContainer, TheHideListCountsOnlyEndedEntries)
{
    // An entry counts only if a ';' ends it, and case is ignored: "\p\b.JPG;" removes B.jpg, but
    // without the ';' it removes nothing. In the third row only a.jpg is ended, so B.jpg stays.
    const struct {
        const char16_t *hide;
        const char16_t *left;
    } cases[] = {
        {u"\\p\\b.JPG", u"|\\P\\a.jpg|\\P\\B.jpg|"},
        {u"\\p\\b.JPG;", u"|\\P\\a.jpg|"},
        {u"\\P\\a.jpg;\\P\\B.jpg", u"|\\P\\B.jpg|"},
        {u";;", u"|\\P\\a.jpg|\\P\\B.jpg|"},
        {u"", u"|\\P\\a.jpg|\\P\\B.jpg|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << S(CString(c.hide)).size());
        CFileList list;
        // Its path is empty, so the row ";;" also shows that an empty hide entry does not match
        // it.
        list.Append(NewItem(u"", FILE_ENTRY_TAKE_PHOTO));
        list.Append(NewItem(u"\\P\\a.jpg"));
        list.Append(NewItem(u"\\P\\B.jpg"));
        list.RemoveFiltered(c.hide);
        EXPECT_EQ(Order(list), c.left);
    }
}

TEST_F(FileListContainer, MessagePartsAreSizedByFileExceptPlainText)
{
    // Each file has its own length, so a size in the result tells which file it was read from.
    device.WriteFile("Parts/pic.jpg", std::string(100, 'p'));
    device.WriteFile("Parts/note.txt", std::string(50, 't'));
    device.WriteFile("Parts/page.htm", std::string(40, 'h'));
    device.WriteFile("Parts/clip.3gp", std::string(30, 'v'));
    device.WriteFile("secret.amr", std::string(20, 's'));
    CMsgContent content;
    // The part's own sizes differ from the files' lengths to show which is used. Three parts must
    // drop out: gone.amr has no file, "*.jpg" would match pic.jpg if taken as a search pattern,
    // and ".." names a folder.
    const struct {
        const char16_t *name;
        MEDIA_TYPE type;
        int originalSize, forwardLock;
    } parts[] = {
        {u"pic.jpg", MEDIA_TYPE_JPEG, 1, 1},  {u"note.txt", MEDIA_TYPE_TEXT, 7, 0},
        {u"page.htm", MEDIA_TYPE_HTML, 3, 0}, {u"gone.amr", MEDIA_TYPE_AMR, 9, 0},
        {u"clip.3gp", MEDIA_TYPE_3GPP, 2, 0}, {u"*.jpg", MEDIA_TYPE_JPEG, 1, 0},
        {u"..", MEDIA_TYPE_AMR, 1, 0},
    };
    for (const auto &p : parts) {
        MMS_PART *part = content.AddPart(p.name, p.type);
        ASSERT_NE(part, nullptr);
        part->originalSize = p.originalSize;
        part->forwardLock = p.forwardLock;
    }
    CFileList list;
    // This item must be gone afterwards: the expected items start at index 0 with pic.jpg.
    list.Append(NewItem(u"\\old"));
    EXPECT_EQ(list.AddMessageParts(nullptr, u"\\Parts", 0), -1);
    // Seven parts less the three that name no file give 4.
    ASSERT_EQ(list.AddMessageParts(&content, u"\\Parts", 0), 4);
    // The text part shows its own 7 rather than the file's 50, while the page shows the file's 40
    // and not its own 3. Picture and video become thumbnail items.
    const struct {
        const char16_t *path;
        DWORD size;
        bool thumb;
        DWORD forwardLock;
    } expected[] = {
        {u"\\Parts\\pic.jpg", 100, true, 1},
        {u"\\Parts\\note.txt", 7, false, 0},
        {u"\\Parts\\page.htm", 40, false, 0},
        {u"\\Parts\\clip.3gp", 30, true, 0},
    };
    for (int i = 0; i < 4; ++i) {
        const CFileItem *item = list.GetItem(i);
        EXPECT_EQ(S(item->m_strPath), expected[i].path);
        EXPECT_EQ(item->m_nSize, expected[i].size) << i;
        EXPECT_EQ(dynamic_cast<const CThumbItem *>(item) != nullptr, expected[i].thumb) << i;
        EXPECT_EQ(item->m_nForwardLock, expected[i].forwardLock) << i;
        // The skipped gone.amr was part 3, so the fourth item, clip.3gp, is part 4; the first
        // three keep their index.
        EXPECT_EQ(item->m_nType, parts[i == 3 ? 4 : i].type) << i;
        EXPECT_NE(item->m_ftLastWrite.dwHighDateTime, 0u) << i;
    }
}

TEST(FolderFilter, EntriesAreMatchedWhole)
{
    // ".gz;" must not match the end of ".tar.gz;", nor ".jp;" the beginning of ".jpg;". Unlike the
    // scan's check, case counts here. The empty entry before a leading ';' is dropped.
    const struct {
        const char16_t *list, *filter, *expected;
    } intersect[] = {
        {u".gz;.jpg;", u".tar.gz;.jpg;", u".jpg;"},
        {u".jp;.jpg;.png", u".jpg;.png;", u".jpg;"},  // a last entry without ';' is none
        {u".JPG;.gif;", u".jpg;.gif;", u".gif;"},      // letters as written
        {u".jpg;", u".jpg", u""},
        {u";.amr;", u";.amr;", u".amr;"},
    };
    for (const auto &c : intersect) {
        // The old text shows that the result replaces what was in the string instead of being
        // added to it.
        CString out(u"old");
        ASSERT_TRUE(Filter_Intersect(c.list, c.filter, &out));
        EXPECT_EQ(S(out), c.expected) << S(CString(c.list)).size();
    }
    // The first list is taken out of the second. Here a last entry without ';' is kept, as ".txt"
    // shows, and the '*' is dropped: "*.jpg;" becomes ".jpg;" and a lone "*" becomes empty.
    const struct {
        const char16_t *items, *list, *expected;
    } subtract[] = {
        {u".exe;.gz;", u".tar.gz;.exe;.jpg;", u".tar.gz;.jpg;"},
        {u".exe;", u"*.jpg;*.exe;.txt", u".jpg;.txt"},
        {u"", u"*", u""},
    };
    for (const auto &c : subtract) {
        CString out;
        ASSERT_TRUE(Filter_Subtract(c.items, c.list, &out));
        EXPECT_EQ(S(out), c.expected);
    }
    // Without a string to write to, both calls return FALSE.
    EXPECT_FALSE(Filter_Intersect(u"", u"", nullptr));
    EXPECT_FALSE(Filter_Subtract(u"", u"", nullptr));
}

class FolderFilterSettings : public ToolkitTest {
protected:
    void TearDown() override
    {
        // The picker filter lives in the global, not in the fixture, so it is emptied here for the
        // tests that follow.
        QVR_Global::GetGlobal()->m_strPickerFilter.Empty();
        ToolkitTest::TearDown();
    }
};

TEST_F(FolderFilterSettings, AnyFileStandsForTheCreationFilterLessHiddenEntries)
{
    // The entries overlap on purpose: .exe is both allowed and hidden, and .png is an image entry
    // that the creation filter lacks.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(u".jpg;.exe;.txt;.amr;"), FALSE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_PICKER_HIDE_FILTER, CString(u".exe;"), FALSE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_IMAGE_FILTER, CString(u".jpg;.png;"), FALSE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_AUDIO_FILTER, CString(u".amr;"), FALSE));
    // "*" gives the creation filter less .exe. A picker list keeps its own order and loses .exe as
    // hidden and .doc as not in the creation filter. An empty picker filter gives nothing. In the
    // last row .png falls away.
    const struct {
        const char16_t *picker;
        MEDIA_TYPE type;
        const char16_t *expected;
    } cases[] = {
        {u"*", 0x7FFFF, u".jpg;.txt;.amr;"},
        {u".txt;.exe;.doc;.jpg;", 0x7FFFF, u".txt;.jpg;"},
        {u"", 0x7FFFF, u""},
        // Media kinds: every media filter, as far as the creation filter goes.
        {u"*", 0x1FFFF, u".amr;.jpg;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(S(CString(c.picker)).size());
        QVR_Global::GetGlobal()->m_strPickerFilter = c.picker;
        CString out;
        ASSERT_TRUE(Media_BuildFolderFilter(c.type, &out));
        EXPECT_EQ(S(out), c.expected);
    }
}
