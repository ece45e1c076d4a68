// Reference counting shared by the document, node and node-list objects,
// and the count of live objects the module reports to DllCanUnloadNow.
#pragma once

#include <atomic>

#include "platform/com.h"

namespace plat::xml {

// Objects and server locks alive in this process.
std::atomic<long> &LiveObjects();

// One reference (the creator's) to start with; counts its owner among the
// live objects for as long as it lives.
class RefCount {
public:
    RefCount() { ++LiveObjects(); }
    ~RefCount() { --LiveObjects(); }
    RefCount(const RefCount &) = delete;
    RefCount &operator=(const RefCount &) = delete;

    ULONG Add() { return ++m_refs; }
    ULONG Drop() { return --m_refs; }

private:
    std::atomic<ULONG> m_refs{1};
};

// Hands out an interface pointer with a reference of its own.
template <class Interface>
HRESULT GiveOut(Interface *object, void **out)
{
    object->AddRef();
    *out = object;
    return S_OK;
}

}  // namespace plat::xml
