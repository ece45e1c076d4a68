/*
 * Checks the lookups between file extensions, MIME content types and media type codes, together
 * with the settings that switch extension rows on and off. The media tests share MEDIA_EXT_TABLE,
 * a process-wide table whose rows carry a supported flag, so the fixture puts the flags and the
 * related globals back around each test. A test either clears a flag by row index or stores filter
 * strings and lets Media_InitSupportedTypes work the flags out, and then compares what the lookups
 * answer. Larger sets of inputs sit in local tables run by a loop that puts the case index in the
 * failure trace. The string test at the end needs neither the device nor the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/framework/Global.h"
#include "core/media/MediaTypes.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// Index of the string setting that holds the hidden extensions. The cases below show it narrowing
// the "*" picker filter, while an extension listed by name in the filter stays allowed even if it
// is hidden too.
constexpr int kPickerHide = 14;
// Index of the string setting for the fifth filter list, the one SetFilters takes as player. It
// can name video extensions as well as sound ones.
constexpr int kPlayerFilter = 16;

// Rows looked at by index.
constexpr int kRowJpg = 0;
constexpr int kRowJpeg = 1;
constexpr int kRowGif = 2;
constexpr int kRowPng = 3;
constexpr int kRowTxt = 20;
constexpr int kRowMp4Video = 27;
constexpr int kRowVideo3gp = 28;
constexpr int kRowWmv = 30;
constexpr int kRowSound3gp = 34;

void SetAllSupported(uint32_t value)
{
    // The loop variable has to be a reference, because the flags of the table itself must change.
    for (MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE)
        row.supported = value;
}

// The tables are process-wide: every test starts and ends with every row
// supported and an empty picker filter.
class MediaTypes : public DeviceTest {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Restores state held in memory and nothing else: strings written through SetPicker or
    // SetFilters stay in the settings, so a test that depends on a setting has to write it itself.
    static void Reset()
    {
        SetAllSupported(1);
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strPickerFilter.Empty();
        // The flag needs an explicit reset because Media_InitSupportedTypes refreshes it only
        // while it is set. Once a test has driven it to FALSE, no later filter would bring it
        // back.
        global->m_bMediaFlag1 = TRUE;
    }
    // The two halves live in different places: the filter is a field of the global object, the
    // hidden list a stored setting. A failing ASSERT_TRUE leaves this helper but not the calling
    // test, which runs on with the failure recorded.
    static void SetPicker(LPCWSTR filter, LPCWSTR hidden)
    {
        QVR_Global::GetGlobal()->m_strPickerFilter = filter;
        ASSERT_TRUE(Config_SetString(kPickerHide, hidden, TRUE));
    }
    // Writes the five lists together, so nothing from an earlier call survives. The row flags do
    // not change until Media_InitSupportedTypes runs, whereas Media_FiltersHaveVideo reads the new
    // strings directly.
    static void SetFilters(LPCWSTR image, LPCWSTR audio, LPCWSTR video, LPCWSTR pim, LPCWSTR player)
    {
        ASSERT_TRUE(Config_SetString(SETTING_STRING_IMAGE_FILTER, image, TRUE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_AUDIO_FILTER, audio, TRUE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDEO_FILTER, video, TRUE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_PIM_FILTER, pim, TRUE));
        ASSERT_TRUE(Config_SetString(kPlayerFilter, player, TRUE));
    }
};

// Matching ignores case, and a dot in a folder name is not taken for the start of the extension:
// in \My Documents\x.y\song.Mp3D it is .Mp3D that decides. A null path, an empty one and one
// without an extension all give the unknown type.
TEST_F(MediaTypes, TypeFromExtension)
{
    struct {
        LPCWSTR path;
        BOOL onlySupported;
        MEDIA_TYPE type;
    } cases[] = {
        {u"a.JPG", TRUE, MEDIA_TYPE_JPEG},
        {u"\\My Documents\\x.y\\song.Mp3D", TRUE, MEDIA_TYPE_MP3},
        {u"clip.3gp", TRUE, MEDIA_TYPE_3GPP},   // the video row comes first
        {u"clip.mp4", FALSE, MEDIA_TYPE_MP4},
        {u"page.htm", TRUE, MEDIA_TYPE_HTML},
        {u"card.vcf", TRUE, MEDIA_TYPE_VCARD},
        {u"noextension", TRUE, MEDIA_TYPE_UNKNOWN},
        {u"", TRUE, MEDIA_TYPE_UNKNOWN},
        {nullptr, TRUE, MEDIA_TYPE_UNKNOWN},
        {u"archive.zip", TRUE, MEDIA_TYPE_UNKNOWN},   // empty picker filter
    };
    for (const auto &c : cases) {
        // The index comes from the element's address, which works because c is a reference into
        // the array; with a copy the subtraction would be meaningless.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(Media_TypeFromExtension(c.path, c.onlySupported), c.type);
    }
}

TEST_F(MediaTypes, UnsupportedRowsAreSkippedOnlyWhenAsked)
{
    // Two rows carry .3gp, at 28 for video and 34 for sound. With row 28 off, a search for
    // supported rows moves on to row 34 and answers sound, while a search that ignores the flag
    // still stops at row 28.
    MEDIA_EXT_TABLE[kRowVideo3gp].supported = 0;
    EXPECT_EQ(Media_TypeFromExtension(u"clip.3gp", TRUE), MEDIA_TYPE_3GPP_SOUND);
    EXPECT_EQ(Media_TypeFromExtension(u"clip.3gp", FALSE), MEDIA_TYPE_3GPP);

    // With no supported row left the extension is an other attachment or nothing.
    MEDIA_EXT_TABLE[kRowSound3gp].supported = 0;
    EXPECT_EQ(Media_TypeFromExtension(u"clip.3gp", TRUE), MEDIA_TYPE_UNKNOWN);
    // With everything allowed, an extension whose rows are all unsupported is treated like one the
    // table does not know, so the same path turns from unknown into an attachment.
    SetPicker(u"*", u"");
    EXPECT_EQ(Media_TypeFromExtension(u"clip.3gp", TRUE), MEDIA_TYPE_ATTACHMENT);
}

// Type and permission are separate answers and can disagree. Under "*" a name without an extension
// is allowed although its type is unknown, and under ".zip;" a.jpg keeps its JPEG type although it
// is not allowed.
TEST_F(MediaTypes, OtherAttachmentsFollowThePickerFilter)
{
    struct {
        LPCWSTR filter;
        LPCWSTR hidden;
        LPCWSTR path;
        MEDIA_TYPE type;
        BOOL allowed;
    } cases[] = {
        {u"*", u"", u"data.xyz", MEDIA_TYPE_ATTACHMENT, TRUE},
        {u"*", u".exe;.dll;", u"setup.EXE", MEDIA_TYPE_UNKNOWN, FALSE},
        {u"*", u".EXE;", u"setup.exe", MEDIA_TYPE_UNKNOWN, FALSE},
        {u"*", u".exe;", u"noextension", MEDIA_TYPE_UNKNOWN, TRUE},
        {u".zip;.pdf;", u"", u"a.ZIP", MEDIA_TYPE_ATTACHMENT, TRUE},
        {u".zip;.pdf;", u"", u"a.doc", MEDIA_TYPE_UNKNOWN, FALSE},
        {u".zip;.pdf;", u".zip;", u"a.zip", MEDIA_TYPE_ATTACHMENT, TRUE},   // a listed type is shown
        {u".zip;", u"", u"noextension", MEDIA_TYPE_UNKNOWN, FALSE},
        {u"", u"", u"a.zip", MEDIA_TYPE_UNKNOWN, FALSE},
        // Known media are allowed attachments only by the filter, too.
        {u".zip;", u"", u"a.jpg", MEDIA_TYPE_JPEG, FALSE},
        // Whole items only: ".gz" is no part of ".tar.gz", and a last item
        // needs no ';' in the hidden list.
        {u"*", u".tar.gz;", u"dump.gz", MEDIA_TYPE_ATTACHMENT, TRUE},
        {u".tar.gz;.pdf;", u"", u"dump.gz", MEDIA_TYPE_UNKNOWN, FALSE},
        {u"*", u".tar.gz;.EXE", u"setup.exe", MEDIA_TYPE_UNKNOWN, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Both strings are replaced for each case, so no hidden list carries over from the case
        // before.
        SetPicker(c.filter, c.hidden);
        EXPECT_EQ(Media_TypeFromExtension(c.path, TRUE), c.type);
        EXPECT_EQ(Media_IsAllowedAttachment(c.path), c.allowed);
    }
}

// The cases fix the order of the search: a listed content type wins, then the file name, then the
// part before the slash. So video/3gpp beats the name clip.mp4, while application/x-unlisted
// yields to a.png. Case is ignored for image/JPEG, but the lower-case application/octet-stream has
// a result of its own for .txt names that the capitalised spelling does not share.
TEST_F(MediaTypes, TypeFromContentType)
{
    // The a.xyz case depends on this: under the empty filter left by Reset, an extension outside
    // the table is unknown and not an attachment.
    SetPicker(u"*", u"");
    struct {
        const char *contentType;
        LPCWSTR fileName;
        MEDIA_TYPE type;
    } cases[] = {
        {"image/JPEG", nullptr, MEDIA_TYPE_JPEG},
        {"TEXT/X-VCARD", nullptr, MEDIA_TYPE_VCARD},
        {"text/plain;charset=utf_8", nullptr, MEDIA_TYPE_TEXT},
        {"text/x-imelody", nullptr, MEDIA_TYPE_ANY_SOUND},
        // Parameters are dropped by the protocol library, then looked up again.
        {"image/gif; name=\"a.gif\"", nullptr, MEDIA_TYPE_GIF},
        {"video/3gpp;codec=x", u"clip.mp4", MEDIA_TYPE_3GPP},
        // The file name decides for unlisted types, when it names a format.
        {"application/x-unlisted", u"a.png", MEDIA_TYPE_PNG},
        {"application/octet-stream", u"a.txt", MEDIA_TYPE_OCTET_TEXT},
        {"Application/Octet-Stream", u"a.txt", MEDIA_TYPE_TEXT},
        {"application/octet-stream", u"a.xyz", MEDIA_TYPE_ATTACHMENT},
        // Else the major type.
        {"image/x-unlisted", nullptr, MEDIA_TYPE_ANY_PICTURE},
        {"Audio/x-unlisted; rate=8000", u"noextension", MEDIA_TYPE_ANY_SOUND},
        {"video/x-unlisted", nullptr, MEDIA_TYPE_ANY_VIDEO},
        {"text/x-unlisted", nullptr, MEDIA_TYPE_ANY_TEXT},
        {"model/x-unlisted", nullptr, MEDIA_TYPE_UNKNOWN},
        {"imagejpeg", nullptr, MEDIA_TYPE_UNKNOWN},
        {"/jpeg", nullptr, MEDIA_TYPE_UNKNOWN},
        {"", nullptr, MEDIA_TYPE_UNKNOWN},
        {nullptr, u"a.jpg", MEDIA_TYPE_UNKNOWN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(Media_TypeFromContentType(c.contentType, c.fileName), c.type);
    }
}

// Types without an entry answer with an empty string and not with null, so callers can use the
// result directly.
TEST_F(MediaTypes, ContentTypeAndExtensionFromType)
{
    // The way back is not a round trip: text/plain;charset=utf_8 is read as MEDIA_TYPE_TEXT, but
    // that type is written with the UCS-2 charset.
    EXPECT_STREQ(Mime_ContentTypeFromMediaType(MEDIA_TYPE_TEXT), "text/plain;charset=iso-10646-ucs-2");
    EXPECT_STREQ(Mime_ContentTypeFromMediaType(MEDIA_TYPE_MP3), "audio/mpeg");
    EXPECT_STREQ(Mime_ContentTypeFromMediaType(MEDIA_TYPE_3GPP_SOUND), "audio/3gpp");
    EXPECT_STREQ(Mime_ContentTypeFromMediaType(MEDIA_TYPE_ATTACHMENT), "");
    EXPECT_STREQ(Mime_ContentTypeFromMediaType(MEDIA_TYPE_UNKNOWN), "");

    // Wrapping the result compares the characters and not the pointers. It also relies on a
    // non-null result, since a string cannot be built from a null pointer.
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_JPEG, TRUE)), u".jpg");
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_MP4_SOUND, TRUE)), u".mp4");
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_ANY_PICTURE, FALSE)), u"");
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_UNKNOWN, FALSE)), u"");
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_EVRC, FALSE)), u"");
    // Only the first row of a type answers: an unsupported .jpg does not fall back to .jpeg.
    MEDIA_EXT_TABLE[kRowJpg].supported = 0;
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_JPEG, TRUE)), u"");
    // Without the support check the first row still answers, so .jpg comes back although its flag
    // is 0.
    EXPECT_EQ(std::u16string(Mime_ExtensionFromMediaType(MEDIA_TYPE_JPEG, FALSE)), u".jpg");
}

// The return value tells whether the path was changed. An extension that already belongs to the
// type is kept as written, which is why pic.jpeg is not turned into pic.jpg and clip.mp4 stays for
// MP4 sound but becomes clip.3gp for 3GPP. A type without an extension of its own leaves the path
// alone.
TEST_F(MediaTypes, FixExtension)
{
    struct {
        LPCWSTR path;
        MEDIA_TYPE type;
        BOOL fixed;
        std::u16string result;
    } cases[] = {
        {u"pic.jpeg", MEDIA_TYPE_JPEG, FALSE, u"pic.jpeg"},
        {u"pic.JPG", MEDIA_TYPE_JPEG, FALSE, u"pic.JPG"},
        {u"pic.dat", MEDIA_TYPE_JPEG, TRUE, u"pic.jpg"},
        {u"\\My Documents\\pic", MEDIA_TYPE_GIF, TRUE, u"\\My Documents\\pic.gif"},
        {u"\\f\\clip.mp4", MEDIA_TYPE_3GPP, TRUE, u"\\f\\clip.3gp"},
        {u"\\f\\clip.mp4", MEDIA_TYPE_MP4_SOUND, FALSE, u"\\f\\clip.mp4"},
        {u"pic.dat", MEDIA_TYPE_ANY_PICTURE, FALSE, u"pic.dat"},
        {u"pic.dat", 0x1FFFD, FALSE, u"pic.dat"},
        {u"pic.dat", MEDIA_TYPE_ATTACHMENT, FALSE, u"pic.dat"},
        {u"pic.dat", MEDIA_TYPE_UNKNOWN, FALSE, u"pic.dat"},
        {u"pic.dat", MEDIA_TYPE_EVRC, FALSE, u"pic.dat"},   // no extension row
        {u"", MEDIA_TYPE_JPEG, FALSE, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The function edits the string in place, so each case works on its own copy.
        CString path(c.path);
        EXPECT_EQ(Media_FixExtension(&path, c.type), c.fixed);
        EXPECT_EQ(S(path), c.result);
    }
    EXPECT_FALSE(Media_FixExtension(nullptr, MEDIA_TYPE_JPEG));

    // The first supported row of the type is the replacement.
    MEDIA_EXT_TABLE[kRowJpg].supported = 0;
    CString path(u"pic.dat");
    // Unlike Mime_ExtensionFromMediaType, this passes over the unsupported .jpg row and takes
    // .jpeg from the next one.
    EXPECT_TRUE(Media_FixExtension(&path, MEDIA_TYPE_JPEG));
    EXPECT_EQ(S(path), u"pic.jpeg");
    MEDIA_EXT_TABLE[kRowJpeg].supported = 0;
    // The call above has rewritten the path to pic.jpeg, so it needs its old value again before
    // the next check.
    path = u"pic.dat";
    EXPECT_FALSE(Media_FixExtension(&path, MEDIA_TYPE_JPEG));
    EXPECT_EQ(S(path), u"pic.dat");
}

// Surrounding spaces and a closing semicolon are ignored, as is case: " IMAGE/GIF; " is compared
// as image/gif. Charset names must match in spelling, so utf_8 is accepted and utf-8 is not.
TEST_F(MediaTypes, SupportedTypesAndCharsets)
{
    struct {
        LPCWSTR text;
        BOOL type;
        BOOL charset;
    } cases[] = {
        {u"image/gif", TRUE, FALSE},
        {u" IMAGE/GIF; ", TRUE, FALSE},
        {u"text/plain", TRUE, FALSE},
        {u"text/plain;charset=utf_8", FALSE, FALSE},   // the ';' goes, the rest does not match
        {u"audio/evrc", FALSE, FALSE},                 // no extension row
        {u"image/x-unlisted", FALSE, FALSE},
        {u" UTF_8 ", FALSE, TRUE},
        {u"unicode", FALSE, TRUE},
        {u" Unicode;", FALSE, TRUE},
        {u"utf-8", FALSE, FALSE},
        {u"us-ascii", FALSE, TRUE},
        {u"ISO-8859-2", FALSE, TRUE},
        {u"iso-10646-ucs-2", FALSE, TRUE},
        {u"windows-1252", FALSE, FALSE},
        {u" ; ", FALSE, FALSE},
        {nullptr, FALSE, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Each text goes to both functions, which shows that a content type is not taken for a
        // charset or the other way round.
        EXPECT_EQ(Mime_IsSupportedType(c.text), c.type);
        EXPECT_EQ(Mime_IsSupportedCharset(c.text), c.charset);
    }

    EXPECT_TRUE(Media_IsTypeSupported(MEDIA_TYPE_GIF));
    MEDIA_EXT_TABLE[kRowGif].supported = 0;
    EXPECT_FALSE(Media_IsTypeSupported(MEDIA_TYPE_GIF));
    EXPECT_FALSE(Mime_IsSupportedType(u"image/gif"));
    // The text rows are never filtered, but a type needs an extension row.
    MEDIA_EXT_TABLE[kRowTxt].supported = 0;
    EXPECT_FALSE(Mime_IsSupportedCharset(u"utf_8"));
    // "unicode" is still accepted with the .txt row off, so its answer does not hang on that row
    // as the one for utf_8 does.
    EXPECT_TRUE(Mime_IsSupportedCharset(u"unicode"));
}

TEST_F(MediaTypes, GroupsFollowTheFilterSettings)
{
    // The list is matched without regard to case and its last item needs no semicolon, so .jpg and
    // .gif stay on while .jpeg and .png go off. The .3gp video item keeps both .3gp rows on, even
    // though the audio list is empty.
    SetFilters(u".JPG;.gif", u"", u".3gp;", u"", u"");
    Media_InitSupportedTypes();
    struct {
        int row;
        uint32_t supported;
    } rows[] = {
        {kRowJpg, 1}, {kRowJpeg, 0}, {kRowGif, 1}, {kRowPng, 0}, {kRowTxt, 1},
        {kRowVideo3gp, 1}, {kRowSound3gp, 1}, {kRowMp4Video, 0}, {kRowWmv, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.row);
        EXPECT_EQ(MEDIA_EXT_TABLE[r.row].supported.load(), r.supported);
    }
    EXPECT_TRUE(QVR_Global::GetGlobal()->m_bMediaFlag1);
    EXPECT_EQ(Media_TypeFromExtension(u"a.jpeg", TRUE), MEDIA_TYPE_UNKNOWN);
    EXPECT_EQ(Media_TypeFromExtension(u"a.jpeg", FALSE), MEDIA_TYPE_JPEG);

    // The video flag is refreshed only while it is set.
    SetFilters(u".jpg;", u".amr;", u"", u"", u".mp3;");
    Media_InitSupportedTypes();
    EXPECT_FALSE(QVR_Global::GetGlobal()->m_bMediaFlag1);
    SetFilters(u".jpg;", u"", u".mp4;", u"", u"");
    Media_InitSupportedTypes();
    EXPECT_FALSE(QVR_Global::GetGlobal()->m_bMediaFlag1);
    // The .mp4 row follows the new list although the video flag stays FALSE: rows are worked out
    // afresh on each run, the flag is not.
    EXPECT_EQ(MEDIA_EXT_TABLE[kRowMp4Video].supported.load(), 1u);

    // One group at a time; group 0 is never filtered.
    Media_SetGroupSupport(1, CString(u".jpeg"));
    // The list passed in is the whole new state of the group, so .jpg goes off because it is
    // missing from it.
    EXPECT_EQ(MEDIA_EXT_TABLE[kRowJpg].supported.load(), 0u);
    EXPECT_EQ(MEDIA_EXT_TABLE[kRowJpeg].supported.load(), 1u);
    Media_SetGroupSupport(0, CString(u""));
    EXPECT_EQ(MEDIA_EXT_TABLE[kRowTxt].supported.load(), 1u);
}

TEST_F(MediaTypes, FiltersHaveVideo)
{
    struct {
        LPCWSTR player;
        LPCWSTR video;
        BOOL hasVideo;
    } cases[] = {
        {u"", u".3gp;", TRUE},
        {u".mp3;.WMV", u"", TRUE},   // group 10 holds video too
        {u".mp3;", u"3gp;", FALSE},  // an item without its dot is no extension
        {u"", u"", FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // The image, audio and PIM lists stay empty, so a TRUE can come only from the player or
        // the video list.
        SetFilters(u"", u"", c.video, u"", c.player);
        EXPECT_EQ(Media_FiltersHaveVideo(), c.hasVideo);
    }
    // Unsupported rows do not count.
    SetFilters(u"", u"", u".mp4;", u"", u"");
    // Storing filters does not touch the row flags, so the row is switched off by hand. The list
    // still names .mp4, yet it no longer counts as video.
    MEDIA_EXT_TABLE[kRowMp4Video].supported = 0;
    EXPECT_FALSE(Media_FiltersHaveVideo());
}

// The cut is made at the first slash, so a/b/c becomes a. A slash in first place is refused, which
// means a successful cut cannot leave an empty string.
TEST(MediaStrings, CutAtSlash)
{
    struct {
        LPCWSTR text;
        BOOL cut;
        std::u16string result;
    } cases[] = {
        {u"image/jpeg", TRUE, u"image"},
        {u"a/b/c", TRUE, u"a"},
        {u"image/", TRUE, u"image"},
        {u"/jpeg", FALSE, u"/jpeg"},
        {u"image", FALSE, u"image"},
        {u"", FALSE, u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        CString text(c.text);
        EXPECT_EQ(Str_CutAtSlash(&text), c.cut);
        EXPECT_EQ(S(text), c.result);
    }
    EXPECT_FALSE(Str_CutAtSlash(nullptr));
}

}  // namespace
