// Reading and tapping soft-key bars as a person would: the keys come from the
// bar itself, the taps go through the real input.
#include <algorithm>
#include <atomic>
#include <memory>

#include "automation/DeviceInput.h"
#include "automation/Settle.h"
#include "platform/automation.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "shell/SoftKeyBar.h"
#include "user/WindowManager.h"

using plat::automation::SoftKeyTap;
using plat::softkeys::ShownKey;

namespace {

// How long a popup opened on another thread may take to show.
constexpr DWORD kPopupWaitMs = 5000;

std::vector<ShownKey> KeysOf(HWND parent)
{
    std::vector<ShownKey> keys;
    plat::softkeys::ReadKeys(SHFindMenuBar(parent), &keys);
    return keys;
}

POINT CentreOf(const ShownKey &key)
{
    return POINT{(key.screen.left + key.screen.right) / 2, (key.screen.top + key.screen.bottom) / 2};
}

bool MenuHolds(HMENU menu, UINT command)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub ? MenuHolds(sub, command) : GetMenuItemID(menu, i) == command)
            return true;
    }
    return false;
}

// The key a person taps for the command: its enabled command key, else the
// enabled popup key whose menu holds it. Null when neither is there, or the
// command key is grey.
const ShownKey *KeyFor(const std::vector<ShownKey> &keys, int command)
{
    for (const ShownKey &k : keys)
        if (!k.key.popup && k.key.command == command)
            return k.key.Grey() ? nullptr : &k;
    for (const ShownKey &k : keys)
        if (k.key.popup && !k.key.Grey() && MenuHolds(k.key.popup, UINT(command)))
            return &k;
    return nullptr;
}

// Answers the next popup menu with the command (without it, the popup is
// dismissed, as a person would), tells `chosen`, and goes.
DWORD AddPopupChooser(int command, std::function<void(bool)> chosen)
{
    struct Once {
        std::atomic<bool> answered{false};
        std::atomic<DWORD> id{0};
    };
    auto once = std::make_shared<Once>();
    DWORD id = Auto_AddResponder([once, command, chosen](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MENU || once->answered.exchange(true))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        bool offered = std::any_of(modal.buttons.begin(), modal.buttons.end(),
                                   [command](const AUTO_BUTTON &b) { return b.id == command; });
        Auto_RemoveResponder(once->id.load());
        chosen(offered);
        return AUTO_ANSWER{AUTO_REPLY::Answered, offered ? command : 0};
    });
    once->id = id;
    return id;
}

}  // namespace

namespace plat::automation {

SoftKeyTap QueueSoftKeyCommand(HWND parent, int command, std::function<void(bool)> chosen, DWORD *responder)
{
    if (!IsWindowVisible(SHFindMenuBar(parent)))
        return SoftKeyTap::Missing;
    std::vector<ShownKey> keys = KeysOf(parent);
    const ShownKey *key = KeyFor(keys, command);
    if (!key)
        return SoftKeyTap::Missing;
    SoftKeyTap tap = SoftKeyTap::Key;
    if (key->key.popup) {
        DWORD id = AddPopupChooser(command, std::move(chosen));
        if (responder)
            *responder = id;
        tap = SoftKeyTap::Popup;
    }
    plat::wm::Click(CentreOf(*key));
    return tap;
}

}  // namespace plat::automation

PLATFORM_API std::vector<AUTO_SOFTKEY> Auto_GetSoftKeys(HWND parent)
{
    std::vector<AUTO_SOFTKEY> keys;
    for (const ShownKey &k : KeysOf(parent))
        keys.push_back(AUTO_SOFTKEY{int(keys.size()), k.key.command, k.key.text, !k.key.Grey(), k.key.popup != nullptr});
    return keys;
}

PLATFORM_API BOOL Auto_PressSoftKey(HWND parent, int index)
{
    std::vector<ShownKey> keys = KeysOf(parent);
    if (!IsWindowVisible(SHFindMenuBar(parent)) || index < 0 || size_t(index) >= keys.size())
        return FALSE;
    Auto_ClickAt(CentreOf(keys[size_t(index)]));
    return TRUE;
}

PLATFORM_API BOOL Auto_ChooseSoftKeyCommand(HWND parent, int command)
{
    auto outcome = std::make_shared<std::atomic<int>>(-1);
    DWORD responder = 0;
    SoftKeyTap tap = plat::automation::QueueSoftKeyCommand(
        parent, command, [outcome](bool chosen) { *outcome = chosen ? 1 : 0; }, &responder);
    if (tap == SoftKeyTap::Missing)
        return FALSE;
    plat::automation::SettleInput();
    if (tap == SoftKeyTap::Key)
        return TRUE;
    Auto_WaitFor([&] { return outcome->load() >= 0; }, kPopupWaitMs);
    Auto_RemoveResponder(responder);
    return outcome->load() == 1;
}
