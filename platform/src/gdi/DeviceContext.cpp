/*
 * Keeps the drawing state of a device context and exports the calls that change it. A selection
 * pairs a handle with a shared pointer to its object, and the object is told of it through
 * Selected and Deselected. Select, Save, Restore and ReleaseSelections have to keep those two
 * calls paired, since the rule that a bitmap belongs to one DC rests on them. The exported
 * functions take the draw mutex, resolve the handle through ValidDc and pass the work to the
 * DeviceContext.
 */
#include "gdi/DeviceContext.h"

#include "platform/kernel.h"
#include "user/WindowManager.h"

namespace plat::gdi {

DeviceContext::DeviceContext(DcKind kind, HWND window, std::shared_ptr<PixelBuffer> surface, POINT origin,
                             RECT clip)
    : GdiObject(ObjectKind::DeviceContext), m_type(kind), m_window(window), m_surface(std::move(surface)),
      m_origin(origin), m_clip(clip)
{
    SelectDefaults();
}

DeviceContext::DeviceContext() : GdiObject(ObjectKind::DeviceContext), m_type(DcKind::Memory)
{
    SelectDefaults();
    // A memory DC starts with the shared default bitmap, so it has pixels from the beginning and a
    // handle to give back at the first bitmap selection.
    HBITMAP bitmap = DefaultBitmap();
    Select(bitmap, HandleTable::Get().Find(bitmap));
}

void DeviceContext::SelectDefaults()
{
    for (int stock : {WHITE_BRUSH, BLACK_PEN, SYSTEM_FONT}) {
        HGDIOBJ handle = GetStockObject(stock);
        Select(handle, HandleTable::Get().Find(handle));
    }
}

Canvas DeviceContext::GetCanvas() const
{
    // A memory DC draws on its bitmap from 0,0 with no further clip. Other kinds draw on their
    // surface, with the clip cut to its bounds so that it cannot reach outside the pixels. With
    // nothing to draw on, the canvas is empty.
    if (m_type == DcKind::Memory) {
        PixelBuffer *pixels = m_bitmap.object ? m_bitmap.object->Pixels().get() : nullptr;
        return pixels ? Canvas{pixels, POINT{0, 0}, pixels->Bounds()} : Canvas{};
    }
    if (!m_surface)
        return Canvas{};
    return Canvas{m_surface.get(), m_origin, Intersect(m_clip, m_surface->Bounds())};
}

int DeviceContext::BitsPerPixel() const
{
    // GetDeviceCaps takes 0 as "no bitmap" and answers the display's depth instead.
    if (m_type != DcKind::Memory || !m_bitmap.object)
        return 0;
    return m_bitmap.object->Pixels()->Format().bitsPerPixel;
}

bool DeviceContext::IsMono() const
{
    return m_type == DcKind::Memory && m_bitmap.object && m_bitmap.object->Pixels()->IsMono();
}

// Puts an object into a slot and returns the handle it replaces. The cast is unchecked, so the
// object's kind must fit T: Select ensures this by switching on Kind, Restore by taking each
// object from the matching saved slot.
template <class T>
HGDIOBJ DeviceContext::Swap(Selection<T> &slot, HGDIOBJ handle, const std::shared_ptr<GdiObject> &object)
{
    Selection<T> previous = slot;
    // Selecting the current handle again must not call Selected a second time, as only one
    // Deselected will follow.
    if (previous.handle == handle)
        return handle;
    object->Selected();
    slot = Selection<T>{handle, std::static_pointer_cast<T>(object)};
    if (previous.object)
        previous.object->Deselected();
    return previous.handle;
}

HGDIOBJ DeviceContext::Select(HGDIOBJ handle, const std::shared_ptr<GdiObject> &object)
{
    if (!object)
        return nullptr;
    switch (object->Kind()) {
    case ObjectKind::Brush:
        return Swap(m_brush, handle, object);
    case ObjectKind::Pen:
        return Swap(m_pen, handle, object);
    case ObjectKind::Font:
        return Swap(m_font, handle, object);
    case ObjectKind::Bitmap:
        // The other kinds of DC draw on a surface fixed at construction, so their bitmap slot
        // stays empty.
        if (m_type != DcKind::Memory)
            return nullptr;
        // One DC at a time, except the shared default bitmap.
        if (handle != m_bitmap.handle && object->IsSelected() && !object->IsStock())
            return nullptr;
        return Swap(m_bitmap, handle, object);
    default:
        return nullptr;
    }
}

HGDIOBJ DeviceContext::Current(UINT kind) const
{
    switch (kind) {
    case OBJ_BRUSH:
        return m_brush.handle;
    case OBJ_PEN:
        return m_pen.handle;
    case OBJ_FONT:
        return m_font.handle;
    case OBJ_BITMAP:
        return m_bitmap.handle;
    default:
        return nullptr;
    }
}

int DeviceContext::Save()
{
    // The saved copy is a second hold on each object and is marked as such. A bitmap replaced in
    // the DC after a save therefore still counts as selected, and another DC cannot take it until
    // the state is dropped.
    SavedState state{m_brush, m_pen, m_font, m_bitmap, m_textColor, m_bkColor, m_bkMode};
    for (GdiObject *object : {static_cast<GdiObject *>(state.brush.object.get()),
                              static_cast<GdiObject *>(state.pen.object.get()),
                              static_cast<GdiObject *>(state.font.object.get()),
                              static_cast<GdiObject *>(state.bitmap.object.get())})
        if (object)
            object->Selected();
    m_saved.push_back(std::move(state));
    // The new depth, 1 after the first save, is also the level by which Restore finds this state.
    return int(m_saved.size());
}

// Undoes the marks made by Save, so it has to run exactly once for each state, before that state
// is popped.
void DeviceContext::Release(SavedState &state)
{
    for (GdiObject *object : {static_cast<GdiObject *>(state.brush.object.get()),
                              static_cast<GdiObject *>(state.pen.object.get()),
                              static_cast<GdiObject *>(state.font.object.get()),
                              static_cast<GdiObject *>(state.bitmap.object.get())})
        if (object)
            object->Deselected();
}

bool DeviceContext::Restore(int level)
{
    int depth = int(m_saved.size());
    // A negative level counts back from the newest state, a positive one from the oldest. With
    // three states saved, -1 gives index 2 and drops one state; 2 gives index 1 and drops two.
    int index = level < 0 ? depth + level : level - 1;
    if (level == 0 || index < 0 || index >= depth)
        return false;
    SavedState state = m_saved[size_t(index)];
    // The state's own hold on its bitmap would make Select refuse it as
    // belonging to another DC, so the slots are swapped directly.
    Swap(m_brush, state.brush.handle, state.brush.object);
    Swap(m_pen, state.pen.handle, state.pen.object);
    Swap(m_font, state.font.handle, state.font.object);
    // Empty for a DC that is not a memory DC, and Swap would call Selected on a null object.
    if (state.bitmap.object)
        Swap(m_bitmap, state.bitmap.handle, state.bitmap.object);
    m_textColor = state.textColor;
    m_bkColor = state.bkColor;
    m_bkMode = state.bkMode;
    // Drops the restored state and all newer ones. This comes after the swaps, so an object that
    // stays selected is marked by its slot before its saved hold ends.
    while (int(m_saved.size()) > index) {
        Release(m_saved.back());
        m_saved.pop_back();
    }
    return true;
}

void DeviceContext::ReleaseSelections()
{
    // Saved states hold objects too. If either they or the slots kept their marks, a bitmap from a
    // deleted DC could not be selected into another one.
    while (!m_saved.empty()) {
        Release(m_saved.back());
        m_saved.pop_back();
    }
    auto drop = [](auto &slot) {
        if (slot.object)
            slot.object->Deselected();
        slot = {};
    };
    drop(m_brush);
    drop(m_pen);
    drop(m_font);
    drop(m_bitmap);
}

std::shared_ptr<DeviceContext> FindDeviceContext(HDC hdc)
{
    return HandleTable::Get().FindAs<DeviceContext>(hdc, ObjectKind::DeviceContext);
}

HDC AddDeviceContext(std::shared_ptr<DeviceContext> dc)
{
    return HDC(HandleTable::Get().Add(std::move(dc)));
}

bool RemoveDeviceContext(HDC hdc)
{
    // This shared pointer keeps the DC alive after the table has let go of it, so that its
    // selections can still be released.
    auto dc = FindDeviceContext(hdc);
    if (!dc || !HandleTable::Get().Remove(hdc))
        return false;
    dc->ReleaseSelections();
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// Callers hold the draw mutex for the lookup and for their use of the result.
std::shared_ptr<DeviceContext> ValidDc(HDC hdc)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc)
        SetLastError(ERROR_INVALID_HANDLE);
    return dc;
}

}  // namespace

extern "C" PLATFORM_API HDC CreateCompatibleDC(HDC hdc)
{
    DrawLock lock(DrawMutex());
    if (hdc && !ValidDc(hdc))
        return nullptr;
    // The DC passed in is only checked. Nothing is copied from it, so the new one starts with the
    // default bitmap and objects whatever the depth of the other.
    return AddDeviceContext(std::make_shared<DeviceContext>());
}

extern "C" PLATFORM_API BOOL DeleteDC(HDC hdc)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    // Only memory DCs are deleted here; any other kind is refused and keeps its selections.
    if (!dc || dc->Type() != DcKind::Memory)
        return FALSE;
    return RemoveDeviceContext(hdc) ? TRUE : FALSE;
}

extern "C" PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    if (!dc)
        return nullptr;
    auto target = HandleTable::Get().Find(object);
    // These kinds have handles in the same table but no slot in a DC.
    if (!target || target->Kind() == ObjectKind::DeviceContext || target->Kind() == ObjectKind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return dc->Select(object, target);
}

extern "C" PLATFORM_API HGDIOBJ GetCurrentObject(HDC hdc, UINT kind)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    return dc ? dc->Current(kind) : nullptr;
}

extern "C" PLATFORM_API int SaveDC(HDC hdc)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    return dc ? dc->Save() : 0;
}

extern "C" PLATFORM_API BOOL RestoreDC(HDC hdc, int level)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    if (!dc)
        return FALSE;
    if (!dc->Restore(level)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

extern "C" PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    // Keeps the three colour bytes and drops the top one, so 0x02FF0000 is stored as 0xFF0000.
    return dc ? dc->SetTextColor(color & 0xFFFFFF) : CLR_INVALID;
}

extern "C" PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    return dc ? dc->SetBkColor(color & 0xFFFFFF) : CLR_INVALID;
}

extern "C" PLATFORM_API int SetBkMode(HDC hdc, int mode)
{
    DrawLock lock(DrawMutex());
    auto dc = ValidDc(hdc);
    if (!dc)
        return 0;
    // Checked before the state changes, so a refused mode leaves the old one in force.
    if (mode != TRANSPARENT && mode != OPAQUE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return dc->SetBkMode(mode);
}

extern "C" PLATFORM_API int GetDeviceCaps(HDC hdc, int index)
{
    int memoryDepth = 0;
    {
        DrawLock lock(DrawMutex());
        auto dc = ValidDc(hdc);
        if (!dc)
            return 0;
        // Copied out so that the draw mutex is free again before the window manager is asked for
        // the screen.
        memoryDepth = dc->BitsPerPixel();
    }
    plat::wm::Screen screen = plat::wm::GetScreen();
    switch (index) {
    case HORZRES:
        return screen.width;
    case VERTRES:
        return screen.height;
    case BITSPIXEL:
        // The phone's display is 16 bits deep; a memory DC is as deep as
        // its bitmap.
        return memoryDepth ? memoryDepth : 16;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return screen.dpi;
    // An index not listed here answers 0 without setting an error.
    default:
        return 0;
    }
}
