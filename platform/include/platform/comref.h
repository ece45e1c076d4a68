// Holders for what COM calls hand over: one reference on an interface, and
// a BSTR. Each gives back what it holds when it goes.
#pragma once

#include <string>
#include <utility>

#include "platform/com.h"

// One reference on an interface, released with the holder.
template <class I>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller holds.
    explicit ComRef(I *p) : m_p(p) {}
    ComRef(ComRef &&other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ComRef(const ComRef &) = delete;
    ComRef &operator=(const ComRef &) = delete;
    ~ComRef() { Reset(); }

    I *Get() const { return m_p; }
    I *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // For a call that hands back a new reference; the one held is released
    // first.
    I **Out()
    {
        Reset();
        return &m_p;
    }
    // For QueryInterface and CoCreateInstance.
    void **OutVoid() { return reinterpret_cast<void **>(Out()); }

    void Reset()
    {
        if (I *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Hands the reference to the caller, who releases it.
    I *Detach() { return std::exchange(m_p, nullptr); }

    // Another interface of the same object; empty when it has none.
    template <class U>
    ComRef<U> As(REFIID iid) const
    {
        ComRef<U> other;
        if (m_p)
            m_p->QueryInterface(iid, other.OutVoid());
        return other;
    }

private:
    I *m_p = nullptr;
};

// A BSTR freed with the holder.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const char16_t *text) : m_text(SysAllocString(text)) {}
    // Every character is kept, a null one included.
    explicit Bstr(const std::u16string &text) : m_text(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    ~Bstr() { SysFreeString(m_text); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;

    BSTR Get() const { return m_text; }
    operator BSTR() const { return m_text; }
    // For a call that hands back a string; the one held is freed first.
    BSTR *Out()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    // The whole text, empty for a null BSTR.
    std::u16string Text() const { return m_text ? std::u16string(m_text, SysStringLen(m_text)) : std::u16string(); }

private:
    BSTR m_text = nullptr;
};
