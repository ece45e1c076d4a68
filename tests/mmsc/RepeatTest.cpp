/*
 * Checks how the centre recognises a request it has already accepted and answers it with the first
 * confirmation instead of delivering it twice. Most tests post a PDU, post it again under the same
 * Transaction-ID, then compare Message-IDs, count the pushes taken from a spool and look for
 * Repeat records in the journal. Two tests reach into the SQLite database in the data folder, one
 * to make messages look old and one to put an older table in place. The stall test shows that a
 * request can be served while its answer is still held back.
 */
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CentreFixture.h"

using mmsc::JournalRecord;
using mmsc::RequestKind;
using namespace mmsc_test;

namespace {

// Keeps the journal's order. An empty result means that no request was taken for a repeat.
std::vector<JournalRecord> RepeatRecordsOf(const std::vector<JournalRecord> &records)
{
    std::vector<JournalRecord> repeats;
    for (const JournalRecord &record : records)
        if (record.kind == JournalRecord::Kind::Repeat)
            repeats.push_back(record);
    return repeats;
}

// Moves every stored message's acceptance back by the seconds, as if it
// had been accepted that long ago.
void AgeAcceptedMessages(const std::string &dataFolder, int seconds)
{
    sqlite3 *db = nullptr;
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(sqlite3_open((dataFolder + "/mmsc.db").c_str(), &db), SQLITE_OK);
    // Changes all rows, so messages accepted earlier in the same test age together.
    const std::string sql = "UPDATE messages SET accepted = accepted - " + std::to_string(seconds);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

}  // namespace

// A send whose answer the device lost comes again under its Transaction-ID:
// it gets the first confirmation again, and B hears of the message once.
TEST_F(CentreTest, ARepeatedSendIsConfirmedAgainAndNotDelivered)
{
    std::vector<std::string> lines;
    centre->SetLog([&lines](const std::string &line) { lines.push_back(line); });
    const mms::Pdu request = SendRequest({kB});
    const mms::Pdu first = Decode(Post(kA, request).body);
    ASSERT_EQ(first.responseStatus, 0x80);
    ASSERT_EQ(TakePushes(b).size(), 1u);

    mms::Pdu again = request;
    // With the Date changed the two requests differ in their bytes, so the match cannot rest on
    // comparing whole PDUs.
    again.date = *request.date + 60;  // a new attempt carries a new Date
    HttpResult answer = Post(kA, again);
    ASSERT_EQ(answer.status, 200);
    const mms::Pdu conf = Decode(answer.body);
    EXPECT_EQ(conf.messageType, mms::kSendConf);
    EXPECT_EQ(conf.transactionId, request.transactionId);
    EXPECT_EQ(conf.responseStatus, 0x80);
    EXPECT_EQ(conf.messageId, first.messageId);
    EXPECT_TRUE(TakePushes(b).empty());

    const std::vector<JournalRecord> records = Journal();
    const std::vector<JournalRecord> repeats = RepeatRecordsOf(records);
    ASSERT_EQ(repeats.size(), 1u);
    // The repeat is a request with a number of its own, 2, and points back to request 1, whose
    // confirmation it was given.
    EXPECT_EQ(repeats[0].number, 2u);
    EXPECT_EQ(repeats[0].repeatOf, 1u);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[records.size() - 2].kind, JournalRecord::Kind::Repeat) << "written before its answer";
    EXPECT_EQ(records.back().kind, JournalRecord::Kind::Answer);
    EXPECT_EQ(records.back().number, 2u);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FALSE(lines[0].ends_with(" repeat")) << lines[0];
    EXPECT_TRUE(lines[1].ends_with(" m-send-conf repeat")) << lines[1];

    // The journal reads back the same after a restart.
    centre->Stop();
    // Read after the stop, so the record has to be in the file and not just in the running centre.
    EXPECT_EQ(RepeatRecordsOf(Journal()).size(), 1u);
}

// Only a request accepted from the same caller within a day is repeated.
TEST_F(CentreTest, WhatIsNotARepeat)
{
    const mms::Pdu refused = SendRequest({kB});
    centre->AddFault(RequestKind::Send, 1, StatusFault(0xE3, "try again"));
    ASSERT_EQ(Decode(Post(kA, refused).body).responseStatus, 0xE3);
    // The fault was for one send, so the same PDU is now served as new. Had the refusal been
    // remembered, 0xE3 would come back.
    EXPECT_EQ(Decode(Post(kA, refused).body).responseStatus, 0x80) << "a refused request is no accepted one";
    EXPECT_EQ(TakePushes(b).size(), 1u);

    const mms::Pdu shared = SendRequest({kB});
    const mms::Pdu fromA = Decode(Post(kA, shared).body);
    ASSERT_EQ(fromA.responseStatus, 0x80);
    ASSERT_EQ(TakePushes(b).size(), 1u);
    // Exactly the same PDU under another caller's path: the caller counts along with the
    // Transaction-ID, so this is a new message and B is notified again.
    const mms::Pdu fromC = Decode(Post(kC, shared).body);
    EXPECT_EQ(fromC.responseStatus, 0x80);
    EXPECT_NE(fromC.messageId, fromA.messageId) << "another caller's id is its own";
    EXPECT_EQ(TakePushes(b).size(), 1u);

    // 24 * 3600 + 5 = 86405 seconds, five past a full day, so the accepted messages fall just
    // outside the time in which a repeat is known.
    AgeAcceptedMessages(data.Path(), 24 * 3600 + 5);
    const mms::Pdu late = Decode(Post(kA, shared).body);
    EXPECT_EQ(late.responseStatus, 0x80);
    EXPECT_NE(late.messageId, fromA.messageId) << "a day later the same id is a new message";
    EXPECT_EQ(TakePushes(b).size(), 1u);
    // Five sends were posted in this test and none of them was journalled as a repeat.
    EXPECT_TRUE(RepeatRecordsOf(Journal()).empty());
}

// A forward repeated by the forwarder gets its first confirmation again;
// C is notified once.
TEST_F(CentreTest, ARepeatedForwardIsConfirmedAgain)
{
    mms::Pdu n;
    SendAB(false, &n);
    mms::Pdu forward;
    forward.messageType = mms::kForwardReq;
    forward.transactionId = "F1";
    forward.from = mms::FromValue{true, {}};
    forward.to = {mms::Utf8Text(kC)};
    forward.contentLocation = n.contentLocation;
    const mms::Pdu first = Decode(Post(kB, forward).body);
    ASSERT_EQ(first.responseStatus, 0x80);
    const mms::Pdu again = Decode(Post(kB, forward).body);
    EXPECT_EQ(again.messageType, mms::kForwardConf);
    EXPECT_EQ(again.transactionId, "F1");
    EXPECT_EQ(again.responseStatus, 0x80);
    EXPECT_EQ(again.messageId, first.messageId);
    // The spool is first read after both posts, so a second notification would show up here as a
    // size of 2.
    EXPECT_EQ(TakePushes(c).size(), 1u);
    EXPECT_EQ(RepeatRecordsOf(Journal()).size(), 1u);
}

// StallAnswer serves at once and only holds the answer back; a stop ends
// the wait early.
TEST_F(CentreTest, StallAnswerServesBeforeTheWait)
{
    // Far longer than the ten seconds of polling below, so the answer cannot arrive by itself
    // before the checks.
    centre->AddFault(RequestKind::Send, 1, StallAnswerFault(20000));
    std::atomic<bool> answered{false};
    // Port and PDU are fetched before the thread starts, so the thread does not touch the centre
    // or the fixture while this thread uses and stops them.
    const uint16_t port = centre->Port();
    const std::string send = Bytes(SendRequest({kB}));
    std::thread caller([&] {
        HttpCall(port, "POST", std::string("/mms/") + kA, "application/vnd.wap.mms-message", send);
        answered = true;
    });
    std::vector<mms::Pdu> pushes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Stops at the first push, or after ten seconds so that a lost notification fails the test
    // instead of hanging it.
    while (pushes.empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pushes = TakePushes(b);
    }
    EXPECT_EQ(pushes.size(), 1u) << "notified during the stall";
    EXPECT_FALSE(answered);

    const auto stopping = std::chrono::steady_clock::now();
    // Has to come before the join: the caller is blocked in its request until the centre answers
    // or closes the connection, and joining first would sit out the whole stall.
    centre->Stop();
    caller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(5));
}

// A data folder from before messages kept their acceptance still opens,
// and what it accepts from then on is known when repeated.
TEST_F(CentreTest, AnOlderDatabaseLearnsRepeats)
{
    centre->Stop();
    const std::string path = data.Path() + "/mmsc.db";
    // The centre must be stopped before its database is replaced. The assertion also proves that
    // the file was there under this name, so the test does not merely create an unrelated one.
    ASSERT_EQ(std::remove(path.c_str()), 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This table has no "accepted" column, the one AgeAcceptedMessages changes, and it is the only
    // table in the file. The centre has to add what it lacks when it starts.
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE messages(id TEXT PRIMARY KEY, source BLOB NOT NULL, sender TEXT NOT NULL,"
                           " sender_from TEXT NOT NULL, to_list TEXT NOT NULL, cc_list TEXT NOT NULL,"
                           " date INTEGER NOT NULL, expiry INTEGER NOT NULL, delivery_report INTEGER NOT NULL,"
                           " hide_sender INTEGER NOT NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    centre = std::make_unique<mmsc::Centre>(data.Path());
    centre->AddDevice(kB, b.Root());
    ASSERT_TRUE(centre->Start(0));

    const mms::Pdu request = SendRequest({kB});
    const mms::Pdu first = Decode(Post(kA, request).body);
    ASSERT_EQ(first.responseStatus, 0x80);
    // The same Message-ID shows that the acceptance of the first send was stored in the upgraded
    // database.
    EXPECT_EQ(Decode(Post(kA, request).body).messageId, first.messageId);
    EXPECT_EQ(TakePushes(b).size(), 1u);
}
