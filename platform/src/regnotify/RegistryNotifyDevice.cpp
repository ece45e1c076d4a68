/*
 * Carries registry changes between the processes of the device, in both directions. For a local
 * write, TellOtherProcesses finds the other processes' watches it concerns in the run table and
 * sends their sockets a notice. A notice that arrives goes through TakeNotice into this process's
 * hub, as a local write would. PublishWatch and WithdrawWatch keep this process's own rows in that
 * table, by which the others find it.
 */
#include "regnotify/RegistryNotifyDevice.h"

#include <set>

#include "internal/Utf.h"
#include "registry/change_hook.h"
#include "regnotify/RegistryNotifyHub.h"
#include "user/Remote.h"
#include "user/RunTable.h"

namespace plat::regnotify {

namespace {

// The change names its root by its distance from HKEY_CLASSES_ROOT: 0 is that key itself, 1 is
// HKEY_CURRENT_USER.
HKEY RootHandle(int root)
{
    return reinterpret_cast<HKEY>(uintptr_t(HKEY_CLASSES_ROOT) + uintptr_t(root));
}

// Notices and run table rows both use this 32-bit form, so lookups by root agree.
uint32_t RootValue(HKEY root)
{
    return uint32_t(reinterpret_cast<uintptr_t>(root));
}

// The sockets of the other processes that watch what the change touched.
std::set<std::string> Watchers(HKEY root, const reg::Change &change)
{
    std::u16string foldedKey = FoldCase(std::u16string_view(change.keyPath));
    std::u16string foldedValue = FoldCase(std::u16string_view(change.valueName));
    // A set, so a process with several watches on the changed key is sent one notice, not one per
    // watch.
    std::set<std::string> sockets;
    for (const wm::run::WatchRow &row : wm::run::OtherWatches(RootValue(root))) {
        WatchTarget target;
        // Rows with no socket to send to, or whose target cannot be made, are passed over without
        // stopping the search.
        if (row.socket.empty() ||
            WatchTarget::Make(root, row.key.c_str(), row.allValues ? nullptr : row.value.c_str(), &target) !=
                ERROR_SUCCESS)
            continue;
        bool concerned = change.isValue ? target.Covers(root, foldedKey, foldedValue)
                                        : target.IsAtOrUnder(root, foldedKey);
        if (concerned)
            sockets.insert(row.socket);
    }
    return sockets;
}

// The notice carries the value as it stands right after the write, unless
// it is too large or cannot be read; then the receiver reads it itself.
wm::RegistryNotice MakeNotice(HKEY root, const reg::Change &change)
{
    wm::RegistryNotice notice;
    notice.root = RootValue(root);
    notice.keyPath = change.keyPath;
    notice.hasValueName = change.isValue;
    if (!change.isValue)
        return notice;
    notice.valueName = change.valueName;
    ValueState value;
    if (!ReadValue(root, change.keyPath.c_str(), change.valueName.c_str(), &value))
        return notice;
    // Data of exactly the limit is still carried.
    if (value && value->data.size() > wm::kNoticeDataLimit)
        return notice;
    notice.carried = true;
    // A deleted value is carried too, with exists false, so the receiver can tell it from a value
    // it must read itself.
    notice.exists = value.has_value();
    if (value) {
        notice.type = value->type;
        notice.data = value->data;
    }
    return notice;
}

void TellOtherProcesses(const std::vector<reg::Change> &changes)
{
    for (const reg::Change &change : changes) {
        HKEY root = RootHandle(change.root);
        std::set<std::string> sockets = Watchers(root, change);
        // Leaving here spares reading the value when nobody else watches it.
        if (sockets.empty())
            continue;
        wm::RegistryNotice notice = MakeNotice(root, change);
        for (const std::string &socket : sockets)
            wm::SendRegistryNotice(socket, notice);
    }
}

void TakeNotice(const wm::RegistryNotice &notice)
{
    HKEY root = reinterpret_cast<HKEY>(uintptr_t(notice.root));
    LPCWSTR valueName = notice.hasValueName ? notice.valueName.c_str() : nullptr;
    if (!notice.carried) {
        NotifyHub::Instance().OnRegistryChange(root, notice.keyPath.c_str(), valueName);
        return;
    }
    // Left empty when the value is gone. It is still passed by address, since a null pointer would
    // tell the hub that the value is unknown.
    ValueState value;
    if (notice.exists)
        value = RegValue{notice.type, notice.data};
    NotifyHub::Instance().OnValueChange(root, notice.keyPath.c_str(), valueName, &value);
}

// Every process tells the others of its writes, from its first write on.
[[maybe_unused]] const bool g_installed = [] {
    reg::SetDeviceListener(&TellOtherProcesses);
    wm::SetRegistryNoticeHandler(&TakeNotice);
    return true;
}();

}  // namespace

int64_t PublishWatch(const WatchTarget &target)
{
    // Rows hold folded names, the form in which Watchers folds a change before matching.
    std::u16string foldedKey = FoldCase(std::u16string_view(target.KeyPath()));
    std::u16string foldedValue = FoldCase(std::u16string_view(target.ValueName()));
    int64_t id = wm::run::AddWatch(RootValue(target.Root()), foldedKey, target.AllValues() ? nullptr : &foldedValue);
    // Without a row no other process can find this one, so the server is not asked for.
    if (id)
        wm::EnsureRemoteServer();
    return id;
}

void WithdrawWatch(int64_t id)
{
    // Zero means no row was made, so callers can pass back whatever PublishWatch returned.
    if (id)
        wm::run::RemoveWatch(id);
}

}  // namespace plat::regnotify
