/*
 * Exercises the calls that install, check, open and relabel protected message parts, using files
 * in the device's Parts folder. The helpers build message text, which a test writes to a part and
 * hands to Drm_InstallPart; the part is then renamed, checked and read back through a DRM stream.
 * Results show in the file bytes, in the message-box and DRM-error journals, and in the consume
 * request held by the QVR_Global singleton. The fixture resets the box journal and the request
 * before each test but leaves the error journal, so error counts are compared with an earlier
 * size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/Stream.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "store/DrmParts.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

constexpr char kMessageType[] = "application/vnd.oma.drm.message";
constexpr char kContentType[] = "application/vnd.oma.drm.content";
const std::string kMessageHeader = "Content-Type: application/vnd.oma.drm.message";
const std::string kContentHeader = "Content-Type: application/vnd.oma.drm.content";

// A small picture whose bytes hold NULs and line ends, so that nothing on
// the way may treat it as text.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n\r\n--not-a-boundary\r\n\x00\x7F\xFF\xD9", 36);

// A made-up handle value that belongs to no real window. Tests compare it to see whether a call
// kept, dropped or recorded the owner.
HWND Owner()
{
    return reinterpret_cast<HWND>(uintptr_t(0x4321));
}

// Encodes three bytes at a time as four digits. A single byte FF gives the group FF0000, whose
// first two six-bit fields are 63 and 48, so the result is "/w==". Empty input gives an empty
// string.
std::string Base64(const std::string &bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The uint8_t cast matters where char is signed: without it a byte such as FF would widen
        // to a negative number and set bits outside its own field.
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= uint8_t(bytes[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        // The third digit needs a second input byte and the fourth needs a third one; a missing
        // byte is shown by padding instead of a digit.
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

// Each header line must bring its own CR LF, because DrmMessage adds a single further pair to form
// the empty line before the data.
struct MessagePart {
    std::string headers;   // CR LF ended lines
    std::string data;
};

// A DRM message: boundary-delimited parts, each with its headers, an empty
// line and its data.
std::string DrmMessage(const std::vector<MessagePart> &parts)
{
    // The picture holds a line that also starts with two dashes, so a reader has to match this
    // whole boundary and not just the dashes. The closing boundary differs from the others by its
    // two trailing dashes.
    const std::string boundary = "boundary-7d1";
    std::string message;
    for (const MessagePart &part : parts)
        message += "--" + boundary + "\r\n" + part.headers + "\r\n" + part.data + "\r\n";
    return message + "--" + boundary + "--\r\n";
}

// One picture part with no rights object. Sending it as binary puts the NULs and line ends of the
// picture straight into the message.
std::string ForwardLockMessage(const std::string &jpeg)
{
    return DrmMessage({{"Content-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n", jpeg}});
}

// The permission is inserted as XML, unescaped, so callers pass whole elements. The uid has to
// equal the identifier of the content for the rights to apply to it.
std::string RightsObject(const std::string &uid, const std::string &permission)
{
    return "<?xml version=\"1.0\"?>\n"
           "<o-ex:rights xmlns:o-ex=\"http://odrl.net/1.1/ODRL-EX\" xmlns:o-dd=\"http://odrl.net/1.1/ODRL-DD\">\n"
           " <o-ex:context><o-dd:version>1.0</o-dd:version></o-ex:context>\n"
           " <o-ex:agreement>\n"
           "  <o-ex:asset><o-ex:context><o-dd:uid>" + uid + "</o-dd:uid></o-ex:context></o-ex:asset>\n"
           "  <o-ex:permission>" + permission + "</o-ex:permission>\n"
           " </o-ex:agreement>\n"
           "</o-ex:rights>\n";
}

std::string CombinedDeliveryMessage(const std::string &uid, const std::string &permission, const std::string &jpeg)
{
    return DrmMessage({
        {"Content-Type: application/vnd.oma.drm.rights+xml\r\nContent-Transfer-Encoding: binary\r\n",
         RightsObject(uid, permission)},
        {"Content-Type: image/jpeg\r\nContent-ID: <" + uid.substr(4) + ">\r\nContent-Transfer-Encoding: base64\r\n",
         Base64(jpeg)},
    });
}

// Everything a stream gives, or nullopt-like "<no stream>" when it did not open.
std::string ReadThrough(LPCWSTR path, const DRM_OPEN_OPTIONS &options)
{
    // The options decide whether this open spends a use and which window may be told of a refusal,
    // so two calls on one path can end differently.
    IO_STREAM *stream = Stream_OpenDrmFile(path, STREAM_MODE_DRM_READ, &options);
    if (!stream)
        return "<no stream>";
    std::string bytes;
    // The buffer is smaller than the 36-byte test picture on purpose or not, but its effect is
    // that a full read takes several calls and so covers the stream's position keeping.
    char buffer[16];
    for (DWORD read; (read = Stream_Read(stream, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, read);
    Stream_Close(stream);
    return bytes;
}

// Compares the fields one by one, so padding bytes inside the structure can't affect the answer.
bool SameOptions(const DRM_OPEN_OPTIONS &a, const DRM_OPEN_OPTIONS &b)
{
    return a.consume == b.consume && a.ownerWindow == b.ownerWindow && a.right == b.right;
}

class DrmParts : public DeviceTest {
protected:
    void SetUp() override
    {
        // Several tests expect an empty box journal or a known consume request, and both outlive a
        // single call, so each test starts from cleared ones.
        Test_ClearMessageBoxJournal();
        Drm_SetOpenOptions(FALSE, nullptr, FALSE);
    }

    // Holds after a refused install as well as after a successful one, which is why the tests of
    // both outcomes ask it.
    bool TempFilesGone() const
    {
        return !File_Exists(u"\\Parts\\" DRM_TEMP_HEADER_FILE) && !File_Exists(u"\\Parts\\" DRM_TEMP_CONTENT_FILE);
    }
    // A forward-lock picture installed and renamed as the package reader leaves it.
    void InstallForwardLockPicture(LPCWSTR name)
    {
        // The part is installed under its message name and renamed afterwards, because the right a
        // file needs is chosen by its extension. The ASSERT macros return on failure, which
        // requires this helper to return void.
        device.WriteFile("Parts/a.dm", ForwardLockMessage(kJpeg));
        CString inner;
        ASSERT_TRUE(Drm_InstallPart(u"\\Parts\\", u"a.dm", &inner, kMessageType, nullptr));
        ASSERT_TRUE(MoveFileW(u"\\Parts\\a.dm", name));
    }
};

// Covers a message with no rights object: it is installed in place, reported as locked and can be
// read any number of times.
TEST_F(DrmParts, ForwardLockMessageInstallsAndReadsBack)
{
    const std::string message = ForwardLockMessage(kJpeg);
    device.WriteFile("Parts/a.dm", message);
    // Starts with other text, so the check below proves that a successful install replaces the
    // value and doesn't append to it.
    CString inner(u"left over");
    ASSERT_TRUE(Drm_InstallPart(u"\\Parts\\", u"a.dm", &inner, kMessageType, nullptr));
    EXPECT_EQ(S(inner), u"image/jpeg");
    EXPECT_TRUE(TempFilesGone());
    // The part keeps its name but no longer holds the message; the installed form has taken its
    // place.
    EXPECT_NE(device.ReadFile("Parts/a.dm"), message);

    ASSERT_TRUE(MoveFileW(u"\\Parts\\a.dm", u"\\Parts\\a.jpg"));
    EXPECT_EQ(Drm_CheckFile(u"\\Parts\\a.jpg", FALSE, nullptr), DRM_CHECK_LOCKED);
    EXPECT_EQ(Drm_CheckFile(u"\\Parts\\a.jpg", TRUE, Owner()), DRM_CHECK_LOCKED);
    EXPECT_TRUE(Drm_CanUse(u"\\Parts\\a.jpg"));
    EXPECT_EQ(ReadThrough(u"\\Parts\\a.jpg", {FALSE, nullptr, FDRRF_DISPLAY}), kJpeg);
    EXPECT_EQ(ReadThrough(u"\\Parts\\a.jpg", {TRUE, nullptr, FDRRF_DISPLAY}), kJpeg);   // unlimited

    // Forward-locked content never leaves the device.
    EXPECT_TRUE(FAILED(FileDrmCreateForwardableContent(u"\\Parts\\a.jpg", FDCF_FORWARDABLE, u"\\Parts\\out.dcf")));
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());
}

// Content that is already a container is left byte for byte as received, and only its inner type
// is reported. The folder is passed here without a trailing backslash, which must work like the
// form with one.
TEST_F(DrmParts, ReceivedContentIsUsableOnceItsRightsArrive)
{
    const std::string uri = "cid:pic-17@example.com";
    const std::string container = Test_BuildDrmContainer("image/jpeg", uri, "", kJpeg);
    device.WriteFile("Parts/pic.jpg", container);
    CString inner;
    ASSERT_TRUE(Drm_InstallPart(u"\\Parts", u"pic.jpg", &inner, kContentType, nullptr));
    EXPECT_EQ(S(inner), u"image/jpeg");
    EXPECT_EQ(device.ReadFile("Parts/pic.jpg"), container);
    EXPECT_TRUE(TempFilesGone());

    // Separate delivery: forwarding is all it may do until rights come.
    EXPECT_EQ(Drm_CheckFile(u"\\Parts\\pic.jpg", FALSE, nullptr), DRM_CHECK_FORWARDABLE);
    EXPECT_FALSE(Drm_CanUse(u"\\Parts\\pic.jpg"));
    EXPECT_TRUE(SUCCEEDED(FileDrmCreateForwardableContent(u"\\Parts\\pic.jpg", FDCF_FORWARDABLE, u"\\Parts\\out.dcf")));

    // The same uri was put into the container above. That match is what ties these rights to the
    // file, which itself isn't written again.
    ASSERT_TRUE(Test_InstallDrmRights(uri, RightsObject(uri, "<o-dd:display/>")));
    EXPECT_TRUE(Drm_CanUse(u"\\Parts\\pic.jpg"));
    EXPECT_EQ(ReadThrough(u"\\Parts\\pic.jpg", {TRUE, nullptr, FDRRF_DISPLAY}), kJpeg);
}

// Follows a display count of 2 down to nothing: the plain read leaves 2, the first consuming read
// leaves 1, and the second leaves 0. After that both the usability check and further consuming
// opens fail.
TEST_F(DrmParts, CountedRightsRunOutAndTheUserIsToldOnlyWithAWindow)
{
    const std::string message = CombinedDeliveryMessage(
        "cid:photo-2@example.com",
        "<o-dd:display><o-ex:constraint><o-dd:count>2</o-dd:count></o-ex:constraint></o-dd:display>", kJpeg);
    device.WriteFile("Parts/c.dm", message);
    CString inner;
    ASSERT_TRUE(Drm_InstallPart(u"\\Parts\\", u"c.dm", &inner, kMessageType, nullptr));
    EXPECT_EQ(S(inner), u"image/jpeg");
    ASSERT_TRUE(MoveFileW(u"\\Parts\\c.dm", u"\\Parts\\c.jpg"));
    LPCWSTR path = u"\\Parts\\c.jpg";

    EXPECT_EQ(Drm_CheckFile(path, FALSE, nullptr), DRM_CHECK_LOCKED);
    EXPECT_TRUE(Drm_CanUse(path));
    // Only consuming opens spend a count.
    EXPECT_EQ(ReadThrough(path, {FALSE, nullptr, FDRRF_DISPLAY}), kJpeg);
    EXPECT_EQ(ReadThrough(path, {TRUE, nullptr, FDRRF_DISPLAY}), kJpeg);
    EXPECT_TRUE(Drm_CanUse(path));

    // Installing the same message again finds its rights as they are.
    device.WriteFile("Parts/again.dm", message);
    ASSERT_TRUE(Drm_InstallPart(u"\\Parts\\", u"again.dm", &inner, kMessageType, nullptr));
    // A count of 2 here would mean that a repeated install had renewed the rights. The 1 also
    // shows that both files draw on the same rights.
    EXPECT_EQ(Test_GetDrmCount(u"\\Parts\\again.dm", FDRRF_DISPLAY), 1);

    EXPECT_EQ(ReadThrough(path, {TRUE, nullptr, FDRRF_DISPLAY}), kJpeg);
    EXPECT_FALSE(Drm_CanUse(path));

    // Taken just before the two refused opens. Each of them adds one error entry, but only the one
    // with an owner window adds a message box, hence two errors and one box at the end.
    const size_t errorsBefore = Test_ReadDrmErrorJournal().size();
    EXPECT_EQ(ReadThrough(path, {TRUE, nullptr, FDRRF_DISPLAY}), "<no stream>");
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());
    EXPECT_EQ(ReadThrough(path, {TRUE, Owner(), FDRRF_DISPLAY}), "<no stream>");
    const std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, Owner());
    EXPECT_EQ(Test_ReadDrmErrorJournal().size(), errorsBefore + 2);
}

// A failed install must change nothing the caller can see: the part, the inner type and the folder
// stay as they were, and the failure is recorded once with its owner and full path.
TEST_F(DrmParts, DamagedMessageLeavesThePartAsItWas)
{
    // The text stops after the part's headers, with no empty line, no data and no closing
    // boundary.
    const std::string damaged = "--boundary-7d1\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\n";
    device.WriteFile("Parts/bad.dm", damaged);
    CString inner(u"kept");
    const size_t errorsBefore = Test_ReadDrmErrorJournal().size();
    EXPECT_FALSE(Drm_InstallPart(u"\\Parts\\", u"bad.dm", &inner, kMessageType, Owner()));
    EXPECT_EQ(device.ReadFile("Parts/bad.dm"), damaged);
    EXPECT_EQ(S(inner), u"kept");
    EXPECT_TRUE(TempFilesGone());

    const std::vector<TEST_DRM_ERROR> errors = Test_ReadDrmErrorJournal();
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    EXPECT_EQ(errors.back().owner, Owner());
    EXPECT_EQ(errors.back().path, u"\\Parts\\bad.dm");
    EXPECT_TRUE(FAILED(errors.back().code));
}

TEST_F(DrmParts, InstallRefusesNamesOutsideThePartFolder)
{
    // Lies one level above the part folder, so "..\a.dm" would reach it. In "x/../../a.dm" the
    // first step up cancels x and the second leaves the folder, which also tests forward slashes.
    device.WriteFile("a.dm", ForwardLockMessage(kJpeg));
    // The list below asks for this file in capitals, so the refusal has to ignore case. The
    // content is a valid message, so an accepted name would show as changed bytes.
    device.WriteFile("Parts/" + std::string("velmtemp.drm"), ForwardLockMessage(kJpeg));
    CString inner;
    LPCWSTR names[] = {u"..\\a.dm", u"x/../../a.dm", u"", u"VELMTEMP.DRM", u"..", nullptr};
    // The loop variable is a reference into the array, so subtracting the array's start from its
    // address gives the index for the trace. A copy would make that subtraction meaningless; the
    // other tables rely on the same thing.
    for (const LPCWSTR &name : names) {
        SCOPED_TRACE(testing::Message() << "name " << (&name - names));
        EXPECT_FALSE(Drm_InstallPart(u"\\Parts\\", name, &inner, kMessageType, nullptr));
    }
    EXPECT_EQ(device.ReadFile("a.dm"), ForwardLockMessage(kJpeg));
    EXPECT_EQ(device.ReadFile("Parts/velmtemp.drm"), ForwardLockMessage(kJpeg));
}

TEST_F(DrmParts, ContentHeaders)
{
    const std::string message = kMessageHeader + "\r\n\r\n";
    const std::string content = kContentHeader + "\r\n\r\n";
    // Leading CR LF pairs are dropped before the header goes in, but a file starting with a bare
    // LF keeps all its bytes. A header counts as present by its text alone, even when "abc"
    // follows directly. A header of the other type doesn't count, so the two stack. Kinds 0 and 4
    // are refused.
    struct {
        std::string before;
        int kind;
        BOOL added;
        std::string after;
    } adds[] = {
        {"abc", DRM_HEADER_MESSAGE, TRUE, message + "abc"},
        {"abc", DRM_HEADER_MESSAGE_ALT, TRUE, message + "abc"},
        {"\r\n\r\nabc\r\n", DRM_HEADER_CONTENT, TRUE, content + "abc\r\n"},
        {"\n\r\nabc", DRM_HEADER_CONTENT, TRUE, content + "\n\r\nabc"},
        {"", DRM_HEADER_MESSAGE, TRUE, message},
        {message + "abc", DRM_HEADER_MESSAGE, FALSE, message + "abc"},
        {kMessageHeader + "abc", DRM_HEADER_MESSAGE, FALSE, kMessageHeader + "abc"},
        {content + "abc", DRM_HEADER_MESSAGE, TRUE, message + content + "abc"},
        {"abc", 0, FALSE, "abc"},
        {"abc", 4, FALSE, "abc"},
    };
    for (const auto &c : adds) {
        SCOPED_TRACE(testing::Message() << "add case " << (&c - adds));
        device.WriteFile("Parts/h.bin", c.before);
        EXPECT_EQ(Drm_AddContentHeader(u"\\Parts\\h.bin", c.kind), c.added);
        EXPECT_EQ(device.ReadFile("Parts/h.bin"), c.after);
    }

    // The header goes together with its empty line only when both CR LF pairs follow it. With a
    // single pair just the header text is removed, leaving "\r\nabc"; with three pairs the third
    // stays. A header of another type, or one not at the very start, leaves the file alone.
    struct {
        std::string before;
        int kind;
        BOOL stripped;
        std::string after;
    } strips[] = {
        {message + "abc", DRM_HEADER_MESSAGE, TRUE, "abc"},
        {message + "\r\nabc", DRM_HEADER_MESSAGE_ALT, TRUE, "\r\nabc"},
        {kMessageHeader + "\r\nabc", DRM_HEADER_MESSAGE, TRUE, "\r\nabc"},
        {kContentHeader, DRM_HEADER_CONTENT, TRUE, ""},
        {content + "abc", DRM_HEADER_MESSAGE, FALSE, content + "abc"},
        {"abc" + message, DRM_HEADER_MESSAGE, FALSE, "abc" + message},
        {message, 0, FALSE, message},
    };
    for (const auto &c : strips) {
        SCOPED_TRACE(testing::Message() << "strip case " << (&c - strips));
        device.WriteFile("Parts/h.bin", c.before);
        EXPECT_EQ(Drm_StripContentHeader(u"\\Parts\\h.bin", c.kind), c.stripped);
        EXPECT_EQ(device.ReadFile("Parts/h.bin"), c.after);
    }

    // A missing file is a plain failure, and neither call may create it as a side effect.
    EXPECT_FALSE(Drm_AddContentHeader(u"\\Parts\\missing.bin", DRM_HEADER_MESSAGE));
    EXPECT_FALSE(Drm_StripContentHeader(u"\\Parts\\missing.bin", DRM_HEADER_MESSAGE));
    EXPECT_FALSE(File_Exists(u"\\Parts\\missing.bin"));
}

// Traces a request from Drm_SetOpenOptions into the global record and on into the options given to
// the engine, which depend on the pending consume, the file and the use number.
TEST_F(DrmParts, EngineOptionsFollowTheOpenRequest)
{
    InstallForwardLockPicture(u"\\Parts\\locked.jpg");
    device.WriteFile("Parts/plain.jpg", kJpeg);
    device.WriteFile("Parts/spent.jpg", kJpeg);
    Test_MarkDrmFile(u"\\Parts\\spent.jpg", 0, 0, 0);
    const HWND w = Owner();

    EXPECT_TRUE(Drm_SetOpenOptions(TRUE, w, FALSE));
    // Copied by value, so the later request in this test can't alter what is checked here.
    const DRM_CONSUME record = QVR_Global::GetGlobal()->m_DrmConsume;
    EXPECT_EQ(record.flag, 0u);
    EXPECT_EQ(record.count, 1u);
    EXPECT_EQ(record.value, reinterpret_cast<ULONG_PTR>(w));
    EXPECT_EQ(record.mode, 2u);
    EXPECT_TRUE(SameOptions(Drm_GetOpenOptions(FDRRF_DISPLAY), {TRUE, w, FDRRF_DISPLAY}));

    // With use 0 the pending consume is passed on, and the window is dropped just for the locked
    // file whose rights still hold; the plain and the spent file keep it. Uses 1 and 2 give no
    // consume and no window. Use 3 writes nothing.
    struct {
        LPCWSTR path;
        int use;
        DRM_OPEN_OPTIONS expected;
    } cases[] = {
        {u"\\Parts\\plain.jpg", 0, {TRUE, w, FDRRF_PLAY}},
        {u"\\Parts\\locked.jpg", 0, {TRUE, nullptr, FDRRF_PLAY}},   // usable: no prompt
        {u"\\Parts\\spent.jpg", 0, {TRUE, w, FDRRF_PLAY}},
        {u"\\Parts\\locked.jpg", 1, {FALSE, nullptr, FDRRF_PLAY}},
        {u"\\Parts\\plain.jpg", 2, {FALSE, nullptr, FDRRF_PLAY}},
        {u"\\Parts\\plain.jpg", 3, {7, reinterpret_cast<HWND>(uintptr_t(9)), 7}},   // left alone
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        // Odd starting values make an untouched field visible: the last row expects exactly these
        // back, while the others must overwrite all three.
        DRM_OPEN_OPTIONS options{7, reinterpret_cast<HWND>(uintptr_t(9)), 7};
        Drm_EngineOpenOptions(&options, c.path, c.use);
        EXPECT_TRUE(SameOptions(options, c.expected));
    }
    // There is no result to check; the call just has to return when given no options.
    Drm_EngineOpenOptions(nullptr, u"\\Parts\\plain.jpg", 0);

    // Without a pending consume the owner window stays.
    EXPECT_TRUE(Drm_SetOpenOptions(FALSE, w, TRUE));
    DRM_OPEN_OPTIONS options{};
    Drm_EngineOpenOptions(&options, u"\\Parts\\locked.jpg", 0);
    EXPECT_TRUE(SameOptions(options, {FALSE, w, FDRRF_PLAY}));
    EXPECT_EQ(QVR_Global::GetGlobal()->m_DrmConsume.flag, 1u);
}

TEST_F(DrmParts, UseNeedsTheRightOfTheMediaKind)
{
    // In these rows 0 means the right is spent and -1 that it holds. The .jpg files follow the
    // display value...
    struct {
        const char *name;
        int play;
        int display;
        BOOL usable;
    } cases[] = {
        {"a.jpg", 0, -1, TRUE},
        {"b.jpg", -1, 0, FALSE},
        {"c.amr", -1, 0, TRUE},
        {"d.3gp", 0, -1, FALSE},
        {"e.txt", -1, -1, FALSE},   // neither shown nor played
        {"f.bin", -1, -1, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = std::string("Parts/") + c.name;
        device.WriteFile(file, "bytes");
        const CString path = CString(u"\\Parts\\") + CString(c.name);
        Test_MarkDrmFile(path, c.play, c.display, 0);
        EXPECT_EQ(Drm_CanUse(path), c.usable);
    }
    // The same extension was refused above for a protected file. Without protection no right is
    // needed, so it passes.
    device.WriteFile("Parts/plain.txt", "bytes");
    EXPECT_TRUE(Drm_CanUse(u"\\Parts\\plain.txt"));
    EXPECT_EQ(Drm_CheckFile(u"\\Parts\\missing.jpg", FALSE, nullptr), DRM_CHECK_NONE);
    EXPECT_EQ(Drm_CheckFile(nullptr, FALSE, nullptr), DRM_CHECK_NONE);
}

// With the setting off, checks report nothing, spent files count as usable, and the calls that
// would rewrite a part fail without touching it.
TEST_F(DrmParts, EverythingIsInertWithoutDrmSupport)
{
    InstallForwardLockPicture(u"\\Parts\\locked.jpg");
    device.WriteFile("Parts/spent.jpg", kJpeg);
    Test_MarkDrmFile(u"\\Parts\\spent.jpg", 0, 0, 0);
    const std::string message = ForwardLockMessage(kJpeg);
    device.WriteFile("Parts/new.dm", message);
    device.WriteFile("Parts/h.bin", kMessageHeader + "\r\n\r\nabc");
    // Has to come after the preparation, since installing the locked picture fails once the
    // setting is off.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, TRUE));

    EXPECT_EQ(Drm_CheckFile(u"\\Parts\\locked.jpg", TRUE, Owner()), DRM_CHECK_NONE);
    EXPECT_TRUE(Drm_CanUse(u"\\Parts\\spent.jpg"));
    EXPECT_FALSE(Drm_AddContentHeader(u"\\Parts\\new.dm", DRM_HEADER_MESSAGE));
    EXPECT_FALSE(Drm_StripContentHeader(u"\\Parts\\h.bin", DRM_HEADER_MESSAGE));
    CString inner(u"kept");
    EXPECT_FALSE(Drm_InstallPart(u"\\Parts\\", u"new.dm", &inner, kMessageType, Owner()));
    EXPECT_EQ(S(inner), u"kept");
    EXPECT_EQ(device.ReadFile("Parts/new.dm"), message);
    EXPECT_EQ(device.ReadFile("Parts/h.bin"), kMessageHeader + "\r\n\r\nabc");
    EXPECT_TRUE(TempFilesGone());
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());

    Drm_SetOpenOptions(TRUE, Owner(), FALSE);
    DRM_OPEN_OPTIONS options{};
    Drm_EngineOpenOptions(&options, u"\\Parts\\locked.jpg", 0);
    // The window stays although the locked file's rights hold; with support on, the same request
    // on such a file gives a null owner.
    EXPECT_TRUE(SameOptions(options, {TRUE, Owner(), FDRRF_PLAY}));
}

TEST_F(DrmParts, RightsDialogOnlyWithDrmSupport)
{
    InstallForwardLockPicture(u"\\Parts\\locked.jpg");
    device.WriteFile("Parts/plain.jpg", kJpeg);
    std::vector<std::u16string> shown;
    // The responder answers each dialog with IDOK and notes its caption. It refers to the local
    // list, so it must be removed before the list goes out of scope.
    const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
        shown.push_back(modal.caption);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_EQ(Drm_ShowRights(nullptr, u"\\Parts\\locked.jpg"), S_OK);
    EXPECT_EQ(shown, std::vector<std::u16string>{FILEDRM_RIGHTS_TITLE});
    // The platform's answer comes back as it is.
    EXPECT_EQ(Drm_ShowRights(nullptr, u"\\Parts\\plain.jpg"), E_DRM_NOT_DRM);
    EXPECT_EQ(Drm_ShowRights(nullptr, nullptr), 0);

    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, TRUE));
    EXPECT_EQ(Drm_ShowRights(nullptr, u"\\Parts\\locked.jpg"), 0);
    EXPECT_EQ(Drm_ShowRights(nullptr, u"\\Parts\\plain.jpg"), 0);
    Auto_RemoveResponder(responder);
    // S_OK is also 0, so the return values alone can't tell a shown dialog from a skipped one. The
    // count proves that only the first call opened one.
    EXPECT_EQ(shown.size(), 1u);
}

// Saves a request, clears the global record and restores it, which must bring back each field
// unchanged.
TEST_F(DrmParts, ASavedRequestComesBackWhole)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    // An owner that needs all of a pointer-sized word.
    const ULONG_PTR owner = ULONG_PTR(0x1234567890ABCDEFull);
    // The fields are flag, count, value and mode, in that order. All differ from what a cleared
    // request holds, and an owner cut to 32 bits would come back as 90ABCDEF.
    global->m_DrmConsume = DRM_CONSUME{1, 3, owner, 7};

    DRM_CONSUME saved{};
    DWORD flag = 9;
    EXPECT_TRUE(Drm_SaveConsumeRequest(&saved, &flag));
    EXPECT_EQ(flag, 1u);
    Drm_SetOpenOptions(FALSE, nullptr, FALSE);
    EXPECT_EQ(global->m_DrmConsume.value, 0u);

    // The flag travels apart from the structure and is passed last here, although it is the first
    // field of the record.
    Drm_RestoreConsumeRequest(saved.count, saved.value, saved.mode, flag);
    const DRM_CONSUME back = global->m_DrmConsume;
    EXPECT_EQ(back.flag, 1u);
    EXPECT_EQ(back.count, 3u);
    EXPECT_EQ(back.value, owner);
    EXPECT_EQ(back.mode, 7u);

    // Either output may be left out, but not both. Saving twice in a row also shows that a save
    // leaves the pending request in place.
    DWORD only = 0;
    EXPECT_TRUE(Drm_SaveConsumeRequest(nullptr, &only));
    EXPECT_EQ(only, 1u);
    DRM_CONSUME request{};
    EXPECT_TRUE(Drm_SaveConsumeRequest(&request, nullptr));
    EXPECT_EQ(request.value, owner);
    EXPECT_FALSE(Drm_SaveConsumeRequest(nullptr, nullptr));
}

}  // namespace
