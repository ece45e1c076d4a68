// What CMM1Worker shares with its thread. The thread holds a reference of
// its own, so a thread that outlives CMM1Worker::Stop's wait still finds
// its events, flags and window here when it ends.
#pragma once

#include <atomic>

#include "platform/holders.h"
#include "platform/windows.h"

class CMMSMessage;

struct Mm1WorkerState {
    Mm1WorkerState() = default;
    ~Mm1WorkerState();
    Mm1WorkerState(const Mm1WorkerState &) = delete;
    Mm1WorkerState &operator=(const Mm1WorkerState &) = delete;

    // The job's result: a failure after a cancel request becomes -3.
    int Ended(int result) const;
    // Posts the running job's completion message, lParam the job's message,
    // while the window exists and Stop has not begun.
    void Complete(UINT msg, WPARAM wParam);
    // Sends to the window and waits for its answer, unless Stop has begun.
    void Tell(UINT msg, WPARAM wParam);
    // Marks the beginning of Stop; no completion is posted after it.
    void BeginStop();
    bool Stopping();

    // Auto-reset; set once per job and by Stop.
    HANDLE hGoEvent = nullptr;
    std::atomic<LONG> lCancel{0};
    // The running job's message (the job's) and type; null and -1 when idle.
    std::atomic<CMMSMessage *> pMessage{nullptr};
    std::atomic<int> nJobType{-1};
    std::atomic<HWND> hWnd{nullptr};
    std::atomic<LONG> lStop{0};
    // The window's protocol session.
    std::atomic<void *> hSession{nullptr};
    std::atomic<int> nLastPercent{0};

private:
    CriticalSection m_csPost;
    bool m_bStopping = false;
};

// The operations, each on the worker thread and ending with exactly one
// Complete call.
void Mm1Job_Send(Mm1WorkerState &state, CMMSMessage *message);
void Mm1Job_Retrieve(Mm1WorkerState &state, CMMSMessage *message);
void Mm1Job_NotifyResponse(Mm1WorkerState &state, CMMSMessage *message, int type);
void Mm1Job_ReadReport(Mm1WorkerState &state, CMMSMessage *message);
void Mm1Job_Forward(Mm1WorkerState &state, CMMSMessage *message);
