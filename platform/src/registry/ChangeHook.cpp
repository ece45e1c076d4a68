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
std::atomic<DeviceListener> g_deviceListener{nullptr};

Listener CurrentListener()
{
    std::lock_guard<std::mutex> guard(g_listenerLock);
    return g_listener;
}

void SetListener(const Listener &listener)
{
    std::lock_guard<std::mutex> guard(g_listenerLock);
    g_listener = listener;
}

HKEY RootHandle(int root)
{
    return reinterpret_cast<HKEY>(uintptr_t(HKEY_CLASSES_ROOT) + uintptr_t(root));
}

}  // namespace

void NotifyChanges(const std::vector<Change> &changes)
{
    if (changes.empty())
        return;
    if (DeviceListener device = g_deviceListener.load())
        device(changes);
    Listener listener = CurrentListener();
    if (!listener.hook)
        return;
    for (const Change &change : changes)
        listener.hook(RootHandle(change.root), change.keyPath.c_str(),
                      change.isValue ? change.valueName.c_str() : nullptr, listener.context);
}

void SetDeviceListener(DeviceListener listener)
{
    g_deviceListener.store(listener);
}

}  // namespace plat::reg

void Reg_SetChangeHook(REG_CHANGE_HOOK hook, void *context)
{
    plat::reg::SetListener({hook, context});
}
