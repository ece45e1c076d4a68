// The GDI handle table: every device context, bitmap, brush, pen, font,
// icon and region handle the platform gives out names one record here. Stock objects
// live in the same table and are never deleted.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi.h"
#include "platform/user.h"

namespace plat::gdi {

enum class ObjectKind { DeviceContext, Brush, Pen, Font, Bitmap, Icon, Region };

class GdiObject {
public:
    explicit GdiObject(ObjectKind kind) : m_kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject &) = delete;
    GdiObject &operator=(const GdiObject &) = delete;

    ObjectKind Kind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    void MarkStock() { m_stock = true; }

    // How many device contexts hold the object selected; a selected object
    // cannot be deleted.
    bool IsSelected() const { return m_selections.load() > 0; }
    void Selected() { ++m_selections; }
    void Deselected() { --m_selections; }

private:
    ObjectKind m_kind;
    bool m_stock = false;
    std::atomic<int> m_selections{0};
};

class HandleTable {
public:
    static HandleTable &Get();

    HGDIOBJ Add(std::shared_ptr<GdiObject> object);
    // The object, whatever its kind; null for an unknown handle.
    std::shared_ptr<GdiObject> Find(HGDIOBJ handle) const;
    // The object of that kind, or null.
    std::shared_ptr<GdiObject> Find(HGDIOBJ handle, ObjectKind kind) const;
    // False for an unknown handle or a stock object.
    bool Remove(HGDIOBJ handle);
    // Live objects other than stock objects.
    size_t CountLive() const;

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

// Held by every call that reads or changes pixels, device context state or
// the window surfaces, so a surface never changes size under a drawing.
// Taken after the window manager's lock, never before it.
std::mutex &DrawMutex();
using DrawLock = std::lock_guard<std::mutex>;

}  // namespace plat::gdi
