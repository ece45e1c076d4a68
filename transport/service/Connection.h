// CConnection asks the connection manager for a packet-data connection to
// the MMS centre's destination network and follows it on a thread of its
// own; CTransportConnection turns its changes into WM_MMS_CONNECTION_STATUS
// for the transport window (lParam 0 connected, 1 disconnected, 2 failed).
#pragma once

#include <memory>

#include "platform/com.h"
#include "platform/windows.h"

// What the connection thread writes, and its handles: shared between the
// object and the thread, so that a thread that outlives a stop ends on its
// own block even when the object has gone.
struct ConnectionState;

class CConnection {
public:
    // hwnd is told of every status change by the connection manager with
    // connMgrMsg, and (CTransportConnection) of the outcome with statusMsg.
    CConnection(HWND hwnd, UINT statusMsg, UINT connMgrMsg);
    // Stops the thread with the bounded wait and detaches from it: a thread
    // still running afterwards posts nothing and calls nothing of this object.
    virtual ~CConnection();
    CConnection(const CConnection &) = delete;
    CConnection &operator=(const CConnection &) = delete;

    // Dispatches a status to the operations below; a non-zero result ends
    // the thread's wait.
    virtual HRESULT OnStatus(DWORD status);
    virtual HRESULT OnStarted();
    virtual HRESULT OnFailed();
    virtual HRESULT OnConnected();
    virtual HRESULT OnDisconnected();
    virtual HRESULT OnWaiting();
    virtual HRESULT OnEnded();

    // Requests a connection to the destination of that description; S_OK
    // when the thread runs or was started.
    HRESULT ConnectByName(LPCWSTR name, BOOL exclusive);
    HRESULT ConnectByGuid(REFGUID destination, BOOL exclusive);
    // Ends the thread, waiting at most 5000 ms and answering the messages
    // sent to this thread's windows meanwhile.
    HRESULT Stop();
    // The destination network of that exact description, else the first
    // one; E_FAIL when the device has none.
    static HRESULT FindDestination(LPCWSTR name, GUID *destination);

    // The last status: CONNMGR_STATUS_CONNECTED while connected,
    // CONNMGR_STATUS_DISCONNECTED when no thread runs.
    DWORD Status() const;
    // 0 only while a thread waits for its first status.
    BOOL IsReady() const;
    // 1 after a plain disconnection, 0 after any other failure.
    BOOL WasDisconnected() const;
    HWND Window() const { return m_hWnd; }

protected:
    // Stops the thread and detaches from it; every destructor of the family
    // calls it first, so the thread never reaches a half-destroyed object.
    void Shutdown();
    // Posts the status message to the window while it is a window and this
    // object is still attached to its thread.
    BOOL PostStatus(LPARAM lParam);

private:
    HRESULT StartThread(REFGUID destination, BOOL exclusive);
    static DWORD ThreadBody(LPVOID param);

    std::shared_ptr<ConnectionState> m_state;
    HWND m_hWnd;
    UINT m_uStatusMsg;
    UINT m_uConnMgrMsg;
};

class CTransportConnection : public CConnection {
public:
    using CConnection::CConnection;
    ~CTransportConnection() override;

    HRESULT OnFailed() override;
    HRESULT OnConnected() override;
    HRESULT OnDisconnected() override;
};
