// Holders for what the kernel, file and registry calls hand over: a handle
// closed with the holder, and a critical section that lives with its owner.
//
// The calls do not agree on what "no handle" is. CreateFileW and
// FindFirstFileW fail with INVALID_HANDLE_VALUE; the registry fails with
// null. A file holder also takes null as empty, since callers pass on what
// other opens gave them.
#pragma once

#include <utility>

#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/registry.h"

// One handle, given back with Traits::Close when the holder goes. Traits
// names the handle's Type, the Empty value a holder starts with and
// IsOpen, which tells a handle to close from an empty one.
template <class Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;

    UniqueHandle() = default;
    // Takes over a handle the caller opened; an empty one is fine.
    explicit UniqueHandle(Type handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle &&other) noexcept : m_handle(other.Detach()) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    UniqueHandle(const UniqueHandle &) = delete;
    UniqueHandle &operator=(const UniqueHandle &) = delete;
    ~UniqueHandle() { Reset(); }

    Type Get() const { return m_handle; }
    explicit operator bool() const { return Traits::IsOpen(m_handle); }

    // For a call that hands back a new handle; the one held is closed first.
    Type *Out()
    {
        Reset();
        return &m_handle;
    }
    // Closes the handle held and holds another.
    void Reset(Type handle = Traits::Empty())
    {
        Type old = std::exchange(m_handle, handle);
        if (Traits::IsOpen(old))
            Traits::Close(old);
    }
    // Closes now, for a caller that must know whether closing worked; true
    // when nothing was held.
    bool Close()
    {
        Type old = Detach();
        return !Traits::IsOpen(old) || Traits::Close(old);
    }
    // Hands the handle to the caller, who closes it.
    Type Detach() { return std::exchange(m_handle, Traits::Empty()); }

private:
    Type m_handle = Traits::Empty();
};

struct FileHandleTraits {
    using Type = HANDLE;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsOpen(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};

struct FindHandleTraits {
    using Type = HANDLE;
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsOpen(HANDLE h) { return h != INVALID_HANDLE_VALUE; }
    static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};

struct KernelHandleTraits {
    using Type = HANDLE;
    static HANDLE Empty() { return nullptr; }
    static bool IsOpen(HANDLE h) { return h != nullptr; }
    static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};

struct RegKeyHandleTraits {
    using Type = HKEY;
    static HKEY Empty() { return nullptr; }
    static bool IsOpen(HKEY key) { return key != nullptr; }
    static bool Close(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};

// A file opened with CreateFileW.
using FileHandle = UniqueHandle<FileHandleTraits>;
// A search begun with FindFirstFileW.
using FindHandle = UniqueHandle<FindHandleTraits>;
// An event, mutex, thread or process; its calls fail with null.
using KernelHandle = UniqueHandle<KernelHandleTraits>;
// A key opened or created under a root or another key.
using RegKeyHandle = UniqueHandle<RegKeyHandleTraits>;

// A critical section initialised when its owner is made and deleted when it
// goes. It is the platform's record itself, so its address goes straight to
// EnterCriticalSection and the record keeps its size inside its owner.
class CriticalSection : public CRITICAL_SECTION {
public:
    CriticalSection() : CRITICAL_SECTION{} { InitializeCriticalSection(this); }
    ~CriticalSection() { DeleteCriticalSection(this); }
    CriticalSection(const CriticalSection &) = delete;
    CriticalSection &operator=(const CriticalSection &) = delete;
};
static_assert(sizeof(CriticalSection) == sizeof(CRITICAL_SECTION));

// Holds a critical section for its own lifetime.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(LPCRITICAL_SECTION section) : m_section(section)
    {
        EnterCriticalSection(m_section);
    }
    ~CriticalSectionLock() { LeaveCriticalSection(m_section); }
    CriticalSectionLock(const CriticalSectionLock &) = delete;
    CriticalSectionLock &operator=(const CriticalSectionLock &) = delete;

private:
    LPCRITICAL_SECTION m_section;
};
