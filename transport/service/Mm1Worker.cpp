#include "transport/service/Mm1Worker.h"

#include "core/framework/MessageWait.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Mm1Library.h"
#include "transport/service/DebugLog.h"
#include "transport/service/Mm1WorkerState.h"
#include "transport/service/TransportJob.h"

namespace {

constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kCancelRepeatMs = 250;

void RunJob(Mm1WorkerState &state, CMMSMessage *message, int type)
{
    switch (type) {
    case TRANSPORT_JOB_SEND:
        Mm1Job_Send(state, message);
        break;
    case TRANSPORT_JOB_RETRIEVE:
        Mm1Job_Retrieve(state, message);
        break;
    case TRANSPORT_JOB_NOTIFY_RESPONSE:
    case TRANSPORT_JOB_REJECT:
    case TRANSPORT_JOB_EXPIRED:
        Mm1Job_NotifyResponse(state, message, type);
        break;
    case TRANSPORT_JOB_READ_REPORT:
        Mm1Job_ReadReport(state, message);
        break;
    case TRANSPORT_JOB_FORWARD:
        Mm1Job_Forward(state, message);
        break;
    default:
        break;
    }
}

using StateRef = std::shared_ptr<Mm1WorkerState>;

// The thread's reference to the state comes on the heap with the thread.
DWORD WorkerThread(LPVOID param)
{
    const std::unique_ptr<StateRef> held(static_cast<StateRef *>(param));
    Mm1WorkerState &state = **held;
    while (!state.lStop) {
        if (WaitForSingleObject(state.hGoEvent, INFINITE) != WAIT_OBJECT_0)
            break;
        CMMSMessage *message = state.pMessage;
        if (!message)
            continue;
        // Each job's progress counts from its own start.
        state.nLastPercent = 0;
        state.Tell(WM_MMS_WORKER_BUSY, 0);
        // The window ends the job itself once Stop has begun, so a job that
        // meets it here is not started. Stop begins before it sets its
        // cancel request, so a job that starts keeps that request.
        if (state.Stopping())
            break;
        RunJob(state, message, state.nJobType);
        state.pMessage = nullptr;
        state.nJobType = -1;
    }
    return 0;
}

// The library's progress callback: value is the percentage << 8.
int ReportProgress(int value, void *context)
{
    auto *state = static_cast<Mm1WorkerState *>(context);
    const int percent = value >> 8;
    if (percent > state->nLastPercent)
        state->Tell(WM_MMS_PROGRESS, WPARAM(percent));
    state->nLastPercent = percent;
    return state->lCancel == 1 ? 0 : 1;
}

}  // namespace

Mm1WorkerState::~Mm1WorkerState()
{
    if (hGoEvent)
        CloseHandle(hGoEvent);
}

int Mm1WorkerState::Ended(int result) const
{
    return result != TRANSPORT_RESULT_OK && lCancel == 1 ? TRANSPORT_RESULT_CANCELLED : result;
}

void Mm1WorkerState::Complete(UINT msg, WPARAM wParam)
{
    CriticalSectionLock hold(&m_csPost);
    const HWND window = hWnd;
    if (!m_bStopping && IsWindow(window))
        PostMessageW(window, msg, wParam, reinterpret_cast<LPARAM>(pMessage.load()));
}

void Mm1WorkerState::Tell(UINT msg, WPARAM wParam)
{
    const HWND window = hWnd;
    if (!Stopping() && IsWindow(window))
        SendMessageW(window, msg, wParam, 0);
}

void Mm1WorkerState::BeginStop()
{
    CriticalSectionLock hold(&m_csPost);
    m_bStopping = true;
}

bool Mm1WorkerState::Stopping()
{
    CriticalSectionLock hold(&m_csPost);
    return m_bStopping;
}

CMM1Worker::~CMM1Worker()
{
    Stop();
}

BOOL CMM1Worker::Start(HWND window, void *session)
{
    if (!m_state)
        m_state = std::make_shared<Mm1WorkerState>();
    m_state->hWnd = window;
    m_state->hSession = session;
    if (!m_state->hGoEvent) {
        m_state->hGoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!m_state->hGoEvent)
            return FALSE;
    }
    if (!m_hThread) {
        auto *threadRef = new StateRef(m_state);
        m_hThread = CreateThread(nullptr, 0, WorkerThread, threadRef, CREATE_SUSPENDED, nullptr);
        if (!m_hThread) {
            delete threadRef;
            return FALSE;
        }
        ResumeThread(m_hThread);
    }
    Mm1_SetProgress(session, ReportProgress, m_state.get());
    return TRUE;
}

BOOL CMM1Worker::StartJob(CMMSMessage *message, int type)
{
    if (!m_state || !m_state->hGoEvent)
        return FALSE;
    // Cleared here, not when the thread wakes: a cancel that comes before
    // the thread has begun the job must still stop it.
    m_state->lCancel = 0;
    m_state->nJobType = type;
    m_state->pMessage = message;
    SetEvent(m_state->hGoEvent);
    return TRUE;
}

BOOL CMM1Worker::StartSend(CMMSMessage *message)
{
    return StartJob(message, TRANSPORT_JOB_SEND);
}

BOOL CMM1Worker::StartRetrieve(CMMSMessage *message)
{
    return StartJob(message, TRANSPORT_JOB_RETRIEVE);
}

BOOL CMM1Worker::StartNotifyResponse(CMMSMessage *message, int type)
{
    return StartJob(message, type);
}

BOOL CMM1Worker::StartReadReport(CMMSMessage *message)
{
    return StartJob(message, TRANSPORT_JOB_READ_REPORT);
}

BOOL CMM1Worker::StartForward(CMMSMessage *message)
{
    return StartJob(message, TRANSPORT_JOB_FORWARD);
}

// The library sees the request at once through the session, also while it
// waits on a centre that does not answer; the cancel drops the session's
// progress callback, which is handed back so that a job that has not yet
// reached the library still sees the request there.
BOOL CMM1Worker::Cancel()
{
    if (!m_state || m_state->nJobType == -1)
        return FALSE;
    m_state->lCancel = 1;
    void *session = m_state->hSession;
    Mm1_Cancel(session);
    Mm1_SetProgress(session, ReportProgress, m_state.get());
    return TRUE;
}

BOOL CMM1Worker::Stop()
{
    if (!m_state)
        return TRUE;
    Mm1WorkerState &state = *m_state;
    state.BeginStop();
    BOOL ended = TRUE;
    if (m_hThread) {
        if (state.nJobType != -1)
            state.lCancel = 1;
        // Ends the running library call within a second, and leaves the
        // session without a callback into this worker.
        Mm1_Cancel(state.hSession);
        state.lStop = 1;
        SetEvent(state.hGoEvent);
        // A job that reached the library only after the cancel began its
        // transaction afresh, which clears the request: it is asked again
        // while the wait lasts.
        for (DWORD waited = kCancelRepeatMs;; waited += kCancelRepeatMs) {
            ended = Wait_AnsweringMessages(m_hThread, kCancelRepeatMs);
            if (ended || waited >= kStopWaitMs)
                break;
            Mm1_Cancel(state.hSession);
        }
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    // The go event closes with the thread's reference when it still runs.
    m_state.reset();
    return ended;
}

void CMM1Worker::Log(BOOL newFile, BOOL receiveLog, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    Transport_LogLineV(receiveLog ? u"Recv.txt" : u"Send.txt", newFile, format, args);
    va_end(args);
}
