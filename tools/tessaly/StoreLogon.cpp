/*
 * Publishes the logged-on store process-wide, withdraws it before logging off, and turns typed
 * keys into numbers.
 */
#include "tools/tessaly/StoreLogon.h"

#include <algorithm>
#include <cctype>

#include "core/framework/Global.h"

ScopedLogon::ScopedLogon()
{
    StoreSession_Logon(&m_session);
    if (QVR_Global *global = QVR_Global::GetGlobal())
        global->m_pMsgStore = m_session.store;
}

ScopedLogon::~ScopedLogon()
{
    if (QVR_Global *global = QVR_Global::GetGlobal())
        global->m_pMsgStore = nullptr;
    StoreSession_Logoff(&m_session);
}

bool ParseMessageKey(const std::string &text, int *key)
{
    // At most five digits keep stoi from overflowing; 99999 still parses and then fails the range
    // check.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    *key = std::stoi(text);
    return *key >= 1 && *key <= 0xFFFF;
}
