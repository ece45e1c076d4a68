// The GDI handle table: every device context, brush, pen and font handle the
// platform gives out names one record here. Stock objects live in the same
// table and are never deleted.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gdi.h"
#include "platform/user.h"

namespace plat::gdi {

enum class ObjectKind { DeviceContext, Brush, Pen, Font };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;

    ObjectKind Kind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }

private:
    ObjectKind m_kind;
    bool m_stock = false;
};

// A window's client area (or the screen when window is null): the screen
// position of its origin and the clip rectangle in client coordinates.
class DeviceContext : public GdiObject {
public:
    DeviceContext(HWND window, POINT origin, RECT clip)
        : GdiObject(ObjectKind::DeviceContext), m_window(window), m_origin(origin), m_clip(clip)
    {
    }
    HWND Window() const { return m_window; }
    POINT Origin() const { return m_origin; }
    RECT Clip() const { return m_clip; }

private:
    HWND m_window;
    POINT m_origin;
    RECT m_clip;
};

// Colours are 0x00BBGGRR.
class Brush : public GdiObject {
public:
    Brush(bool hollow, DWORD color) : GdiObject(ObjectKind::Brush), m_hollow(hollow), m_color(color) {}
    bool Hollow() const { return m_hollow; }
    DWORD Color() const { return m_color; }

private:
    bool m_hollow;
    DWORD m_color;
};

class Pen : public GdiObject {
public:
    Pen(bool hollow, int width, DWORD color)
        : GdiObject(ObjectKind::Pen), m_hollow(hollow), m_width(width), m_color(color)
    {
    }
    bool Hollow() const { return m_hollow; }
    int Width() const { return m_width; }
    DWORD Color() const { return m_color; }

private:
    bool m_hollow;
    int m_width;
    DWORD m_color;
};

class Font : public GdiObject {
public:
    Font(std::u16string face, int height) : GdiObject(ObjectKind::Font), m_face(std::move(face)), m_height(height) {}
    const std::u16string &Face() const { return m_face; }
    int Height() const { return m_height; }

private:
    std::u16string m_face;
    int m_height;
};

class HandleTable {
public:
    static HandleTable &Get();

    HGDIOBJ Add(std::shared_ptr<GdiObject> object);
    // The object of that kind, or null.
    std::shared_ptr<GdiObject> Find(HGDIOBJ handle, ObjectKind kind) const;
    // False for an unknown handle or a stock object.
    bool Remove(HGDIOBJ handle);

    template <class T>
    std::shared_ptr<T> FindAs(HGDIOBJ handle, ObjectKind kind) const
    {
        return std::static_pointer_cast<T>(Find(handle, kind));
    }

private:
    HandleTable() = default;

    mutable std::mutex m_mutex;
    std::map<uintptr_t, std::shared_ptr<GdiObject>> m_objects;
    uintptr_t m_next = 0x00100000;
};

// A device context for a window's client area (null: the screen).
HDC CreateDeviceContext(HWND window, POINT origin, RECT clip);
std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc);
bool DeleteDeviceContext(HDC hdc);

}  // namespace plat::gdi
