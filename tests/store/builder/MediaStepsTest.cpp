// The shared steps on their own: texts rewritten as UTF-16 with CR LF,
// pictures shrunk and halved to fit, the slide duration rule and the lease
// a library call takes of its process.
#include <filesystem>

#include "BuilderFixture.h"
#include "core/files/FileUtils.h"
#include "media/ImageDispatch.h"
#include "platform/testing.h"
#include "store/MediaSteps.h"

namespace builder_test {
namespace {

constexpr LPCWSTR kParts = u"\\My Documents\\parts\\";

class MediaSteps : public BuilderTest {
protected:
    void SetUp() override { device.WriteFile("My Documents/parts/.keep", ""); }

    static SIZE PictureSize(const CString &path)
    {
        SIZE size{};
        EXPECT_TRUE(Image_GetFileInfo(path, &size, nullptr, MEDIA_TYPE_JPEG));
        return size;
    }
};

TEST_F(MediaSteps, TextsBecomeUtf16LittleEndianWithCrLf)
{
    const std::string le("\xFF\xFE" "a\0\n\0", 6);
    // A lone LF gains a CR and a CR LF stays one pair, but a lone CR is left alone. So the UTF-8
    // row becomes the mark and nine UTF-16 units, 2 + 9 * 2 = 20 bytes. Text that is already
    // UTF-16 LE keeps even its lone LF and still counts as a success.
    const struct {
        const char *name;
        std::string bytes;
        int bom;
        BOOL result;
        std::string after;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" "a\nb\r\nc\r\xC3\xA9", TEXT_BOM_UTF8, TRUE,
         std::string("\xFF\xFE" "a\0\r\0\n\0b\0\r\0\n\0c\0\r\0\xE9\0", 20)},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\n\x04\x10", 8), TEXT_BOM_UTF16BE, TRUE,
         std::string("\xFF\xFE" "a\0\r\0\n\0\x10\x04", 10)},
        {"UTF-16 LE stays as it is", le, TEXT_BOM_UTF16LE, TRUE, le},
        {"no mark", "plain\n", TEXT_BOM_NONE, FALSE, "plain\n"},
        {"empty UTF-8", "\xEF\xBB\xBF", TEXT_BOM_UTF8, TRUE, "\xFF\xFE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string path = Put("t.txt", c.bytes);
        ASSERT_EQ(File_GetTextBom(path.c_str()), c.bom);
        EXPECT_EQ(Text_RewriteUcs2(path.c_str(), c.bom), c.result);
        EXPECT_EQ(device.ReadFile("My Documents/in/t.txt"), c.after);
    }
}

TEST_F(MediaSteps, TextWorkCopyLivesInAFolderOfItsOwn)
{
    const std::u16string source = Put("n.txt", "\xEF\xBB\xBFhi");
    CString path;
    {
        // Both copies of one source are alive at once. Their file names are built from the same
        // name, so the paths can differ only by their folders.
        CTextWorkCopy first, second;
        ASSERT_EQ(first.Make(source.c_str()), MEDIA_STEP_OK);
        ASSERT_EQ(second.Make(source.c_str()), MEDIA_STEP_OK);
        // Kept outside the block, because first is destroyed at its end and takes its file with
        // it.
        path = first.Path();
        EXPECT_NE(S(first.Path()), S(second.Path()));
        EXPECT_TRUE(S(path).ends_with(u"\\n_temp.txt"));
        EXPECT_EQ(first.Reencode(), MEDIA_STEP_OK);
        EXPECT_EQ(device.ReadFile(HostRelative(S(path))), std::string("\xFF\xFEh\0i\0", 6));
        EXPECT_EQ(device.ReadFile("My Documents/in/n.txt"), "\xEF\xBB\xBFhi");
    }
    EXPECT_FALSE(File_Exists(path));

    CTextWorkCopy missing;
    EXPECT_EQ(missing.Make(u"\\My Documents\\in\\none.txt"), MEDIA_STEP_NO_COPY);
    // Make succeeds on an unmarked text and only Reencode reports the missing mark, so a caller
    // can tell such a text from a file that could not be copied.
    CTextWorkCopy plain;
    ASSERT_EQ(plain.Make(Put("p.txt", "no mark").c_str()), MEDIA_STEP_OK);
    EXPECT_EQ(plain.Reencode(), MEDIA_STEP_NO_MARK);
}

TEST_F(MediaSteps, PicturesAreHalvedUntilTheyFit)
{
    // A 640 x 480 picture of noise is about 350 KB; each halving divides it
    // by five or more (about 50 KB, 5 KB, 1 KB).
    const std::u16string source = PutNoiseJpeg("big.jpg", 640, 480);
    // The rows that may halve show where it stops: 60000 bytes are met at 320 wide, 20000 at 160
    // and 3000 at 80. Three halvings are the most, so with room for 1500 the picture ends at 80
    // wide and the step reports failure. A failed step still leaves its last copy behind.
    const struct {
        const char *name;
        DWORD room;
        BOOL mayHalve;
        int result;
        LONG width;
    } cases[] = {
        {"fits", 4000000, FALSE, MEDIA_STEP_OK, 640},
        {"too large, no halving", 60000, FALSE, MEDIA_STEP_TOO_LARGE, 640},
        {"one halving", 60000, TRUE, MEDIA_STEP_OK, 320},
        {"two halvings", 20000, TRUE, MEDIA_STEP_OK, 160},
        {"three halvings", 3000, TRUE, MEDIA_STEP_OK, 80},
        {"not even three", 1500, TRUE, MEDIA_STEP_NOT_SHRUNK, 80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CString copy;
        EXPECT_EQ(Media_PreparePicture(source.c_str(), kParts, c.room, c.mayHalve, nullptr, &copy), c.result);
        EXPECT_EQ(PictureSize(copy).cx, c.width);
        EXPECT_EQ(S(copy).rfind(kParts, 0), 0u);
        EXPECT_EQ(Media_FitsIn(c.room, File_GetSize(copy)), c.result == MEDIA_STEP_OK);
        File_Delete(copy);
    }
    EXPECT_EQ(PictureSize(CString(source.c_str())).cx, 640);
}

TEST_F(MediaSteps, ProtectedPicturesAreNeverReencoded)
{
    SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1);
    SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 0);   // 160 x 120
    // Both pictures are larger than the default resolution. The plain one must come out 160 wide
    // although it has plenty of room and halving is off, so this resize depends on neither.
    const std::u16string plain = PutNoiseJpeg("plain.jpg", 320, 240);
    const std::u16string locked = PutNoiseJpeg("locked.jpg", 320, 240);
    Test_MarkDrmFile(locked.c_str(), -1, -1, -1);
    const std::string lockedBytes = device.ReadFile("My Documents/in/locked.jpg");

    CString copy;
    ASSERT_EQ(Media_PreparePicture(plain.c_str(), kParts, 4000000, FALSE, nullptr, &copy), MEDIA_STEP_OK);
    EXPECT_EQ(PictureSize(copy).cx, 160);
    ASSERT_EQ(Media_PreparePicture(locked.c_str(), kParts, 4000000, TRUE, nullptr, &copy), MEDIA_STEP_OK);
    EXPECT_EQ(device.ReadFile(HostRelative(S(copy))), lockedBytes);
    // Even with halving allowed, a locked picture that does not fit is reported as too large and
    // not as one that could not be shrunk, and its copy stays byte for byte the same.
    ASSERT_EQ(Media_PreparePicture(locked.c_str(), kParts, 1500, TRUE, nullptr, &copy), MEDIA_STEP_TOO_LARGE);
    EXPECT_EQ(device.ReadFile(HostRelative(S(copy))), lockedBytes);
}

// A folder where the store's database belongs: no session logs on. A lease
// that fails takes back the global object it made, asked to or not; one the
// process had before stays.
TEST_F(MediaSteps, ALeaseThatCannotLogOnLeavesTheProcessAsItWas)
{
    QVR_Global::DestroyGlobal();
    // The directory cannot be created while a file of that name is there.
    std::filesystem::remove(device.Root() + "/store.db");
    ASSERT_TRUE(std::filesystem::create_directory(device.Root() + "/store.db"));
    for (BOOL destroyMadeGlobal : {FALSE, TRUE}) {
        CProcessLease lease;
        EXPECT_FALSE(lease.Begin(destroyMadeGlobal));
        EXPECT_EQ(lease.Session(), nullptr);
        // The lease is still alive here, so Begin itself must have removed the object; the
        // destructor has not run yet.
        EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr) << destroyMadeGlobal;
    }
    QVR_Global *before = QVR_Global::GetGlobal();
    CProcessLease lease;
    // Now the object existed before, so even a lease asked to destroy what it made has to leave
    // it.
    EXPECT_FALSE(lease.Begin(TRUE));
    EXPECT_EQ(QVR_Global::PeekGlobal(), before);
}

TEST_F(MediaSteps, SlideDurationFollowsTheRequestOrTheLongestMedium)
{
    SetDword(SETTING_DWORD_SLIDE_DURATION, 1000);   // raised to 2000
    SetDword(SETTING_DWORD_MAX_DURATION, 9000);
    int lo = 0, hi = 0;
    Slide_GetDurationBounds(&lo, &hi);
    EXPECT_EQ(lo, 2000);
    EXPECT_EQ(hi, 9000);

    device.WriteFile("My Documents/parts/s.wav", Wav(7000));
    MMS_PART sound{};
    MmsPart_Init(&sound);
    MmsPart_SetFile(&sound, MEDIA_TYPE_WAV, u"s.wav");
    MMS_SLIDE_MEDIA audio{0, 0, 0, &sound, nullptr};
    MMS_SLIDE slide{};
    MmsSlide_Init(&slide);
    slide.media[SLIDE_SLOT_AUDIO] = &audio;
    // A request within the bounds is used even if it shortens the slide, and 2000 itself is
    // accepted. 0 and 9001 fall outside, so the longer of the current duration and the measured
    // 7000 ms is used: 3000 becomes 7000, 8000 stays.
    const struct {
        int current, requested, expected;
    } cases[] = {
        {3000, 5000, 5000},   // within the bounds: taken as it is
        {3000, 2000, 2000},
        {3000, 0, 7000},      // measured
        {3000, 9001, 7000},
        {8000, 0, 8000},      // a longer slide stays longer
    };
    for (const auto &c : cases) {
        slide.duration = c.current;
        Slide_ApplyDuration(&slide, kParts, c.requested);
        EXPECT_NEAR(slide.duration, c.expected, 30) << c.current << " " << c.requested;
    }
    // audio and sound live on the stack, so the slide lets go of them first, and the part is
    // released with MmsPart_Free and not with MmsPart_Delete, which goes with MmsPart_New.
    slide.media[SLIDE_SLOT_AUDIO] = nullptr;
    MmsPart_Free(&sound);
}

}  // namespace
}  // namespace builder_test
