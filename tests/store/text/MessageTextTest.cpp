// Reply and forward prefixes, the application id of a message's package and
// the notification bubble's picture file.
#include <memory>
#include <string>

#include "core/files/PathUtils.h"
#include "core/files/RegUtils.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "platform/comref.h"
#include "store/MessageText.h"
#include "store/MmsMessage.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"

namespace {

constexpr int kContentsFolder = 6;

using MessageTextTest = DeviceTest;

TEST_F(MessageTextTest, ReplyAndForwardPrefixes)
{
    // The space setting also decides about the blank after an old prefix. With it on, "Re: Fw: x"
    // loses "Re: " and gets "Re: " back. With it off, only "Re:" goes and comes back, and the old
    // blank stays, so both give the same text. Old prefixes match in either case of letters, as
    // "fw:" and "RE:" show.
    struct Case {
        int kind;
        bool space;
        const char16_t *subject;
        const char16_t *expected;
    } cases[] = {
        {MSG_PREFIX_REPLY, true, u"fw:Hello", u"Re: Hello"},
        {MSG_PREFIX_REPLY_ALL, false, u"fw:Hello", u"Re:Hello"},
        {MSG_PREFIX_FORWARD, true, u"RE: Hi", u"Fw: Hi"},
        {MSG_PREFIX_FORWARD, false, u"Hi", u"Fw:Hi"},
        // Other kinds leave the subject as it is, prefix and all.
        {3, true, u"Re: Hi", u"Re: Hi"},
        {0, false, u"Hi", u"Hi"},
        // "Meeting at 10:" is no prefix.
        {MSG_PREFIX_REPLY, true, u"Meeting at 10:30", u"Re: Meeting at 10:30"},
        // Only one prefix goes.
        {MSG_PREFIX_REPLY, true, u"Re: Fw: x", u"Re: Fw: x"},
        {MSG_PREFIX_REPLY, false, u"Re: Fw: x", u"Re: Fw: x"},
        // Leading blanks go with the prefix they stand before.
        {MSG_PREFIX_REPLY, true, u"  Re: Hi", u"Re: Hi"},
        {MSG_PREFIX_REPLY, false, u"  Re: Hi", u"Re: Hi"},
        // One blank after the old prefix goes, not two.
        {MSG_PREFIX_REPLY, true, u"Re:  Hi", u"Re:  Hi"},
        {MSG_PREFIX_FORWARD, true, u"", u"Fw: "},
    };
    // Passed without a blank; the setting alone decides whether one is added.
    const CString forward(u"Fw:"), reply(u"Re:");
    for (const Case &c : cases) {
        // Copies each UTF-16 unit into a char, which keeps the text readable because the subjects
        // in the table are all ASCII.
        SCOPED_TRACE(std::string(c.subject, c.subject + std::char_traits<char16_t>::length(c.subject)));
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_ADD_SPACE_AFTER_FW_RE, c.space, FALSE));
        CString subject(c.subject);
        Msg_ApplyReplyForwardPrefix(c.kind, forward, reply, &subject);
        EXPECT_EQ(c.expected, S(subject));
    }
}

TEST_F(MessageTextTest, NotifyTempFileWithAndWithoutTrailingBackslash)
{
    const SETTING_FOLDER *row = Setting_FindFolder(kContentsFolder);
    ASSERT_TRUE(row);
    // The folder is stored in both forms, and both must give the same path, with one backslash
    // before the subfolder.
    for (LPCWSTR folder : {u"\\Data\\Mms", u"\\Data\\Mms\\"}) {
        ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, folder, FALSE, HKEY_LOCAL_MACHINE));
        // Old text in the string must be replaced, not extended. The second call below repeats
        // this with the first call's result still in it.
        CString path(u"old");
        EXPECT_EQ(&path, Path_GetNotifyTempFile(&path, TRUE));
        EXPECT_EQ(u"\\Data\\Mms\\NotifyTempNewMsg\\temp", S(path));
        Path_GetNotifyTempFile(&path, FALSE);
        EXPECT_EQ(u"\\Data\\Mms\\NotifyTempRecvOk\\temp", S(path));
    }
}

// Gives each test a new message in the inbox and a CMMSMessage opened on it, so the package path
// comes from a real store entry.
class ApplicationIdTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use m_msg
        // without checking it.
        ASSERT_NE(nullptr, m_session.store);
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, m_message.Out()));
        m_msg = std::make_unique<CMMSMessage>();
        ASSERT_TRUE(m_msg->OpenFromMapi(m_message.Get(), nullptr, 0));
    }
    void TearDown() override
    {
        // Released in the reverse of the order they were made: the wrapper opened on the message,
        // then the message, and the session last, in the base class.
        m_msg.reset();
        m_message.Reset();
        StoreTest::TearDown();
    }

    // A package of one text part at the message's package path.
    void WritePackage(const char *appId)
    {
        device.WriteFile("Src/a.txt", "hello");
        CMm1MimeHandle writer(Mm1_MimeNewWriter());
        ASSERT_TRUE(writer);
        const MIME_PART_INFO part{"text/plain", u"\\Src", u"a.txt", nullptr, nullptr, 0};
        ASSERT_TRUE(Mm1_MimeAddPart(writer.Get(), &part));
        CString path;
        // The path is asked of the message, so the package lies where Msg_StoreApplicationId looks
        // for it. Its folder must be made before the package is written.
        m_msg->GetPackagePath(&path);
        CString folder;
        Path_SplitDirAndFile(path, &folder, nullptr);
        ASSERT_TRUE(Path_CreateDirectoryTree(folder));
        // A null appId gives a package without an id, which the tests tell apart from an id of
        // blanks.
        ASSERT_TRUE(Mm1_MimeWritePackage(writer.Get(), path, appId, nullptr));
    }

    ComRef<IMessage> m_message;
    std::unique_ptr<CMMSMessage> m_msg;
};

TEST_F(ApplicationIdTest, StoresTheTrimmedIdOfThePackage)
{
    WritePackage("  com.example.game \t");
    EXPECT_EQ(1, Msg_StoreApplicationId(m_msg.get()));
    CString id;
    // The getter returns the address of the string it was given, hence the dereference.
    EXPECT_EQ(u"com.example.game", S(*m_msg->GetProps()->GetApplicationId(&id)));
    EXPECT_TRUE(m_msg->GetProps()->GetAppIdPresent());
}

// The order counts: the case with no package must come before the first WritePackage, since later
// calls write to the same path. The checks at the end cover all the failed calls together, which
// must have left neither an id nor the flag.
TEST_F(ApplicationIdTest, NothingWithoutAnId)
{
    EXPECT_EQ(0, Msg_StoreApplicationId(nullptr));
    // No package at all, then a package without an id, then one whose id is
    // only blanks.
    EXPECT_EQ(0, Msg_StoreApplicationId(m_msg.get()));
    WritePackage(nullptr);
    EXPECT_EQ(0, Msg_StoreApplicationId(m_msg.get()));
    WritePackage("   ");
    EXPECT_EQ(0, Msg_StoreApplicationId(m_msg.get()));
    CString id;
    EXPECT_EQ(u"", S(*m_msg->GetProps()->GetApplicationId(&id)));
    EXPECT_FALSE(m_msg->GetProps()->GetAppIdPresent());
}

}  // namespace
