// Brushes, pens, fonts, the system colours, and the calls every object kind
// shares: DeleteObject and GetObjectW.
#include "gdi/Objects.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/kernel.h"

namespace plat::gdi {

namespace {

// The phone's colour scheme: white windows with black text, grey controls,
// a dark blue caption and selection.
constexpr std::array<COLORREF, 27> kSysColors = {
    0xC8C8C8,  // COLOR_SCROLLBAR
    0x808000,  // COLOR_BACKGROUND
    0x800000,  // COLOR_ACTIVECAPTION
    0x808080,  // COLOR_INACTIVECAPTION
    0xFFFFFF,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x000000,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0xFFFFFF,  // COLOR_CAPTIONTEXT
    0xC0C0C0,  // COLOR_ACTIVEBORDER
    0xC0C0C0,  // COLOR_INACTIVEBORDER
    0x808080,  // COLOR_APPWORKSPACE
    0x800000,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xC0C0C0,  // COLOR_BTNFACE
    0x808080,  // COLOR_BTNSHADOW
    0x808080,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0xC0C0C0,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x000000,  // COLOR_3DDKSHADOW
    0xE0E0E0,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
    0xFFFFFF,  // COLOR_STATIC
    0x000000,  // COLOR_STATICTEXT
};

// Colour indexes may carry this flag on the device.
constexpr int kSysColorIndexFlag = 0x40000000;

// Accepts the index with or without the flag: 0x40000005 counts as 5. Callers must strip the flag
// themselves before they index the array.
bool ValidSysColor(int index)
{
    index &= ~kSysColorIndexFlag;
    return index >= 0 && size_t(index) < kSysColors.size();
}

// One brush per system colour, made together on first use and kept for the life of the process, so
// the same index gives the same handle each time.
class SysColorBrushes {
public:
    static SysColorBrushes &Get()
    {
        static SysColorBrushes &brushes = *new SysColorBrushes;
        return brushes;
    }
    // The index is not checked here; callers pass one already validated and without the flag.
    HBRUSH Handle(int index) const { return m_handles[size_t(index)]; }

private:
    SysColorBrushes()
    {
        for (size_t i = 0; i < kSysColors.size(); ++i) {
            auto brush = std::make_shared<Brush>(false, kSysColors[i]);
            // As stock objects the brushes survive a DeleteObject from the application, which
            // would otherwise leave a dead handle in m_handles. Marked before Add, so no other
            // thread can find one unmarked.
            brush->MarkStock();
            m_handles[i] = HBRUSH(HandleTable::Get().Add(brush));
        }
    }
    std::array<HBRUSH, kSysColors.size()> m_handles{};
};

int BitmapInfo(const Bitmap &bitmap, int size, LPVOID buffer)
{
    // A null buffer asks for the size needed.
    if (!buffer)
        return int(sizeof(BITMAP));
    if (size < int(sizeof(BITMAP))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const PixelBuffer &pixels = *bitmap.Pixels();
    // The depth also sets the row size reported below: a monochrome device bitmap 10 pixels wide
    // reports (10 + 15) / 16 * 2 = 2 bytes, a DIB section of the same width its stored 4.
    int bits = pixels.Format().bitsPerPixel;
    BITMAP info{};
    info.bmWidth = pixels.Width();
    info.bmHeight = pixels.Height();
    // Device bitmaps describe their rows padded to 16 bits, DIB sections as
    // stored.
    info.bmWidthBytes = bitmap.IsDibSection() ? LONG(pixels.Stride()) : LONG((pixels.Width() * bits + 15) / 16 * 2);
    info.bmPlanes = 1;
    info.bmBitsPixel = WORD(bits);
    // Only a DIB section hands out its pixel memory.
    info.bmBits = bitmap.IsDibSection() ? pixels.Bits() : nullptr;
    std::memcpy(buffer, &info, sizeof info);
    return int(sizeof info);
}

int FontInfo(const Font &font, int size, LPVOID buffer)
{
    if (!buffer)
        return int(sizeof(LOGFONTW));
    // Unlike a bitmap, a font may be copied in part: size 28 yields the fields before the face
    // name. A zero or negative size copies nothing and returns 0.
    int count = std::min(size, int(sizeof(LOGFONTW)));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, &font.LogFont(), size_t(count));
    return count;
}

}  // namespace

std::shared_ptr<Brush> ResolveBrush(HBRUSH brush)
{
    // COLOR_x + 1, also with the device's flag on it; object handles lie far
    // above both.
    uintptr_t value = uintptr_t(brush);
    // A value of 6, flagged or not, is colour 5. Null gives 0, which is below the range and then
    // finds no brush. Handles start at 0x00100000, so none falls among the indexes.
    uintptr_t index = value & ~uintptr_t(kSysColorIndexFlag);
    if (index >= 1 && index <= kSysColors.size())
        brush = SysColorBrushes::Get().Handle(int(index - 1));
    return HandleTable::Get().FindAs<Brush>(brush, ObjectKind::Brush);
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color)
{
    return HBRUSH(HandleTable::Get().Add(std::make_shared<Brush>(false, color & 0xFFFFFF)));
}

// The unnamed width is ignored, and styles other than the three tested are refused.
extern "C" PLATFORM_API HPEN CreatePen(int style, int, COLORREF color)
{
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return HPEN(HandleTable::Get().Add(std::make_shared<Pen>(style, color & 0xFFFFFF)));
}

extern "C" PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW *font)
{
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    LOGFONTW copy = *font;
    // Ends the name inside the array even if the caller filled every character, so later readers
    // of the copy stop there.
    copy.lfFaceName[LF_FACESIZE - 1] = 0;
    return HFONT(HandleTable::Get().Add(std::make_shared<Font>(copy)));
}

extern "C" PLATFORM_API BOOL DeleteObject(HGDIOBJ object)
{
    // Held from the selection test through Remove, so that no drawing call can select the object
    // in between.
    DrawLock lock(DrawMutex());
    auto target = HandleTable::Get().Find(object);
    // Device contexts and icons are not deleted here; icons go through DestroyIcon.
    if (!target || target->Kind() == ObjectKind::DeviceContext || target->Kind() == ObjectKind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Reports success but leaves the object in the table, so its handle stays valid.
    if (target->IsStock())
        return TRUE;
    if (target->IsSelected()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return HandleTable::Get().Remove(object) ? TRUE : FALSE;
}

extern "C" PLATFORM_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer)
{
    DrawLock lock(DrawMutex());
    auto target = HandleTable::Get().Find(object);
    if (!target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The casts below rely on Kind, which each class's constructor fixes for good.
    switch (target->Kind()) {
    case ObjectKind::Bitmap:
        return BitmapInfo(static_cast<const Bitmap &>(*target), size, buffer);
    case ObjectKind::Font:
        return FontInfo(static_cast<const Font &>(*target), size, buffer);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

extern "C" PLATFORM_API DWORD GetSysColor(int index)
{
    // An invalid index gives 0, which is also black, so the result alone does not reveal the
    // error.
    return ValidSysColor(index) ? kSysColors[size_t(index & ~kSysColorIndexFlag)] : 0;
}

extern "C" PLATFORM_API HBRUSH GetSysColorBrush(int index)
{
    if (!ValidSysColor(index))
        return nullptr;
    return SysColorBrushes::Get().Handle(index & ~kSysColorIndexFlag);
}
