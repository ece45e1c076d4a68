// The transport window under test: a frame derived from it that records what
// reaches its hooks, made as the transport makes its window, on phone A's
// device, with the local MMS centre run in this process for the jobs that
// run (phone B receives).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Mmsc.h"
#include "StoreMessages.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "support/MmscTestSupport.h"
#include "support/PackageWriter.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"
#include "transport/service/Connection.h"
#include "transport/service/TransportWnd.h"

namespace twnd {

using Clock = std::chrono::steady_clock;

// The frame's slots that the tests look for, by their place in the virtual
// table.
enum Slot {
    kNotificationPdu = 14,
    kReadReportPdu = 15,
    kDeliveryReportPdu = 16,
    kFileIntoDisplayFolder = 17,
    kJobDispatched = 21,
    kSendStart = 25,
    kRetrieveStart = 26,
    kNotifyRespStart = 27,
    kForwardStart = 28,
    kReadReportStart = 29,
    kSendDone = 30,
    kRetrieveDone = 31,
    kNotifyRespDone = 32,
    kForwardDone = 33,
    kReadReportDone = 34,
    kConnectionStatus = 35,
    kRequestConnection = 42,
    kWorkerBusy = 44,
};

struct SlotCall {
    int slot;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
    // The push body (14-16).
    std::string body;
    // The key of the job or message the call was about, 0 when none.
    DWORD key;
    // Flags of the running job's message when a start or completion came.
    DWORD flags;
};

inline DWORD KeyOf(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    return props ? DWORD(props->GetKey()) : 0;
}

inline DWORD FlagsOf(CMMSMessage *message)
{
    CMsgProps *props = message ? message->GetProps() : nullptr;
    return props ? props->GetFlags() : 0;
}

// Implements the pure slots by recording their calls; its completions end
// the running job and run the queue again, as a frame does.
class TestFrame : public CTransportWnd {
public:
    ~TestFrame() override { Shutdown(); }

    BOOL OnNotificationPdu(const BYTE *body, DWORD length) override { return Pdu(kNotificationPdu, body, length); }
    BOOL OnReadReportPdu(const BYTE *body, DWORD length) override { return Pdu(kReadReportPdu, body, length); }
    BOOL OnDeliveryReportPdu(const BYTE *body, DWORD length) override
    {
        return Pdu(kDeliveryReportPdu, body, length);
    }
    BOOL FileIntoDisplayFolder(CMMSMessage *message, BOOL allowNotification, BOOL announce) override
    {
        Record(kFileIntoDisplayFolder, WPARAM(allowNotification), LPARAM(announce), KeyOf(message), 0);
        // What a nested message loop of the filing runs, once.
        if (std::function<void()> nested = std::exchange(whileFiling, nullptr))
            nested();
        return TRUE;
    }
    BOOL CanDispatchJob(TRANSPORT_JOB *) override { return !holdJobs; }
    void OnJobDispatched(TRANSPORT_JOB *job) override { Record(kJobDispatched, WPARAM(job->type), 0, job->key, 0); }

    LRESULT OnSendStart(WPARAM w, LPARAM l) override { return Start(kSendStart, w, l); }
    LRESULT OnRetrieveStart(WPARAM w, LPARAM l) override { return Start(kRetrieveStart, w, l); }
    LRESULT OnNotifyRespStart(WPARAM w, LPARAM l) override { return Start(kNotifyRespStart, w, l); }
    LRESULT OnForwardStart(WPARAM w, LPARAM l) override { return Start(kForwardStart, w, l); }
    LRESULT OnReadReportStart(WPARAM w, LPARAM l) override { return Start(kReadReportStart, w, l); }
    LRESULT OnSendDone(WPARAM w, LPARAM l) override { return Done(kSendDone, w, l); }
    LRESULT OnRetrieveDone(WPARAM w, LPARAM l) override { return Done(kRetrieveDone, w, l); }
    LRESULT OnNotifyRespDone(WPARAM w, LPARAM l) override { return Done(kNotifyRespDone, w, l); }
    LRESULT OnForwardDone(WPARAM w, LPARAM l) override { return Done(kForwardDone, w, l); }
    LRESULT OnReadReportDone(WPARAM w, LPARAM l) override { return Done(kReadReportDone, w, l); }
    LRESULT OnConnectionStatus(WPARAM w, LPARAM l) override
    {
        Record(kConnectionStatus, w, l, 0, 0);
        return CTransportWnd::OnConnectionStatus(w, l);
    }
    LRESULT OnRequestConnection(WPARAM w, LPARAM l) override
    {
        Record(kRequestConnection, w, l, 0, 0);
        return 0;
    }
    LRESULT OnWorkerBusy(WPARAM w, LPARAM l) override
    {
        Record(kWorkerBusy, w, l, 0, 0);
        return CTransportWnd::OnWorkerBusy(w, l);
    }

    std::vector<SlotCall> CallsOf(int slot) const
    {
        std::vector<SlotCall> found;
        for (const SlotCall &call : calls) {
            if (call.slot == slot)
                found.push_back(call);
        }
        return found;
    }
    // The slots called, in order.
    std::vector<int> Order() const
    {
        std::vector<int> order;
        for (const SlotCall &call : calls)
            order.push_back(call.slot);
        return order;
    }
    // The queued jobs' keys, head first.
    std::vector<DWORD> QueuedKeys() const
    {
        std::vector<DWORD> keys;
        for (const LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext)
            keys.push_back(static_cast<const TRANSPORT_JOB *>(node->data)->key);
        return keys;
    }
    TRANSPORT_JOB *Running() const { return m_pRunningJob; }
    CTransportConnection *Connection() const { return m_pConnection; }
    void SetRadioOff(int off) { m_bRadioOff = off; }
    bool Owns(bool worker, bool listener, bool connection, bool sessions) const
    {
        return (m_pWorker != nullptr) == worker && (m_pPushListener != nullptr) == listener &&
               (m_pConnection != nullptr) == connection && (m_hSession && m_hParseSession) == sessions;
    }
    bool RetryThreadSet() const { return m_hRetryThread != nullptr; }

    bool holdJobs = false;
    std::function<void()> whileFiling;
    std::vector<SlotCall> calls;

private:
    void Record(int slot, WPARAM w, LPARAM l, DWORD key, DWORD flags, std::string body = {})
    {
        calls.push_back({slot, w, l, GetCurrentThreadId(), std::move(body), key, flags});
    }
    BOOL Pdu(int slot, const BYTE *body, DWORD length)
    {
        Record(slot, 0, LPARAM(length), 0, 0, std::string(reinterpret_cast<const char *>(body), length));
        return TRUE;
    }
    LRESULT Start(int slot, WPARAM w, LPARAM l)
    {
        Record(slot, w, l, m_pRunningJob ? m_pRunningJob->key : 0, m_pRunningJob ? FlagsOf(m_pRunningJob->message) : 0);
        return 0;
    }
    LRESULT Done(int slot, WPARAM w, LPARAM l)
    {
        TRANSPORT_JOB *job = m_pRunningJob;
        const bool running = job && LPARAM(job->message) == l;
        Record(slot, w, l, running ? job->key : 0, running ? FlagsOf(job->message) : 0);
        Stop();
        if (running)
            EndRunningJob();
        Kick();
        return 0;
    }
};

// Phone A's device is the process's device; the centre pushes to phone B.
class TransportWndTest : public ::testing::Test {
protected:
    static constexpr const char *kAddressA = "+15550001";
    static constexpr const char *kAddressB = "+15550002";

    void SetUp() override
    {
        centre = std::make_unique<mmsc::Centre>(data.Path());
        centre->AddDevice(kAddressA, a.Root());
        centre->AddDevice(kAddressB, b.Root());
        ASSERT_TRUE(centre->Start(0));
        Test_SetDevice(a.Root().c_str());
        ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(kAddressA)), 1);
        // Requests are answered at once unless a test scripts otherwise.
        SetConnMgrScript(CONNMGR_DELAY_VALUE, 0);
        ASSERT_TRUE(StoreSession_Logon(&store));
        QVR_Global::GetGlobal()->m_pMsgStore = store.store;
        MakeFrame();
    }

    void TearDown() override
    {
        frame.reset();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&store);
        QVR_Global::DestroyGlobal();
        centre->Stop();
    }

    // A frame made as the transport makes its window, initialised.
    void MakeFrame()
    {
        frame.reset();
        frame = std::make_unique<TestFrame>();
        ASSERT_TRUE(frame->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                  reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE)));
        ASSERT_TRUE(frame->Init());
    }

    static void SetConnMgrScript(LPCWSTR name, DWORD value)
    {
        ASSERT_TRUE(Reg_WriteDword(CONNMGR_SCRIPT_KEY, name, value, FALSE, HKEY_LOCAL_MACHINE));
    }

    // A message of the folder, in the state, that the test owns until a job
    // takes it.
    std::unique_ptr<CMMSMessage> NewMessage(ULONG folderTag, int state = 1)
    {
        std::unique_ptr<CMMSMessage> message = NewStoreMessage(store.store, folderTag);
        if (message) {
            EXPECT_TRUE(message->GetProps()->SetState(state));
        }
        return message;
    }

    // A second object on the same store entry.
    static std::unique_ptr<CMMSMessage> Reopen(CMMSMessage *message)
    {
        IMessage *stored = message->OpenMapiMessage();
        if (!stored)
            return nullptr;
        auto again = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(again->OpenFromMapi(stored, nullptr, MMSMSG_OPEN_ATTACH));
        stored->Release();
        return again;
    }

    // An Outbox message to phone B with two parts packed at its package path.
    std::unique_ptr<CMMSMessage> Outgoing()
    {
        auto message = NewMessage(PR_IPM_OUTBOX_ENTRYID);
        if (!message)
            return nullptr;
        message->GetProps()->SetRecipients(u"+15550002", u"", u"");
        message->GetProps()->SetSubject(u"Greetings");
        CString package;
        message->GetPackagePath(&package);
        const std::vector<WrittenPart> parts = {{"a.txt", "text/plain; charset=utf-8", "Hello from A", u"", u"a.txt"}};
        WritePartsPackage(a, static_cast<LPCWSTR>(package), parts, "");
        message->UpdateSize(0);
        return message;
    }

    // Queues a job; the frame keeps the message when it made a new job for it.
    BOOL Enqueue(std::unique_ptr<CMMSMessage> &message, int type, BOOL keepRetries = FALSE, BOOL atHead = FALSE,
                 BOOL *alreadyQueued = nullptr)
    {
        BOOL already = FALSE;
        const BOOL queued = frame->EnqueueJob(message.get(), type, keepRetries, atHead, &already);
        if (queued && !already)
            message.release();
        if (alreadyQueued)
            *alreadyQueued = already;
        return queued;
    }
    DWORD EnqueueNew(int type, ULONG folderTag = PR_STORE_INBOX_ENTRYID, int state = 1)
    {
        auto message = NewMessage(folderTag, state);
        const DWORD key = KeyOf(message.get());
        EXPECT_TRUE(Enqueue(message, type));
        return key;
    }

    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Runs the window's messages until the condition holds; false after the
    // time is up.
    template <class Condition>
    static bool Until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        const auto until = Clock::now() + limit;
        for (;;) {
            Pump();
            if (condition())
                return true;
            if (Clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    static void PumpFor(std::chrono::milliseconds time)
    {
        Until([] { return false; }, time);
    }

    bool UntilDone(int slot, size_t count = 1)
    {
        return Until([&] { return frame->CallsOf(slot).size() >= count; });
    }

    TempFolder data{"tessaly-twnd"};
    TestDevice a;
    TestDevice b;
    std::unique_ptr<mmsc::Centre> centre;
    STORE_SESSION store = {};
    std::unique_ptr<TestFrame> frame;
};

}  // namespace twnd
