// RT_MENU templates. They may come from a device file, so every field is
// read through a bounded reader and the nesting is limited.
#include "internal/ByteReader.h"
#include "resource/Menus.h"

namespace plat {

namespace {

// MENUITEMTEMPLATEHEADER.
struct MenuTemplateHeader {
    static constexpr size_t kSize = 4;
    WORD version;      // 0: the classic template
    WORD headerSize;   // bytes between this header and the first item

    static MenuTemplateHeader Read(ByteReader &in)
    {
        MenuTemplateHeader header{};
        header.version = in.Word();
        header.headerSize = in.Word();
        return header;
    }
};
static_assert(MenuTemplateHeader::kSize == 2 * sizeof(WORD));

// Deeper menus than this are refused rather than read by deep recursion.
constexpr int kMaxDepth = 16;
constexpr UINT kTypeFlags = MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT;
// Items drawn by their owner or as bitmaps are not supported.
constexpr UINT kRefusedFlags = MF_OWNERDRAW | MF_BITMAP;

// An item without text and command is a separator: that is how templates
// write one.
UINT ItemType(UINT option, const MenuDraft::Item &item)
{
    UINT type = option & kTypeFlags;
    if (!item.popup && item.item.id == 0 && item.item.text.empty())
        type |= MFT_SEPARATOR;
    return type;
}

bool ReadItems(ByteReader &in, MenuDraft *menu, int depth)
{
    if (depth > kMaxDepth)
        return false;
    for (;;) {
        WORD option = in.Word();
        MenuDraft::Item item;
        if (!(option & MF_POPUP))
            item.item.id = in.Word();
        item.item.text = in.String();
        if (!in.Ok() || (option & kRefusedFlags))
            return false;
        if (option & MF_POPUP) {
            item.popup = std::make_unique<MenuDraft>();
            if (!ReadItems(in, item.popup.get(), depth + 1))
                return false;
        }
        item.item.type = ItemType(option, item);
        item.item.state = option & kStateFlags;
        if (item.item.type & MFT_SEPARATOR)
            item.item.text.clear();
        menu->items.push_back(std::move(item));
        if (option & MF_END)
            return true;
    }
}

}  // namespace

bool ParseMenuTemplate(std::span<const BYTE> data, MenuDraft *out)
{
    ByteReader in(data);
    MenuTemplateHeader header = MenuTemplateHeader::Read(in);
    in.Skip(header.headerSize);
    if (!in.Ok() || header.version != 0)
        return false;
    MenuDraft draft;
    if (!ReadItems(in, &draft, 0))
        return false;
    *out = std::move(draft);
    return true;
}

}  // namespace plat
