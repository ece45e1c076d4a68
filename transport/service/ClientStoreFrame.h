// The store a client call works in: a session of the call's own, with the
// store lent to the process only while the process has none. A plain client
// process gets its global object made and destroyed by the call; a process
// that already had one (the transport, when a client library it calls asks
// back) keeps it, its store and everything hanging off it.
#pragma once

#include <memory>
#include <mutex>

#include "store/MediaSteps.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"

// Client calls share the process's global object, so one runs at a time.
std::mutex &Client_CallLock();

class CClientStoreFrame {
public:
    CClientStoreFrame();
    CClientStoreFrame(const CClientStoreFrame &) = delete;
    CClientStoreFrame &operator=(const CClientStoreFrame &) = delete;

    // FALSE when no session, no "SMS" store or no memory.
    BOOL Open();
    CStoreHelper *Helper() const { return m_helper.get(); }
    // The message with that key in the IPM subtree root, where the client
    // messages live; null when there is none.
    std::unique_ptr<CMMSMessage> FindByKey(DWORD key);
    // The first message of the folder in that state; null when there is none.
    std::unique_ptr<CMMSMessage> FindInState(ULONG folderTag, int state);

private:
    // The members go in reverse order: the helper before the session it
    // works on, the call lock last.
    std::unique_lock<std::mutex> m_hold;
    CProcessLease m_lease;
    std::unique_ptr<CStoreHelper> m_helper;
};
