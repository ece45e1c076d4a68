// The stock brushes, pens, fonts and the default bitmap, made once per
// process.
#include <vector>

#include "gdi/Objects.h"
#include "platform/wstring.h"

namespace plat::gdi {

namespace {

// Not a GetStockObject index of its own: memory DCs start with it.
constexpr int kDefaultBitmapIndex = -100;

// A plain function pointer lets the table be constexpr; no object exists until the StockObjects
// constructor calls make for its row.
struct StockEntry {
    int index;
    std::shared_ptr<GdiObject> (*make)();
};

// The arguments are template parameters because a table row has no room for them: each combination
// becomes a function of its own.
template <bool Hollow, COLORREF Color>
std::shared_ptr<GdiObject> MakeBrush()
{
    return std::make_shared<Brush>(Hollow, Color);
}

template <int Style, COLORREF Color>
std::shared_ptr<GdiObject> MakePen()
{
    return std::make_shared<Pen>(Style, Color);
}

std::shared_ptr<GdiObject> MakeSystemFont()
{
    return std::make_shared<Font>(SystemLogFont());
}

std::shared_ptr<GdiObject> MakeDefaultBitmap()
{
    return std::make_shared<Bitmap>(PixelBuffer::Create(1, 1, PixelFormat::Mono()), false);
}

// SYSTEM_FONT and DEFAULT_GUI_FONT share a maker, but each row gets its own Font object.
constexpr StockEntry kStock[] = {
    {WHITE_BRUSH, MakeBrush<false, 0xFFFFFF>},
    {LTGRAY_BRUSH, MakeBrush<false, 0xC0C0C0>},
    {GRAY_BRUSH, MakeBrush<false, 0x808080>},
    {DKGRAY_BRUSH, MakeBrush<false, 0x404040>},
    {BLACK_BRUSH, MakeBrush<false, 0x000000>},
    {NULL_BRUSH, MakeBrush<true, 0x000000>},
    {WHITE_PEN, MakePen<PS_SOLID, 0xFFFFFF>},
    {BLACK_PEN, MakePen<PS_SOLID, 0x000000>},
    {NULL_PEN, MakePen<PS_NULL, 0x000000>},
    {SYSTEM_FONT, MakeSystemFont},
    {DEFAULT_GUI_FONT, MakeSystemFont},
    {kDefaultBitmapIndex, MakeDefaultBitmap},
};

class StockObjects {
public:
    static StockObjects &Get()
    {
        // Allocated and not deleted, so no destructor runs at process exit and the handles outlast
        // other static objects.
        static StockObjects &stock = *new StockObjects;
        return stock;
    }

    HGDIOBJ Handle(int index) const
    {
        // A linear search does for twelve rows; an index without a row ends in null.
        for (const auto &[i, handle] : m_handles)
            if (i == index)
                return handle;
        return nullptr;
    }

private:
    StockObjects()
    {
        for (const StockEntry &entry : kStock) {
            std::shared_ptr<GdiObject> object = entry.make();
            // Marked before Add, so that no handle ever leads to an object not yet marked as
            // stock.
            object->MarkStock();
            m_handles.emplace_back(entry.index, HandleTable::Get().Add(object));
        }
    }

    std::vector<std::pair<int, HGDIOBJ>> m_handles;
};

}  // namespace

LOGFONTW SystemLogFont()
{
    LOGFONTW lf{};
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, u"System", LF_FACESIZE);
    return lf;
}

HBITMAP DefaultBitmap()
{
    return HBITMAP(StockObjects::Get().Handle(kDefaultBitmapIndex));
}

}  // namespace plat::gdi

extern "C" PLATFORM_API HGDIOBJ GetStockObject(int index)
{
    // Keeps kDefaultBitmapIndex (-100) out of callers' reach; Handle would find its row and return
    // the default bitmap.
    if (index < 0)
        return nullptr;
    return plat::gdi::StockObjects::Get().Handle(index);
}
