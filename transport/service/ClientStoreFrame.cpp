/*
 * Gives one client call its store session and looks messages up in it. Constructing the frame
 * takes the process-wide call lock, Open begins the lease and builds the helper on its store, and
 * both finders search through that helper, so they return null until Open has succeeded.
 */
#include "transport/service/ClientStoreFrame.h"

#include <cstdint>
#include <new>

#include "core/framework/Global.h"
#include "store/StoreFinders.h"

namespace {

void *AsUserData(intptr_t number)
{
    return reinterpret_cast<void *>(number);
}

}  // namespace

std::mutex &Client_CallLock()
{
    static std::mutex calls;
    return calls;
}

CClientStoreFrame::CClientStoreFrame() : m_hold(Client_CallLock()) {}

BOOL CClientStoreFrame::Open()
{
    // Read before the lease begins: afterwards, a global object made for this call could not be
    // told from one the process already had.
    const bool existed = QVR_Global::PeekGlobal() != nullptr;
    if (!m_lease.Begin(TRUE)) {
        // The lease keeps what it made only once it has a session.
        if (!existed)
            QVR_Global::DestroyGlobal();
        return FALSE;
    }
    IMsgStore *store = m_lease.Session()->store;
    if (!store)
        return FALSE;
    m_helper.reset(new (std::nothrow) CStoreHelper(store));
    return m_helper != nullptr;
}

std::unique_ptr<CMMSMessage> CClientStoreFrame::FindByKey(DWORD key)
{
    // Keys outside 1 to 0xFFFF are answered without a search.
    if (!m_helper || key == 0 || key > 0xFFFF)
        return nullptr;
    return std::unique_ptr<CMMSMessage>(
        m_helper->FindMessage(PR_IPM_SUBTREE_ENTRYID, Msg_KeyEquals, AsUserData(intptr_t(key))));
}

std::unique_ptr<CMMSMessage> CClientStoreFrame::FindInState(ULONG folderTag, int state)
{
    if (!m_helper)
        return nullptr;
    return std::unique_ptr<CMMSMessage>(m_helper->FindMessage(folderTag, Msg_StateEquals, AsUserData(state)));
}
