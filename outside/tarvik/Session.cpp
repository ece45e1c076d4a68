#include "Session.h"

#include <new>

#include "TarvikCalls.h"

Session::~Session()
{
    delete m_statusText;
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

extern "C" {

void *Tarvik_OpenSession()
{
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
    return session ? static_cast<Session *>(session)->StatusText() : nullptr;
}

}  // extern "C"
