// A stored message's files into a folder tree, and the custom folders'
// property tags and unread messages.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/settings/SettingIds.h"
#include "platform/comref.h"
#include "store/builder/BuilderFixture.h"
#include "transport/service/ExtractExports.h"
#include "transport/service/SendExports.h"

namespace {

using builder_test::BuilderTest;

// Stores real messages on a test device, unpacks them into folder trees and looks up custom
// folders, comparing what lands on disk or comes back through out parameters. Stored sends slides
// through the send call and reopens the result from the Outbox, so a test has to store its message
// before it unwraps it. Tree then turns the output folder into a set of names for comparison. The
// folder tests write an XML list, make folders under tags counted up from one base tag, and query
// by name or unread count. The fixture's session, its helper and the global object share one store
// pointer.
constexpr ULONG ExtractCustomTag(int index)
{
    return PR_MMS_CUSTOMFOLDER_ENTRYID + (ULONG(index) << 16);
}

class ExtractExports : public BuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StoreSession_Logon(&session));
        // The global borrows the session's store pointer without taking a reference here, so
        // TearDown has to clear it before the session ends.
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        helper = std::make_unique<CStoreHelper>(session.store);
    }
    void TearDown() override
    {
        // The helper and the global pointer go before the logoff, so neither still refers to the
        // store once the session has ended.
        helper.reset();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&session);
        BuilderTest::TearDown();
    }

    // Sends the slides into the Outbox and gives the stored message.
    ComRef<IMessage> Stored(const std::vector<MMS_NOUI_SLIDE> &slides, const std::vector<MMS_NOUI_FILE> &files = {})
    {
        // The record only points into the two vectors, which outlive the call because they are the
        // caller's arguments. An empty file list goes in as a null pointer with count 0.
        const MMS_NOUI_INFO info{sizeof(MMS_NOUI_INFO), slides.data(), int(slides.size()),
                                 files.empty() ? nullptr : files.data(), int(files.size()), 0, u"Hi", u"+15550002"};
        EXPECT_EQ(SendMessageNoUIEx(&info), 0);
        // The callback accepts the first message it is given, so this finds the right one only
        // while the Outbox holds nothing else. Each test therefore calls Stored once.
        std::unique_ptr<CMMSMessage> message(helper->FindMessage(
            PR_IPM_OUTBOX_ENTRYID, [](CMMSMessage *m, void *) { return BOOL(m != nullptr); }, nullptr));
        EXPECT_NE(message, nullptr);
        // A failed search gives an empty reference instead of stopping here, because gtest's
        // ASSERT macros cannot be used in a function that returns a value. Callers check the
        // result themselves.
        return ComRef<IMessage>(message ? message->OpenMapiMessage() : nullptr);
    }

    // The files below a device folder, as "Folder/name".
    std::set<std::string> Tree(const std::string &deviceFolder) const
    {
        std::set<std::string> names;
        const std::filesystem::path root = device.Host(deviceFolder);
        // The directory iterator throws on a missing root, so a folder that was never made counts
        // as an empty tree.
        if (!std::filesystem::exists(root))
            return names;
        // Directories are listed as well as files, which is how an empty slide folder shows up in
        // a comparison.
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
            names.insert(std::filesystem::relative(entry.path(), root).generic_string());
        return names;
    }

    void WriteFolderList(const std::string &xml)
    {
        device.WriteFile("Windows/folders.xml", xml);
        // The setting takes the device path with backslashes, while WriteFile above takes the same
        // place relative to the device root.
        ASSERT_TRUE(Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\Windows\\folders.xml", FALSE));
    }

    // A failed ASSERT in here only leaves this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    void MakeCustomFolder(int index, int unreadMessages)
    {
        IMAPIFolder *folder = nullptr;
        ASSERT_NE(helper->GetFolder(ExtractCustomTag(index), &folder), nullptr);
        ComRef<IMAPIFolder> held(folder);
        for (int i = 0; i < unreadMessages; ++i) {
            IMessage *message = nullptr;
            ASSERT_EQ(helper->CreateMessage(ExtractCustomTag(index), &message), S_OK);
            // Only the reference is dropped; the message stays in the folder and counts as unread,
            // since nothing marks it read.
            message->Release();
        }
    }

    STORE_SESSION session{};
    std::unique_ptr<CStoreHelper> helper;
};

TEST_F(ExtractExports, SlidesAndAttachmentsGetTheirFolders)
{
    const std::u16string picture = PutNoiseJpeg("p.jpg", 32, 32);
    // The text starts with a UTF-8 byte order mark. The literal is split because a hex escape
    // swallows every hex digit that follows it.
    const std::u16string first = Put("a.txt", "\xEF\xBB\xBF" "one");
    const std::u16string third = Put("b.txt", "\xEF\xBB\xBF" "three");
    const std::string cardBytes = "BEGIN:VCARD\r\nEND:VCARD\r\n";
    const std::u16string card = Put("card.vcf", cardBytes);
    ComRef<IMessage> message = Stored({Slide(0, nullptr, picture.c_str(), nullptr, first.c_str()),
                                       Slide(2, nullptr, nullptr, nullptr, third.c_str())},
                                      {MMS_NOUI_FILE{0, card.c_str()}});
    ASSERT_TRUE(message);

    ASSERT_EQ(UnwrapMessage(message.Get(), u"\\My Documents\\out"), 0);
    // Folder numbers are the slide index plus one: index 0 gives Slide1 and index 2 gives Slide3.
    // The unused index 1 still gets an empty Slide2. Texts come out with _temp added to their
    // names, while the picture and the card keep theirs.
    const std::set<std::string> expected = {"Attach",      "Attach/card.vcf",      "Slide1", "Slide1/a_temp.txt",
                                            "Slide1/p.jpg", "Slide2",              "Slide3", "Slide3/b_temp.txt"};
    EXPECT_EQ(Tree("My Documents/out"), expected);
    EXPECT_EQ(device.ReadFile("My Documents/out/Attach/card.vcf"), cardBytes);
}

TEST_F(ExtractExports, OnlyUnshownPartsMakeAnAttachFolder)
{
    const std::u16string sound = Put("s.wav", Wav(500));
    ComRef<IMessage> message = Stored({Slide(0, nullptr, nullptr, sound.c_str(), nullptr)});
    ASSERT_TRUE(message);
    // The trailing backslash must make no difference; the other tests pass the same folder without
    // it.
    ASSERT_EQ(UnwrapMessage(message.Get(), u"\\My Documents\\out\\"), 0);
    EXPECT_EQ(Tree("My Documents/out"), (std::set<std::string>{"Slide1", "Slide1/s.wav"}));
    EXPECT_EQ(device.ReadFile("My Documents/out/Slide1/s.wav"), device.ReadFile("My Documents/in/s.wav"));
}

TEST_F(ExtractExports, TheWorkOfOthersInTheTemporaryFolderStays)
{
    const std::u16string sound = Put("s.wav", Wav(500));
    ComRef<IMessage> message = Stored({Slide(0, nullptr, nullptr, sound.c_str(), nullptr)});
    ASSERT_TRUE(message);
    device.WriteFile("My Documents/UAContents/temp/recording.amr", "#!AMR\n");

    ASSERT_EQ(UnwrapMessage(message.Get(), u"\\My Documents\\out"), 0);
    // The exact set checks both sides: the foreign recording survives, and the unwrap leaves no
    // working files beside it.
    EXPECT_EQ(Tree("My Documents/UAContents/temp"), std::set<std::string>{"recording.amr"});
}

TEST_F(ExtractExports, AFullDiskAndBadArgumentsAreTold)
{
    const std::u16string sound = Put("s.wav", Wav(3000));
    ComRef<IMessage> message = Stored({Slide(0, nullptr, nullptr, sound.c_str(), nullptr)});
    ASSERT_TRUE(message);
    IMessage *draft = nullptr;
    ASSERT_EQ(helper->CreateMessage(PR_STORE_DRAFTS_ENTRYID, &draft), S_OK);
    ComRef<IMessage> classless(draft);

    EXPECT_EQ(UnwrapMessage(message.Get(), nullptr), EXTRACT_E_NO_DESTINATION);
    EXPECT_EQ(UnwrapMessage(nullptr, u"\\My Documents\\out"), EXTRACT_E_NOT_OURS);
    EXPECT_EQ(UnwrapMessage(classless.Get(), u"\\My Documents\\out"), EXTRACT_E_NOT_OURS);
    // Space is cut only now, because storing the message and creating the draft above have to
    // succeed first.
    SetFreeKB(1);
    EXPECT_EQ(UnwrapMessage(message.Get(), u"\\My Documents\\out"), EXTRACT_E_DISK_FULL);
}

TEST_F(ExtractExports, AFolderIsFoundByItsExactNameWhenItExists)
{
    WriteFolderList("<folders><foldername>News</foldername>"
                    "<folder><foldername>Sport</foldername></folder>"
                    "<folder><foldername>Weather</foldername></folder></folders>");
    // Only index 1, Sport, gets a folder. Weather stays a bare entry in the list, so its lookup
    // has to fail.
    ASSERT_NO_FATAL_FAILURE(MakeCustomFolder(1, 0));
    const struct {
        LPCWSTR name;
        int result;
        DWORD tag;
    } cases[] = {
        {u"Sport", 0, 0x83EE0102},
        {u"sport", EXTRACT_E_FAILED, 0},
        {u"Weather", EXTRACT_E_FAILED, 0},   // listed, never made
        {u"Golf", EXTRACT_E_FAILED, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // Starting from 0 in each round keeps the tag found for Sport from showing up in a later
        // case that fails.
        DWORD tag = 0;
        EXPECT_EQ(GetFolderId(c.name, &tag), c.result);
        EXPECT_EQ(tag, c.tag);
    }
}

TEST_F(ExtractExports, UnreadMessagesOfTheCustomFoldersAddUp)
{
    // A count can never be -5, so finding it afterwards proves that a missing list leaves the
    // output alone, while an empty list writes 0.
    int sum = -5;
    EXPECT_EQ(GetUnreadMobileNewsCount(&sum), EXTRACT_NO_LIST);
    EXPECT_EQ(sum, -5);
    DWORD tag = 0;
    EXPECT_EQ(GetFolderId(u"News", &tag), EXTRACT_NO_LIST);

    WriteFolderList("<folders></folders>");
    EXPECT_EQ(GetUnreadMobileNewsCount(&sum), 0);
    EXPECT_EQ(sum, 0);

    WriteFolderList("<folders><foldername>News</foldername>"
                    "<folder><foldername>Sport</foldername></folder>"
                    "<folder><foldername>Weather</foldername></folder></folders>");
    ASSERT_NO_FATAL_FAILURE(MakeCustomFolder(1, 2));
    ASSERT_NO_FATAL_FAILURE(MakeCustomFolder(2, 3));
    EXPECT_EQ(GetUnreadMobileNewsCount(&sum), 0);
    // Two messages in folder 1 and three in folder 2 make 5.
    EXPECT_EQ(sum, 5);

    // The elements are left unclosed: a list that exists but cannot be parsed has its own error,
    // apart from EXTRACT_NO_LIST.
    WriteFolderList("<folders><foldername>News");
    EXPECT_EQ(GetUnreadMobileNewsCount(&sum), EXTRACT_E_LIST);
}

}  // namespace
