// Reading and tapping soft-key bars as a person would: the keys come from the
// bar itself, the taps go through the real input.
#include <algorithm>
#include <atomic>
#include <memory>

#include "platform/automation.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "shell/SoftKeyBar.h"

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

void Tap(const ShownKey &key)
{
    Auto_ClickAt(POINT{(key.screen.left + key.screen.right) / 2, (key.screen.top + key.screen.bottom) / 2});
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

// Taps the popup key and answers the popup it opens with the command.
bool ChooseInPopup(const ShownKey &key, int command)
{
    struct Outcome {
        std::atomic<bool> answered{false};
        std::atomic<bool> chosen{false};
    };
    auto outcome = std::make_shared<Outcome>();
    DWORD responder = Auto_AddResponder([outcome, command](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MENU || outcome->answered.exchange(true))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        bool offered = std::any_of(modal.buttons.begin(), modal.buttons.end(),
                                   [command](const AUTO_BUTTON &b) { return b.id == command; });
        outcome->chosen = offered;
        // Without the command the popup is dismissed, as a person would.
        return AUTO_ANSWER{AUTO_REPLY::Answered, offered ? command : 0};
    });
    Tap(key);
    Auto_WaitFor([&] { return outcome->answered.load(); }, kPopupWaitMs);
    Auto_RemoveResponder(responder);
    return outcome->chosen;
}

}  // namespace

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
    Tap(keys[size_t(index)]);
    return TRUE;
}

PLATFORM_API BOOL Auto_ChooseSoftKeyCommand(HWND parent, int command)
{
    if (!IsWindowVisible(SHFindMenuBar(parent)))
        return FALSE;
    std::vector<ShownKey> keys = KeysOf(parent);
    for (const ShownKey &k : keys) {
        if (k.key.popup || k.key.command != command)
            continue;
        if (k.key.Grey())
            return FALSE;
        Tap(k);
        return TRUE;
    }
    for (const ShownKey &k : keys)
        if (k.key.popup && !k.key.Grey() && MenuHolds(k.key.popup, UINT(command)))
            return ChooseInPopup(k, command);
    return FALSE;
}
