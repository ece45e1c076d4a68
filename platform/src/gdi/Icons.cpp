// Icons and bitmaps from resource images: an icon group's entry nearest the
// size asked for, a bitmap's DIB, and drawing icons through their mask or
// alpha. Every offset and size is checked against the resource's data.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/Dib.h"
#include "gdi/IconSource.h"
#include "gdi/Raster.h"
#include "platform/kernel.h"
#include "platform/resource.h"

namespace plat::gdi {

namespace {

// Colour with straight alpha, and the AND mask (1: the screen shows
// through), row by row from the top.
class Icon : public GdiObject {
public:
    // A new icon is opaque everywhere with a clear mask, so an entry that stores no alpha or no
    // mask still draws as a solid image. Both sides must be positive, since they are cast to
    // size_t unchecked.
    Icon(int width, int height) : GdiObject(ObjectKind::Icon), m_width(width), m_height(height)
    {
        size_t n = size_t(width) * size_t(height);
        m_color.resize(n);
        m_alpha.resize(n, 255);
        m_mask.resize(n, 0);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Where the icon came from, for the shell; a null module and id 0 when
    // it was not loaded by resource id.
    HINSTANCE Module() const { return m_module; }
    UINT ResourceId() const { return m_resourceId; }
    void SetSource(HINSTANCE module, UINT id)
    {
        m_module = module;
        m_resourceId = id;
    }
    bool HasAlpha() const { return m_hasAlpha; }
    void SetHasAlpha(bool alpha) { m_hasAlpha = alpha; }

    // Row-major index shared by the three arrays; x and y are not checked, so callers stay within
    // the icon's size.
    size_t At(int x, int y) const { return size_t(y) * size_t(m_width) + size_t(x); }
    Rgb &Color(int x, int y) { return m_color[At(x, y)]; }
    BYTE &Alpha(int x, int y) { return m_alpha[At(x, y)]; }
    BYTE &Mask(int x, int y) { return m_mask[At(x, y)]; }
    Rgb Color(int x, int y) const { return m_color[At(x, y)]; }
    BYTE Alpha(int x, int y) const { return m_alpha[At(x, y)]; }
    BYTE Mask(int x, int y) const { return m_mask[At(x, y)]; }

private:
    int m_width;
    int m_height;
    // Set when at least one pixel has non-zero alpha; Draw then blends the icon instead of using
    // its mask.
    bool m_hasAlpha = false;
    HINSTANCE m_module = nullptr;
    UINT m_resourceId = 0;
    std::vector<Rgb> m_color;
    std::vector<BYTE> m_alpha;
    std::vector<BYTE> m_mask;
};

// Sizes in bytes. NearestEntry reads the type at 2 and the count at 4 of the header, and the width
// at 0, the colour depth at 6 and the image id at 12 of an entry.
constexpr size_t kGroupHeader = 6;
constexpr size_t kGroupEntry = 14;

// Little-endian and read byte by byte, so p needs no alignment; the caller has checked that two
// bytes are there.
WORD ReadWord(const BYTE *p)
{
    return WORD(p[0] | (p[1] << 8));
}

// A resource's bytes, or an empty span.
struct Data {
    // Borrowed from the loaded resource, not owned or copied.
    const BYTE *bytes = nullptr;
    size_t size = 0;
};

Data ResourceData(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return Data{};
    HGLOBAL loaded = LoadResource(module, found);
    const void *bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return Data{};
    return Data{static_cast<const BYTE *>(bytes), size};
}

// The id of the group's entry nearest `size` pixels; 0 when the group is
// malformed or empty.
WORD NearestEntry(const Data &group, int size)
{
    // The size test comes first so that the type and count words lie inside the data; an empty
    // span fails it. Type 1 marks a group of icons.
    if (group.size < kGroupHeader || ReadWord(group.bytes + 2) != 1)
        return 0;
    size_t count = ReadWord(group.bytes + 4);
    // Checks the count against the bytes present before an entry is read: a 34-byte group has room
    // for (34 - 6) / 14 = 2 entries, so a count of 3 is refused.
    if (count > (group.size - kGroupHeader) / kGroupEntry)
        return 0;
    WORD best = 0;
    int bestDistance = INT32_MAX;
    int bestBits = -1;
    for (size_t i = 0; i < count; ++i) {
        const BYTE *entry = group.bytes + kGroupHeader + i * kGroupEntry;
        // The width is a single byte, in which 256 is stored as 0.
        int width = entry[0] ? entry[0] : 256;
        int bits = ReadWord(entry + 6);
        int distance = std::abs(width - size);
        // The nearest width wins and a deeper colour format breaks a tie. For size 32, widths 16
        // and 48 are both 16 away, so the one with more bits is taken; with equal bits the earlier
        // entry stays.
        if (distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = ReadWord(entry + 12);
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

// An RT_ICON entry: a DIB twice its height (colour rows, then the 1-bit AND
// mask), bottom-up.
std::shared_ptr<Icon> ParseIcon(const Data &data)
{
    DibLayout layout;
    // The height counts colour and mask rows together, so an odd one cannot be split in half.
    // Top-down images are refused because the row arithmetic below assumes bottom-up storage.
    if (!ParseDib(data.bytes, data.size, &layout) || layout.topDown || layout.height % 2 != 0)
        return nullptr;
    int width = layout.width;
    int height = layout.height / 2;
    // Both parts pad their rows to 4 bytes. A 20x20 entry at 24 bits has colour rows of 60 bytes
    // and mask rows of 4, so 1200 colour bytes come before 80 mask bytes.
    size_t colorStride = PixelBuffer::StrideFor(width, layout.format.bitsPerPixel);
    size_t maskStride = PixelBuffer::StrideFor(width, 1);
    size_t colorBytes = colorStride * size_t(height);
    size_t maskBytes = maskStride * size_t(height);
    bool withAlpha = layout.format.bitsPerPixel == 32;
    // A 32-bit entry may leave its mask out; the others need it.
    bool hasMask = layout.headerBytes + colorBytes + maskBytes <= data.size;
    if (layout.headerBytes + colorBytes > data.size || (!hasMask && !withAlpha))
        return nullptr;
    BYTE *rows = const_cast<BYTE *>(data.bytes) + layout.headerBytes;  // only read
    // Given half the stored height, the view covers just the colour rows and flips them itself, so
    // Get below counts y from the top.
    auto color = PixelBuffer::View(rows, width, height, layout.format, false);
    if (!color)
        return nullptr;
    auto icon = std::make_shared<Icon>(width, height);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // The mask and alpha are read past the view, so the flip is done by hand: in a 32-row
        // icon, y 0 is stored row 31.
        size_t stored = size_t(height - 1 - y);
        const BYTE *maskRow = rows + colorBytes + stored * maskStride;
        for (int x = 0; x < width; ++x) {
            icon->Color(x, y) = color->Get(x, y);
            // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1.
            if (hasMask)
                icon->Mask(x, y) = (maskRow[x >> 3] >> (7 - (x & 7))) & 1;
            if (withAlpha) {
                // Alpha is the fourth byte of the pixel; it is fetched from the row because an Rgb
                // from Get carries just the three colour channels.
                icon->Alpha(x, y) = rows[stored * colorStride + size_t(x) * 4 + 3];
                anyAlpha = anyAlpha || icon->Alpha(x, y) != 0;
            }
        }
    }
    // Without any alpha, a 32-bit entry is drawn through its mask.
    icon->SetHasAlpha(anyAlpha);
    return icon;
}

// Nearest-pixel scaling to a positive size. When the size already fits, the same object comes back
// rather than a copy, so the result must not be changed if others share it.
std::shared_ptr<Icon> Scaled(const std::shared_ptr<Icon> &icon, int width, int height)
{
    const Icon &from = *icon;
    if (width == from.Width() && height == from.Height())
        return icon;
    auto to = std::make_shared<Icon>(width, height);
    to->SetHasAlpha(from.HasAlpha());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rounding down keeps the source inside the icon: from 32 to 48 pixels, x 47 reads 47
            // * 32 / 48 = 31. The 64-bit product cannot overflow.
            int sx = int(int64_t(x) * from.Width() / width);
            int sy = int(int64_t(y) * from.Height() / height);
            to->Color(x, y) = from.Color(sx, sy);
            to->Alpha(x, y) = from.Alpha(sx, sy);
            to->Mask(x, y) = from.Mask(sx, sy);
        }
    return to;
}

// Loads in two steps: the group names the entry nearest `pick`, then that entry's image is parsed.
// Width and height resize the result when both are positive; otherwise the entry keeps its own
// size.
HICON LoadIconSized(HINSTANCE module, LPCWSTR name, int pick, int width, int height)
{
    WORD id = NearestEntry(ResourceData(module, name, RT_GROUP_ICON), pick);
    if (id == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto icon = ParseIcon(ResourceData(module, MAKEINTRESOURCEW(id), RT_ICON));
    if (!icon) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    if (width > 0 && height > 0)
        icon = Scaled(icon, width, height);
    // Done after scaling, because Scaled returns a new icon that does not carry the source over.
    // An icon loaded by a string name keeps the null module and id 0.
    if (IS_INTRESOURCE(name))
        icon->SetSource(module, UINT(reinterpret_cast<ULONG_PTR>(name)));
    return HICON(HandleTable::Get().Add(icon));
}

// A bitmap resource as a 32-bit device bitmap or, asked for, a DIB section
// of its own layout; stretched when a size is given.
HBITMAP LoadBitmapSized(HINSTANCE module, LPCWSTR name, int width, int height, bool dibSection)
{
    Data data = ResourceData(module, name, RT_BITMAP);
    if (!data.bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    DibLayout layout;
    if (!ParseDib(data.bytes, data.size, &layout) || layout.headerBytes + layout.imageBytes > data.size) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    BYTE *rows = const_cast<BYTE *>(data.bytes) + layout.headerBytes;  // only read
    // The view borrows the resource's memory, so the pixels are copied into a buffer of their own
    // below, and the bitmap does not depend on the resource afterwards.
    auto source = PixelBuffer::View(rows, layout.width, layout.height, layout.format, layout.topDown);
    // Each side is settled alone: asking for width 40 and height 0 of a 20x10 bitmap gives 40x10.
    int w = width > 0 ? width : layout.width;
    int h = height > 0 ? height : layout.height;
    auto pixels = dibSection ? PixelBuffer::Create(w, h, layout.format, layout.topDown)
                             : PixelBuffer::Create(w, h, PixelFormat::Bgrx32());
    // Null also stands for sides or a total size that PixelBuffer refuses, and those are reported
    // as lack of memory too.
    if (!source || !pixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    RasterTarget target{Canvas{pixels.get(), POINT{0, 0}, pixels->Bounds()}};
    RasterSource from{source.get(), POINT{0, 0}, 0xFFFFFF};
    DrawLock lock(DrawMutex());
    StretchRaster(target, 0, 0, w, h, &from, 0, 0, layout.width, layout.height, Rop3(SRCCOPY));
    return HBITMAP(HandleTable::Get().Add(std::make_shared<Bitmap>(pixels, dibSection)));
}

// Mixes channel by channel; the 127 rounds to the nearest value. Over 0, a channel of 255 at alpha
// 128 gives (32640 + 127) / 255 = 128. Alpha 0 returns `under` and 255 returns `over` exactly.
Rgb BlendOver(Rgb under, Rgb over, int alpha)
{
    Rgb out = 0;
    for (int shift : {0, 8, 16}) {
        int a = int((over >> shift) & 0xFF);
        int b = int((under >> shift) & 0xFF);
        out |= Rgb((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
    }
    return out;
}

// The caller holds the draw lock and has checked that the canvas has pixels.
void Draw(const Canvas &canvas, int x, int y, const Icon &icon, UINT flags)
{
    PixelBuffer &pixels = *canvas.pixels;
    RECT area = Offset(RECT{x, y, x + icon.Width(), y + icon.Height()}, canvas.origin.x, canvas.origin.y);
    // Get and Set check no bounds, so the clip must lie within the surface. Icon coordinates are
    // taken from the unclipped area: an icon placed at -5 shows its column 5 at surface column 0.
    RECT drawn = Intersect(area, canvas.clip);
    bool mask = (flags & DI_MASK) != 0;
    bool image = (flags & DI_IMAGE) != 0;
    for (int py = drawn.top; py < drawn.bottom; ++py)
        for (int px = drawn.left; px < drawn.right; ++px) {
            int ix = px - area.left;
            int iy = py - area.top;
            Rgb d = pixels.Get(px, py);
            // Blending needs both flags; a call for the mask or the image alone goes through the
            // steps below even when the icon has alpha.
            if (mask && image && icon.HasAlpha()) {
                pixels.Set(px, py, BlendOver(d, icon.Color(ix, iy), icon.Alpha(ix, iy)));
                continue;
            }
            // Mask 0 blackens the pixel, so the XOR that follows puts the icon's colour there.
            // Mask 1 keeps the screen: a black icon pixel then leaves it as it is and a white one
            // inverts it.
            if (mask)
                d &= icon.Mask(ix, iy) ? kWhite : kBlack;
            if (image)
                d = mask ? d ^ icon.Color(ix, iy) : icon.Color(ix, iy);
            pixels.Set(px, py, d);
        }
}

}  // namespace

// Both pointers must be non-null; on false neither is written.
bool IconSource(HICON icon, HINSTANCE *module, UINT *id)
{
    auto found = HandleTable::Get().FindAs<Icon>(icon, ObjectKind::Icon);
    if (!found)
        return false;
    *module = found->Module();
    *id = found->ResourceId();
    return true;
}

bool IconSize(HICON icon, SIZE *size)
{
    auto found = HandleTable::Get().FindAs<Icon>(icon, ObjectKind::Icon);
    if (!found)
        return false;
    *size = SIZE{found->Width(), found->Height()};
    return true;
}

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" PLATFORM_API HICON LoadIconW(HINSTANCE module, LPCWSTR name)
{
    // The system size just picks the entry. The zeros turn scaling off, so a group that holds only
    // a 48-pixel image gives a 48-pixel icon.
    return LoadIconSized(module, name, GetSystemMetrics(SM_CXICON), 0, 0);
}

extern "C" PLATFORM_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    switch (type) {
    case IMAGE_ICON: {
        if (cx == 0 && (flags & LR_DEFAULTSIZE))
            cx = GetSystemMetrics(SM_CXICON);
        if (cy == 0 && (flags & LR_DEFAULTSIZE))
            cy = GetSystemMetrics(SM_CYICON);
        // With no width, the entry is picked by the system size and then left unscaled. With a
        // width but no height the icon is square: 24 and 0 load 24x24.
        int pick = cx > 0 ? cx : GetSystemMetrics(SM_CXICON);
        return LoadIconSized(module, name, pick, cx, cy > 0 ? cy : cx);
    }
    case IMAGE_BITMAP:
        return LoadBitmapSized(module, name, cx, cy, (flags & LR_CREATEDIBSECTION) != 0);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

extern "C" PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name)
{
    return LoadBitmapSized(module, name, 0, 0, false);
}

extern "C" PLATFORM_API BOOL DestroyIcon(HICON icon)
{
    // The kind is checked first so that another object's handle is not removed here. A drawing in
    // progress holds its own reference to the icon.
    if (!HandleTable::Get().Find(icon, ObjectKind::Icon) || !HandleTable::Get().Remove(icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// The two unnamed parameters are ignored. A side that is given wins, then the system size if
// DI_DEFAULTSIZE is set, then the icon's own size.
extern "C" PLATFORM_API BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH,
                                        UINT flags)
{
    auto found = HandleTable::Get().FindAs<Icon>(icon, ObjectKind::Icon);
    if (!found || !(flags & DI_NORMAL)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (flags & DI_DEFAULTSIZE) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    cx = cx > 0 ? cx : found->Width();
    cy = cy > 0 ? cy : found->Height();
    // Scaling runs before the lock is taken, which keeps the lock short; an icon's pixels do not
    // change once it is in the table.
    auto sized = Scaled(found, cx, cy);
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Canvas canvas = dc->GetCanvas();
    // A device context without a surface draws nothing, yet the call succeeds.
    if (canvas.pixels)
        Draw(canvas, x, y, *sized, flags);
    return TRUE;
}

extern "C" PLATFORM_API BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
