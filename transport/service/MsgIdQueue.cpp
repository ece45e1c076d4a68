/*
 * Keeps, for each of a fixed number of lists, the entry ids added to it, and posts a window
 * message when a list changes. The free functions at the end are the way in: each takes the
 * instance lock, checks its arguments and passes the call to the single queue object, which then
 * takes its own lock. The queue stores its own copies of the ids, so a caller keeps ownership of
 * what it passes. Create must come first; before it, and after Destroy, the other calls return 0.
 */
#include "transport/service/MsgIdQueue.h"

#include <cstring>
#include <new>

#include "core/framework/TransportMessages.h"
#include "core/text/PointerList.h"
#include "platform/holders.h"
#include "store/StoreSession.h"

namespace {

// Indexed by list number, so the order here must match the numbering of the lists.
constexpr UINT kListMessages[MSGID_LIST_COUNT] = {WM_MMS_NEW_MESSAGE, WM_MMS_NEW_NOTIFICATION, WM_MMS_NEW_REPORT,
                                                  WM_MMS_NEW_VOICEMAIL};
// The last four bytes of an entry id do not tell entries apart, as in the
// message key.
constexpr ULONG kIgnoredTail = 4;

bool SameEntry(const SBinary *a, const SBinary *b)
{
    if (a->cb != b->cb)
        return false;
    // Two 24-byte ids are compared over their first 20 bytes. cb is unsigned, so without the test
    // a size below 4 would wrap to a huge length; ids of 4 bytes or fewer match on size alone.
    const ULONG compared = a->cb > kIgnoredTail ? a->cb - kIgnoredTail : 0;
    return std::memcmp(a->lpb, b->lpb, compared) == 0;
}

bool ValidList(int list)
{
    return list >= 0 && list < MSGID_LIST_COUNT;
}

class CMsgIdQueue {
public:
    CMsgIdQueue() = default;
    ~CMsgIdQueue()
    {
        for (CPointerList &list : m_lists)
            FreeEntries(&list);
    }
    CMsgIdQueue(const CMsgIdQueue &) = delete;
    CMsgIdQueue &operator=(const CMsgIdQueue &) = delete;

    BOOL Add(const SBinary *entryId, int list, BOOL notify)
    {
        CriticalSectionLock lock(&m_lock);
        // An id already in the list counts as success, but nothing is posted for it, even with
        // notify set.
        if (Find(entryId, list))
            return TRUE;
        SBinary *copy = SBinary_New(entryId);
        if (!copy)
            return FALSE;
        if (!m_lists[list].InsertAfter(nullptr, copy)) {
            SBinary_Delete(copy);
            return FALSE;
        }
        // With notify the result is that of the post: 0 can come back although the entry is stored
        // and stays in the list.
        return notify ? Announce(list, 1) : TRUE;
    }

    BOOL Remove(const SBinary *entryId, int list)
    {
        CriticalSectionLock lock(&m_lock);
        LIST_NODE *node = Find(entryId, list);
        if (!node)
            return TRUE;
        // The list holds bare pointers, so the copy is freed here, while the node still leads to
        // it.
        SBinary_Delete(static_cast<SBinary *>(node->data));
        m_lists[list].RemoveAt(node);
        // The outcome of the post is ignored, since the entry is gone either way.
        Announce(list, 0);
        return TRUE;
    }

    BOOL Clear(int list)
    {
        CriticalSectionLock lock(&m_lock);
        FreeEntries(&m_lists[list]);
        Announce(list, 0);
        return TRUE;
    }

    int Count(int list)
    {
        CriticalSectionLock lock(&m_lock);
        return m_lists[list].m_nCount;
    }

private:
    LIST_NODE *Find(const SBinary *entryId, int list) const
    {
        for (LIST_NODE *node = m_lists[list].m_pHead; node; node = node->pNext)
            if (SameEntry(static_cast<const SBinary *>(node->data), entryId))
                return node;
        return nullptr;
    }

    static void FreeEntries(CPointerList *list)
    {
        for (LIST_NODE *node = list->m_pHead; node; node = node->pNext)
            SBinary_Delete(static_cast<SBinary *>(node->data));
        list->RemoveAll();
    }

    // Posts the list's message with a copy of its newest entry (null when
    // the list is empty); 0 when there is no window, no memory or no post.
    // A copy that was not posted is freed here, as nobody else will.
    BOOL Announce(int list, LPARAM added)
    {
        HWND window = FindWindowW(MMS_TRANSPORT_WND_CLASS, u"");
        if (!window)
            return FALSE;
        SBinary *newest = nullptr;
        // Count takes m_lock again while the caller holds it, which works because a critical
        // section may be re-entered by its own thread.
        if (Count(list) > 0) {
            newest = SBinary_New(static_cast<const SBinary *>(m_lists[list].m_pTail->data));
            if (!newest)
                return FALSE;
        }
        if (PostMessageW(window, kListMessages[list], reinterpret_cast<WPARAM>(newest), added))
            return TRUE;
        SBinary_Delete(newest);
        return FALSE;
    }

    CPointerList m_lists[MSGID_LIST_COUNT];
    CriticalSection m_lock;
};

// Guards the instance's birth and death against the calls of other threads;
// each call then works under the instance's own lock.
CriticalSection &InstanceLock()
{
    static CriticalSection lock;
    return lock;
}

CMsgIdQueue *g_queue = nullptr;

}  // namespace

BOOL MsgIdQueue_Create()
{
    CriticalSectionLock lock(&InstanceLock());
    if (!g_queue)
        g_queue = new (std::nothrow) CMsgIdQueue;
    return g_queue != nullptr;
}

BOOL MsgIdQueue_Destroy()
{
    CriticalSectionLock lock(&InstanceLock());
    if (!g_queue)
        return FALSE;
    // The instance lock is held by every call for its whole length, so no other thread is inside
    // the queue when it is deleted.
    delete g_queue;
    g_queue = nullptr;
    return TRUE;
}

BOOL MsgIdQueue_Add(const SBinary *entryId, int list, BOOL notify)
{
    CriticalSectionLock lock(&InstanceLock());
    if (!g_queue || !entryId || !entryId->cb || !entryId->lpb || !ValidList(list))
        return FALSE;
    return g_queue->Add(entryId, list, notify);
}

BOOL MsgIdQueue_Remove(const SBinary *entryId, int list)
{
    CriticalSectionLock lock(&InstanceLock());
    if (!g_queue || !entryId || !ValidList(list))
        return FALSE;
    return g_queue->Remove(entryId, list);
}

BOOL MsgIdQueue_Clear(int list)
{
    CriticalSectionLock lock(&InstanceLock());
    if (!g_queue || !ValidList(list))
        return FALSE;
    return g_queue->Clear(list);
}

int MsgIdQueue_GetCount(int list)
{
    CriticalSectionLock lock(&InstanceLock());
    // 0 can also mean no queue or a bad list number, not just an empty list.
    if (!g_queue || !ValidList(list))
        return 0;
    return g_queue->Count(list);
}
