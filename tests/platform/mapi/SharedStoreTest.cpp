// The store as several processes of one device see it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <set>
#include <thread>

#include "../crossproc/HelperProcess.h"
#include "StoreFixture.h"

namespace {

std::string Sqlite(const std::string &root, const std::string &sql)
{
    std::string command = "sqlite3 '" + root + "/store.db' \"" + sql + "\"";
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    return out;
}

// An ASCII text as the store keeps texts: a blob of UTF-16 units.
std::string Utf16Blob(const std::string &ascii)
{
    std::string hex = "X'";
    for (char c : ascii) {
        char unit[5];
        std::snprintf(unit, sizeof unit, "%02X00", unsigned(c));
        hex += unit;
    }
    return hex + "'";
}

// Logs on, makes `count` messages in the Inbox and deletes every second one;
// true when every call succeeded.
bool Churn(int count)
{
    Ref<IMAPISession> session;
    Ref<IMsgStore> store;
    if (!LogonStore(session, store))
        return false;
    Ref<IMAPIFolder> inbox = FolderOf(store.get(), PR_STORE_INBOX_ENTRYID);
    if (!inbox)
        return false;
    for (int i = 0; i < count; ++i) {
        Ref<IMessage> message;
        if (FAILED(inbox->CreateMessage(nullptr, 0, message.out())))
            return false;
        if (i % 2 == 0)
            continue;
        Bytes id = EntryId(message.get());
        SBinary bin{ULONG(id.size()), id.data()};
        ENTRYLIST list{1, &bin};
        if (inbox->DeleteMessages(&list, 0, nullptr, 0) != S_OK)
            return false;
    }
    return true;
}

constexpr const char *kChurnChildVariable = "TESSALY_STORE_CHURN_CHILD";

// This program started again as another process of the device, with
// TESSALY_STORE_CHURN_CHILD set: says it is ready, churns and ends. A fresh
// process, not a fork: a fork of a process whose other threads hold the
// platform's locks would wait on them for ever.
const bool kChurnChild = [] {
    if (!std::getenv(kChurnChildVariable))
        return false;
    std::printf("ready\n");
    std::fflush(stdout);
    _exit(Churn(60) ? 0 : 1);
}();

}  // namespace

TEST(SharedStoreTest, TwoProcessesCreatingAtOnceGetOneStoreAndDistinctKeys)
{
    TestDevice device;
    HelperProcess child(device.Root(), {"/proc/self/exe"}, {std::string(kChurnChildVariable) + "=1"});
    ASSERT_EQ(child.ReadLine(kStartMs), "ready");
    bool here = Churn(60);
    ASSERT_TRUE(here);
    ASSERT_EQ(child.Wait(120000), 0);

    // One store only, though both processes logged on to a fresh device.
    Ref<IMAPISession> session;
    Ref<IMsgStore> store;
    ASSERT_TRUE(LogonStore(session, store));
    Ref<IMAPIFolder> inbox = FolderOf(store.get(), PR_STORE_INBOX_ENTRYID);
    ASSERT_TRUE(inbox);
    Ref<IMAPITable> contents;
    ASSERT_EQ(S_OK, inbox->GetContentsTable(0, contents.out()));
    std::set<int> keys;
    std::vector<Bytes> ids = TableIds(contents.get());
    for (const Bytes &id : ids)
        keys.insert(Crc16Xmodem(id));
    EXPECT_EQ(60u, ids.size());
    EXPECT_EQ(ids.size(), keys.size());
    EXPECT_EQ(0u, keys.count(0));
    EXPECT_EQ("ok\n", Sqlite(device.Root(), "PRAGMA integrity_check"));
}

TEST_F(StoreTest, EveryChangeWritesAJournalRow)
{
    Ref<IMAPIFolder> drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
    Ref<IMessage> message = NewMessage(drafts.get());
    ASSERT_EQ(S_OK, SetLong(message.get(), PR_MESSAGE_FLAGS, 1));
    ASSERT_EQ(S_OK, message->SubmitMessage(0));
    Bytes id = EntryId(message.get());
    SBinary bin{ULONG(id.size()), id.data()};
    ENTRYLIST list{1, &bin};
    ASSERT_EQ(S_OK, Folder(PR_IPM_OUTBOX_ENTRYID)->DeleteMessages(&list, 0, nullptr, 0));

    // event|object type|changed tags (little-endian)|old parent given
    EXPECT_EQ("4|5||0\n"
              "16|5|0300070E|0\n"
              "32|5||1\n"
              "8|5||0\n",
              Sqlite(device.Root(), "SELECT event, objtype, hex(tags), length(old_parent) > 0 FROM journal ORDER BY seq"));

    // Rows older than ten minutes go with the next change; younger ones stay.
    Sqlite(device.Root(), "UPDATE journal SET time = time - 601000 WHERE event IN (4, 16)");
    Sqlite(device.Root(), "UPDATE journal SET time = time - 590000 WHERE event = 32");
    NewMessage(drafts.get());
    EXPECT_EQ("32\n8\n4\n", Sqlite(device.Root(), "SELECT event FROM journal ORDER BY seq"));
}

// The tables as stores were made before their versions were counted.
const char *const kStoreTablesBeforeVersions =
    "CREATE TABLE stores(id INTEGER PRIMARY KEY AUTOINCREMENT, identity BLOB NOT NULL UNIQUE,"
    " cursor INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE objects(id INTEGER PRIMARY KEY AUTOINCREMENT, store INTEGER NOT NULL,"
    " type INTEGER NOT NULL, parent INTEGER NOT NULL, key INTEGER NOT NULL, salt INTEGER NOT NULL DEFAULT 0,"
    " fixed INTEGER NOT NULL DEFAULT 0, name BLOB, modified INTEGER NOT NULL DEFAULT 0);"
    "CREATE UNIQUE INDEX objects_key ON objects(store, key);"
    "CREATE UNIQUE INDEX folder_names ON objects(parent, name) WHERE name IS NOT NULL;"
    "CREATE INDEX objects_parent ON objects(parent, type);"
    "CREATE TABLE props(owner INTEGER NOT NULL, id INTEGER NOT NULL, type INTEGER NOT NULL,"
    " value, PRIMARY KEY(owner, id)) WITHOUT ROWID;"
    "CREATE TABLE recipients(message INTEGER NOT NULL, row INTEGER NOT NULL, id INTEGER NOT NULL,"
    " type INTEGER NOT NULL, value, PRIMARY KEY(message, row, id)) WITHOUT ROWID;"
    "CREATE TABLE journal(seq INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,"
    " store INTEGER NOT NULL, event INTEGER NOT NULL, objtype INTEGER NOT NULL, id BLOB, parent BLOB,"
    " old_id BLOB, old_parent BLOB, tags BLOB);"
    "CREATE TABLE mail_calls(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL,"
    " pid INTEGER NOT NULL, call TEXT NOT NULL, args BLOB NOT NULL, result INTEGER NOT NULL);";

TEST(SharedStoreTest, AStoreMadeBeforeTheJournalIndexIsUpgradedInPlace)
{
    TestDevice device;
    Sqlite(device.Root(), std::string("PRAGMA journal_mode=WAL; ") + kStoreTablesBeforeVersions +
                              "INSERT INTO journal(time, store, event, objtype) VALUES"
                              " (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 601000, 1, 2, 5),"
                              " (CAST(strftime('%s', 'now') AS INTEGER) * 1000 - 590000, 1, 1, 5);");
    const std::string before =
        Sqlite(device.Root(), "SELECT name, sql FROM sqlite_master WHERE name <> 'mail_calls' ORDER BY name");

    // One message made: the store logs on, makes its folders and writes.
    ASSERT_TRUE(Churn(1));

    EXPECT_EQ("4\n", Sqlite(device.Root(), "PRAGMA user_version"));
    // What was there stays as it was (the record of Mail* calls gains
    // columns); the index comes beside it and serves the journal's pruning,
    // and the attachments get tables of their own.
    EXPECT_EQ(before, Sqlite(device.Root(), "SELECT name, sql FROM sqlite_master"
                                            " WHERE name NOT IN ('journal_by_time', 'mail_calls')"
                                            " AND name NOT LIKE '%attachment%' ORDER BY name"));
    EXPECT_EQ("attachment_numbers\nattachment_props\nattachments\n",
              Sqlite(device.Root(), "SELECT name FROM sqlite_master WHERE type = 'table'"
                                    " AND name LIKE 'attachment%' ORDER BY name"));
    EXPECT_NE(std::string::npos,
              Sqlite(device.Root(), "EXPLAIN QUERY PLAN DELETE FROM journal WHERE time < 1").find("journal_by_time"));
    // The change pruned the journal: the old row went, the younger one and
    // the change's own row stayed.
    EXPECT_EQ("1\n4\n", Sqlite(device.Root(), "SELECT event FROM journal ORDER BY seq"));
    EXPECT_EQ("ok\n", Sqlite(device.Root(), "PRAGMA integrity_check"));
}

TEST(SharedStoreTest, AStoreOfTheLastVersionGainsTheMailRequestColumnsAndKeepsItsCalls)
{
    TestDevice device;
    JournalHostMap noMessagingHost(device.Root(), JournalHostMap::kNoMessagingHost);
    Sqlite(device.Root(), std::string("PRAGMA journal_mode=WAL; ") + kStoreTablesBeforeVersions +
                              "CREATE INDEX journal_by_time ON journal(time);"
                              "INSERT INTO mail_calls(time, pid, call, args, result) VALUES"
                              " ('2026-01-02T03:04:05Z', 7, " + Utf16Blob("MailComposeMessage") + ", " +
                              Utf16Blob("to=+1 cc=- bcc=- subject= body= attachments= account=- class=-") + ", 0);"
                              "PRAGMA user_version = 2;");
    std::vector<TEST_MAIL_CALL> old = Test_ReadMailCalls();
    ASSERT_EQ(1u, old.size());
    EXPECT_EQ("4\n", Sqlite(device.Root(), "PRAGMA user_version"));
    EXPECT_EQ("seq time pid call args result entry_id flags to_text cc_text bcc_text subject_text body_text"
              " attachments account_text class_text\n",
              Sqlite(device.Root(), "SELECT group_concat(name, ' ') FROM pragma_table_info('mail_calls')"));

    // The call recorded before has no request to give but its kind.
    MAILHOST_REQUEST request;
    ASSERT_EQ(S_OK, MailHost_ReadRequest(old[0].sequence, &request));
    EXPECT_EQ(MAILHOST_COMPOSEMESSAGE, request.call);
    EXPECT_FALSE(request.to);

    LPCWSTR paths[] = {u"\\a.jpg"};
    MAILCOMPOSEMESSAGE compose{};
    compose.cbSize = sizeof compose;
    compose.dwFlags = 1;
    compose.pszTo = u"+2";
    compose.ppszAttachments = paths;
    compose.cAttachments = 1;
    ASSERT_EQ(S_OK, MailComposeMessage(&compose));
    ASSERT_EQ(S_OK, MailHost_ReadRequest(Test_LastMailCallSequence(), &request));
    EXPECT_EQ(u"+2", request.to);
    EXPECT_EQ(std::vector<std::u16string>{u"\\a.jpg"}, request.attachments);
    EXPECT_EQ(1u, request.flags);

    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(old[0].arguments, calls[0].arguments);
    EXPECT_EQ("ok\n", Sqlite(device.Root(), "PRAGMA integrity_check"));
}

TEST_F(StoreTest, ThreadsSharingOneLogonKeepTheStoreConsistent)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    Ref<IMAPIFolder> sent = Folder(PR_IPM_SENTMAIL_ENTRYID);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 15; ++i) {
                Ref<IMessage> message;
                if (inbox->CreateMessage(nullptr, 0, message.out()) != S_OK ||
                    SetLong(message.get(), PR_MESSAGE_SIZE, i) != S_OK) {
                    ++failures;
                    continue;
                }
                Bytes id = EntryId(message.get());
                SBinary bin{ULONG(id.size()), id.data()};
                ENTRYLIST list{1, &bin};
                HRESULT hr = i % 3 == 0 ? inbox->DeleteMessages(&list, 0, nullptr, 0)
                                        : inbox->CopyMessages(&list, nullptr, sent.get(), 0, nullptr, MESSAGE_MOVE);
                failures += hr != S_OK;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_TRUE(Contents(inbox.get()).empty());
    std::vector<Bytes> moved = Contents(sent.get());
    EXPECT_EQ(40u, moved.size());
    EXPECT_EQ(40, GetProp(sent.get(), PR_CONTENT_COUNT).l);
    std::set<int> keys;
    for (const Bytes &id : moved)
        keys.insert(Crc16Xmodem(id));
    EXPECT_EQ(moved.size(), keys.size());
    EXPECT_EQ("ok\n", Sqlite(device.Root(), "PRAGMA integrity_check"));
}
