/*
 * Hands pushes waiting in the device's spool to the callers of the PushRouter functions. Opening
 * builds a PushRouter, starts its event and watch, and files it in RouterTable under a handle.
 * Getting a message finds the router, goes through the spool in name order, copies a matching push
 * and takes its file. The taken push then sits in HeldPushes, keyed by the message's header
 * buffer, until the message is freed, which removes the file, or returned, which puts it back.
 * Both work after the router was closed, since the entry carries the device root.
 */
#include "push/PushRouter.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "internal/Device.h"
#include "platform/kernel.h"
#include "push/PushNames.h"

namespace plat::push {
namespace {

// The application a content type's pushes are addressed to, taken by a router
// opened without an application id.
std::string_view OwnApplication(std::string_view contentType)
{
    return SameName(contentType, "application/vnd.wap.mms-message") ? "x-wap-application:mms.ua" : "";
}

// A copy the caller releases with PushRouter_FreeMessage; null when empty.
BYTE *CopyOf(std::string_view bytes, bool *ok)
{
    *ok = true;
    // An empty input gives null with ok still true, so callers must test ok to tell an empty body
    // from a failed allocation.
    if (bytes.empty())
        return nullptr;
    BYTE *copy = new (std::nothrow) BYTE[bytes.size()];
    if (!copy) {
        *ok = false;
        return nullptr;
    }
    std::copy(bytes.begin(), bytes.end(), copy);
    return copy;
}

// The pushes this process took and has not let go of yet, by the header
// buffer of their message (a push always has headers: its Content-Type).
class HeldPushes {
public:
    static HeldPushes &Get()
    {
        // Never destroyed: a message may be let go of while the process exits.
        static HeldPushes *held = new HeldPushes;
        return *held;
    }

    void Add(const BYTE *headers, const std::string &deviceRoot, HeldPush push)
    {
        std::lock_guard lock(m_mutex);
        m_pushes.insert_or_assign(headers, Entry{deviceRoot, std::move(push)});
    }

    // Lets go of the push of the message: gone from the spool when done,
    // else back under its own name.
    void LetGo(const BYTE *headers, bool done)
    {
        // The entry is moved out under the lock and the file work done after it, so other threads
        // do not wait on the disk. A header pointer not in the map, such as null, changes nothing.
        std::optional<Entry> entry;
        {
            std::lock_guard lock(m_mutex);
            auto it = m_pushes.find(headers);
            if (it == m_pushes.end())
                return;
            entry.emplace(std::move(it->second));
            m_pushes.erase(it);
        }
        const PushSpool spool(entry->deviceRoot);
        if (done)
            spool.Remove(std::move(entry->push));
        else
            spool.PutBack(std::move(entry->push));
    }

private:
    struct Entry {
        std::string deviceRoot;
        HeldPush push;
    };
    std::mutex m_mutex;
    std::map<const BYTE *, Entry> m_pushes;
};

}  // namespace

PushRouter::PushRouter(std::string contentType, std::optional<std::string> applicationId,
                       const std::string &deviceRoot)
    : m_contentType(std::move(contentType)), m_applicationId(std::move(applicationId)), m_deviceRoot(deviceRoot),
      m_spool(deviceRoot)
{
}

PushRouter::~PushRouter()
{
    // The watch calls OnArrival, which sets the event, so it has to stop before the handle is
    // closed.
    m_watch.Stop();
    if (m_event)
        CloseHandle(m_event);
}

HRESULT PushRouter::Start()
{
    if (m_spool.Make() != ERROR_SUCCESS)
        return E_FAIL;
    // Manual reset: once set, the event stays set until Take resets it, so a waiter that comes
    // late still sees it.
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_event)
        return E_FAIL;
    // Watching first, then looking, so no push falls between the two.
    if (!m_watch.Start(m_spool.Folder(), [this](const std::string &name) { OnArrival(name); }))
        return E_FAIL;
    // Pushes whose taker ended without letting go return to the spool first, so the look below
    // counts them too.
    m_spool.Reclaim();
    if (AnyWaiting())
        SetEvent(m_event);
    return S_OK;
}

bool PushRouter::Wants(const PushPdu &pdu) const
{
    if (!SameName(pdu.contentType, m_contentType))
        return false;
    // A router opened with an id refuses pushes that carry none; those go to routers opened
    // without one.
    if (m_applicationId)
        return pdu.applicationId && SameName(*pdu.applicationId, *m_applicationId);
    if (!pdu.applicationId)
        return true;
    // An MMS router without an id thus also takes pushes addressed to x-wap-application:mms.ua.
    // Other content types have no such application, and their routers without an id take just the
    // pushes that carry none.
    std::string_view own = OwnApplication(m_contentType);
    return !own.empty() && SameName(*pdu.applicationId, own);
}

std::optional<PushPdu> PushRouter::Examine(const std::string &name, std::string *bytes, bool discardUnusable) const
{
    PushSpool::Read read = m_spool.Load(name, bytes);
    // A file that is gone or could not be read just now is passed over, never discarded, since
    // that says nothing about its content.
    if (read != PushSpool::Read::Ok && read != PushSpool::Read::Unusable)
        return std::nullopt;
    std::optional<PushPdu> pdu;
    if (read == PushSpool::Read::Ok)
        pdu = ParsePushPdu(*bytes);
    if (!pdu) {
        // Take passes true and cleans up as it goes; the looks that merely decide whether to set
        // the event leave the files alone.
        if (discardUnusable)
            m_spool.Discard(name);
        return std::nullopt;
    }
    return Wants(*pdu) ? pdu : std::nullopt;
}

bool PushRouter::AnyWaiting() const
{
    std::string bytes;
    for (const std::string &name : m_spool.Pending())
        if (Examine(name, &bytes, false))
            return true;
    return false;
}

void PushRouter::OnArrival(const std::string &name)
{
    std::string bytes;
    // Without a name there is no single file to examine, so the whole spool is looked through.
    bool waiting = name.empty() ? AnyWaiting() : Examine(name, &bytes, false).has_value();
    if (waiting)
        SetEvent(m_event);
}

HRESULT PushRouter::Take(PUSHMSG *message)
{
    // Reset before looking: a push arriving meanwhile sets it again.
    ResetEvent(m_event);
    m_spool.Reclaim();
    std::string bytes;
    bool busy = false;
    // Pending sorts by name, and the spool's writer numbers names with leading zeros to 12 digits,
    // so name order is the order of writing: 000000000009 comes before 000000000010.
    for (const std::string &name : m_spool.Pending()) {
        std::optional<PushPdu> pdu = Examine(name, &bytes, true);
        if (!pdu)
            continue;
        std::string_view all(bytes);
        bool headersOk, bodyOk;
        // Both copies are made before the file is taken, so running out of memory leaves the push
        // waiting in the spool.
        BYTE *headers = CopyOf(all.substr(pdu->headersOffset, pdu->headersLength), &headersOk);
        BYTE *body = CopyOf(all.substr(pdu->bodyOffset), &bodyOk);
        std::optional<HeldPush> held;
        const PushSpool::Taking taking =
            headers && bodyOk ? m_spool.Take(name, &held) : PushSpool::Taking::Gone;
        // Reached when a copy failed, or when another router got to the file first. The buffers
        // are still owned here and must be released before going on.
        if (taking != PushSpool::Taking::Taken) {
            delete[] headers;
            delete[] body;
            if (!headersOk || !bodyOk)
                return E_OUTOFMEMORY;
            busy = busy || taking == PushSpool::Taking::Busy;
            continue;
        }
        // The held push carries the descriptor whose lock marks it as taken. Moving it into the
        // table keeps that lock past this call; otherwise Reclaim could hand the push out again.
        HeldPushes::Get().Add(headers, m_deviceRoot, std::move(*held));
        message->dwFlags = (pdu->connectionless ? PUSHMSG_CONNECTIONLESS : 0) |
                           (pdu->type == kConfirmedPushType ? PUSHMSG_CONFIRMED : 0);
        message->dwTransactionId = pdu->connectionless ? pdu->transactionId : 0;
        message->pbHeaders = headers;
        message->cbHeaders = DWORD(pdu->headersLength);
        message->pbBody = body;
        message->cbBody = DWORD(all.size() - pdu->bodyOffset);
        // There may be more; the caller takes until none is left.
        SetEvent(m_event);
        return S_OK;
    }
    // One another router was moving this moment is looked at again.
    if (busy)
        SetEvent(m_event);
    return HRESULT_FROM_WIN32(ERROR_NO_MORE_ITEMS);
}

namespace {

// Open routers by handle. Handles are numbers never given out twice, so a
// closed router's handle cannot reach a newer one.
class RouterTable {
public:
    static RouterTable &Get()
    {
        // Never destroyed: a router may be closed while the process exits.
        static RouterTable *table = new RouterTable;
        return *table;
    }

    HPUSHROUTER Add(std::shared_ptr<PushRouter> router)
    {
        std::lock_guard lock(m_mutex);
        // The first handle is 0x10, the next 0x20; counting before the shift keeps null from being
        // handed out.
        auto handle = reinterpret_cast<HPUSHROUTER>(uintptr_t(++m_last) << 4);
        m_routers.emplace(handle, std::move(router));
        return handle;
    }

    std::shared_ptr<PushRouter> Find(HPUSHROUTER handle)
    {
        // The caller gets a share of the router, so one closed by another thread meanwhile lives
        // until the running call is done with it.
        std::lock_guard lock(m_mutex);
        auto it = m_routers.find(handle);
        return it == m_routers.end() ? nullptr : it->second;
    }

    std::shared_ptr<PushRouter> Remove(HPUSHROUTER handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_routers.find(handle);
        if (it == m_routers.end())
            return nullptr;
        // Moved out so that the router is destroyed by the caller, after the lock is released; its
        // destructor stops the watch, which should not hold up other handles.
        std::shared_ptr<PushRouter> router = std::move(it->second);
        m_routers.erase(it);
        return router;
    }

private:
    std::mutex m_mutex;
    uintptr_t m_last = 0;
    std::map<HPUSHROUTER, std::shared_ptr<PushRouter>> m_routers;
};

// Sets hr just when it returns false. The size must match exactly, so no field is touched in a
// structure of another layout.
bool SizeChecked(const PUSHMSG *message, HRESULT *hr)
{
    if (!message)
        *hr = E_POINTER;
    else if (message->cbSize != sizeof(PUSHMSG))
        *hr = E_INVALIDARG;
    else
        return true;
    return false;
}

}  // namespace
}  // namespace plat::push

using namespace plat::push;

extern "C" PLATFORM_API HRESULT PushRouter_Open(LPCWSTR contentType, LPCWSTR applicationId, HPUSHROUTER *router,
                                                HANDLE *messageEvent)
{
    if (!router || !messageEvent)
        return E_POINTER;
    std::optional<std::string> type = PushName(contentType);
    std::optional<std::string> application = PushName(applicationId);
    if (!type || (applicationId && !application))
        return E_INVALIDARG;
    // Started before it gets a handle: if that fails, the router is destroyed here and the
    // caller's outputs stay unwritten. The event handed out belongs to the router, which closes
    // it.
    auto opened = std::make_shared<PushRouter>(*type, application, plat::DeviceRoot());
    if (HRESULT hr = opened->Start(); FAILED(hr))
        return hr;
    *messageEvent = opened->Event();
    *router = RouterTable::Get().Add(std::move(opened));
    return S_OK;
}

extern "C" PLATFORM_API HRESULT PushRouter_GetMessage(HPUSHROUTER router, PUSHMSG *message)
{
    std::shared_ptr<PushRouter> open = RouterTable::Get().Find(router);
    if (!open)
        return E_HANDLE;
    HRESULT hr;
    if (!SizeChecked(message, &hr))
        return hr;
    return open->Take(message);
}

namespace {

HRESULT LetGoOfMessage(PUSHMSG *message, bool done)
{
    HRESULT hr;
    if (!SizeChecked(message, &hr))
        return hr;
    // Must come before the buffers are deleted: the table goes by address, and a freed address
    // could be given to another push's headers at once.
    HeldPushes::Get().LetGo(message->pbHeaders, done);
    delete[] message->pbHeaders;
    delete[] message->pbBody;
    // With the pointers cleared, letting go of the same message again finds no entry and deletes
    // nothing.
    message->pbHeaders = nullptr;
    message->cbHeaders = 0;
    message->pbBody = nullptr;
    message->cbBody = 0;
    return S_OK;
}

}  // namespace

extern "C" PLATFORM_API HRESULT PushRouter_FreeMessage(PUSHMSG *message)
{
    return LetGoOfMessage(message, true);
}

extern "C" PLATFORM_API HRESULT PushRouter_ReturnMessage(PUSHMSG *message)
{
    return LetGoOfMessage(message, false);
}

extern "C" PLATFORM_API HRESULT PushRouter_Close(HPUSHROUTER router)
{
    // The temporary share returned by Remove ends with this statement, which destroys the router
    // unless another call is still using it. Messages already taken stay valid.
    return RouterTable::Get().Remove(router) ? S_OK : E_HANDLE;
}
