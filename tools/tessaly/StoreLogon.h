// The store logon of a command and the message keys it is given, shared by
// the commands that read and change stored messages.
#pragma once

#include <string>
#include <vector>

#include "store/StoreSession.h"

// The logon of this command, undone when it ends. The store is published
// as the process-wide one meanwhile, which stored messages open through.
class ScopedLogon {
public:
    ScopedLogon();
    ~ScopedLogon();
    ScopedLogon(const ScopedLogon &) = delete;
    ScopedLogon &operator=(const ScopedLogon &) = delete;

    IMsgStore *Store() const { return m_session.store; }

private:
    STORE_SESSION m_session{};
};

// A message key as typed: 1 to 65535 in decimal digits.
bool ParseMessageKey(const std::string &text, int *key);

// The entry id of the message with the key, looked for in every folder of
// the store as `store show` looks; false when none holds it.
bool Store_FindMessageId(IMsgStore *store, int key, std::vector<BYTE> *id);
