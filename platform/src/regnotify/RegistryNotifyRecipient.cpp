#include "regnotify/RegistryNotifyRecipient.h"

#include <cstring>

#include "platform/user.h"

namespace plat::regnotify {

namespace {

// The window form carries a DWORD value in wParam and 0 for anything else.
WPARAM DwordOf(const ValueState &value)
{
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD))
        return 0;
    DWORD number;
    std::memcpy(&number, value->data.data(), sizeof number);
    return number;
}

void Call(const CallbackRecipient &recipient, HREGNOTIFY notify, ValueState &value)
{
    if (!value) {
        recipient.callback(notify, recipient.userData, nullptr, 0);
        return;
    }
    // An empty value still has data, unlike a deleted one: never a null pointer.
    BYTE none = 0;
    BYTE *bytes = value->data.empty() ? &none : value->data.data();
    recipient.callback(notify, recipient.userData, bytes, UINT(value->data.size()));
}

void Post(const WindowRecipient &recipient, const ValueState &value)
{
    // A window that is gone simply misses the change, as it would any post.
    PostMessageW(recipient.hwnd, recipient.msg, DwordOf(value), LPARAM(recipient.userData));
}

}  // namespace

void Deliver(const NotifyRecipient &recipient, HREGNOTIFY notify, ValueState value)
{
    if (const auto *callback = std::get_if<CallbackRecipient>(&recipient))
        Call(*callback, notify, value);
    else
        Post(std::get<WindowRecipient>(recipient), value);
}

}  // namespace plat::regnotify
