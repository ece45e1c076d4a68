// The platform's count of unread messages in the Inbox of the store "SMS"
// (SMS_UNREAD_KEY), kept in the registry so that its watchers hear of each
// change.
#pragma once

#include <cstdint>
#include <vector>

#include "mapi/Db.h"

namespace plat::mapi {

// Counts and writes the value; a device without a store "SMS" gets none.
// Runs in a write transaction of its own, so that of two processes
// committing at once the later count is also the later write.
void PublishSmsUnread(Db &db);

// After a commit: publishes when the Inbox of "SMS" is among the folders
// whose unread messages the commit may have changed.
void PublishSmsUnreadAfter(Db &db, const std::vector<int64_t> &changedFolders);

}  // namespace plat::mapi
