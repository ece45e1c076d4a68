// Holders for the GDI objects the toolkit makes: a memory device context, a
// font, bitmap, pen or brush deleted with its holder, and an object selected
// into a device context for a scope.
#pragma once

#include "platform/holders.h"
#include "platform/windows.h"

struct MemoryDcTraits {
    using Type = HDC;
    static HDC Empty() { return nullptr; }
    static bool IsOpen(HDC dc) { return dc != nullptr; }
    static bool Close(HDC dc) { return DeleteDC(dc) != FALSE; }
};

template <class T>
struct GdiObjectTraits {
    using Type = T;
    static T Empty() { return nullptr; }
    static bool IsOpen(T object) { return object != nullptr; }
    static bool Close(T object) { return DeleteObject(object) != FALSE; }
};

// A DC made by CreateCompatibleDC.
using MemoryDc = UniqueHandle<MemoryDcTraits>;
using FontHandle = UniqueHandle<GdiObjectTraits<HFONT>>;
using BitmapHandle = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using PenHandle = UniqueHandle<GdiObjectTraits<HPEN>>;
using BrushHandle = UniqueHandle<GdiObjectTraits<HBRUSH>>;

// Selects an object for the holder's lifetime and selects the previous one
// back, so the object can be deleted afterwards.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    SelectedObject(const SelectedObject &) = delete;
    SelectedObject &operator=(const SelectedObject &) = delete;

    // The object went into the context.
    bool Selected() const { return m_old != nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
