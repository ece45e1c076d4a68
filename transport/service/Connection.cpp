/*
 * Requests a connection from the connection manager on a separate thread and turns the statuses
 * read there into virtual calls. A connect call fills a ConnectionState and starts ThreadBody,
 * which waits on the connection handle and the stop event and hands each status to OnStatus; a
 * result other than S_OK ends the wait. Object and thread each hold the state block by shared_ptr,
 * so Stop can leave a slow thread on its old block and go on with a new one. Clearing the block's
 * owner pointer is what detaches the thread.
 */
#include "transport/service/Connection.h"

#include <atomic>
#include <mutex>

#include "core/framework/MessageWait.h"
#include "core/net/Network.h"
#include "platform/connmgr.h"

namespace {

constexpr DWORD kRequestSettleMs = 500;
constexpr DWORD kStopWaitMs = 5000;
constexpr DWORD kRequestFlags = 6;
constexpr DWORD kRequestPriority = 0x8000;

}  // namespace

struct ConnectionState {
    // The event is auto-reset and starts unsignalled, so the wait that sees a signal also consumes
    // it.
    ConnectionState(CConnection *object, HWND window, UINT message)
        : owner(object), stopEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)), hwnd(window), connMgrMsg(message)
    {
    }
    // Runs on whichever side lets go of the block last, the object or the thread. Closing a thread
    // handle does not end the thread.
    ~ConnectionState()
    {
        if (thread)
            CloseHandle(thread);
        if (stopEvent)
            CloseHandle(stopEvent);
    }
    ConnectionState(const ConnectionState &) = delete;
    ConnectionState &operator=(const ConnectionState &) = delete;

    // The object the thread reports to; null once it detached.
    CConnection *Owner()
    {
        std::lock_guard<std::mutex> hold(lock);
        return owner;
    }

    std::mutex lock;
    CConnection *owner;
    HANDLE stopEvent;
    HWND hwnd;
    UINT connMgrMsg;
    GUID destination{};
    BOOL exclusive = FALSE;
    HANDLE connection = nullptr;
    HANDLE thread = nullptr;
    std::atomic<bool> running{false};
    // Set before the stop event, so that a stop the thread's reset of the
    // event would swallow is still seen.
    std::atomic<bool> stopping{false};
    std::atomic<LONG> ready{1};
    std::atomic<LONG> disconnected{0};
    std::atomic<DWORD> status{CONNMGR_STATUS_DISCONNECTED};
};

CConnection::CConnection(HWND hwnd, UINT statusMsg, UINT connMgrMsg)
    : m_state(std::make_shared<ConnectionState>(this, hwnd, connMgrMsg)), m_hWnd(hwnd), m_uStatusMsg(statusMsg),
      m_uConnMgrMsg(connMgrMsg)
{
}

CConnection::~CConnection()
{
    Shutdown();
}

void CConnection::Shutdown()
{
    Stop();
    // After a Stop that timed out, m_state is already the new block and the old one was detached
    // there; this detaches the current one.
    std::lock_guard<std::mutex> hold(m_state->lock);
    m_state->owner = nullptr;
}

HRESULT CConnection::OnStatus(DWORD status)
{
    // Failures carry the disconnected bit together with others. CONNMGR_STATUS_DISCONNECTED alone
    // (0x20) sets the flag and goes to OnDisconnected, while CONNMGR_STATUS_CONNECTIONFAILED
    // (0x21) clears it and goes to OnFailed. A status that matches no test keeps the thread
    // waiting.
    if (status & CONNMGR_STATUS_DISCONNECTED) {
        if (status == CONNMGR_STATUS_DISCONNECTED) {
            m_state->disconnected = 1;
            return OnDisconnected();
        }
        m_state->disconnected = 0;
        return OnFailed();
    }
    if (status == CONNMGR_STATUS_CONNECTED)
        return OnConnected();
    if (status & CONNMGR_STATUS_WAITINGCONNECTION)
        return OnWaiting();
    return S_OK;
}

HRESULT CConnection::OnStarted()
{
    return S_OK;
}

HRESULT CConnection::OnFailed()
{
    return E_FAIL;
}

HRESULT CConnection::OnConnected()
{
    return S_OK;
}

HRESULT CConnection::OnDisconnected()
{
    return E_FAIL;
}

HRESULT CConnection::OnWaiting()
{
    return S_OK;
}

HRESULT CConnection::OnEnded()
{
    return S_OK;
}

HRESULT CConnection::ConnectByName(LPCWSTR name, BOOL exclusive)
{
    // Blocks the caller for half a second at every request, before running is read, so a thread
    // that is just ending has that long to clear the flag.
    Sleep(kRequestSettleMs);
    if (m_state->running) {
        OnConnected();
        return S_OK;
    }
    if (!m_state->ready)
        return E_FAIL;
    GUID destination{};
    const HRESULT found = FindDestination(name, &destination);
    if (FAILED(found))
        return found;
    return StartThread(destination, exclusive);
}

HRESULT CConnection::ConnectByGuid(REFGUID destination, BOOL exclusive)
{
    Sleep(kRequestSettleMs);
    // A request while the thread runs only repeats the connected status; the
    // window checks Status() before it dispatches.
    if (m_state->running) {
        OnConnected();
        return S_OK;
    }
    if (!m_state->ready)
        return E_FAIL;
    return StartThread(destination, exclusive);
}

HRESULT CConnection::FindDestination(LPCWSTR name, GUID *destination)
{
    return Conn_FindDestination(name, destination);
}

HRESULT CConnection::Stop()
{
    if (!m_state->running)
        return S_OK;
    m_state->stopping = true;
    SetEvent(m_state->stopEvent);
    // The handle stays in the block after the thread has ended; StartThread or the block's
    // destructor closes it.
    if (Wait_AnsweringMessages(m_state->thread, kStopWaitMs))
        return S_OK;
    // The thread outlived the wait. It ends on its own block, reporting to
    // nobody; this object starts afresh on a new one.
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        m_state->owner = nullptr;
    }
    // The new block starts ready and disconnected, so Status() answers as if no thread ran while
    // the old one finishes.
    m_state = std::make_shared<ConnectionState>(this, m_hWnd, m_uConnMgrMsg);
    return S_OK;
}

DWORD CConnection::Status() const
{
    return m_state->status;
}

BOOL CConnection::IsReady() const
{
    return m_state->ready;
}

BOOL CConnection::WasDisconnected() const
{
    return m_state->disconnected;
}

BOOL CConnection::PostStatus(LPARAM lParam)
{
    std::lock_guard<std::mutex> hold(m_state->lock);
    if (!m_state->owner || !IsWindow(m_hWnd))
        return FALSE;
    return PostMessageW(m_hWnd, m_uStatusMsg, 0, lParam);
}

HRESULT CConnection::StartThread(REFGUID destination, BOOL exclusive)
{
    // CreateEventW may have failed when the block was made, and without the event Stop could not
    // wake the thread.
    if (!m_state->stopEvent)
        return E_INVALIDARG;
    Stop();
    // Taken after Stop, which may have put another block into m_state.
    ConnectionState &state = *m_state;
    if (state.thread) {
        CloseHandle(state.thread);
        state.thread = nullptr;
    }
    state.destination = destination;
    state.exclusive = exclusive;
    state.stopping = false;
    // Set before the thread exists: set afterwards, it could overwrite the false of a thread that
    // had already finished, and later requests would take it for running.
    state.running = true;
    // The thread gets a reference of its own through the void pointer and frees it on exit. If no
    // thread was made, it is still ours to delete.
    auto *shared = new std::shared_ptr<ConnectionState>(m_state);
    state.thread = CreateThread(nullptr, 0, ThreadBody, shared, 0, nullptr);
    if (!state.thread) {
        state.running = false;
        delete shared;
        return E_FAIL;
    }
    return S_OK;
}

DWORD CConnection::ThreadBody(LPVOID param)
{
    std::unique_ptr<std::shared_ptr<ConnectionState>> hold(static_cast<std::shared_ptr<ConnectionState> *>(param));
    ConnectionState &state = **hold;
    // Each call goes to the object only while it is attached; a detached
    // thread just runs to its end.
    auto call = [&state](HRESULT (CConnection::*operation)()) -> HRESULT {
        CConnection *owner = state.Owner();
        return owner ? (owner->*operation)() : E_FAIL;
    };
    state.ready = 0;

    CONNMGR_CONNECTIONINFO info{};
    info.cbSize = sizeof(info);
    info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
    info.dwFlags = kRequestFlags;
    info.dwPriority = kRequestPriority;
    info.bExclusive = state.exclusive;
    info.guidDestNet = state.destination;
    info.hWnd = state.hwnd;
    info.uMsg = state.connMgrMsg;
    HANDLE connection = nullptr;
    // Success only means that the request was accepted. The link comes up later, and the handle is
    // signalled when the status changes.
    if (FAILED(ConnMgrEstablishConnection(&info, &connection))) {
        call(&CConnection::OnFailed);
        state.disconnected = 0;
    } else {
        state.connection = connection;
        call(&CConnection::OnStarted);
        ResetEvent(state.stopEvent);
        while (!state.stopping) {
            const HANDLE events[2] = {connection, state.stopEvent};
            const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            // Anything but the connection handle ends the loop, a failed wait included. When both
            // handles are signalled the lower index wins, so the status is handled first and the
            // loop test then sees stopping.
            if (woken != WAIT_OBJECT_0) {
                ResetEvent(state.stopEvent);
                break;
            }
            DWORD status = 0;
            const HRESULT read = ConnMgrConnectionStatus(connection, &status);
            // Ready from the first answer on, even when reading the status failed.
            state.ready = 1;
            if (FAILED(read)) {
                state.status = DWORD(read);
                break;
            }
            state.status = status;
            CConnection *owner = state.Owner();
            // OnConnected's S_OK keeps the loop waiting, which holds the connection open until it
            // drops or a stop comes; the E_FAIL of OnFailed and OnDisconnected ends it.
            if (!owner || owner->OnStatus(status) != S_OK)
                break;
        }
    }
    state.ready = 1;
    call(&CConnection::OnEnded);
    // Set only when the request was accepted, so a refused one has nothing to release.
    if (state.connection) {
        ConnMgrReleaseConnection(state.connection, 0);
        state.connection = nullptr;
    }
    state.status = CONNMGR_STATUS_DISCONNECTED;
    // Cleared last: once it is false, StartThread may reuse this block for another thread, so the
    // connection and the status must be settled by then.
    state.running = false;
    return CONNMGR_STATUS_DISCONNECTED;
}

CTransportConnection::~CTransportConnection()
{
    // Detached before this class's operations go, so that the thread never
    // calls into a half-destroyed object.
    Shutdown();
}

// Reached through OnStatus and also straight from ThreadBody when the request itself is refused,
// so the window hears of both.
HRESULT CTransportConnection::OnFailed()
{
    PostStatus(2);
    return E_FAIL;
}

HRESULT CTransportConnection::OnConnected()
{
    PostStatus(0);
    return S_OK;
}

HRESULT CTransportConnection::OnDisconnected()
{
    PostStatus(1);
    return E_FAIL;
}
