// The log export, in a plain client process and inside a running transport,
// and the exports kept for their hosts, called by name as a host calls them.
#include <string>

#include "StartupFixture.h"
#include "core/framework/BaseWnd.h"
#include "platform/crt.h"
#include "transport/include/corvane/MmsClient.h"

namespace startup_test {
namespace {

constexpr WCHAR kLogPath[] = u"\\log.txt";

class TransportLogDataTest : public StartupTest {
protected:
    // GetLogData's answer over a new file; the file's text in *text.
    BOOL WriteLog(std::string *text)
    {
        CRT_FILE *file = Crt_wfopen(kLogPath, u"wb");
        EXPECT_NE(file, nullptr);
        const BOOL written = GetLogData(file);
        EXPECT_EQ(Crt_fclose(file), 0);
        *text = device.ReadFile("log.txt");
        return written;
    }

    static std::string Line(int key) { return "dwMMSLabel: " + std::to_string(key) + ", nMMSSize: 0\r\n"; }
};

TEST_F(TransportLogDataTest, ListsTheInboxAndSentItemsThenTheirCountsAndEndsWhatItMade)
{
    const int first = NewMmsMessage(PR_STORE_INBOX_ENTRYID);
    const int sent = NewMmsMessage(PR_IPM_SENTMAIL_ENTRYID);
    const int second = NewMmsMessage(PR_STORE_INBOX_ENTRYID);
    QVR_Global::DestroyGlobal();

    std::string text;
    EXPECT_TRUE(WriteLog(&text));

    EXPECT_EQ(text, Line(first) + Line(second) + Line(sent) + "nNumOfReceivedMMS: 2, nNumOfSentMMS: 1\r\n");
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
}

TEST_F(TransportLogDataTest, ANullFileGivesZeroAndLeavesTheGlobalObjectAlone)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    EXPECT_FALSE(GetLogData(nullptr));
    EXPECT_EQ(QVR_Global::PeekGlobal(), global);
}

// A client library called inside the transport's process borrows the
// store; the transport keeps its own, and its global object.
TEST_F(TransportLogDataTest, ARunningTransportKeepsItsStoreAndGlobalObjectAndGoesOnWorking)
{
    ASSERT_TRUE(InitTransport());
    const int received = NewMmsMessage(PR_STORE_INBOX_ENTRYID);
    ASSERT_TRUE(Test_WaitForStoreNotifications());
    ASSERT_TRUE(PumpMessagesUntil([] { return Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT) == 1; },
                                  std::chrono::seconds(10)));
    QVR_Global *global = QVR_Global::GetGlobal();
    IMsgStore *store = global->m_pMsgStore;

    std::string text;
    EXPECT_TRUE(WriteLog(&text));

    EXPECT_EQ(text, Line(received) + "nNumOfReceivedMMS: 1, nNumOfSentMMS: 0\r\n");
    EXPECT_EQ(QVR_Global::GetGlobal(), global);
    EXPECT_EQ(global->m_pMsgStore, store);
    EXPECT_EQ(global->m_pMainFrame->SendMessage(WM_MMS_IS_ALIVE, 0, 0), 1);
    EXPECT_TRUE(TransportSeesNewMessages());
}

TEST_F(TransportLogDataTest, TheKeptExportsAnswerOneByName)
{
    HMODULE corvane = LoadLibraryW(u"Corvane.dll");
    ASSERT_NE(corvane, nullptr);
    for (LPCWSTR name : {u"InitLogic", u"SetLogData", u"StartLogic", u"StopLogic"}) {
        auto logic = ProcAs<PFN_LOGIC>(GetProcAddressW(corvane, name));
        ASSERT_NE(logic, nullptr);
        EXPECT_EQ(logic(), 1);
    }
    auto oneStop = ProcAs<PFN_ONE_STOP_FACTORY>(GetProcAddressW(corvane, u"OneStopFactory"));
    ASSERT_NE(oneStop, nullptr);
    oneStop();
    auto getGlobal = ProcAs<PFN_GET_MMS_GLOBAL>(GetProcAddressW(corvane, u"GetMMSGlobal"));
    ASSERT_NE(getGlobal, nullptr);
    EXPECT_EQ(getGlobal(), nullptr);
    EXPECT_TRUE(FreeLibrary(corvane));
}

}  // namespace
}  // namespace startup_test
