// The binding's calls are kept apart from the instances: a library that lives
// on another's process objects links the binding all the same, and it hands
// its calls over as it loads.
#include <atomic>

#include "core/framework/EngineInstances.h"

namespace {

std::atomic<const ENGINE_INSTANCE_CALLS *> g_calls{nullptr};

// An instance exists only when the binding made it, so the calls that end
// it are there whenever one is found.
const ENGINE_INSTANCE_CALLS kNoCalls = {};

}  // namespace

void Engine_SetInstanceCalls(const ENGINE_INSTANCE_CALLS *calls)
{
    g_calls.store(calls);
}

const ENGINE_INSTANCE_CALLS &Engine_InstanceCalls()
{
    const ENGINE_INSTANCE_CALLS *calls = g_calls.load();
    return calls ? *calls : kNoCalls;
}
