/*
 * Passes a list of registry changes to up to three listeners. The device listener gets the whole
 * list in one call; then the notify listener and the program's hook get one call per change. Those
 * two are kept with their contexts under one mutex, while the device listener is a bare pointer
 * and needs only an atomic.
 */
#include "registry/ChangeHook.h"

#include <atomic>
#include <mutex>

namespace plat::reg {

namespace {

struct Listener {
    REG_CHANGE_HOOK hook = nullptr;
    void *context = nullptr;
};

std::mutex g_listenerLock;
Listener g_listener;
Listener g_notifyListener;
std::atomic<DeviceListener> g_deviceListener{nullptr};

// Copies hook and context as a pair under the lock, which is free again before the hook is called,
// so a hook may itself set a listener.
Listener Current(const Listener &listener)
{
    std::lock_guard<std::mutex> guard(g_listenerLock);
    return listener;
}

void Set(Listener &slot, const Listener &listener)
{
    std::lock_guard<std::mutex> guard(g_listenerLock);
    slot = listener;
}

HKEY RootHandle(int root)
{
    // The predefined roots are consecutive handle values: root 2 gives HKEY_LOCAL_MACHINE.
    return reinterpret_cast<HKEY>(uintptr_t(HKEY_CLASSES_ROOT) + uintptr_t(root));
}

void Tell(const Listener &listener, const std::vector<Change> &changes)
{
    if (!listener.hook)
        return;
    // A null value name marks a change of the key itself; the default value has an empty name
    // instead.
    for (const Change &change : changes)
        listener.hook(RootHandle(change.root), change.keyPath.c_str(),
                      change.isValue ? change.valueName.c_str() : nullptr, listener.context);
}

}  // namespace

void NotifyChanges(const std::vector<Change> &changes)
{
    if (changes.empty())
        return;
    if (DeviceListener device = g_deviceListener.load())
        device(changes);
    Tell(Current(g_notifyListener), changes);
    Tell(Current(g_listener), changes);
}

void SetDeviceListener(DeviceListener listener)
{
    g_deviceListener.store(listener);
}

void SetNotifyListener(REG_CHANGE_HOOK listener, void *context)
{
    Set(g_notifyListener, {listener, context});
}

}  // namespace plat::reg

void Reg_SetChangeHook(REG_CHANGE_HOOK hook, void *context)
{
    plat::reg::Set(plat::reg::g_listener, {hook, context});
}
