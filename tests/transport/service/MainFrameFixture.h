// A main frame under test: the frame's window made as the transport start-up
// makes it, on a fresh device logged on to its store, with the resource
// module, an event hub and the frame published in the process's global
// object. The frame's incoming-PDU and filing slots record their calls and,
// only when a test asks for the frame's own intake (realIntake), go on to
// the frame's slots; its completion slots end the job and run the queue on.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "StoreMessages.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "support/MessagePump.h"
#include "support/TestDevice.h"
#include "transport/service/MainFrame.h"
#include "transport/service/MsgIdQueue.h"
#include "transport/service/NotifyBubbles.h"
#include "transport/service/StoreAdviseSink.h"

namespace main_frame {

using Clock = std::chrono::steady_clock;

struct FiledMessage {
    int key;
    BOOL allowNotification;
    BOOL announce;
};

// A completion as the frame received it, with the running job's cancel
// flags at that moment (-1 when it was not the running job's).
struct Completion {
    UINT msg;
    WPARAM result;
    int cancelResult;
    int keep;
    int requeue;
};

struct StateEvent {
    UINT msg;
    WPARAM value;
};

class TestFrame : public CMainFrame {
public:
    BOOL OnNotificationPdu(const BYTE *body, DWORD length) override
    {
        RecordPdu(14, length);
        return !realIntake || CMainFrame::OnNotificationPdu(body, length);
    }
    BOOL OnReadReportPdu(const BYTE *body, DWORD length) override
    {
        RecordPdu(15, length);
        return !realIntake || CMainFrame::OnReadReportPdu(body, length);
    }
    BOOL OnDeliveryReportPdu(const BYTE *body, DWORD length) override
    {
        RecordPdu(16, length);
        return !realIntake || CMainFrame::OnDeliveryReportPdu(body, length);
    }
    BOOL FileIntoDisplayFolder(CMMSMessage *message, BOOL allowNotification, BOOL announce) override
    {
        NoteThread();
        filed.push_back({message ? message->GetProps()->GetKey() : -1, allowNotification, announce});
        return !realIntake || CMainFrame::FileIntoDisplayFolder(message, allowNotification, announce);
    }
    BOOL CanDispatchJob(TRANSPORT_JOB *job) override
    {
        NoteThread();
        return CTransportWnd::CanDispatchJob(job);
    }
    void ReleaseJobMessage(TRANSPORT_JOB *job) override
    {
        NoteThread();
        CMainFrame::ReleaseJobMessage(job);
    }
    LRESULT SetNetworkType(WPARAM wParam, LPARAM lParam) override
    {
        ++networkTypeCalls;
        return CMainFrame::SetNetworkType(wParam, lParam);
    }
    LRESULT OnSendDone(WPARAM wParam, LPARAM lParam) override { return Finish(WM_MMS_SEND_DONE, wParam, lParam); }
    LRESULT OnRetrieveDone(WPARAM wParam, LPARAM lParam) override
    {
        return Finish(WM_MMS_RETRIEVE_DONE, wParam, lParam);
    }
    LRESULT OnNotifyRespDone(WPARAM wParam, LPARAM lParam) override
    {
        return Finish(WM_MMS_NOTIFYRESP_DONE, wParam, lParam);
    }
    LRESULT OnForwardDone(WPARAM wParam, LPARAM lParam) override
    {
        return Finish(WM_MMS_FORWARD_DONE, wParam, lParam);
    }
    LRESULT OnReadReportDone(WPARAM wParam, LPARAM lParam) override
    {
        return Finish(WM_MMS_READREPORT_DONE, wParam, lParam);
    }

    // The state messages pass through here on their way to the frame.
    const MSGMAP *GetMessageMap() const override
    {
        static const MSGMAP_ENTRY entries[] = {
            MsgMap_First(),
            MsgMap_Message<&TestFrame::SeeRadio>(WM_MMS_RADIO_CHANGED),
            MsgMap_Message<&TestFrame::SeeRoaming>(WM_MMS_ROAMING_CHANGED),
            MsgMap_Message<&TestFrame::SeeCall>(WM_MMS_CALL_STATE_CHANGED),
            MsgMap_Message<&TestFrame::SeeConnections>(WM_MMS_CONNECTIONS_CHANGED),
            MsgMap_Message<&TestFrame::SeeWarning>(WM_MMS_WARNING),
            MsgMap_Message<&TestFrame::SeeClearProgress>(WM_MMS_CLEAR_PROGRESS),
            MsgMap_End(),
        };
        static const MSGMAP map = {&CMainFrame::s_messageMap, entries};
        return &map;
    }
    LRESULT SeeRadio(WPARAM wParam, LPARAM lParam)
    {
        return See(WM_MMS_RADIO_CHANGED, wParam) + OnRadioChanged(wParam, lParam);
    }
    LRESULT SeeRoaming(WPARAM wParam, LPARAM lParam)
    {
        return See(WM_MMS_ROAMING_CHANGED, wParam) + OnRoamingChanged(wParam, lParam);
    }
    LRESULT SeeCall(WPARAM wParam, LPARAM lParam)
    {
        return See(WM_MMS_CALL_STATE_CHANGED, wParam) + OnCallStateChanged(wParam, lParam);
    }
    LRESULT SeeConnections(WPARAM wParam, LPARAM lParam)
    {
        return See(WM_MMS_CONNECTIONS_CHANGED, wParam) + OnConnectionsChanged(wParam, lParam);
    }
    LRESULT SeeWarning(WPARAM wParam, LPARAM) { return See(WM_MMS_WARNING, wParam); }
    LRESULT SeeClearProgress(WPARAM wParam, LPARAM) { return See(WM_MMS_CLEAR_PROGRESS, wParam); }

    // Holds the queue as a blocked data link does: jobs stay queued.
    void Hold(BOOL hold) { m_bDataBlocked = hold; }
    TRANSPORT_JOB *RunningJob() const { return m_pRunningJob; }
    bool RetryThreadStarted() const { return m_hRetryThread != nullptr; }
    // A thread's handle is signalled once the thread has ended.
    bool RetryThreadEnded() const { return m_hRetryThread && WaitForSingleObject(m_hRetryThread, 0) == WAIT_OBJECT_0; }
    std::vector<TRANSPORT_JOB *> QueuedJobs() const
    {
        std::vector<TRANSPORT_JOB *> jobs;
        for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext)
            jobs.push_back(static_cast<TRANSPORT_JOB *>(node->data));
        return jobs;
    }
    int RadioOff() const { return m_bRadioOff; }
    int DataBlocked() const { return m_bDataBlocked; }
    CNotifyBubbles *Bubbles() const { return m_pBubbles; }
    CPushListener *PushListener() const { return m_pPushListener; }
    UINT_PTR FrameTimer() const { return m_nFrameTimer; }
    HREGNOTIFY PolicyWatch() const { return m_hPolicyNotify; }
    HREGNOTIFY NetworkTypeWatch() const { return m_hNetworkTypeNotify; }
    CStoreAdviseSink *Sink() const { return m_pAdviseSink; }
    ULONG AdviseConnection() const { return m_ulAdviseConnection; }
    void *Session() const { return m_hSession; }

    // The frame's own intake and filing run behind the recording.
    bool realIntake = false;
    std::vector<std::pair<int, DWORD>> pdus;
    std::vector<FiledMessage> filed;
    std::vector<StateEvent> seen;
    std::vector<Completion> completions;
    int networkTypeCalls = 0;
    // Threads other than the window's that reached the queue's hooks.
    std::vector<DWORD> foreignThreads;
    DWORD windowThread = GetCurrentThreadId();

private:
    void RecordPdu(int slot, DWORD length) { pdus.emplace_back(slot, length); }
    LRESULT See(UINT msg, WPARAM value)
    {
        seen.push_back({msg, value});
        return 0;
    }
    void NoteThread()
    {
        if (GetCurrentThreadId() != windowThread)
            foreignThreads.push_back(GetCurrentThreadId());
    }
    LRESULT Finish(UINT done, WPARAM wParam, LPARAM lParam)
    {
        TRANSPORT_JOB *job = m_pRunningJob;
        const bool running = job && reinterpret_cast<LPARAM>(job->message) == lParam;
        completions.push_back({done, wParam, running ? job->cancelResult : -1, running ? job->keep : -1,
                               running ? job->requeue : -1});
        Stop();
        if (running)
            EndRunningJob();
        Kick();
        return 0;
    }
};

// A stored message made through the store, bound to a message object.
struct StoredMessage {
    std::unique_ptr<CMMSMessage> message;
    SBinary id = {};
    int key = -1;

    ~StoredMessage() { SBinary_Free(&id); }
    CMsgProps *Props() const { return message->GetProps(); }
};

class MainFrameTest : public DeviceTest {
protected:
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        // The hub reports the clearing direction of a change after this long.
        Config_SetDword(SETTING_DWORD_MMS_EVENT_TIMEOUT, 100, TRUE);
        resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_pResModule = &resources;
        ASSERT_TRUE(StoreSession_Logon(&session));
        global->m_pMsgStore = session.store;
        Auto_ClearResponders();
        Auto_ClearModalJournal();
        Test_ClearMessageBoxJournal();
    }

    void TearDown() override
    {
        DeleteFrame();
        Auto_ClearResponders();
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_pMsgStore = nullptr;
        global->m_pResModule = nullptr;
        StoreSession_Logoff(&session);
        QVR_Global::DestroyGlobal();
    }

    // The frame's window as the start-up makes it, with an event hub when
    // asked; Init's answer.
    BOOL StartFrame(BOOL withHub = TRUE, IMsgStore *store = nullptr)
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        if (withHub) {
            hub = std::make_unique<CEventHub>();
            global->m_pEventHub = hub.get();
        }
        frame = new TestFrame;
        global->m_pMainFrame = frame;
        if (!frame->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                           reinterpret_cast<HBRUSH>(-1)))
            return FALSE;
        return frame->Init(store ? store : session.store);
    }

    void DeleteFrame()
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        delete frame;
        frame = nullptr;
        global->m_pMainFrame = nullptr;
        global->m_pEventHub = nullptr;
        hub.reset();
    }

    // Runs what is waiting in this thread's queue.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Pumps until the condition holds or the (real) time is up.
    static bool PumpUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        return PumpMessagesUntil(done, limit);
    }

    // Lets every committed store change reach the sink and the frame.
    static void SettleStore()
    {
        EXPECT_TRUE(Test_WaitForStoreNotifications());
        Pump();
    }

    // A new MMS message of the folder in the given state, read or unread.
    std::unique_ptr<StoredMessage> NewMessage(ULONG folder, int state, bool read, LPCWSTR messageClass = nullptr)
    {
        auto stored = std::make_unique<StoredMessage>();
        stored->message = NewStoreMessage(session.store, folder);
        if (!stored->message)
            return stored;
        CMsgProps *props = stored->Props();
        props->SetState(state);
        if (messageClass)
            props->SetMessageClass(messageClass);
        props->SetFlags(0, !read, read);
        props->GetEntryId(&stored->id);
        stored->key = props->GetKey();
        return stored;
    }

    void Move(const StoredMessage &stored, ULONG from, ULONG to)
    {
        CStoreHelper helper(session.store);
        SBinary id = stored.id;
        ENTRYLIST list = {1, &id};
        ASSERT_EQ(helper.CopyMessages(from, &list, to, MESSAGE_MOVE), S_OK);
    }

    static DWORD Setting(int id) { return Config_GetDword(id); }

    // The queued jobs as {type, key}.
    std::vector<std::pair<int, DWORD>> Queue() const
    {
        std::vector<std::pair<int, DWORD>> jobs;
        for (TRANSPORT_JOB *job : frame->QueuedJobs())
            jobs.emplace_back(job->type, job->key);
        return jobs;
    }

    CResModule resources;
    STORE_SESSION session = {};
    std::unique_ptr<CEventHub> hub;
    TestFrame *frame = nullptr;
};

}  // namespace main_frame
