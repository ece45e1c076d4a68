// The folder cache of an open store: the fixed folders, the voice-mail and
// custom folders made on demand, and the locked folder operations.
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "StoreFixture.h"
#include "core/files/RegUtils.h"
#include "platform/comref.h"

namespace {

// Exercises CStoreHelper on a fresh store: looking folders up by store tag, making some of them on
// first use, and creating, copying and deleting messages in them. The tests compare what the
// helper returns with the entry ids recorded in the store, so a wrong folder is noticed even when
// a call succeeds. Ownership runs through all of them: GetFolder fills its out parameter only when
// the caller must release the folder, and leaves it null for a folder the helper caches. The last
// test shares one helper among threads and checks the message counts afterwards.
constexpr int kIsVoiceMailTypeValid = 197;
const WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

constexpr ULONG kCustomParent = PR_MMS_CUSTOMFOLDER_ENTRYID;
// The tags follow the order of the folders in the XML file: in the test below this one belongs to
// A and the next to B.
constexpr ULONG kCustomFolder1 = 0x83EE0102;
constexpr ULONG kCustomFolder2 = 0x83EF0102;

class StoreHelperTest : public StoreTest {
protected:
    // Names of the direct subfolders of the folder recorded under tag.
    std::vector<std::u16string> SubfolderNames(ULONG tag)
    {
        // A helper of its own, so the names come from the store and not from the cache of the
        // helper under test.
        CStoreHelper helper(m_session.store);
        IMAPIFolder *folder = nullptr;
        std::vector<std::u16string> names;
        if (!helper.OpenFolderByStoreProp(&folder, tag))
            return names;
        ComRef<IMAPIFolder> held(folder);
        IMAPITable *table = nullptr;
        if (FAILED(folder->GetHierarchyTable(0, &table)))
            return names;
        ComRef<IMAPITable> rows(table);
        SizedSPropTagArray<1> columns = {1, {PR_DISPLAY_NAME}};
        rows->SetColumns(columns.get(), 0);
        // Reads one row at a time until an empty set arrives. That last set has to be freed too,
        // so its end is noted before FreeProws and acted on after it.
        for (;;) {
            SRowSet *set = nullptr;
            if (FAILED(rows->QueryRows(1, 0, &set)) || !set)
                break;
            bool end = set->cRows == 0;
            if (!end)
                names.push_back(set->aRow[0].lpProps[0].Value.lpszW);
            FreeProws(set);
            if (end)
                break;
        }
        return names;
    }

    // Works for cached and uncached folders alike, releasing only a folder that GetFolder handed
    // over through out.
    int CountMessages(CStoreHelper &helper, ULONG tag)
    {
        IMAPIFolder *out = nullptr;
        IMAPIFolder *folder = helper.GetFolder(tag, &out);
        SPropValue *count = nullptr;
        // Stays -1 if the folder or the property cannot be had, so a failure is not taken for an
        // empty folder.
        int n = -1;
        if (folder && Mapi_GetOneProp(folder, PR_CONTENT_COUNT, &count)) {
            n = count->Value.l;
            MAPIFreeBuffer(count);
        }
        if (out)
            out->Release();
        return n;
    }

    // Null leaves the folder name unwritten, which gives the state where voice mail is on but has
    // no name.
    static void EnableVoiceMail(const char16_t *folderName)
    {
        ASSERT_TRUE(Config_SetDword(kIsVoiceMailTypeValid, 1, FALSE));
        if (folderName) {
            ASSERT_TRUE(Reg_WriteString(kUiKey, u"VoiceFolderName", folderName, FALSE, HKEY_LOCAL_MACHINE));
        }
    }
};

TEST_F(StoreHelperTest, TheEightCachedFoldersResolveAndStayCached)
{
    CStoreHelper helper(m_session.store);
    IMAPIFolder *box = nullptr;
    // These two folders are created before the lookup, so that their tags have entry ids to
    // resolve. The caller owns the returned reference and gives it back.
    ASSERT_TRUE(helper.CreateFolderForProp(&box, PR_MMS_NEWBOX_ENTRYID, u"MMS Inbox"));
    box->Release();
    ASSERT_TRUE(helper.CreateFolderForProp(&box, PR_MMS_REPORTBOX_ENTRYID, u"MMS Reports"));
    box->Release();

    const ULONG tags[] = {PR_IPM_SUBTREE_ENTRYID,  PR_IPM_OUTBOX_ENTRYID,  PR_IPM_WASTEBASKET_ENTRYID,
                          PR_IPM_SENTMAIL_ENTRYID, PR_STORE_DRAFTS_ENTRYID, PR_STORE_INBOX_ENTRYID,
                          PR_MMS_NEWBOX_ENTRYID,   PR_MMS_REPORTBOX_ENTRYID};
    std::set<IMAPIFolder *> seen;
    for (ULONG tag : tags) {
        IMAPIFolder *out = nullptr;
        IMAPIFolder *folder = helper.GetFolder(tag, &out);
        ASSERT_NE(nullptr, folder) << std::hex << tag;
        EXPECT_EQ(nullptr, out) << "a cached folder stays the helper's";
        // The same pointer again shows that the folder came from the cache; no out parameter is
        // needed as nothing is handed over.
        EXPECT_EQ(folder, helper.GetFolder(tag, nullptr));
        EXPECT_EQ(StoreEntryId(tag), EntryIdOf(folder));
        seen.insert(folder);
    }
    // Eight different pointers, so no two tags share a cache slot.
    EXPECT_EQ(8u, seen.size());
    // A tag that names no folder must give null and not some cached one.
    EXPECT_EQ(nullptr, helper.GetFolder(PR_MSG_STATUS, nullptr));
}

TEST_F(StoreHelperTest, VoiceMailFolderIsUnknownWhileTheSettingIsOff)
{
    // The name is supplied, so the switched-off setting alone is what keeps the folder from being
    // found.
    ASSERT_TRUE(Reg_WriteString(kUiKey, u"VoiceFolderName", u"Voice", FALSE, HKEY_LOCAL_MACHINE));
    CStoreHelper helper(m_session.store);
    IMAPIFolder *out = nullptr;
    EXPECT_EQ(nullptr, helper.GetFolder(PR_MMS_VOICEMAIL_ENTRYID, &out));
    // Starts at a value that cannot be the answer, which shows that the count is reset to 0 even
    // when the call fails.
    int unread = 9;
    EXPECT_EQ(E_FAIL, helper.GetUnreadCount(PR_MMS_VOICEMAIL_ENTRYID, &unread));
    EXPECT_EQ(0, unread);
    EXPECT_TRUE(StoreEntryId(PR_MMS_VOICEMAIL_ENTRYID).empty());
}

TEST_F(StoreHelperTest, VoiceMailFolderNeedsAName)
{
    EnableVoiceMail(nullptr);
    CStoreHelper helper(m_session.store);
    IMessage *message = nullptr;
    EXPECT_EQ(E_FAIL, helper.CreateMessage(PR_MMS_VOICEMAIL_ENTRYID, &message));
    int unread = 9;
    // Differs from the switched-off case, where this call returns E_FAIL: with the setting on, a
    // folder that does not exist yet counts as having nothing unread.
    EXPECT_EQ(S_OK, helper.GetUnreadCount(PR_MMS_VOICEMAIL_ENTRYID, &unread));
    EXPECT_EQ(0, unread);
    EXPECT_TRUE(StoreEntryId(PR_MMS_VOICEMAIL_ENTRYID).empty());

    ASSERT_TRUE(Reg_WriteString(kUiKey, u"VoiceFolderName", u"", FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_EQ(E_FAIL, helper.CreateMessage(PR_MMS_VOICEMAIL_ENTRYID, &message));
}

TEST_F(StoreHelperTest, VoiceMailFolderIsMadeOnUseAndMadeAgainAfterDeletion)
{
    EnableVoiceMail(u"Voice Mail");
    CStoreHelper helper(m_session.store);
    IMessage *message = nullptr;
    // No folder exists yet; creating a message in it is what makes and records it.
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_MMS_VOICEMAIL_ENTRYID, &message));
    message->Release();
    std::vector<BYTE> first = StoreEntryId(PR_MMS_VOICEMAIL_ENTRYID);
    ASSERT_FALSE(first.empty());
    std::vector<std::u16string> top = SubfolderNames(PR_IPM_SUBTREE_ENTRYID);
    EXPECT_EQ(1, std::count(top.begin(), top.end(), u"Voice Mail"));
    EXPECT_EQ(1, CountMessages(helper, PR_MMS_VOICEMAIL_ENTRYID));

    IMAPIFolder *subtree = helper.GetFolder(PR_IPM_SUBTREE_ENTRYID, nullptr);
    // The folder still holds the message made above, and MAPI refuses to delete a folder with
    // contents unless these flags are given.
    ASSERT_TRUE(Store_DeleteFolderByProp(subtree, PR_MMS_VOICEMAIL_ENTRYID, DEL_MESSAGES | DEL_FOLDERS));
    IMAPIFolder *out = nullptr;
    // Opening alone does not bring the folder back; the GetFolder call below does.
    ASSERT_FALSE(helper.OpenVoiceMailFolder(&out));

    IMAPIFolder *again = nullptr;
    ASSERT_NE(nullptr, helper.GetFolder(PR_MMS_VOICEMAIL_ENTRYID, &again));
    ComRef<IMAPIFolder> held(again);
    std::vector<BYTE> second = StoreEntryId(PR_MMS_VOICEMAIL_ENTRYID);
    EXPECT_FALSE(second.empty());
    // A new entry id, together with the count of 0 below, proves that this is a new folder and not
    // the deleted one.
    EXPECT_NE(first, second);
    EXPECT_EQ(second, EntryIdOf(again));
    EXPECT_EQ(0, CountMessages(helper, PR_MMS_VOICEMAIL_ENTRYID));
}

TEST_F(StoreHelperTest, CustomFolderIsMadeUnderItsParentAndTheOthersWait)
{
    // P is the parent and A and B its folders. Asking for B must make P and B but leave A unmade.
    device.WriteFile("Windows/folders.xml", "<folders><foldername>P</foldername>"
                                            "<folder><foldername>A</foldername></folder>"
                                            "<folder><foldername>B</foldername></folder></folders>");
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CHARACTER_XML_PATH, u"\\Windows\\folders.xml", FALSE));
    CStoreHelper helper(m_session.store);
    IMAPIFolder *out = nullptr;
    IMAPIFolder *folder = helper.GetFolder(kCustomFolder2, &out);
    ASSERT_NE(nullptr, folder);
    ComRef<IMAPIFolder> held(out);
    // A custom folder is not cached, so the caller receives its reference in out and held gives it
    // back.
    EXPECT_EQ(folder, out);

    EXPECT_EQ(u"B", TextProp(folder, PR_DISPLAY_NAME));
    EXPECT_EQ(StoreEntryId(kCustomFolder2), EntryIdOf(folder));
    EXPECT_EQ(std::vector<std::u16string>{u"B"}, SubfolderNames(kCustomParent));
    std::vector<std::u16string> top = SubfolderNames(PR_IPM_SUBTREE_ENTRYID);
    EXPECT_EQ(1, std::count(top.begin(), top.end(), u"P"));
    EXPECT_TRUE(StoreEntryId(kCustomFolder1).empty());

    // Asked again, the recorded folder opens instead of being made twice.
    IMAPIFolder *second = nullptr;
    ASSERT_NE(nullptr, helper.GetFolder(kCustomFolder2, &second));
    // Compared by entry id, as an uncached folder may come back as a different object for the same
    // stored folder.
    EXPECT_EQ(EntryIdOf(folder), EntryIdOf(second));
    second->Release();
    EXPECT_EQ(std::vector<std::u16string>{u"B"}, SubfolderNames(kCustomParent));
}

TEST_F(StoreHelperTest, CustomTagsWithoutTheFileAreNoFolders)
{
    CStoreHelper helper(m_session.store);
    IMAPIFolder *out = nullptr;
    EXPECT_EQ(nullptr, helper.GetFolder(kCustomFolder1, &out));
    EXPECT_EQ(nullptr, out);
    // The parent must not be left behind by the failed lookup either.
    EXPECT_TRUE(StoreEntryId(kCustomParent).empty());
}

TEST_F(StoreHelperTest, UnreadCountFollowsTheReadFlag)
{
    CStoreHelper helper(m_session.store);
    // Bit 1 is MSGFLAG_READ, so two of the three messages are unread.
    for (LONG flags : {0, 1, 0}) {
        IMessage *message = nullptr;
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
        SPropValue value = {};
        value.ulPropTag = PR_MESSAGE_FLAGS;
        value.Value.l = flags;
        ASSERT_EQ(S_OK, message->SetProps(1, &value, nullptr));
        message->Release();
    }
    int unread = -1;
    EXPECT_EQ(S_OK, helper.GetUnreadCount(PR_STORE_INBOX_ENTRYID, &unread));
    EXPECT_EQ(2, unread);
    EXPECT_TRUE(Store_GetUnreadCount(PR_STORE_INBOX_ENTRYID, &unread));
    EXPECT_EQ(2, unread);
}

TEST_F(StoreHelperTest, OneHelperSharedByThreadsKeepsTheStoreConsistent)
{
    CStoreHelper helper(m_session.store);
    constexpr int kThreads = 4;
    constexpr int kRounds = 12;
    // Atomic because the threads all count into it; it is checked once they have finished.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                IMessage *message = nullptr;
                if (helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &message) != S_OK) {
                    ++failures;
                    continue;
                }
                // Copied before the message is released. The entry below points into this vector,
                // which lives to the end of the round.
                std::vector<BYTE> id = EntryIdOf(message);
                message->Release();
                SBinary entry = {ULONG(id.size()), id.data()};
                ENTRYLIST list = {1, &entry};
                // The same list serves the move and the deletion, so the test relies on a moved
                // message keeping its entry id.
                if (helper.CopyMessages(PR_STORE_DRAFTS_ENTRYID, &list, PR_IPM_SENTMAIL_ENTRYID, MESSAGE_MOVE) != S_OK)
                    ++failures;
                // Every other message is deleted again from where it went.
                if (i % 2 == 0 && helper.DeleteMessages(PR_IPM_SENTMAIL_ENTRYID, &list) != S_OK)
                    ++failures;
            }
        });
    }
    // The threads use helper and failures by reference, so they must all end before the counts are
    // read and those objects go away.
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, CountMessages(helper, PR_STORE_DRAFTS_ENTRYID));
    // 4 threads with 12 rounds move 48 messages, and the even rounds delete 6 per thread, which
    // leaves 24.
    EXPECT_EQ(kThreads * kRounds / 2, CountMessages(helper, PR_IPM_SENTMAIL_ENTRYID));
}

}  // namespace
