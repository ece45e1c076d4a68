// CWorkerThread: a thread of the transport that serves a window, and the
// push listener built on it, which takes MMS pushes from the push router and
// hands each body to the window as WM_MMS_PUSH_RECEIVED. A push leaves the
// router's spool only once the window has dealt with it (stored what it
// brings, or dropped it); a transport that ends before finds it there again.
#pragma once

#include <atomic>

#include "core/framework/BaseWnd.h"
#include "platform/push.h"
#include "platform/windows.h"

class CWorkerThread {
public:
    CWorkerThread() = default;
    virtual ~CWorkerThread();
    CWorkerThread(const CWorkerThread &) = delete;
    CWorkerThread &operator=(const CWorkerThread &) = delete;

    // Remembers the window the thread serves and makes the stop event; 0
    // without an owner.
    virtual BOOL Init(CBaseWnd *owner);
    virtual BOOL Register(LPCWSTR path);
    virtual BOOL Unregister();
    virtual BOOL Open() = 0;
    virtual BOOL Close() = 0;
    // One wait step of the thread's loop.
    virtual void RunOnce() = 0;
    // One piece of work taken from the source, new[] and *length bytes long;
    // null when there is none.
    virtual BYTE *Fetch(DWORD *length) = 0;

    // Opens the source and runs the thread; 0 when either fails.
    BOOL Start();
    // ResumeThread of the thread, or -1 without one.
    int Resume();
    // Ends the thread, answering messages sent to this thread's windows
    // while it waits at most 5000 ms, then closes the source.
    BOOL Stop();

protected:
    std::atomic<LONG> m_bRunning{0};
    HANDLE m_hThread = nullptr;
    CBaseWnd *m_pOwner = nullptr;
    HANDLE m_hStopEvent = nullptr;

private:
    static DWORD ThreadBody(LPVOID self);
};

// What the window answers to WM_MMS_PUSH_RECEIVED when it dealt with the
// push; anything else leaves the push to a later take.
constexpr LRESULT PUSH_TAKEN = 1;

class CPushListener : public CWorkerThread {
public:
    ~CPushListener() override;

    // Records path as the client of MMS pushes, unregistering any first.
    BOOL Register(LPCWSTR path) override;
    BOOL Unregister() override;
    BOOL Open() override;
    BOOL Close() override;
    void RunOnce() override;
    BYTE *Fetch(DWORD *length) override;

protected:
    HPUSHROUTER m_hPushRouter = nullptr;
    HANDLE m_hMsgEvent = nullptr;

private:
    // Whether the window took the body (then it owns it) and dealt with it.
    bool HandOver(BYTE *body, DWORD length);
    // The push Fetch took, until the window has dealt with it.
    void LetGoOfHeld(bool done);

    PUSHMSG m_held{};
};
