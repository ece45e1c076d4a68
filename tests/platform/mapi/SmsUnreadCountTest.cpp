// The platform's unread count of the "SMS" Inbox follows every commit that
// changes it, and reaches registry watchers.
#include <optional>

#include "StoreFixture.h"
#include "platform/holders.h"
#include "platform/regnotify/NotifyTestSupport.h"

namespace {

std::optional<DWORD> ReadSmsUnreadCount()
{
    RegKeyHandle key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SMS_UNREAD_KEY, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD count = 0;
    DWORD type = 0;
    DWORD size = sizeof count;
    if (RegQueryValueExW(key.Get(), SMS_UNREAD_VALUE, nullptr, &type, reinterpret_cast<BYTE *>(&count), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return std::nullopt;
    return count;
}

LONG SetSmsUnreadCount(std::optional<DWORD> count)
{
    RegKeyHandle key;
    LONG e = RegCreateKeyExW(HKEY_CURRENT_USER, SMS_UNREAD_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
                             nullptr);
    if (e != ERROR_SUCCESS)
        return e;
    if (!count)
        return RegDeleteValueW(key.Get(), SMS_UNREAD_VALUE);
    return RegSetValueExW(key.Get(), SMS_UNREAD_VALUE, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&*count),
                          sizeof *count);
}

class SmsUnreadCount : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        inbox = Folder(PR_STORE_INBOX_ENTRYID);
        drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
        ASSERT_TRUE(inbox && drafts);
    }

    Ref<IMessage> Unread(IMAPIFolder *folder)
    {
        Ref<IMessage> message = NewMessage(folder);
        EXPECT_EQ(S_OK, SetLong(message.get(), PR_MESSAGE_FLAGS, 0));
        return message;
    }

    HRESULT Transfer(IMAPIFolder *from, IMessage *message, IMAPIFolder *to, ULONG flags)
    {
        Bytes id = EntryId(message);
        SBinary bin{ULONG(id.size()), id.data()};
        ENTRYLIST list{1, &bin};
        return from->CopyMessages(&list, nullptr, to, 0, nullptr, flags);
    }

    HRESULT Delete(IMAPIFolder *from, IMessage *message)
    {
        Bytes id = EntryId(message);
        SBinary bin{ULONG(id.size()), id.data()};
        ENTRYLIST list{1, &bin};
        return from->DeleteMessages(&list, 0, nullptr, 0);
    }

    Ref<IMAPIFolder> inbox, drafts;
};

}  // namespace

TEST_F(SmsUnreadCount, CountsTheUnreadMessagesOfTheInboxOnly)
{
    EXPECT_EQ(0u, ReadSmsUnreadCount());

    // A new message has no flags yet: it is unread.
    Ref<IMessage> a = NewMessage(inbox.get());
    EXPECT_EQ(1u, ReadSmsUnreadCount());
    Ref<IMessage> b = Unread(inbox.get());
    Ref<IMessage> c = Unread(inbox.get());
    EXPECT_EQ(3u, ReadSmsUnreadCount());

    // Reads and unreads; other flag bits do not count.
    ASSERT_EQ(S_OK, SetLong(a.get(), PR_MESSAGE_FLAGS, MSGFLAG_READ | MSGFLAG_FROMME));
    EXPECT_EQ(2u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, SetLong(a.get(), PR_MESSAGE_FLAGS, MSGFLAG_UNSENT));
    EXPECT_EQ(3u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, SetLong(a.get(), PR_MESSAGE_FLAGS, MSGFLAG_READ));
    EXPECT_EQ(2u, ReadSmsUnreadCount());

    // Unread messages of other folders, a sub-folder of the Inbox included,
    // are not counted.
    Ref<IMAPIFolder> sub;
    ASSERT_EQ(S_OK, inbox->CreateFolder(FOLDER_GENERIC, u"Sub", nullptr, nullptr, 0, sub.out()));
    Ref<IMessage> elsewhere = Unread(drafts.get());
    Ref<IMessage> below = Unread(sub.get());
    EXPECT_EQ(2u, ReadSmsUnreadCount());

    // Moves out and in.
    ASSERT_EQ(S_OK, Transfer(inbox.get(), b.get(), drafts.get(), MESSAGE_MOVE));
    EXPECT_EQ(1u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, Transfer(drafts.get(), elsewhere.get(), inbox.get(), MESSAGE_MOVE));
    EXPECT_EQ(2u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, Transfer(inbox.get(), a.get(), drafts.get(), MESSAGE_MOVE));  // read: no change
    EXPECT_EQ(2u, ReadSmsUnreadCount());

    // Copies in add, copies out leave the Inbox as it is.
    ASSERT_EQ(S_OK, Transfer(drafts.get(), b.get(), inbox.get(), 0));
    EXPECT_EQ(3u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, Transfer(inbox.get(), c.get(), drafts.get(), 0));
    EXPECT_EQ(3u, ReadSmsUnreadCount());

    // Deletes, and a submit that takes a message from the Inbox to the Outbox.
    ASSERT_EQ(S_OK, Delete(inbox.get(), c.get()));
    EXPECT_EQ(2u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, elsewhere->SubmitMessage(0));
    EXPECT_EQ(1u, ReadSmsUnreadCount());
    ASSERT_EQ(S_OK, Delete(drafts.get(), b.get()));
    EXPECT_EQ(1u, ReadSmsUnreadCount());

    // The value is what the Inbox itself says.
    EXPECT_EQ(1, GetProp(inbox.get(), PR_CONTENT_UNREAD).l);
}

TEST_F(SmsUnreadCount, ReachesRegistryWatchersOnlyWhenItChanges)
{
    constexpr DWORD kCountWatch = 0x5C01;
    constexpr DWORD kBarrierWatch = 0x5C02;
    NoticeLog::Instance().Clear();
    WatchHandle watch, barrier;
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_CURRENT_USER, SMS_UNREAD_KEY, SMS_UNREAD_VALUE, &NoticeLog::Callback,
                                           kCountWatch, nullptr, watch.Out()));
    ASSERT_EQ(S_OK, RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"UnreadBarrier", u"Tick", &NoticeLog::Callback,
                                           kBarrierWatch, nullptr, barrier.Out()));

    Ref<IMessage> first = Unread(inbox.get());
    Ref<IMessage> second = Unread(inbox.get());
    ASSERT_EQ(S_OK, SetText(first.get(), PR_SUBJECT, u"not a flag"));
    Ref<IMessage> draft = Unread(drafts.get());
    ASSERT_EQ(S_OK, SetLong(first.get(), PR_MESSAGE_FLAGS, MSGFLAG_READ));
    ASSERT_EQ(S_OK, SetLong(first.get(), PR_MESSAGE_FLAGS, MSGFLAG_READ | MSGFLAG_FROMME));

    // Every change written before the barrier's is delivered before it.
    ASSERT_EQ(ERROR_SUCCESS, WriteDword(u"UnreadBarrier", u"Tick", 1));
    ASSERT_TRUE(NoticeLog::Instance().WaitFor(kBarrierWatch));
    EXPECT_EQ((std::vector<std::optional<Bytes>>{DwordBytes(1), DwordBytes(2), DwordBytes(1)}),
              NoticeLog::Instance().Take(kCountWatch));
}

TEST_F(SmsUnreadCount, ALogonMendsAMissingOrStaleValue)
{
    Ref<IMessage> first = Unread(inbox.get());
    Ref<IMessage> second = Unread(inbox.get());

    // As on a device whose store was made before the count was kept.
    ASSERT_EQ(ERROR_SUCCESS, SetSmsUnreadCount(std::nullopt));
    ASSERT_EQ(std::nullopt, ReadSmsUnreadCount());
    ASSERT_TRUE(Logon());
    EXPECT_EQ(2u, ReadSmsUnreadCount());

    ASSERT_EQ(ERROR_SUCCESS, SetSmsUnreadCount(9));
    ASSERT_TRUE(Logon());
    EXPECT_EQ(2u, ReadSmsUnreadCount());
}

TEST(SmsUnreadCountStores, NoStoreNamedSmsGivesNoCount)
{
    TestDevice device;
    ASSERT_TRUE(Test_CreateMessageStores({u"Archive"}));
    Ref<IMAPISession> session;
    ASSERT_EQ(S_OK, MAPILogonEx(0, nullptr, nullptr, 0, session.out()));
    EXPECT_EQ(std::nullopt, ReadSmsUnreadCount());
}

TEST(SmsUnreadCountStores, TheStoreNamedSmsInAnyCaseIsCountedBesideAnother)
{
    TestDevice device;
    ASSERT_TRUE(Test_CreateMessageStores({u"Archive", u"sms"}));
    Ref<IMAPISession> session;
    ASSERT_EQ(S_OK, MAPILogonEx(0, nullptr, nullptr, 0, session.out()));
    EXPECT_EQ(0u, ReadSmsUnreadCount());
    Ref<IMAPITable> table;
    ASSERT_EQ(S_OK, session->GetMsgStoresTable(MAPI_UNICODE, table.out()));
    std::vector<Bytes> stores = TableIds(table.get());
    ASSERT_EQ(2u, stores.size());
    ULONG type = 0;
    IUnknown *unknown = nullptr;
    ASSERT_EQ(S_OK, session->OpenEntry(ULONG(stores[1].size()), stores[1].data(), nullptr, MAPI_BEST_ACCESS, &type,
                                       &unknown));
    Ref<IMsgStore> sms(static_cast<IMsgStore *>(unknown));
    Ref<IMAPIFolder> inbox = FolderOf(sms.get(), PR_STORE_INBOX_ENTRYID);
    ASSERT_TRUE(inbox);
    Ref<IMessage> message;
    ASSERT_EQ(S_OK, inbox->CreateMessage(nullptr, 0, message.out()));
    EXPECT_EQ(1u, ReadSmsUnreadCount());
}
