#include "gdi/GdiTable.h"

#include "platform/kernel.h"
#include "user/WindowManager.h"

namespace plat::gdi {

HandleTable &HandleTable::Get()
{
    // Never destroyed: a thread may still release a DC while the process exits.
    static HandleTable &table = *new HandleTable;
    return table;
}

HGDIOBJ HandleTable::Add(std::shared_ptr<GdiObject> object)
{
    std::lock_guard lock(m_mutex);
    uintptr_t value = m_next;
    m_next += 4;
    m_objects[value] = std::move(object);
    return HGDIOBJ(value);
}

std::shared_ptr<GdiObject> HandleTable::Find(HGDIOBJ handle, ObjectKind kind) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(uintptr_t(handle));
    if (it == m_objects.end() || it->second->Kind() != kind)
        return nullptr;
    return it->second;
}

bool HandleTable::Remove(HGDIOBJ handle)
{
    std::lock_guard lock(m_mutex);
    auto it = m_objects.find(uintptr_t(handle));
    if (it == m_objects.end() || it->second->IsStock())
        return false;
    m_objects.erase(it);
    return true;
}

HDC CreateDeviceContext(HWND window, POINT origin, RECT clip)
{
    return HDC(HandleTable::Get().Add(std::make_shared<DeviceContext>(window, origin, clip)));
}

std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc)
{
    return HandleTable::Get().FindAs<DeviceContext>(hdc, ObjectKind::DeviceContext);
}

bool DeleteDeviceContext(HDC hdc)
{
    return FindDeviceContext(hdc) && HandleTable::Get().Remove(hdc);
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" PLATFORM_API HDC GetDC(HWND hwnd)
{
    if (!hwnd) {
        plat::wm::Screen screen = plat::wm::GetScreen();
        return CreateDeviceContext(nullptr, POINT{0, 0}, RECT{0, 0, screen.width, screen.height});
    }
    POINT origin;
    SIZE size;
    if (!plat::wm::GetClientArea(hwnd, &origin, &size))
        return nullptr;
    return CreateDeviceContext(hwnd, origin, RECT{0, 0, size.cx, size.cy});
}

extern "C" PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc || dc->Window() != hwnd)
        return 0;
    return HandleTable::Get().Remove(hdc) ? 1 : 0;
}

extern "C" PLATFORM_API int GetDeviceCaps(HDC hdc, int index)
{
    if (!FindDeviceContext(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    plat::wm::Screen screen = plat::wm::GetScreen();
    switch (index) {
    case HORZRES:
        return screen.width;
    case VERTRES:
        return screen.height;
    case BITSPIXEL:
        return 16;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return screen.dpi;
    default:
        return 0;
    }
}
