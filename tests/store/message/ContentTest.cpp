// A message's body: decoding its package on demand, writing it back, freeing
// what was decoded, and whether any part is forward-locked.
#include <thread>

#include "MessageFixture.h"
#include "core/files/RegUtils.h"
#include "core/settings/SettingsTables.h"

namespace message_test {
namespace {

// Index of the DWORD setting that has to be on before a push mail is marked in the message state.
constexpr int kVoiceMailTypeValid = 197;

// The length is given because the data contains zero bytes, and a string built from the bare
// literal would end at the first of them. It must be kept at the real count when bytes are
// changed. The CR LF pair inside also shows whether a part is carried through as binary.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\r\n\x00\x7F\xFF\xD9", 18);
const std::string kLayout =
    "<layout><root-layout width=\"176\" height=\"144\"/>"
    "<region id=\"Image\" left=\"0\" top=\"0\" width=\"176\" height=\"100\"/>"
    "<region id=\"Text\" left=\"0\" top=\"100\" width=\"176\" height=\"44\"/></layout>";
const std::string kBody =
    "<body><par dur=\"3000ms\"><img src=\"a.jpg\" region=\"Image\"/><text src=\"a.txt\" region=\"Text\"/></par>"
    "</body>";
const std::string kSmil = "<smil><head>" + kLayout + "</head>" + kBody + "</smil>";
// Differs from kSmil by the meta element alone, so a different outcome can be put down to that
// marker.
const std::string kPushMailSmil =
    "<smil><head><meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>" + kLayout + "</head>" + kBody +
    "</smil>";
const std::vector<SourcePart> kParts = {{"a.jpg", "image/jpeg", kJpeg}, {"a.txt", "text/plain;charset=utf_8", "Hi"}};

std::vector<std::u16string> PartNames(const CMsgContent &content)
{
    std::vector<std::u16string> names;
    // The names come in list order, so comparisons with the result check the order of the parts
    // too. The list stores untyped pointers, and the cast holds because m_parts carries MMS_PART
    // entries.
    for (LIST_NODE *node = content.m_parts.m_pHead; node; node = node->pNext)
        names.push_back(S(static_cast<MMS_PART *>(node->data)->fileName));
    return names;
}

class ContentTest : public MessageTest {
protected:
    std::u16string PartFolder(CMMSMessage &message)
    {
        CString folder;
        FormatPartFolder(message, &folder);
        return S(folder);
    }
    // The part folder's name without making it.
    static void FormatPartFolder(CMMSMessage &message, CString *out)
    {
        // The folder is named after the message key and ends in a backslash, so a file name can be
        // appended directly. Key 123 gives the contents folder followed by 123\, next to the
        // package 123.dat.
        out->Format(u"%s%d\\", kContents, message.GetProps()->GetKey());
    }
};

TEST_F(ContentTest, ANotificationHasNoContentToDecode)
{
    auto message = NewMessage();
    ASSERT_TRUE(message->GetProps()->SetState(3));
    // The package is there and readable, so the null result below comes from the notification
    // state and not from a missing file.
    WritePackage(PackagePath(*message), kParts, kSmil);
    EXPECT_EQ(nullptr, message->GetContent(TRUE));
    EXPECT_FALSE(HostExists(PartFolder(*message)));
}

TEST_F(ContentTest, ThePackageIsDecodedIntoThePartFolderOnce)
{
    auto message = NewMessage();
    WritePackage(PackagePath(*message), kParts, kSmil);
    const std::u16string folder = PartFolder(*message);

    CMsgContent *content = message->GetContent(FALSE);
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(PartNames(*content), (std::vector<std::u16string>{u"a.jpg", u"a.txt"}));
    // The SMIL body has one par element, which makes one slide holding the picture and the text.
    EXPECT_EQ(content->m_slides.m_nCount, 1);
    EXPECT_EQ(S(content->m_strPartFolder), folder);
    EXPECT_EQ(device.ReadFile(HostRelative(folder + u"a.jpg")), kJpeg);
    // The second call returns the same object, so the package is not decoded again and pointers
    // into the content stay good until it is freed.
    EXPECT_EQ(message->GetContent(FALSE), content);
    EXPECT_EQ(message->GetProps()->GetState(), 1);

    // Removing the extracted parts must leave the package alone, because the package is what the
    // content is decoded from again below.
    message->DeletePartFolder();
    EXPECT_FALSE(HostExists(folder));
    EXPECT_TRUE(HostExists(PackagePath(*message)));

    // Freed, the content is decoded afresh on the next call.
    message->FreeContent();
    // The old pointer is dead after FreeContent and has to be fetched again. This call also brings
    // back the part folder deleted above.
    content = message->GetContent(FALSE);
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(PartNames(*content).size(), 2u);
    EXPECT_EQ(device.ReadFile(HostRelative(folder + u"a.jpg")), kJpeg);
}

// State 8 needs three things at once: the setting on, the caller asking for it, and the marker in
// the SMIL. The last three rows take away one of them each and stay at state 1.
TEST_F(ContentTest, PushMailMarksTheStateOnlyWhenAskedAndEnabled)
{
    const struct {
        DWORD voiceMailTypeValid;
        BOOL markPushMail;
        const std::string &smil;
        int state;
    } cases[] = {
        {1, TRUE, kPushMailSmil, 8},
        {1, FALSE, kPushMailSmil, 1},
        {0, TRUE, kPushMailSmil, 1},
        {1, TRUE, kSmil, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.voiceMailTypeValid << " " << c.markPushMail << " " << c.state);
        ASSERT_TRUE(Config_SetDword(kVoiceMailTypeValid, c.voiceMailTypeValid, FALSE));
        auto message = NewMessage();
        WritePackage(PackagePath(*message), kParts, c.smil);
        ASSERT_NE(nullptr, message->GetContent(c.markPushMail));
        // Reads the property by its tag instead of asking GetProps, so the mark must have reached
        // the message itself.
        EXPECT_EQ(RawLong(*message, PR_MMS_MSG_STATE), c.state);
    }
}

// A damaged package and a missing one end alike: the caller gets a content object with no parts
// and no slides. Null is therefore no sign of a failed decode. The empty object is kept as well,
// so the next call returns it again.
TEST_F(ContentTest, AnUnreadablePackageLeavesAnEmptyContent)
{
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        auto message = NewMessage();
        if (exists)
            device.WriteFile(HostRelative(PackagePath(*message)), "not a package");
        CMsgContent *content = message->GetContent(FALSE);
        ASSERT_NE(nullptr, content);
        EXPECT_EQ(content->m_parts.m_nCount, 0);
        EXPECT_EQ(content->m_slides.m_nCount, 0);
        EXPECT_EQ(message->GetContent(FALSE), content);
    }
}

TEST_F(ContentTest, SaveContentWritesThePackageAndItsSize)
{
    const std::vector<BYTE> id = NewEntry();
    auto message = Bind(id, 0);
    // Nothing has been decoded yet, so there is no content to write and the call reports failure.
    EXPECT_FALSE(message->SaveContent());

    const std::u16string package = PackagePath(*message);
    WritePackage(package, kParts, kSmil);
    ASSERT_NE(nullptr, message->GetContent(FALSE));
    // With the old package gone, the file found after saving can only have been written from the
    // decoded content.
    std::filesystem::remove(device.Host(HostRelative(package)));
    ASSERT_TRUE(message->SaveContent());
    const std::string bytes = device.ReadFile(HostRelative(package));
    ASSERT_FALSE(bytes.empty());
    // Saving also updates the size property, which must equal the byte count of the new file.
    EXPECT_EQ(RawLong(*message, PR_MESSAGE_SIZE), LONG(bytes.size()));

    // Read back by another object into a fresh part folder.
    message->DeletePartFolder();
    // A second object for the same entry has no decoded content of its own, so it has to read the
    // saved package. It shares the key and thus the part folder, which is why that folder was
    // deleted first.
    auto again = Bind(id);
    CMsgContent *content = again->GetContent(FALSE);
    ASSERT_NE(nullptr, content);
    EXPECT_EQ(PartNames(*content), (std::vector<std::u16string>{u"a.jpg", u"a.txt"}));
    EXPECT_EQ(content->m_slides.m_nCount, 1);
}

class ForwardLockTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // With DRM support on and the forward-lock setting off, a TRUE answer has to come from the
        // rights of the parts. The last test turns these two settings round.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 0, FALSE));
        // Stands for somebody else's file in the DRM temporary folder. A check has to remove what
        // it extracted without emptying the folder.
        device.WriteFile("My Documents/UAContents/DRM/keep.bin", "mine");
    }

    // A picture held in the device's rights database with the given forward count.
    std::string ProtectedPicture(const std::string &name, int forward)
    {
        device.WriteFile("Src/" + name, kJpeg);
        // A forward count of 0 makes the picture locked and -1 leaves it forwardable. The bytes
        // are read back after the marking, so the package gets the file as the marking left it.
        Test_MarkDrmFile((u"\\Src\\" + Widen(name)).c_str(), -1, -1, forward);
        return device.ReadFile("Src/" + name);
    }

    // What the DRM temporary folder holds besides the test's own file.
    std::vector<std::string> DrmFolderLeftovers() const
    {
        std::vector<std::string> names;
        // The iterator throws if the folder does not exist; keep.bin, written in SetUp, makes sure
        // that it does.
        for (const auto &entry : std::filesystem::directory_iterator(device.Host("My Documents/UAContents/DRM")))
            if (entry.path().filename() != "keep.bin")
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// One locked part is enough to lock the message, wherever it stands. The two locked cases put it
// second, so a check that stopped after the first part would answer FALSE.
TEST_F(ForwardLockTest, WithDrmSupportEachPartIsCheckedForItsRights)
{
    const std::string locked = ProtectedPicture("locked.jpg", 0);
    const std::string forwardable = ProtectedPicture("free.jpg", -1);
    const struct {
        const char *name;
        std::vector<SourcePart> parts;
        BOOL forwardLocked;
    } cases[] = {
        {"plain", kParts, FALSE},
        {"forwardable", {{"free.jpg", "application/vnd.oma.drm.content", forwardable}}, FALSE},
        {"locked after a plain part",
         {{"a.txt", "text/plain", "x"}, {"locked.jpg", "application/vnd.oma.drm.content", locked}},
         TRUE},
        {"locked among forwardable",
         {{"free.jpg", "application/vnd.oma.drm.content", forwardable},
          {"locked.jpg", "application/vnd.oma.drm.content", locked}},
         TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto message = NewMessage();
        WritePackage(PackagePath(*message), c.parts);
        EXPECT_EQ(message->IsForwardLocked(), c.forwardLocked);
        EXPECT_EQ(device.ReadFile("My Documents/UAContents/DRM/keep.bin"), "mine");
        EXPECT_TRUE(DrmFolderLeftovers().empty());
    }
    // Without a package there are no parts to ask, and the message counts as not locked.
    auto missing = NewMessage();
    EXPECT_FALSE(missing->IsForwardLocked());
}

TEST_F(ForwardLockTest, PartsThatCannotBeExtractedLeaveTheMessageUnlocked)
{
    const std::string locked = ProtectedPicture("locked.jpg", 0);
    auto message = NewMessage();
    WritePackage(PackagePath(*message), {{"locked.jpg", "application/vnd.oma.drm.content", locked}});
    // Shows first that this package is locked while extraction works, so the FALSE further down
    // can be blamed on the blocked folder.
    ASSERT_TRUE(message->IsForwardLocked());

    // A file holds the configured folder's place, so nothing can be
    // extracted below it; the file is not the check's to remove.
    const SETTING_FOLDER *row = Setting_FindFolder(11);
    ASSERT_NE(nullptr, row);
    // The row tells where the folder's path is kept in the registry; overwriting it there sends
    // the next check to the blocked place.
    ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, u"\\Blocked\\Drm", FALSE,
                                HKEY_LOCAL_MACHINE));
    device.WriteFile("Blocked/Drm", "a file");
    EXPECT_FALSE(message->IsForwardLocked());
    EXPECT_EQ(device.ReadFile("Blocked/Drm"), "a file");
}

// Both messages carry the same part names and use the same temporary folder, so the extracted
// files of one check must not collide with those of the other or be deleted by it.
TEST_F(ForwardLockTest, ChecksRunningAtOnceDoNotDisturbEachOther)
{
    const std::string locked = ProtectedPicture("locked.jpg", 0);
    const std::vector<SourcePart> parts = {{"a.jpg", "image/jpeg", kJpeg},
                                           {"b.txt", "text/plain", "x"},
                                           {"locked.jpg", "application/vnd.oma.drm.content", locked}};
    auto first = NewMessage();
    auto second = NewMessage();
    WritePackage(PackagePath(*first), parts);
    WritePackage(PackagePath(*second), parts);
    // Each thread adds to its own element and the totals are read after both joins, so no lock is
    // needed.
    int answers[2] = {0, 0};
    auto check = [](CMMSMessage *message, int *lockedAnswers) {
        // Repeating the check gives the threads a chance to overlap. One wrong answer in the ten
        // rounds brings the total below 10.
        for (int i = 0; i < 10; ++i)
            *lockedAnswers += message->IsForwardLocked() ? 1 : 0;
    };
    std::thread a(check, first.get(), &answers[0]);
    std::thread b(check, second.get(), &answers[1]);
    a.join();
    b.join();
    EXPECT_EQ(answers[0], 10);
    EXPECT_EQ(answers[1], 10);
    EXPECT_TRUE(DrmFolderLeftovers().empty());
}

// With DRM support off the rights database plays no part. A message counts as locked if it holds a
// DRM message part and the forward-lock setting is on: the same part gives FALSE in the third
// case, where the setting is 0.
TEST_F(ForwardLockTest, WithoutDrmSupportTheReaderAnswers)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, FALSE));
    // A DRM message is a small multipart body: the boundary b7 opens and closes it, and the
    // picture stands between them as raw binary.
    const std::string message = "--b7\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" + kJpeg +
                                "\r\n--b7--\r\n";
    const struct {
        DWORD enableForwardLock;
        std::vector<SourcePart> parts;
        BOOL forwardLocked;
    } cases[] = {
        {1, {{"a.txt", "text/plain", "x"}, {"a.dm", "application/vnd.oma.drm.message", message}}, TRUE},
        {1, kParts, FALSE},
        {0, {{"a.dm", "application/vnd.oma.drm.message", message}}, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enableForwardLock << " " << c.forwardLocked);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, c.enableForwardLock, FALSE));
        auto stored = NewMessage();
        WritePackage(PackagePath(*stored), c.parts);
        EXPECT_EQ(stored->IsForwardLocked(), c.forwardLocked);
    }
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, FALSE));
    // Even with the setting on, a message without a package is not locked.
    EXPECT_FALSE(NewMessage()->IsForwardLocked());
}

}  // namespace
}  // namespace message_test
