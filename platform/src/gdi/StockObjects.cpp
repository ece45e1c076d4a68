// The stock brushes, pens and fonts, made once per process.
#include <vector>

#include "gdi/GdiTable.h"

namespace plat::gdi {

namespace {

struct StockEntry {
    int index;
    std::shared_ptr<GdiObject> (*make)();
};

template <bool Hollow, DWORD Color>
std::shared_ptr<GdiObject> MakeBrush()
{
    return std::make_shared<Brush>(Hollow, Color);
}

template <bool Hollow, DWORD Color>
std::shared_ptr<GdiObject> MakePen()
{
    return std::make_shared<Pen>(Hollow, 1, Color);
}

std::shared_ptr<GdiObject> MakeSystemFont()
{
    return std::make_shared<Font>(u"System", 13);
}

constexpr StockEntry kStock[] = {
    {WHITE_BRUSH, MakeBrush<false, 0xFFFFFF>},   {LTGRAY_BRUSH, MakeBrush<false, 0xC0C0C0>},
    {GRAY_BRUSH, MakeBrush<false, 0x808080>},    {DKGRAY_BRUSH, MakeBrush<false, 0x404040>},
    {BLACK_BRUSH, MakeBrush<false, 0x000000>},   {NULL_BRUSH, MakeBrush<true, 0x000000>},
    {WHITE_PEN, MakePen<false, 0xFFFFFF>},       {BLACK_PEN, MakePen<false, 0x000000>},
    {NULL_PEN, MakePen<true, 0x000000>},         {SYSTEM_FONT, MakeSystemFont},
    {DEFAULT_GUI_FONT, MakeSystemFont},
};

class StockObjects {
public:
    static StockObjects &Get()
    {
        static StockObjects &stock = *new StockObjects;
        return stock;
    }

    HGDIOBJ Handle(int index) const
    {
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
            object->MarkStock();
            m_handles.emplace_back(entry.index, HandleTable::Get().Add(object));
        }
    }

    std::vector<std::pair<int, HGDIOBJ>> m_handles;
};

}  // namespace

}  // namespace plat::gdi

extern "C" PLATFORM_API HGDIOBJ GetStockObject(int index)
{
    return plat::gdi::StockObjects::Get().Handle(index);
}
