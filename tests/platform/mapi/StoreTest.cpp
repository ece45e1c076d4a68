/*
 * Exercises the MAPI message store through its interfaces, from logon, folders and properties to
 * entry ids, tables, recipients, submission and the Mail calls. Most tests start from the
 * fixture's logon, act on a folder or message, then read the outcome back through GetProp,
 * Contents or a reopened id, so that both the result code and the stored state are checked. Entry
 * ids tie the tests together: the CRC of a message's id is its key, and handles held across a move
 * or a deletion show what the store does with them.
 */
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "StoreFixture.h"
#include "support/ClassWindow.h"

namespace {

// Pairs the store property that holds a folder's entry id with the name the folder is expected to
// have.
struct FixedFolder {
    ULONG tag;
    const char16_t *name;
};
// The order matters: the first logon test compares entry i with row i of the subtree's hierarchy
// table.
const FixedFolder kFixed[] = {
    {PR_STORE_INBOX_ENTRYID, u"Inbox"},           {PR_IPM_OUTBOX_ENTRYID, u"Outbox"},
    {PR_IPM_SENTMAIL_ENTRYID, u"Sent Items"},     {PR_IPM_WASTEBASKET_ENTRYID, u"Deleted Items"},
    {PR_STORE_DRAFTS_ENTRYID, u"Drafts"},
};

// Nothing is copied: the list points into bins, and bins points into the byte vectors of ids. Both
// must stay alive and unchanged while the list is in use, and calling this again with the same
// bins makes an earlier list unusable.
ENTRYLIST ListOf(std::vector<SBinary> &bins, std::vector<Bytes> &ids)
{
    bins.clear();
    for (Bytes &id : ids)
        bins.push_back(SBinary{ULONG(id.size()), id.data()});
    return ENTRYLIST{ULONG(bins.size()), bins.data()};
}

}  // namespace

TEST_F(StoreTest, FirstLogonMakesTheSmsStoreWithItsFolders)
{
    EXPECT_EQ(u"SMS", GetProp(store.get(), PR_DISPLAY_NAME).text);
    Ref<IMAPIFolder> root = Folder(PR_IPM_SUBTREE_ENTRYID);
    ASSERT_TRUE(root);
    EXPECT_EQ(u"SMS", GetProp(root.get(), PR_DISPLAY_NAME).text);
    // The subtree is its own parent.
    EXPECT_EQ(EntryId(root.get()), GetProp(root.get(), PR_PARENT_ENTRYID).bin);

    Ref<IMAPITable> hierarchy;
    ASSERT_EQ(S_OK, root->GetHierarchyTable(0, hierarchy.out()));
    std::vector<Bytes> children = TableIds(hierarchy.get());
    // Stopping here on a wrong count also keeps the loop below within the bounds of kFixed.
    ASSERT_EQ(5u, children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        // Each folder is reached in two ways, as a row of the hierarchy and through its store
        // property, and the two ids must agree.
        Ref<IMAPIFolder> folder = Folder(kFixed[i].tag);
        ASSERT_TRUE(folder) << i;
        EXPECT_EQ(children[i], EntryId(folder.get()));
        EXPECT_EQ(kFixed[i].name, GetProp(folder.get(), PR_DISPLAY_NAME).text);
        EXPECT_EQ(0, GetProp(folder.get(), PR_CONTENT_COUNT).l);
    }

    // An empty id opens the subtree; a second logon finds the same store.
    Ref<IMAPIFolder> empty = OpenAs<IMAPIFolder>({}, MAPI_FOLDER);
    ASSERT_TRUE(empty);
    EXPECT_EQ(EntryId(root.get()), EntryId(empty.get()));
    // The id is copied out first because the second logon replaces the store this fixture holds.
    Bytes storeId = EntryId(store.get());
    ASSERT_TRUE(Logon());
    EXPECT_EQ(storeId, EntryId(store.get()));
}

// Uses a bare device instead of StoreTest, whose SetUp would log on before the body could create
// any stores.
TEST(StoreNamesTest, StoresMadeBeforeTheFirstLogonAreKept)
{
    TestDevice device;
    ASSERT_TRUE(Test_CreateMessageStores({u"ActiveSync", u"sms"}));
    // Once stores exist, a further attempt is refused, and the list checked below shows that it
    // added nothing.
    EXPECT_FALSE(Test_CreateMessageStores({u"Again"}));
    Ref<IMAPISession> session;
    ASSERT_EQ(S_OK, MAPILogonEx(0, nullptr, nullptr, 0, session.out()));
    Ref<IMAPITable> table;
    ASSERT_EQ(S_OK, session->GetMsgStoresTable(MAPI_UNICODE, table.out()));
    LPSRowSet rows = nullptr;
    ASSERT_EQ(S_OK, table->QueryRows(10, 0, &rows));
    ASSERT_EQ(2u, rows->cRows);
    std::vector<std::u16string> names;
    std::vector<bool> hasSubtree;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        // Without a call to SetColumns, a store row carries the entry id in column 0 and the
        // display name in column 1.
        ASSERT_EQ(PR_DISPLAY_NAME, rows->aRow[i].lpProps[1].ulPropTag);
        names.emplace_back(rows->aRow[i].lpProps[1].Value.lpszW);
        // This id points into the row set, which is why the rows are freed only after the loop.
        const SBinary &id = rows->aRow[i].lpProps[0].Value.bin;
        Ref<IUnknown> unknown;
        ULONG type = 0;
        ASSERT_EQ(S_OK, session->OpenEntry(id.cb, id.lpb, nullptr, 0, &type, unknown.out()));
        ASSERT_EQ(MAPI_STORE, type);
        hasSubtree.push_back(GetProp(static_cast<IMsgStore *>(unknown.get()), PR_IPM_SUBTREE_ENTRYID).ok);
    }
    FreeProws(rows);
    EXPECT_EQ((std::vector<std::u16string>{u"ActiveSync", u"sms"}), names);
    // The lower case "sms" still counts as the SMS store and receives the folder tree.
    // "ActiveSync" opens as a store too, but has no subtree property.
    EXPECT_EQ((std::vector<bool>{false, true}), hasSubtree);
}

TEST_F(StoreTest, PropertiesRoundTripWithTheirTypes)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    Ref<IMessage> message = NewMessage(inbox.get());
    ASSERT_TRUE(message);

    // A new message has only its computed properties.
    ULONG count = 0;
    LPSPropValue all = nullptr;
    ASSERT_EQ(S_OK, message->GetProps(nullptr, MAPI_UNICODE, &count, &all));
    std::vector<ULONG> tags;
    for (ULONG i = 0; i < count; ++i)
        tags.push_back(all[i].ulPropTag);
    MAPIFreeBuffer(all);
    // Compares the order as well as the set of tags, so a change in how the store lists computed
    // properties shows up here.
    EXPECT_EQ((std::vector<ULONG>{PR_PARENT_ENTRYID, PR_HASATTACH, PR_ENTRYID, PR_LAST_MODIFICATION_TIME}), tags);

    // Mixes control characters, an accented letter, a surrogate pair and a lone surrogate. The
    // last is not valid UTF-16, so a store that passed text through a strict conversion would not
    // return it unchanged.
    const std::u16string text = u"a\tb\r\n\u00e9\U0001F600 \xD800 end";
    // The leading zero shows that the length comes from cb and not from a terminator.
    const BYTE bytes[] = {0, 1, 2, 0xFF};
    SPropValue values[5] = {};
    values[0].ulPropTag = PR_MMS_MSG_STATE;
    values[0].Value.l = -7;
    values[1].ulPropTag = PR_MMS_READ_REPORT;
    values[1].Value.b = 1;
    values[2].ulPropTag = PR_SUBJECT;
    values[2].Value.lpszW = const_cast<LPWSTR>(text.c_str());
    values[3].ulPropTag = PR_MMS_TIMESTAMP;
    // The two halves differ, so swapping the low and high words would be noticed.
    values[3].Value.ft = FILETIME{0x89ABCDEF, 0x01234567};
    values[4].ulPropTag = PROP_TAG(PT_BINARY, 0x8100);
    values[4].Value.bin = SBinary{sizeof bytes, const_cast<BYTE *>(bytes)};
    ASSERT_EQ(S_OK, message->SetProps(5, values, nullptr));

    EXPECT_EQ(-7, GetProp(message.get(), PR_MMS_MSG_STATE).l);
    EXPECT_EQ(1, GetProp(message.get(), PR_MMS_READ_REPORT).b);
    EXPECT_EQ(text, GetProp(message.get(), PR_SUBJECT).text);
    Prop time = GetProp(message.get(), PR_MMS_TIMESTAMP);
    EXPECT_EQ(0x89ABCDEFu, time.ft.dwLowDateTime);
    EXPECT_EQ(0x01234567u, time.ft.dwHighDateTime);
    EXPECT_EQ(Bytes(bytes, bytes + sizeof bytes), GetProp(message.get(), PROP_TAG(PT_BINARY, 0x8100)).bin);

    // Another type replaces the value; asking for the old type misses.
    ASSERT_EQ(S_OK, SetText(message.get(), PROP_TAG(PT_UNICODE, 0x8008), u"three"));
    Prop old = GetProp(message.get(), PR_MMS_MSG_STATE);
    EXPECT_FALSE(old.ok);
    EXPECT_EQ(CHANGE_PROP_TYPE(PR_MMS_MSG_STATE, PT_ERROR), old.tag);
    // GetProp puts the error code of a PT_ERROR value into l.
    EXPECT_EQ(MAPI_E_NOT_FOUND, old.l);
    EXPECT_EQ(u"three", GetProp(message.get(), PROP_TAG(PT_UNICODE, 0x8008)).text);

    // A partly missing request answers with a warning and error values.
    SizedSPropTagArray<2> both{2, {PR_SUBJECT, PR_MMS_FROM}};
    LPSPropValue got = nullptr;
    ASSERT_EQ(MAPI_W_ERRORS_RETURNED, message->GetProps(both.get(), MAPI_UNICODE, &count, &got));
    ASSERT_EQ(2u, count);
    EXPECT_EQ(PR_SUBJECT, got[0].ulPropTag);
    EXPECT_EQ(CHANGE_PROP_TYPE(PR_MMS_FROM, PT_ERROR), got[1].ulPropTag);
    MAPIFreeBuffer(got);
}

TEST_F(StoreTest, ComputedPropertiesAreRefusedAndFollowTheStore)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    // The value is left at zero because the refusal depends on the tag alone.
    for (ULONG tag : {PR_ENTRYID, PR_PARENT_ENTRYID, PR_LAST_MODIFICATION_TIME, PR_CONTENT_COUNT, PR_CONTENT_UNREAD}) {
        SPropValue v{};
        v.ulPropTag = tag;
        EXPECT_EQ(MAPI_E_COMPUTED, inbox->SetProps(1, &v, nullptr)) << std::hex << tag;
    }
    Ref<IMessage> read = NewMessage(inbox.get());
    Ref<IMessage> unread = NewMessage(inbox.get());
    // The handle is released at once, but the message stays in the store and is counted below. Its
    // flags are never set, which makes it unread.
    NewMessage(inbox.get());
    ASSERT_EQ(S_OK, SetLong(read.get(), PR_MESSAGE_FLAGS, MSGFLAG_READ | 0x00010000));
    // These flags are not zero but lack the read bit. With the message above that has no flags,
    // two of the three are unread, so the count must test that one bit and not whether any flag is
    // set.
    ASSERT_EQ(S_OK, SetLong(unread.get(), PR_MESSAGE_FLAGS, 0x00010020));
    EXPECT_EQ(3, GetProp(inbox.get(), PR_CONTENT_COUNT).l);
    EXPECT_EQ(2, GetProp(inbox.get(), PR_CONTENT_UNREAD).l);
    EXPECT_EQ(EntryId(inbox.get()), GetProp(read.get(), PR_PARENT_ENTRYID).bin);

    // The clock is driven before the subject is set, so that this change gets the chosen time. The
    // third field is the day of the week, which puts the hour at 5 and the minute at 6.
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 4, 5, 6, 7, 0});
    ASSERT_EQ(S_OK, SetText(read.get(), PR_SUBJECT, u"x"));
    SYSTEMTIME st{};
    FILETIME ft = GetProp(read.get(), PR_LAST_MODIFICATION_TIME).ft;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    Test_UseHostClock();
    EXPECT_EQ(2026, st.wYear);
    EXPECT_EQ(5, st.wHour);
    EXPECT_EQ(6, st.wMinute);
}

TEST_F(StoreTest, EntryIdsCarryTheirKeyAndResolveWithoutTheirLastBytes)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    std::set<int> keys;
    for (int i = 0; i < 20; ++i) {
        Ref<IMessage> message = NewMessage(inbox.get());
        Bytes id = EntryId(message.get());
        // The next checks pin the layout: four zero bytes at the front, the object type in byte 20
        // and four zero bytes at the end.
        ASSERT_EQ(40u, id.size());
        EXPECT_EQ(Bytes(4, 0), Bytes(id.begin(), id.begin() + 4));
        EXPECT_EQ(Bytes(4, 0), Bytes(id.end() - 4, id.end()));
        EXPECT_EQ(MAPI_MESSAGE, ULONG(id[20]));
        // The key is not stored as a plain number in the id; it is what the CRC over all 40 bytes
        // gives.
        int key = Crc16Xmodem(id);
        EXPECT_NE(0, key);
        keys.insert(key);
    }
    // A set drops duplicates, so 20 entries prove that no two messages shared a key.
    EXPECT_EQ(20u, keys.size());

    Ref<IMessage> message = NewMessage(inbox.get());
    ASSERT_EQ(S_OK, SetText(message.get(), PR_SUBJECT, u"kept"));
    Bytes changed = EntryId(message.get());
    // Changing these bytes also changes the CRC of the id, so the message is found below only if
    // the lookup leaves them out.
    std::fill(changed.end() - 4, changed.end(), BYTE(0xA5));
    Ref<IMessage> again = OpenAs<IMessage>(changed, MAPI_MESSAGE);
    ASSERT_TRUE(again);
    EXPECT_EQ(u"kept", GetProp(again.get(), PR_SUBJECT).text);

    // Moving and deleting by the changed id work as well.
    Ref<IMAPIFolder> drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
    std::vector<Bytes> ids = {changed};
    std::vector<SBinary> bins;
    ENTRYLIST list = ListOf(bins, ids);
    // A move keeps the id, so the same list can be used again to delete the message from Drafts.
    ASSERT_EQ(S_OK, inbox->CopyMessages(&list, nullptr, drafts.get(), 0, nullptr, MESSAGE_MOVE));
    ASSERT_EQ(1u, Contents(drafts.get()).size());
    ASSERT_EQ(S_OK, drafts->DeleteMessages(&list, 0, nullptr, 0));
    EXPECT_TRUE(Contents(drafts.get()).empty());
    // The handle outlives the message it was opened on, and must then report that the message is
    // gone.
    EXPECT_EQ(MAPI_E_NOT_FOUND, GetProps(again.get()));
}

TEST_F(StoreTest, KeysComeRoundRobinFromTheCursor)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    auto keyOf = [&](IMessage *m) { return Crc16Xmodem(EntryId(m)); };

    // The cursor holds the last key tried, so the search starts one above it: 100 gives 101 and
    // then 102.
    Test_SetStoreKeyCursor(100);
    Ref<IMessage> a = NewMessage(inbox.get());
    Ref<IMessage> b = NewMessage(inbox.get());
    EXPECT_EQ(101, keyOf(a.get()));
    EXPECT_EQ(102, keyOf(b.get()));

    // Live keys are skipped, and a deleted message's key does not come back
    // before the cursor has gone round.
    Bytes deleted = EntryId(a.get());
    std::vector<Bytes> ids = {deleted};
    std::vector<SBinary> bins;
    ENTRYLIST list = ListOf(bins, ids);
    ASSERT_EQ(S_OK, inbox->DeleteMessages(&list, 0, nullptr, 0));
    // Winding the cursor back imitates a full round. Key 101 is free again after the deletion,
    // while b still holds 102, so the next two messages get 101 and 103.
    Test_SetStoreKeyCursor(100);
    // The temporary message lives until the end of the statement, so the pointer given to keyOf is
    // valid throughout.
    EXPECT_EQ(101, keyOf(NewMessage(inbox.get()).get()));
    EXPECT_EQ(103, keyOf(NewMessage(inbox.get()).get()));

    // The new message holding key 101 is not the deleted one.
    EXPECT_FALSE(OpenAs<IMessage>(deleted, MAPI_MESSAGE));

    // After 65535 the cursor wraps past the keys of the six folders.
    Test_SetStoreKeyCursor(65534);
    EXPECT_EQ(65535, keyOf(NewMessage(inbox.get()).get()));
    // Zero is not handed out, and the subtree and its five fixed folders hold 1 to 6, so 7 is the
    // first free key after the wrap.
    EXPECT_EQ(7, keyOf(NewMessage(inbox.get()).get()));
}

TEST_F(StoreTest, FolderNamesAreUniqueAmongSiblings)
{
    Ref<IMAPIFolder> root = Folder(PR_IPM_SUBTREE_ENTRYID);
    Ref<IMAPIFolder> mine;
    ASSERT_EQ(S_OK, root->CreateFolder(0, u"Voice Mail", nullptr, nullptr, MAPI_UNICODE, mine.out()));
    Ref<IMAPIFolder> other;
    // Names are compared without regard to case, both against folders made here and against the
    // fixed ones.
    EXPECT_EQ(MAPI_E_COLLISION, root->CreateFolder(0, u"VOICE mail", nullptr, nullptr, MAPI_UNICODE, other.out()));
    EXPECT_EQ(MAPI_E_COLLISION, root->CreateFolder(0, u"inbox", nullptr, nullptr, MAPI_UNICODE, other.out()));
    // With OPEN_IF_EXISTS the clash is not an error: the existing folder is returned and keeps the
    // spelling it was created with.
    ASSERT_EQ(S_OK, root->CreateFolder(0, u"voice MAIL", nullptr, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS,
                                       other.out()));
    EXPECT_EQ(EntryId(mine.get()), EntryId(other.get()));
    EXPECT_EQ(u"Voice Mail", GetProp(other.get(), PR_DISPLAY_NAME).text);

    // A sibling's name cannot be taken by renaming either.
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    EXPECT_EQ(MAPI_E_COLLISION, SetText(mine.get(), PR_DISPLAY_NAME, u"INBOX"));
    // The same name is accepted under the Inbox because only folders with the same parent compete
    // for a name.
    ASSERT_EQ(S_OK, inbox->CreateFolder(0, u"Voice Mail", nullptr, nullptr, MAPI_UNICODE, other.out()));
}

TEST_F(StoreTest, DeleteFolderNeedsFlagsForItsContents)
{
    Ref<IMAPIFolder> root = Folder(PR_IPM_SUBTREE_ENTRYID);
    Ref<IMAPIFolder> parent, child;
    ASSERT_EQ(S_OK, root->CreateFolder(0, u"P", nullptr, nullptr, MAPI_UNICODE, parent.out()));
    ASSERT_EQ(S_OK, parent->CreateFolder(0, u"B", nullptr, nullptr, MAPI_UNICODE, child.out()));
    // The message sits in B, two levels below the root, and P itself holds none. This shows that
    // the check for messages looks through the whole tree under the folder.
    Ref<IMessage> message = NewMessage(child.get());
    Bytes id = EntryId(parent.get());

    EXPECT_EQ(MAPI_E_HAS_MESSAGES, root->DeleteFolder(ULONG(id.size()), id.data(), 0, nullptr, DEL_FOLDERS));
    EXPECT_EQ(MAPI_E_HAS_FOLDERS, root->DeleteFolder(ULONG(id.size()), id.data(), 0, nullptr, DEL_MESSAGES));
    // A folder can be deleted only through its own parent, and B is not the parent of P. Passing
    // 0xFF sets both deletion flags, so a missing flag cannot be the reason.
    EXPECT_EQ(MAPI_E_NOT_FOUND, child->DeleteFolder(ULONG(id.size()), id.data(), 0, nullptr, 0xFF));
    ASSERT_EQ(S_OK, root->DeleteFolder(ULONG(id.size()), id.data(), 0, nullptr, DEL_FOLDERS | DEL_MESSAGES));
    // The handles into the deleted tree are still held. They must answer with an error, both for
    // reading and for creating something new.
    EXPECT_EQ(MAPI_E_NOT_FOUND, GetProps(child.get()));
    EXPECT_EQ(MAPI_E_NOT_FOUND, GetProps(message.get()));
    EXPECT_EQ(MAPI_E_NOT_FOUND, child->CreateMessage(nullptr, 0, message.out()));

    for (const FixedFolder &fixed : kFixed) {
        Bytes fixedId = GetProp(store.get(), fixed.tag).bin;
        // Both flags are given, so the refusal comes from the folder being a fixed one and not
        // from its contents.
        EXPECT_EQ(MAPI_E_NO_ACCESS, root->DeleteFolder(ULONG(fixedId.size()), fixedId.data(), 0, nullptr,
                                                       DEL_FOLDERS | DEL_MESSAGES));
    }
}

TEST_F(StoreTest, ContentsTableKeepsCreationOrderAndSkipsRowsGoneSinceItsSnapshot)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    Ref<IMAPIFolder> drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
    std::vector<Bytes> inboxIds, draftIds;
    for (int i = 0; i < 3; ++i) {
        // The first and third messages go to the Inbox and the second to Drafts, while inboxIds
        // records all three in the order they were made.
        inboxIds.push_back(EntryId(NewMessage(i == 1 ? drafts.get() : inbox.get()).get()));
        draftIds.push_back(inboxIds.back());
    }
    // The draft made second joins the Inbox and takes its place by age.
    std::vector<Bytes> moving = {inboxIds[1]};
    std::vector<SBinary> bins;
    ENTRYLIST list = ListOf(bins, moving);
    ASSERT_EQ(S_OK, drafts->CopyMessages(&list, nullptr, inbox.get(), 0, nullptr, MESSAGE_MOVE));
    // Sorting by arrival would put the moved message last; the table keeps it in the middle, where
    // its age places it.
    EXPECT_EQ(inboxIds, Contents(inbox.get()));

    Ref<IMAPITable> table;
    ASSERT_EQ(S_OK, inbox->GetContentsTable(0, table.out()));
    SizedSPropTagArray<2> columns{2, {PR_ENTRYID, PR_SUBJECT}};
    ASSERT_EQ(S_OK, table->SetColumns(columns.get(), 0));
    LPSRowSet rows = nullptr;
    ASSERT_EQ(S_OK, table->QueryRows(1, 0, &rows));
    ASSERT_EQ(1u, rows->cRows);
    // A column the message lacks comes back as an error value in its place, and the row is not
    // dropped.
    EXPECT_EQ(CHANGE_PROP_TYPE(PR_SUBJECT, PT_ERROR), rows->aRow[0].lpProps[1].ulPropTag);
    FreeProws(rows);
    std::vector<Bytes> gone = {inboxIds[1]};
    // This refills bins, so the list has to be taken again from ListOf.
    list = ListOf(bins, gone);
    ASSERT_EQ(S_OK, inbox->DeleteMessages(&list, 0, nullptr, 0));
    // A message created after the first read is not in this table.
    NewMessage(inbox.get());
    ASSERT_EQ(S_OK, table->QueryRows(10, 0, &rows));
    // Ten rows are requested, but of the two left in the snapshot the middle message is deleted,
    // so only the third is returned.
    ASSERT_EQ(1u, rows->cRows);
    // 40 is the length of an entry id, as checked in the entry id test.
    EXPECT_EQ(inboxIds[2], Bytes(rows->aRow[0].lpProps[0].Value.bin.lpb, rows->aRow[0].lpProps[0].Value.bin.lpb + 40));
    FreeProws(rows);
    // Reading past the end succeeds with no rows, which is the signal TableIds uses to stop.
    ASSERT_EQ(S_OK, table->QueryRows(10, 0, &rows));
    EXPECT_EQ(0u, rows->cRows);
    FreeProws(rows);
}

TEST_F(StoreTest, CopyMakesANewMessageAndMoveKeepsTheId)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    Ref<IMAPIFolder> sent = Folder(PR_IPM_SENTMAIL_ENTRYID);
    Ref<IMessage> message = NewMessage(inbox.get());
    ASSERT_EQ(S_OK, SetText(message.get(), PR_SUBJECT, u"hello"));
    Bytes id = EntryId(message.get());
    // This message lives in Sent Items, so it is a valid id that the Inbox cannot find among its
    // own messages.
    Bytes stranger = EntryId(NewMessage(sent.get()).get());

    std::vector<Bytes> ids = {id, stranger};
    std::vector<SBinary> bins;
    ENTRYLIST list = ListOf(bins, ids);
    // One of the two ids can be copied and the other cannot. The call carries on past the bad one
    // and reports a partial result instead of failing.
    ASSERT_EQ(MAPI_W_PARTIAL_COMPLETION, inbox->CopyMessages(&list, nullptr, sent.get(), 0, nullptr, 0));
    std::vector<Bytes> sentIds = Contents(sent.get());
    ASSERT_EQ(2u, sentIds.size());
    // Rows follow creation order, so the older stranger is at index 0 and the new copy at index 1.
    Bytes copyId = sentIds[1];
    EXPECT_NE(id, copyId);
    EXPECT_NE(Crc16Xmodem(id), Crc16Xmodem(copyId));
    Ref<IMessage> copy = OpenAs<IMessage>(copyId, MAPI_MESSAGE);
    EXPECT_EQ(u"hello", GetProp(copy.get(), PR_SUBJECT).text);
    EXPECT_EQ(1u, Contents(inbox.get()).size());

    std::vector<Bytes> one = {id};
    list = ListOf(bins, one);
    // Moving a message into the folder it is already in succeeds and must neither lose nor double
    // it.
    ASSERT_EQ(S_OK, inbox->CopyMessages(&list, nullptr, inbox.get(), 0, nullptr, MESSAGE_MOVE));
    EXPECT_EQ(1u, Contents(inbox.get()).size());
    ASSERT_EQ(S_OK, inbox->CopyMessages(&list, nullptr, sent.get(), 0, nullptr, MESSAGE_MOVE));
    EXPECT_TRUE(Contents(inbox.get()).empty());
    // The handle opened before the move still works, and only its parent has changed.
    EXPECT_EQ(id, EntryId(message.get()));
    EXPECT_EQ(EntryId(sent.get()), GetProp(message.get(), PR_PARENT_ENTRYID).bin);
}

TEST_F(StoreTest, RecipientsAreReplacedOrAppended)
{
    Ref<IMessage> message = NewMessage(Folder(PR_STORE_DRAFTS_ENTRYID).get());
    Ref<IMAPITable> table;
    // A message without recipients gives an error here and not an empty table, which is why the
    // addresses helper below turns a failure into an empty list.
    EXPECT_EQ(MAPI_E_NO_RECIPIENTS, message->GetRecipientTable(0, table.out()));

    // The returned block holds only the entries; their properties live in values. The list is
    // therefore usable only while values is untouched, and one MAPIFreeBuffer call frees all that
    // was allocated.
    auto listOf = [](std::vector<SPropValue> &values, const std::vector<const char16_t *> &addresses) {
        // Sized before any pointer into it is taken, since growing the vector later would move its
        // elements. Address i uses slots 2i and 2i + 1, so the second address has slots 2 and 3.
        values.assign(addresses.size() * 2, SPropValue{});
        auto *list = static_cast<LPADRLIST>(nullptr);
        LPVOID buffer = nullptr;
        EXPECT_EQ(S_OK, MAPIAllocateBuffer(CbNewADRLIST(ULONG(addresses.size())), &buffer));
        list = static_cast<LPADRLIST>(buffer);
        list->cEntries = ULONG(addresses.size());
        for (size_t i = 0; i < addresses.size(); ++i) {
            values[2 * i].ulPropTag = PR_RECIPIENT_TYPE;
            values[2 * i].Value.l = MAPI_TO;
            values[2 * i + 1].ulPropTag = PR_EMAIL_ADDRESS;
            values[2 * i + 1].Value.lpszW = const_cast<LPWSTR>(addresses[i]);
            list->aEntries[i] = ADRENTRY{0, 2, &values[2 * i]};
        }
        return list;
    };
    auto addresses = [&] {
        std::vector<std::u16string> out;
        Ref<IMAPITable> t;
        if (FAILED(message->GetRecipientTable(0, t.out())))
            return out;
        LPSRowSet rows = nullptr;
        EXPECT_EQ(S_OK, t->QueryRows(100, 0, &rows));
        for (ULONG i = 0; i < rows->cRows; ++i) {
            for (ULONG v = 0; v < rows->aRow[i].cValues; ++v) {
                // Finds the address by its tag, so the helper does not depend on the column order.
                if (rows->aRow[i].lpProps[v].ulPropTag == PR_EMAIL_ADDRESS)
                    out.emplace_back(rows->aRow[i].lpProps[v].Value.lpszW);
            }
        }
        FreeProws(rows);
        return out;
    };

    std::vector<SPropValue> values;
    LPADRLIST first = listOf(values, {u"+111", u"+222"});
    ASSERT_EQ(S_OK, message->ModifyRecipients(0, first));
    // The first list must be finished with by now, because the next listOf call overwrites the
    // values it points to.
    MAPIFreeBuffer(first);
    LPADRLIST second = listOf(values, {u"+333"});
    // With flags of 0 the new list replaces the old one, so both earlier addresses disappear.
    ASSERT_EQ(S_OK, message->ModifyRecipients(0, second));
    EXPECT_EQ((std::vector<std::u16string>{u"+333"}), addresses());
    // The same list is sent again on purpose: adding does not merge equal addresses, so +333
    // appears twice.
    ASSERT_EQ(S_OK, message->ModifyRecipients(MODRECIP_ADD, second));
    MAPIFreeBuffer(second);
    EXPECT_EQ((std::vector<std::u16string>{u"+333", u"+333"}), addresses());
}

TEST_F(StoreTest, SubmitMovesIntoTheOutbox)
{
    Ref<IMAPIFolder> drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
    Ref<IMAPIFolder> outbox = Folder(PR_IPM_OUTBOX_ENTRYID);
    Ref<IMessage> message = NewMessage(drafts.get());
    ASSERT_EQ(S_OK, message->SubmitMessage(0));
    EXPECT_EQ(EntryId(outbox.get()), GetProp(message.get(), PR_PARENT_ENTRYID).bin);
    // Submitting a message that is already in the Outbox succeeds and leaves a single entry there.
    EXPECT_EQ(S_OK, message->SubmitMessage(0));
    EXPECT_EQ((std::vector<Bytes>{EntryId(message.get())}), Contents(outbox.get()));
    EXPECT_TRUE(Contents(drafts.get()).empty());
}

TEST_F(StoreTest, MailCallsAreAnsweredAndRecorded)
{
    Bytes inboxId = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    Ref<IMessage> message = NewMessage(Folder(PR_STORE_INBOX_ENTRYID).get());
    Bytes messageId = EntryId(message.get());
    SBinary inbox{ULONG(inboxId.size()), inboxId.data()};
    SBinary msg{ULONG(messageId.size()), messageId.data()};
    EXPECT_EQ(S_OK, MailSwitchToFolder(&inbox));
    // The id is valid but belongs to a message, and only a folder is accepted here.
    EXPECT_EQ(MAPI_E_NOT_FOUND, MailSwitchToFolder(&msg));
    EXPECT_EQ(S_OK, MailDisplayMessage(&msg));
    EXPECT_EQ(MAPI_E_NOT_FOUND, MailDisplayMessage(nullptr));

    LPCWSTR paths[] = {u"\\My Documents\\a.jpg"};
    MAILCOMPOSEMESSAGE compose{};
    compose.cbSize = sizeof compose;
    compose.dwFlags = 1;
    compose.pszTo = u"+123";
    compose.pszSubject = u"Hi";
    compose.ppszAttachments = paths;
    compose.cAttachments = 1;
    EXPECT_EQ(S_OK, MailComposeMessage(&compose));
    // Only the size differs from the call that just succeeded, so the refusal can come from
    // nothing else.
    compose.cbSize = 44;
    EXPECT_EQ(E_INVALIDARG, MailComposeMessage(&compose));

    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    // Failed calls are recorded along with successful ones, so the six entries match the six calls
    // above in order.
    ASSERT_EQ(6u, calls.size());
    EXPECT_EQ("MailSwitchToFolder", calls[0].call);
    EXPECT_NE(std::string::npos, calls[0].arguments.find("folder=Inbox"));
    EXPECT_EQ(S_OK, calls[0].result);
    EXPECT_EQ(MAPI_E_NOT_FOUND, calls[1].result);
    // The journal names a message by its key, which the test works out again from the entry id.
    EXPECT_NE(std::string::npos, calls[2].arguments.find("key=" + std::to_string(Crc16Xmodem(messageId))));
    EXPECT_EQ("MailComposeMessage", calls[4].call);
    EXPECT_NE(std::string::npos, calls[4].arguments.find("to=+123"));
    EXPECT_NE(std::string::npos, calls[4].arguments.find("attachments=\\My Documents\\a.jpg"));
    EXPECT_EQ(E_INVALIDARG, calls[5].result);
    EXPECT_LT(calls[0].sequence, calls[1].sequence);
    EXPECT_EQ(GetCurrentProcessId(), calls[0].processId);

    // Each call answered S_OK started the messaging application for itself.
    std::vector<TEST_LAUNCH> launches = LaunchesOf("\\Windows\\tmail.exe");
    ASSERT_EQ(3u, launches.size());
    for (size_t i = 0; i < launches.size(); ++i) {
        // The calls at 0, 2 and 4 were answered S_OK. The ones at 1, 3 and 5 failed and started
        // nothing, hence three launches for six calls.
        const TEST_MAIL_CALL &call = calls[size_t(std::array{0, 2, 4}[i])];
        // The sequence number on the command line links a launch to its journal record.
        EXPECT_EQ("-RunInBKG -call " + std::to_string(call.sequence), launches[i].args);
        EXPECT_EQ("journal", launches[i].outcome);
    }
}

TEST_F(StoreTest, MailCallsReachARunningHostOrFail)
{
    Bytes inboxId = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    SBinary inbox{ULONG(inboxId.size()), inboxId.data()};

    // A host window on the device gets the call's sequence number; nothing
    // is started.
    {
        // The window exists only inside this block, so the later call finds no running host and
        // has to try a launch.
        ClassWindow host(MAILHOST_WINDOW_CLASS);
        ASSERT_EQ(S_OK, MailSwitchToFolder(&inbox));
        MSG msg{};
        // The filter admits only the request message, so other messages waiting for the window
        // cannot satisfy the check.
        ASSERT_TRUE(PeekMessageW(&msg, host.Get(), WM_MAILHOST_REQUEST, WM_MAILHOST_REQUEST, PM_REMOVE));
        EXPECT_EQ(WPARAM(Test_LastMailCallSequence()), msg.wParam);
        EXPECT_TRUE(LaunchesOf("\\Windows\\tmail.exe").empty());
    }

    // A host map naming a program that is not there: the call fails, and its
    // record says so.
    std::string map = device.Root() + "/missing-hostmap.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the variable points to it.
    std::ofstream(map) << "\\Windows\\tmail.exe = no-such-messaging-host\n";
    setenv("TESSALY_HOSTMAP", map.c_str(), 1);
    EXPECT_EQ(E_FAIL, MailSwitchToFolder(&inbox));
    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(E_FAIL, calls[1].result);
    // The arguments are recorded the same way whether or not the hand-off works; the result is
    // what tells the two calls apart.
    EXPECT_EQ(calls[0].arguments, calls[1].arguments);
    // The first call reached the window and started nothing, so the single launch belongs to the
    // failed call.
    ASSERT_EQ(1u, LaunchesOf("\\Windows\\tmail.exe").size());
    EXPECT_EQ("failed", LaunchesOf("\\Windows\\tmail.exe")[0].outcome);
}

TEST(MapiBufferTest, BlocksAreZeroedAndChildrenGoWithTheirParent)
{
    LPVOID parent = nullptr;
    ASSERT_EQ(S_OK, MAPIAllocateBuffer(64, &parent));
    EXPECT_TRUE(std::all_of(static_cast<BYTE *>(parent), static_cast<BYTE *>(parent) + 64, [](BYTE b) { return !b; }));
    LPVOID child = nullptr;
    ASSERT_EQ(S_OK, MAPIAllocateMore(32, parent, &child));
    // Filling the whole child lets the sanitizer notice a block shorter than the 32 bytes
    // requested.
    std::memset(child, 0x5A, 32);
    LPVOID orphan = nullptr;
    // A child block needs a parent to be freed with, so a null parent is refused and the output
    // pointer stays null.
    EXPECT_EQ(E_INVALIDARG, MAPIAllocateMore(8, nullptr, &orphan));
    EXPECT_EQ(nullptr, orphan);
    // Freeing the parent frees the child: the sanitizer reports a leak if not.
    EXPECT_EQ(ULONG(S_OK), MAPIFreeBuffer(parent));
}
