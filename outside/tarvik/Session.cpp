/*
 * Keeps what one session needs across calls: network, status text, handed-out strings, progress
 * callback, cancel flag and the last confirmed send. The C calls at the end wrap it behind an
 * opaque pointer. Members take m_lock briefly, and BeginTransaction or BeginParse must come before
 * an operation hands out new strings, because both free the earlier ones.
 */
#include "Session.h"

#include <new>
#include <utility>

#include "PendingSend.h"
#include "TarvikCalls.h"

namespace mm1 {

// Takes no lock, so no other thread may still be using the session. A digest that TakeConfirmed
// has not collected is forgotten as a pending send here.
Session::~Session()
{
    delete m_statusText;
    if (!m_confirmed.empty())
        ForgetPendingSend(m_confirmed);
}

bool Session::SetNetwork(int network)
{
    if (network != MM1_NETWORK_GSM && network != MM1_NETWORK_CDMA)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_network = network;
    return true;
}

int Session::Network() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_network;
}

EncodedString *Session::StatusText() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_statusText;
}

void Session::SetStatusText(EncodedString *text)
{
    std::lock_guard<std::mutex> hold(m_lock);
    delete m_statusText;
    m_statusText = text;
}

// The caller must hold m_lock; std::mutex is not recursive, so locking again here would deadlock.
void Session::FreeKept()
{
    m_keptTexts.clear();
    m_keptStrings.clear();
}

void Session::BeginTransaction()
{
    std::lock_guard<std::mutex> hold(m_lock);
    FreeKept();
    delete m_statusText;
    m_statusText = nullptr;
    // Starting below zero lets a first report of 0 percent reach the callback.
    m_lastPercent = -1;
    m_cancel.store(false);
}

void Session::KeepConfirmed(const std::string &digest)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_confirmed = digest;
}

std::string Session::TakeConfirmed()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The exchange empties the member, so a digest is handed out once and the destructor does not
    // forget it again.
    return std::exchange(m_confirmed, std::string());
}

void Session::BeginParse()
{
    std::lock_guard<std::mutex> hold(m_lock);
    FreeKept();
}

const char *Session::KeepText(const std::string &text)
{
    // Each string has its own heap object because short texts live inside the object itself:
    // growing a vector of plain strings would move them and leave earlier c_str() pointers
    // dangling.
    auto copy = std::make_unique<std::string>(text);
    const char *kept = copy->c_str();
    std::lock_guard<std::mutex> hold(m_lock);
    m_keptTexts.push_back(std::move(copy));
    return kept;
}

void *Session::KeepString(EncodedString *text)
{
    if (!text)
        return nullptr;
    std::lock_guard<std::mutex> hold(m_lock);
    m_keptStrings.emplace_back(text);
    return text;
}

void Session::SetProgress(MM1_PROGRESS_PROC progress, void *context)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress = progress;
    m_progressContext = context;
}

// Reports of 10, 10 and 25 call the callback twice, with 2560 and 6400; the repeat only returns
// the cancel state. A callback returning 0 does not set m_cancel, so the caller must act on the
// false it gets here.
bool Session::ReportProgress(int percent)
{
    MM1_PROGRESS_PROC progress;
    void *context;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (percent <= m_lastPercent)
            return !m_cancel.load();
        m_lastPercent = percent;
        progress = m_progress;
        context = m_progressContext;
    }
    // Called without the lock, so the callback may cancel the session.
    if (progress && progress(percent << 8, context) == 0)
        return false;
    return !m_cancel.load();
}

void Session::Cancel()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_progress = nullptr;
    m_progressContext = nullptr;
    m_cancel.store(true);
}

}  // namespace mm1

using namespace mm1;

extern "C" {

void *Tarvik_OpenSession()
{
    // Running out of memory gives null, since no exception should cross the C boundary.
    return new (std::nothrow) Session();
}

void Tarvik_CloseSession(void *session)
{
    delete static_cast<Session *>(session);
}

int Tarvik_SetCurrentSRNetwork(void *session, int network)
{
    if (!session)
        return 0;
    return static_cast<Session *>(session)->SetNetwork(network) ? 1 : 0;
}

void *Tarvik_get_status_text(void *session)
{
    // The session still owns the returned string, so the caller must not free it.
    return session ? static_cast<Session *>(session)->StatusText() : nullptr;
}

int Tarvik_SetProgress(void *session, MM1_PROGRESS_PROC progress, void *context)
{
    if (!session)
        return 0;
    static_cast<Session *>(session)->SetProgress(progress, context);
    return 1;
}

int Tarvik_Cancel(void *session)
{
    if (!session)
        return 0;
    static_cast<Session *>(session)->Cancel();
    return 1;
}

}  // extern "C"
