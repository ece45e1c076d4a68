// CMM1Worker: the thread that runs the transport's MM1 operations one at a
// time through the protocol library, so that the transport window never
// waits on the network. It reports to the window by messages: it sends
// WM_MMS_WORKER_BUSY before each job and WM_MMS_PROGRESS while one runs, and
// posts each job's completion message with the job's message as lParam.
#pragma once

#include <memory>

#include "platform/windows.h"

class CMMSMessage;
struct Mm1WorkerState;

class CMM1Worker {
public:
    CMM1Worker() = default;
    ~CMM1Worker();
    CMM1Worker(const CMM1Worker &) = delete;
    CMM1Worker &operator=(const CMM1Worker &) = delete;

    // Serves the window with the protocol session (which stays the
    // window's): makes the go event and the thread when missing and
    // registers the progress callback. 0 when either cannot be made.
    BOOL Start(HWND window, void *session);

    // Hand over a job; the window calls them only while no job runs. The
    // message stays the job's. 0 before Start.
    BOOL StartSend(CMMSMessage *message);
    BOOL StartRetrieve(CMMSMessage *message);
    // type: TRANSPORT_JOB_NOTIFY_RESPONSE, _REJECT or _EXPIRED.
    BOOL StartNotifyResponse(CMMSMessage *message, int type);
    BOOL StartReadReport(CMMSMessage *message);
    BOOL StartForward(CMMSMessage *message);

    // Asks the running job to stop; its result then becomes -3 unless it
    // succeeded. 1 when a job runs, else 0.
    BOOL Cancel();
    // Ends the thread, answering what is sent to this thread's windows
    // while it waits at most 5000 ms. From the moment it begins, no
    // completion message is posted: the window ends the running job itself.
    // A thread that outlives the wait keeps the state it shares with this
    // object and ends on its own. 1 when no thread runs any more, 0 when it
    // outlived the wait.
    BOOL Stop();

    // Appends a line to "Send.txt" or "Recv.txt" of the debug folder, the
    // file started anew with newFile.
    static void Log(BOOL newFile, BOOL receiveLog, LPCWSTR format, ...);

private:
    BOOL StartJob(CMMSMessage *message, int type);

    std::shared_ptr<Mm1WorkerState> m_state;
    HANDLE m_hThread = nullptr;
};
