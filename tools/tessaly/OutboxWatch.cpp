#include "tools/tessaly/OutboxWatch.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The device-wide turn of the sends that watch the Outbox. A send that asks
// for the transport may wait up to its start-up time-out for the window.
constexpr LPCWSTR kSendTurn = u"TessalySend";
constexpr DWORD kTurnWaitMs = 120000;
constexpr ULONG kIgnoredIdTail = 4;  // ids name the same object whatever their last four bytes

bool SameEntry(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    return a.size() == b.size() && a.size() > kIgnoredIdTail &&
           std::equal(a.begin(), a.end() - kIgnoredIdTail, b.begin());
}

std::vector<BYTE> Bytes(ULONG cb, const BYTE *lpb)
{
    return lpb ? std::vector<BYTE>(lpb, lpb + cb) : std::vector<BYTE>();
}

}  // namespace

// What the store reported since the watch began: the messages created and
// the messages moved, with the folder each was moved into.
class OutboxArrivals final : public IMAPIAdviseSink {
public:
    OutboxArrivals() = default;
    OutboxArrivals(const OutboxArrivals &) = delete;
    OutboxArrivals &operator=(const OutboxArrivals &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown))
            return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IUnknown *>(this);
        return S_OK;
    }
    ULONG AddRef() override
    {
        std::lock_guard hold(m_lock);
        return ++m_references;
    }
    ULONG Release() override
    {
        ULONG left;
        {
            std::lock_guard hold(m_lock);
            left = --m_references;
        }
        if (left == 0)
            delete this;
        return left;
    }

    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override
    {
        std::lock_guard hold(m_lock);
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION &object = notifications[i].info.obj;
            if (object.ulObjType != MAPI_MESSAGE)
                continue;
            std::vector<BYTE> id = Bytes(object.cbEntryID, reinterpret_cast<const BYTE *>(object.lpEntryID));
            if (notifications[i].ulEventType == fnevObjectCreated)
                m_created.push_back(std::move(id));
            else if (notifications[i].ulEventType == fnevObjectMoved)
                m_moved.push_back({std::move(id), Bytes(object.cbParentID,
                                                        reinterpret_cast<const BYTE *>(object.lpParentID))});
        }
        m_changed.notify_all();
        return 0;
    }

    // The key of the first message created since the watch began that has
    // been moved into the Outbox, waiting up to limit for the store to
    // report it; -1 when none came.
    int WaitForArrival(const std::vector<BYTE> &outbox, std::chrono::milliseconds limit)
    {
        std::unique_lock hold(m_lock);
        std::vector<BYTE> arrived;
        m_changed.wait_for(hold, limit, [&] { return FindArrival(outbox, &arrived); });
        return arrived.empty() ? -1 : Crc16_Ccitt(arrived.data(), int(arrived.size()));
    }

private:
    ~OutboxArrivals() = default;

    bool FindArrival(const std::vector<BYTE> &outbox, std::vector<BYTE> *arrived) const
    {
        for (const auto &[id, parent] : m_moved) {
            if (!SameEntry(parent, outbox))
                continue;
            auto created = [&id](const std::vector<BYTE> &made) { return SameEntry(made, id); };
            if (std::any_of(m_created.begin(), m_created.end(), created)) {
                *arrived = id;
                return true;
            }
        }
        return false;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    ULONG m_references = 1;
    std::vector<std::vector<BYTE>> m_created;
    std::vector<std::pair<std::vector<BYTE>, std::vector<BYTE>>> m_moved;
};

OutboxWatch::OutboxWatch() : m_turn(CreateMutexW(nullptr, FALSE, kSendTurn))
{
    m_hasTurn = m_turn && WaitForSingleObject(m_turn.Get(), kTurnWaitMs) == WAIT_OBJECT_0;
    if (!m_hasTurn || !StoreSession_Logon(&m_session) || !m_session.store)
        return;
    m_sink = new OutboxArrivals;
    if (FAILED(m_session.store->Advise(0, nullptr, fnevObjectCreated | fnevObjectMoved, m_sink, &m_connection)))
        m_connection = 0;
}

OutboxWatch::~OutboxWatch()
{
    if (m_connection)
        m_session.store->Unadvise(m_connection);
    if (m_sink)
        m_sink->Release();
    StoreSession_Logoff(&m_session);
    if (m_hasTurn)
        ReleaseMutex(m_turn.Get());
}

int OutboxWatch::WaitForArrival(std::chrono::milliseconds limit)
{
    SPropValue *value = nullptr;
    if (!m_sink || !Mapi_GetOneProp(m_session.store, PR_IPM_OUTBOX_ENTRYID, &value))
        return -1;
    const std::vector<BYTE> outbox = Bytes(value->Value.bin.cb, value->Value.bin.lpb);
    MAPIFreeBuffer(value);
    return m_sink->WaitForArrival(outbox, limit);
}
