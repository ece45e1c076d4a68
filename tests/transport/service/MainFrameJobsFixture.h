// The main frame with its own completions, on a driven clock, against the
// local MMS centre run in this process: jobs go through the real worker and
// the frame decides what their ends mean. The new-entry announcements and
// delete requests the frame posts to itself are noted on their way to the
// frame's handlers, so each test can read them.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainFrameFixture.h"
#include "Mmsc.h"
#include "core/files/RegUtils.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/connmgr.h"
#include "support/MmscTestSupport.h"
#include "support/PackageWriter.h"
#include "support/TempFolder.h"

namespace main_frame {

constexpr const char *kJobsOwnPhone = "+15550001";
constexpr const char16_t *kJobsOwnPhoneW = u"+15550001";
constexpr const char16_t *kJobsOtherPhoneW = u"+15550002";

// The ids the bubbles of each kind are shown with.
enum JobsBubbleId : DWORD {
    kJobsProgressBubble = 4711,
    kJobsErrorBubble = 4713,
    kJobsSendFailedBubble = 4714,
    kJobsRetrieveFailedBubble = 4715,
    kJobsSentBubble = 4716,
    kJobsNewMessageBubble = 4717,
    kJobsRetryBubble = 4718,
    kJobsConnectBubble = 4720,
};

// The frame as the transport runs it, with the pointer-carrying requests it
// posts itself recorded.
class JobsFrame : public CMainFrame {
public:
    const MSGMAP *GetMessageMap() const override
    {
        static const MSGMAP_ENTRY entries[] = {
            MsgMap_First(),
            MsgMap_Message<&JobsFrame::TakeNewMessage>(WM_MMS_NEW_MESSAGE),
            MsgMap_Message<&JobsFrame::TakeNewNotification>(WM_MMS_NEW_NOTIFICATION),
            MsgMap_Message<&JobsFrame::TakeNewReport>(WM_MMS_NEW_REPORT),
            MsgMap_Message<&JobsFrame::TakeNewVoiceMail>(WM_MMS_NEW_VOICEMAIL),
            MsgMap_Message<&JobsFrame::TakeDeleteEntry>(WM_MMS_DELETE_ENTRY),
            MsgMap_End(),
        };
        static const MSGMAP map = {&CMainFrame::s_messageMap, entries};
        return &map;
    }

    TRANSPORT_JOB *RunningJob() const { return m_pRunningJob; }
    std::vector<TRANSPORT_JOB *> QueuedJobs() const
    {
        std::vector<TRANSPORT_JOB *> jobs;
        for (LIST_NODE *node = m_jobs.m_pHead; node; node = node->pNext)
            jobs.push_back(static_cast<TRANSPORT_JOB *>(node->data));
        return jobs;
    }
    bool Idle() const { return !m_pRunningJob && m_jobs.m_nCount == 0; }
    // Makes a job of the entry the running one without the worker, so that
    // a test reports its end as the worker would; the job owns its object.
    CMMSMessage *PretendRunning(const SBinary &entryId, int type)
    {
        auto message = std::make_unique<CMMSMessage>();
        if (m_pRunningJob || !message->Open(entryId.cb, entryId.lpb, GetContentFolder(), MMSMSG_OPEN_ATTACH))
            return nullptr;
        const DWORD key = DWORD(message->GetProps()->GetKey());
        m_pRunningJob = new TRANSPORT_JOB{type, message.release(), 2, 0, 0, key};
        JobsChanged();
        return m_pRunningJob->message;
    }
    UINT_PTR FrameTimer() const { return m_nFrameTimer; }
    // The sender picture the new-message bubble showed.
    void SetMessagePhoto(const CString &path) { m_strMessagePhoto = path; }
    int DataBlocked() const { return m_bDataBlocked; }
    // What waited for the end of a call, taken up as the frame does when it
    // hears of an end, while the phone may already hold a new call.
    void ShowPendingAfterCall()
    {
        const int blocked = m_bDataBlocked;
        m_bDataBlocked = 0;
        ShowPendingCdmaBubbles();
        m_bDataBlocked = blocked;
    }

    // (list, key) of every announcement, and (key, folder) of every delete
    // request, oldest first.
    std::vector<std::pair<int, int>> announced;
    std::vector<std::pair<int, ULONG>> deleteRequests;

private:
    // Each post is noted, then handled by the frame, which frees its id.
    void Note(int list, WPARAM wParam)
    {
        const auto *id = reinterpret_cast<const SBinary *>(wParam);
        announced.emplace_back(list, id ? CMsgProps(id->cb, id->lpb).GetKey() : -1);
    }
    LRESULT TakeNewMessage(WPARAM wParam, LPARAM lParam)
    {
        Note(MSGID_LIST_MESSAGES, wParam);
        return OnNewMessage(wParam, lParam);
    }
    LRESULT TakeNewNotification(WPARAM wParam, LPARAM lParam)
    {
        Note(MSGID_LIST_NOTIFICATIONS, wParam);
        return OnNewNotification(wParam, lParam);
    }
    LRESULT TakeNewReport(WPARAM wParam, LPARAM lParam)
    {
        Note(MSGID_LIST_REPORTS, wParam);
        return OnNewReport(wParam, lParam);
    }
    LRESULT TakeNewVoiceMail(WPARAM wParam, LPARAM lParam)
    {
        Note(MSGID_LIST_VOICEMAIL, wParam);
        return OnNewVoiceMail(wParam, lParam);
    }
    LRESULT TakeDeleteEntry(WPARAM wParam, LPARAM lParam)
    {
        const auto *id = reinterpret_cast<const SBinary *>(wParam);
        deleteRequests.emplace_back(id ? CMsgProps(id->cb, id->lpb).GetKey() : -1, ULONG(lParam));
        return OnDeleteEntryRequest(wParam, lParam);
    }
};

class MainFrameJobsTest : public MainFrameTest {
protected:
    void SetUp() override
    {
        MainFrameTest::SetUp();
        const SYSTEMTIME start = {2026, 3, 2, 10, 9, 0, 0, 0};
        Test_DriveClock(start);
        centre = std::make_unique<mmsc::Centre>(data.Path());
        centre->AddDevice(kJobsOwnPhone, device.Root());
        ASSERT_TRUE(centre->Start(0));
        ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(kJobsOwnPhone)), 1);
        // The connection manager answers at once.
        ASSERT_TRUE(Reg_WriteDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0, FALSE, HKEY_LOCAL_MACHINE));
        CStoreHelper helper(session.store);
        for (ULONG tag : {PR_MMS_NEWBOX_ENTRYID, PR_MMS_REPORTBOX_ENTRYID}) {
            IMAPIFolder *folder = nullptr;
            ASSERT_TRUE(helper.CreateFolderForProp(&folder, tag, tag == PR_MMS_NEWBOX_ENTRYID ? u"New" : u"Reports"));
            folder->Release();
        }
    }

    void TearDown() override
    {
        StopJobsFrame();
        MainFrameTest::TearDown();
        if (centre)
            centre->Stop();
        Test_UseHostClock();
    }

    // The frame's window as the start-up makes it, with an event hub when
    // asked.
    void StartJobsFrame(bool withHub = false)
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        if (withHub) {
            hub = std::make_unique<CEventHub>();
            global->m_pEventHub = hub.get();
        }
        jobs = new JobsFrame;
        global->m_pMainFrame = jobs;
        ASSERT_TRUE(jobs->Create(MMS_TRANSPORT_WND_CLASS, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 reinterpret_cast<HBRUSH>(-1)));
        ASSERT_TRUE(jobs->Init(session.store));
        Pump();
    }

    void StopJobsFrame()
    {
        delete jobs;
        jobs = nullptr;
        QVR_Global::GetGlobal()->m_pMainFrame = nullptr;
    }

    // A message of the folder to the phone, with a one-part package; appId
    // names a client program in the package and, for a client program's
    // message, in the message.
    std::unique_ptr<StoredMessage> OutgoingMessage(const char16_t *to, ULONG folder = PR_IPM_OUTBOX_ENTRYID,
                                                   const char *appId = nullptr, const char16_t *subject = u"Lunch",
                                                   bool clientMessage = true)
    {
        auto stored = NewMessage(folder, 1, true);
        CMsgProps *props = stored->Props();
        props->SetRecipients(to, u"", u"");
        props->SetSubject(subject);
        if (appId && clientMessage) {
            props->SetAppIdPresent();
            const std::string id(appId);
            props->SetApplicationId(std::u16string(id.begin(), id.end()).c_str());
        }
        CString package;
        stored->message->GetPackagePath(&package);
        WritePartsPackage(device, static_cast<LPCWSTR>(package),
                          {{"a.txt", "text/plain; charset=utf-8", "Hello", u"", u"a.txt"}}, "", appId);
        stored->message->UpdateSize(0);
        return stored;
    }

    // A notification of the folder for a message the centre does not hold;
    // only a fault of the centre answers its download.
    std::unique_ptr<StoredMessage> UnknownNotification(ULONG folder = PR_STORE_INBOX_ENTRYID)
    {
        auto stored = NewMessage(folder, 3, false);
        const std::string number = std::to_string(++notifications);
        const std::string location = centre->Url() + "/none/" + number;
        const std::string transaction = "T-" + number;
        stored->Props()->SetContentLocation(std::u16string(location.begin(), location.end()).c_str());
        stored->Props()->SetTransactionId(std::u16string(transaction.begin(), transaction.end()).c_str());
        stored->Props()->SetSubject(u"Hello");
        return stored;
    }

    bool WaitIdle() { return PumpUntil([&] { return jobs->Idle(); }); }

    // The folder the message is in now; 0 when it is gone.
    static ULONG FolderOf(const StoredMessage &stored)
    {
        ULONG folder = 0;
        return stored.message->GetParentFolderTag(&folder) ? folder : 0;
    }

    static std::optional<AUTO_BUBBLE> ShownBubble(DWORD id)
    {
        for (const AUTO_BUBBLE &bubble : Auto_ListBubbles())
            if (bubble.id == id)
                return bubble;
        return std::nullopt;
    }

    TempFolder data{"tessaly-jobs"};
    std::unique_ptr<mmsc::Centre> centre;
    JobsFrame *jobs = nullptr;
    int notifications = 0;
};

}  // namespace main_frame
