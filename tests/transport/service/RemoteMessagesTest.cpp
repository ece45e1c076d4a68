// Which transport messages another process of the device may post or send:
// a helper process delivers to a stand-in transport window that let in the
// transport's remote messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RecordingWindow.h"
#include "support/TestDevice.h"
#include "transport/service/RemoteMessages.h"

namespace {

constexpr DWORD kAccessDenied = 5;
// The transport window's class, as the helper's command line takes it.
constexpr char kTransportClassUtf8[] = "Ppc_WndCls_MainFrme";

struct MessageRow {
    const char *name;
    UINT id;
    UINT number;
    bool remote;
};

#define ROW(name, number, remote) {#name, name, number, remote}
const MessageRow kMessageTable[] = {
    ROW(WM_MMS_SEND_DONE, 1232, false),
    ROW(WM_MMS_RETRIEVE_DONE, 1233, false),
    ROW(WM_MMS_NOTIFYRESP_DONE, 1234, false),
    ROW(WM_MMS_SEND_START, 1235, false),
    ROW(WM_MMS_RETRIEVE_START, 1236, false),
    ROW(WM_MMS_NOTIFYRESP_START, 1237, false),
    ROW(WM_MMS_NOTIFICATION_PARSED, 1238, false),
    ROW(WM_MMS_DELIVERY_REPORT_PARSED, 1239, false),
    ROW(WM_MMS_CONNECTION_STATUS, 1240, false),
    ROW(WM_MMS_RESEND_PENDING, 1241, true),
    ROW(WM_MMS_SEND_OUTBOX, 1242, true),
    ROW(WM_MMS_START_PUSH, 1248, true),
    ROW(WM_MMS_STOP_PUSH, 1249, true),
    ROW(WM_MMS_PUSH_RECEIVED, 1251, false),
    ROW(WM_MMS_READREPORT_DONE, 1253, false),
    ROW(WM_MMS_READREPORT_START, 1254, false),
    ROW(WM_MMS_READ_REPORT_PARSED, 1255, false),
    ROW(WM_MMS_MESSAGE_READ, 1256, true),
    ROW(WM_MMS_IS_ALIVE, 1262, true),
    ROW(WM_MMS_IS_JOB_QUEUED, 1263, true),
    ROW(WM_MMS_FORM_OPENED, 1264, true),
    ROW(WM_MMS_DELETE_ENTRY, 1267, false),
    ROW(WM_MMS_RADIO_CHANGED, 1269, false),
    ROW(WM_MMS_ROAMING_CHANGED, 1270, false),
    ROW(WM_MMS_CALL_STATE_CHANGED, 1271, false),
    ROW(WM_MMS_CONNECTIONS_CHANGED, 1272, false),
    ROW(WM_MMS_RESERVED_1274, 1274, true),
    ROW(WM_MMS_FORWARD_START, 1275, false),
    ROW(WM_MMS_FORWARD_DONE, 1276, false),
    ROW(WM_MMS_REPROCESS_QUEUE, 1277, true),
    ROW(WM_MMS_KICK_QUEUE, 1278, true),
    ROW(WM_MMS_REQUEST_CONNECTION, 1279, false),
    ROW(WM_MMS_BLACKLIST_CHANGED, 1283, true),
    ROW(WM_MMS_REJECT_MESSAGE, 1285, true),
    ROW(WM_MMS_ASK_REJECT, 1286, false),
    ROW(WM_MMS_PROGRESS, 1287, false),
    ROW(WM_MMS_WARNING, 1288, true),
    ROW(WM_MMS_CONNECTION_STATE, 1289, false),
    ROW(WM_MMS_NEW_MESSAGE, 1290, false),
    ROW(WM_MMS_NEW_NOTIFICATION, 1295, false),
    ROW(WM_MMS_NEW_REPORT, 1296, false),
    ROW(WM_MMS_QUEUE_JOB, 1299, false),
    ROW(WM_MMS_DELETE_STORED, 1302, false),
    ROW(WM_MMS_SEND_READ_REPORT, 1305, true),
    ROW(WM_MMS_FINISH_JOB, 1310, true),
    ROW(WM_MMS_DELETE_MESSAGE, 1311, true),
    ROW(WM_MMS_DELETE_NOTIFICATION, 1312, true),
    ROW(WM_MMS_EXPIRE_NOTIFICATION, 1313, true),
    ROW(WM_MMS_POLICY_CHANGED, 1326, false),
    ROW(WM_MMS_NEW_VOICEMAIL, 1331, false),
    ROW(WM_MMS_WORKER_BUSY, 1332, false),
    ROW(WM_MMS_SEND_RECEIVE, 1333, true),
    ROW(WM_MMS_NETWORK_TYPE_CHANGED, 1334, false),
    ROW(WM_MMS_CLEAR_PROGRESS, 1926, false),
    ROW(WM_MMS_TEST_ROAM_ON, 1974, true),
    ROW(WM_MMS_TEST_ROAM_OFF, 1975, true),
    ROW(WM_MMS_REPOST_NEW_MESSAGE, 2002, true),
};
#undef ROW

class RemoteMessages : public DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(Transport_AllowRemoteMessages(window.Handle())); }

    // Runs the helper that delivers the messages from another process, this
    // thread answering sent messages meanwhile; one "<result> <error>" line
    // per message.
    std::vector<std::string> Deliver(const char *how, const std::vector<UINT> &ids, WPARAM wParam, LPARAM lParam)
    {
        std::string list;
        for (UINT id : ids)
            list += (list.empty() ? "" : ",") + std::to_string(id);
        std::string out, err;
        int status = -1;
        std::atomic<bool> done{false};
        std::thread helper([&] {
            status = RunTool(device.Root(),
                             std::string("tessaly-winhelper ") + how + " " + kTransportClassUtf8 + " " +
                                 list + " " + std::to_string(wParam) + " " + std::to_string(lParam),
                             &out, &err);
            done = true;
        });
        while (!done) {
            window.Pump();
            Sleep(2);
        }
        helper.join();
        EXPECT_EQ(status, 0) << err;
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    RecordingWindow window;
};

TEST_F(RemoteMessages, EachMessageHasItsNumberAndCrossesOnlyWhenItCarriesNoPointer)
{
    std::vector<UINT> ids;
    std::vector<UINT> allowed(Transport_RemoteMessages().begin(), Transport_RemoteMessages().end());
    for (const MessageRow &row : kMessageTable) {
        EXPECT_EQ(row.id, row.number) << row.name;
        EXPECT_EQ(std::count(allowed.begin(), allowed.end(), row.id), row.remote ? 1 : 0) << row.name;
        ids.push_back(row.id);
    }
    EXPECT_EQ(allowed.size(), size_t(std::count_if(std::begin(kMessageTable), std::end(kMessageTable),
                                                   [](const MessageRow &r) { return r.remote; })));

    const std::vector<std::string> results = Deliver("--post", ids, 1, 0x4D2);
    ASSERT_EQ(results.size(), ids.size());
    std::vector<RecordedMessage> arrived = window.Take();
    size_t next = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const MessageRow &row = kMessageTable[i];
        if (!row.remote) {
            EXPECT_EQ(results[i], "0 " + std::to_string(kAccessDenied)) << row.name;
            continue;
        }
        EXPECT_EQ(results[i], "1 0") << row.name;
        ASSERT_LT(next, arrived.size()) << row.name;
        EXPECT_EQ(arrived[next].msg, row.id) << row.name;
        EXPECT_EQ(arrived[next].wParam, 1u) << row.name;
        EXPECT_EQ(arrived[next].lParam, 0x4D2) << row.name;
        ++next;
    }
    // Nothing refused arrived.
    EXPECT_EQ(next, arrived.size());
}

TEST_F(RemoteMessages, ASentQuestionGetsTheWindowsAnswer)
{
    window.jobQueuedAnswer = 1;
    EXPECT_EQ(Deliver("--send", {WM_MMS_IS_JOB_QUEUED}, 2, 0xBEEF), std::vector<std::string>{"1 0"});
    std::vector<RecordedMessage> arrived = window.Take();
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].wParam, 2u);
    EXPECT_EQ(arrived[0].lParam, 0xBEEF);

    // A pointer-carrying message sent from outside gets nothing from the window.
    EXPECT_EQ(Deliver("--send", {WM_MMS_PUSH_RECEIVED, WM_MMS_DELETE_ENTRY}, 0x1000, 8),
              (std::vector<std::string>{"0 5", "0 5"}));
    EXPECT_TRUE(window.Take().empty());
}

}  // namespace
