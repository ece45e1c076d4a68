// Who a registry watch tells of a change: a callback run on the
// notification thread, or a window that is posted a message.
#pragma once

#include <variant>

#include "platform/regnotify.h"
#include "regnotify/RegistryNotifyState.h"

namespace plat::regnotify {

struct CallbackRecipient {
    REGISTRYNOTIFYCALLBACK callback;
    DWORD userData;
};

struct WindowRecipient {
    HWND hwnd;
    UINT msg;
    DWORD userData;
};

using NotifyRecipient = std::variant<CallbackRecipient, WindowRecipient>;

// Tells the recipient the new state of a value (empty after a deletion).
// The value is the delivery's own: a callback may even write into it.
void Deliver(const NotifyRecipient &recipient, HREGNOTIFY notify, ValueState value);

}  // namespace plat::regnotify
