#include "transport/service/WorkerThread.h"

#include <cstring>
#include <new>

#include "core/framework/MessageWait.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

constexpr DWORD kStopWaitMs = 5000;
// How long a step waits for a push or the stop; bounds how late a stop is
// noticed.
constexpr DWORD kStepWaitMs = 3000;
// Pushes that arrive together are taken in one pass.
constexpr DWORD kSettleMs = 500;

}  // namespace

CWorkerThread::~CWorkerThread()
{
    if (m_hThread)
        Stop();
    if (m_hStopEvent)
        CloseHandle(m_hStopEvent);
}

BOOL CWorkerThread::Init(CBaseWnd *owner)
{
    if (!owner)
        return FALSE;
    m_bRunning = 0;
    m_pOwner = owner;
    if (!m_hStopEvent)
        m_hStopEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return m_hStopEvent != nullptr;
}

BOOL CWorkerThread::Register(LPCWSTR)
{
    return FALSE;
}

BOOL CWorkerThread::Unregister()
{
    return FALSE;
}

BOOL CWorkerThread::Start()
{
    m_bRunning = 1;
    if (!Open())
        return FALSE;
    if (!m_hThread) {
        m_hThread = CreateThread(nullptr, 0, ThreadBody, this, CREATE_SUSPENDED, nullptr);
        if (!m_hThread) {
            m_bRunning = 0;
            Close();
            return FALSE;
        }
        ResumeThread(m_hThread);
    }
    return TRUE;
}

int CWorkerThread::Resume()
{
    return m_hThread ? int(ResumeThread(m_hThread)) : -1;
}

BOOL CWorkerThread::Stop()
{
    m_bRunning = 0;
    if (m_hStopEvent)
        SetEvent(m_hStopEvent);
    if (m_hThread) {
        Wait_AnsweringMessages(m_hThread, kStopWaitMs);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (m_hStopEvent) {
        CloseHandle(m_hStopEvent);
        m_hStopEvent = nullptr;
    }
    Close();
    return TRUE;
}

DWORD CWorkerThread::ThreadBody(LPVOID self)
{
    auto *worker = static_cast<CWorkerThread *>(self);
    while (worker->m_bRunning == 1)
        worker->RunOnce();
    return 0;
}

CPushListener::~CPushListener()
{
    // The thread runs this class's steps: it ends before they go.
    if (m_hThread)
        Stop();
    Close();
    LetGoOfHeld(false);
}

BOOL CPushListener::Register(LPCWSTR path)
{
    PushRouter_UnRegisterClient(PUSH_MMS_CONTENT_TYPE, nullptr);
    return SUCCEEDED(PushRouter_RegisterClient(PUSH_MMS_CONTENT_TYPE, nullptr, path));
}

BOOL CPushListener::Unregister()
{
    return SUCCEEDED(PushRouter_UnRegisterClient(PUSH_MMS_CONTENT_TYPE, nullptr));
}

BOOL CPushListener::Open()
{
    // A second Open keeps the router it has rather than leak it.
    if (m_hPushRouter)
        return TRUE;
    if (FAILED(PushRouter_Open(PUSH_MMS_CONTENT_TYPE, nullptr, &m_hPushRouter, &m_hMsgEvent))) {
        m_hPushRouter = nullptr;
        m_hMsgEvent = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CPushListener::Close()
{
    if (m_hPushRouter) {
        SetEvent(m_hMsgEvent);
        PushRouter_Close(m_hPushRouter);
        m_hPushRouter = nullptr;
        m_hMsgEvent = nullptr;
    }
    return TRUE;
}

void CPushListener::RunOnce()
{
    ResetEvent(m_hStopEvent);
    // A stop that came between the loop's test and the reset above is not
    // lost: it cleared the flag first.
    if (m_bRunning != 1)
        return;
    const HANDLE events[2] = {m_hMsgEvent, m_hStopEvent};
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, kStepWaitMs);
    if (woken == WAIT_FAILED) {
        Close();
        Open();
        return;
    }
    if (woken != WAIT_OBJECT_0)
        return;
    Sleep(kSettleMs);
    DWORD length = 0;
    while (BYTE *body = Fetch(&length)) {
        const bool done = HandOver(body, length);
        LetGoOfHeld(done);
        // One the window could not take now waits for the next wake-up.
        if (!done)
            break;
    }
}

// Sent, not posted: the push is done with only once the window has stored
// what it brings, and a stop answers the window's messages while it waits.
bool CPushListener::HandOver(BYTE *body, DWORD length)
{
    const HWND window = m_pOwner->GetHwnd();
    if (!IsWindow(window)) {
        delete[] body;
        return false;
    }
    // The window frees the body whatever it answers.
    return SendMessageW(window, WM_MMS_PUSH_RECEIVED, reinterpret_cast<WPARAM>(body), LPARAM(length)) == PUSH_TAKEN;
}

void CPushListener::LetGoOfHeld(bool done)
{
    if (!m_held.pbHeaders && !m_held.pbBody)
        return;
    if (done)
        PushRouter_FreeMessage(&m_held);
    else
        PushRouter_ReturnMessage(&m_held);
}

BYTE *CPushListener::Fetch(DWORD *length)
{
    if (!Config_GetDword(SETTING_DWORD_PUSH_POLICY) || !m_hPushRouter)
        return nullptr;
    // The router keeps the push until it is let go of: the one taken last
    // is, before another is taken.
    LetGoOfHeld(true);
    m_held = PUSHMSG{};
    m_held.cbSize = sizeof(PUSHMSG);
    if (FAILED(PushRouter_GetMessage(m_hPushRouter, &m_held)))
        return nullptr;
    BYTE *copy = nullptr;
    if (m_held.pbBody && m_held.cbBody) {
        copy = new (std::nothrow) BYTE[m_held.cbBody];
        if (copy) {
            std::memcpy(copy, m_held.pbBody, m_held.cbBody);
            *length = m_held.cbBody;
        }
    }
    // Nothing is handed over for it: an empty push is done with, and one
    // whose copy failed waits for a later take.
    if (!copy)
        LetGoOfHeld(m_held.pbBody == nullptr || m_held.cbBody == 0);
    return copy;
}
