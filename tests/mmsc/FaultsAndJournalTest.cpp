/*
 * Drives a running centre over HTTP to check its fault controls and the journal it keeps. The
 * tests queue a fault with AddFault, send PDUs through the fixture's calls, then look at the HTTP
 * answer, B's push spool and the journal records. A fault is used up by matching requests, so it
 * has to be queued before the request it is meant for. The restart test puts a new centre over the
 * same data folder, so what it finds there must come from disk.
 */
#include <chrono>
#include <fstream>

#include "CentreFixture.h"
#include "MmsTokens.h"

using mmsc::Fault;
using mmsc::RequestKind;
using namespace mmsc_test;

// Each fault control answers the next request of its kind, once per
// count, and the request after them is served as usual.
TEST_F(CentreTest, FaultControls)
{
    // Used for sends and for retrievals alike: the same status byte and text come back as
    // Response-Status in one and as Retrieve-Status in the other.
    const Fault refused = StatusFault(0xE2, "no such user");
    struct Case {
        const char *name;
        Fault fault;
        int status;
        std::string contentType;
        std::optional<uint8_t> responseStatus;
    } cases[] = {
        {"status", HttpFault(503), 503, "", {}},
        {"redirect", HttpFault(302), 302, "", {}},
        {"response status", refused, 200, "application/vnd.wap.mms-message", 0xE2},
        {"bytes", BytesFault("text/html", "<html>operator portal</html>"), 200, "text/html", {}},
        {"close", CloseFault(), 0, "", {}},
    };
    // The same PDU, Transaction-ID "S1", goes out in all five rounds. No round accepts it, so no
    // round can be answered as a repeat of an earlier one.
    mms::Pdu request = SendRequest({kB});
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        centre->AddFault(RequestKind::Send, 1, test.fault);
        HttpResult answer = Post(kA, request);
        EXPECT_EQ(answer.status, test.status);
        EXPECT_EQ(answer.contentType, test.contentType);
        if (test.status == 302) {
            EXPECT_EQ(answer.location, centre->Url());
        }
        if (test.fault.action == Fault::Action::Bytes) {
            EXPECT_EQ(answer.body, test.fault.body);
        }
        if (test.responseStatus) {
            mms::Pdu conf = Decode(answer.body);
            EXPECT_EQ(conf.messageType, mms::kSendConf);
            EXPECT_EQ(conf.transactionId, "S1");
            EXPECT_EQ(conf.responseStatus, test.responseStatus);
            EXPECT_EQ(conf.responseText, mms::Utf8Text(test.fault.text));
        }
        // A faulted send is not carried out, so B hears nothing, even when the answer was a normal
        // HTTP 200.
        EXPECT_TRUE(TakePushes(b).empty());
    }
    // A fault for other requests leaves sends alone; a count of two takes two.
    centre->AddFault(RequestKind::Retrieve, 2, refused);
    mms::Pdu n;
    SendAB(false, &n);
    for (int i = 0; i < 2; ++i) {
        mms::Pdu got = Decode(Get(*n.contentLocation).body);
        EXPECT_EQ(got.retrieveStatus, 0xE2);
        EXPECT_EQ(got.retrieveText, mms::Utf8Text("no such user"));
    }
    // The two faults are spent, so the third fetch of the same location succeeds; the refused
    // fetches did not harm the stored message.
    EXPECT_EQ(Decode(Get(*n.contentLocation).body).retrieveStatus, 0x80);
}

TEST_F(CentreTest, StallDelaysTheAnswer)
{
    centre->AddFault(RequestKind::Any, 1, StallFault(400));
    auto start = std::chrono::steady_clock::now();
    HttpResult answer = Post(kA, SendRequest({kB}));
    auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, since a busy machine can make the wait longer but not
    // shorter.
    EXPECT_GE(waited, std::chrono::milliseconds(400));
    EXPECT_EQ(Decode(answer.body).responseStatus, 0x80);
    EXPECT_EQ(TakePushes(b).size(), 1u);
}

// The journal holds requests, answers and pushes in order, bytes as they
// went; a restart keeps the messages, the recipients' state and the
// journal's numbering.
TEST_F(CentreTest, JournalAndRestart)
{
    std::vector<std::string> lines;
    centre->SetLog([&lines](const std::string &line) { lines.push_back(line); });
    mms::Pdu request = SendRequest({kB});
    std::string sent = Bytes(request);
    HttpResult answer = PostBytes(kA, sent);
    mms::Pdu n = TakePushes(b).at(0);

    std::vector<mmsc::JournalRecord> records = Journal();
    // One send gives three records: the request, the push to B and the answer. The push comes
    // before the answer because B is notified before A is answered.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, mmsc::JournalRecord::Kind::Request);
    EXPECT_EQ(records[0].number, 1u);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].target, std::string("/mms/") + kA);
    EXPECT_EQ(records[0].Header("content-type"), "application/vnd.wap.mms-message");
    EXPECT_EQ(records[0].body, sent);
    EXPECT_EQ(records[1].kind, mmsc::JournalRecord::Kind::Push);
    EXPECT_EQ(records[1].address, kB);
    EXPECT_EQ(records[2].kind, mmsc::JournalRecord::Kind::Answer);
    // Request and answer are paired by number, not by position, as pushes can stand between them.
    EXPECT_EQ(records[2].number, 1u);
    EXPECT_EQ(records[2].status, 200);
    EXPECT_EQ(records[2].body, answer.body);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" POST /mms/+15550001 m-send-req -> 200 m-send-conf"), std::string::npos) << lines[0];

    // The assignment below builds the new centre before it destroys the old one, so without this
    // stop two running centres would share the data folder.
    centre->Stop();
    centre = std::make_unique<mmsc::Centre>(data.Path());
    centre->AddDevice(kA, a.Root());
    ASSERT_TRUE(centre->Start(0));
    centre->SetLog([&lines](const std::string &line) { lines.push_back(line); });
    // The location names the old port; the path is what matters.
    std::string path = n.contentLocation->substr(n.contentLocation->find("/msg/"));
    EXPECT_EQ(Decode(Get(path).body).body, request.body);
    mms::Pdu deferred;
    deferred.messageType = mms::kNotifyRespInd;
    deferred.transactionId = n.transactionId;
    // 0x83 defers the retrieval, and a deferred retrieval carries the transaction id. Finding the
    // id after the next restart shows that B's state was stored.
    deferred.status = 0x83;
    Post(kB, deferred);
    centre->Stop();
    centre = std::make_unique<mmsc::Centre>(data.Path());
    ASSERT_TRUE(centre->Start(0));
    EXPECT_EQ(Decode(Get(path).body).transactionId, n.transactionId);
    // The send, the GET and the deferral make three lines; the third centre has no log set, so its
    // GET adds none.
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find(" GET " + path + " - -> 200 m-retrieve-conf"), std::string::npos) << lines[1];

    records = Journal();
    // Three records from the send, then a request and an answer each for GET, deferral and GET: 3
    // + 3 * 2 = 9. These are four requests, so the last number is 4.
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(records[0].number, 1u);
    EXPECT_EQ(records.back().kind, mmsc::JournalRecord::Kind::Answer);
    EXPECT_EQ(records.back().number, 4u);
}

// A cut connection is journalled as such; a damaged journal does not read.
TEST_F(CentreTest, JournalOfAClosedAnswer)
{
    centre->AddFault(RequestKind::Any, 1, CloseFault());
    EXPECT_EQ(Post(kA, SendRequest({kB})).status, 0);
    std::vector<mmsc::JournalRecord> records = Journal();
    // Just the request and its cut answer: the send was not served, so there is no push record.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[1].closed);

    // The record announces 50 body bytes but the file ends after "short" and a newline. Reading
    // must then fail as a whole, not return the good records before it.
    std::ofstream(centre->JournalPath(), std::ios::app) << "answer 9 200\nbody 50\nshort\n";
    EXPECT_FALSE(mmsc::ReadJournal(centre->JournalPath()));
}
