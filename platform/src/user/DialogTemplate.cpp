/*
 * Turns the bytes of a classic dialog template into a DialogTemplate and finds how far a template
 * pointer may be read. A span from TemplateBytes goes to ParseDialogTemplate, which reads it front
 * to back with one ByteReader: the header, then as many items as the header counted. Reads run on
 * in the order of the bytes, and Ok() is tested after a group of them, before the values count.
 * The result is built aside and moved out only when whole, so a failed parse leaves the caller's
 * object as it was.
 */
#include "user/DialogTemplate.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "internal/ByteReader.h"
#include "platform/loader.h"

namespace plat::dlg {

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
constexpr size_t kItemAlignment = 4;
constexpr size_t kEntryAlignment = 4;

// DLGTEMPLATE.
struct TemplateHeader {
    // The size in the bytes: 2 * 4 + 5 * 2 = 18. The struct's own sizeof may be padded beyond
    // that, so it is read field by field and not copied over.
    static constexpr size_t kSize = 18;
    DWORD style;
    DWORD exStyle;
    WORD count;
    short x, y, cx, cy;

    static TemplateHeader Read(ByteReader &in)
    {
        TemplateHeader h{};
        h.style = in.Dword();
        h.exStyle = in.Dword();
        h.count = in.Word();
        h.x = in.Short();
        h.y = in.Short();
        h.cx = in.Short();
        h.cy = in.Short();
        return h;
    }
};
static_assert(TemplateHeader::kSize == 2 * sizeof(DWORD) + 5 * sizeof(WORD));
static_assert(TemplateHeader::kSize == sizeof(DLGTEMPLATE));

// DLGITEMTEMPLATE.
struct ItemHeader {
    static constexpr size_t kSize = 18;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD id;

    static ItemHeader Read(ByteReader &in)
    {
        ItemHeader h{};
        h.style = in.Dword();
        h.exStyle = in.Dword();
        h.x = in.Short();
        h.y = in.Short();
        h.cx = in.Short();
        h.cy = in.Short();
        h.id = in.Word();
        return h;
    }
};
static_assert(ItemHeader::kSize == 2 * sizeof(DWORD) + 5 * sizeof(WORD));
static_assert(ItemHeader::kSize == sizeof(DLGITEMTEMPLATE));
// A header, an empty class and title, and no creation data.
constexpr size_t kSmallestItem = ItemHeader::kSize + 3 * sizeof(WORD);

// The predefined control classes by ordinal: only those built so far.
struct PredefinedClass {
    WORD ordinal;
    const char16_t *name;
};
constexpr PredefinedClass kPredefined[] = {
    {0x0080, u"Button"},
    {0x0082, u"Static"},
    {0x0081, u"Edit"},
    {0x0083, u"ListBox"},
    {0x0085, u"ComboBox"},
};

// Three forms: 0xFFFF and an ordinal take two words, a lone 0 is an empty field, and any other
// first word is already the text's first character. The words 'O', 'K', 0 give first = 'O' and
// String() the rest, "OK".
TemplateField ReadField(ByteReader &in)
{
    TemplateField field;
    WORD first = in.Word();
    if (first == kOrdinalMark) {
        field.isOrdinal = true;
        field.ordinal = in.Word();
    } else if (first != 0) {
        field.text = std::u16string(1, char16_t(first)) + in.String();
    }
    return field;
}

bool ClassName(const TemplateField &field, std::u16string *name)
{
    if (!field.isOrdinal) {
        *name = field.text;
        return !name->empty();
    }
    for (const PredefinedClass &c : kPredefined) {
        if (c.ordinal == field.ordinal) {
            *name = c.name;
            return true;
        }
    }
    return false;
}

// The size word counts the data's bytes with itself; 0 means no data.
bool ReadCreationData(ByteReader &in, std::span<const BYTE> *out)
{
    // Reads the size through a copy, so the size word is still ahead of `in` and becomes the start
    // of the span. A size of 6 takes the word and 4 bytes of data; 1 is refused, being less than
    // the word itself.
    ByteReader peek = in;
    WORD size = peek.Word();
    if (!peek.Ok() || size == 1)
        return false;
    ByteReader data = in.Sub(size == 0 ? sizeof(WORD) : size);
    if (!in.Ok())
        return false;
    *out = size == 0 ? std::span<const BYTE>() : data.Rest();
    return true;
}

bool ReadItem(ByteReader &in, DialogItem *item)
{
    in.Align(kItemAlignment);
    ItemHeader header = ItemHeader::Read(in);
    TemplateField cls = ReadField(in);
    item->title = ReadField(in);
    if (!in.Ok() || !ClassName(cls, &item->className))
        return false;
    item->style = header.style;
    item->exStyle = header.exStyle;
    item->x = header.x;
    item->y = header.y;
    item->cx = header.cx;
    item->cy = header.cy;
    item->id = header.id;
    return ReadCreationData(in, &item->creationData);
}

bool ReadHeader(ByteReader &in, DialogTemplate *out)
{
    TemplateHeader header = TemplateHeader::Read(in);
    out->style = header.style;
    out->exStyle = header.exStyle;
    out->x = header.x;
    out->y = header.y;
    out->cx = header.cx;
    out->cy = header.cy;
    out->menu = ReadField(in);
    TemplateField cls = ReadField(in);
    // The title is always a text; 0 alone means none.
    out->title = in.String();
    // The point size and face are in the bytes only with this style; read without it, they would
    // swallow the start of the first item.
    if (out->style & DS_SETFONT) {
        out->hasFont = true;
        out->pointSize = in.Word();
        out->face = in.String();
    }
    // A dialog class is the system's (none given) or one registered by name.
    // No count runs past what the bytes could hold.
    if (!in.Ok() || cls.isOrdinal || header.count > in.Remaining() / kSmallestItem)
        return false;
    out->className = cls.text;
    // The count was held to the bytes left before anything is allocated: at 18 + 3 * 2 = 24 bytes
    // for the smallest item, 100 bytes left allow 4 items.
    out->items.resize(header.count);
    return true;
}

// Subtracts instead of adding the size to begin, which could wrap. The end is excluded, so an
// empty span holds no address.
bool Holds(std::span<const BYTE> bytes, uintptr_t address)
{
    auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    return address >= begin && address - begin < bytes.size();
}

// The data of the image's entry holding the address, from the address to
// the entry's end; empty when no entry's data holds it. The image was
// checked when it was loaded; the walk checks again all the same.
std::span<const BYTE> EntryTail(std::span<const BYTE> image, uintptr_t address)
{
    ByteReader in(image);
    while (in.Ok() && !in.AtEnd()) {
        DWORD dataSize = in.Dword();
        DWORD headerSize = in.Dword();
        // The header size counts the two words just read; anything below 8 would make the
        // subtraction for the skip wrap to a huge number.
        if (!in.Ok() || headerSize < 2 * sizeof(DWORD))
            return {};
        in.Skip(headerSize - 2 * sizeof(DWORD));
        std::span<const BYTE> data = in.Sub(dataSize).Rest();
        if (!in.Ok())
            return {};
        if (Holds(data, address))
            return data.subspan(address - reinterpret_cast<uintptr_t>(data.data()));
        // Entries start on 4-byte boundaries: data ending at offset 42 is followed by 2 bytes of
        // padding. The skip is cut to what remains, as the last entry may end unpadded.
        size_t over = in.Offset() % kEntryAlignment;
        if (over)
            in.Skip(std::min(kEntryAlignment - over, in.Remaining()));
    }
    return {};
}

}  // namespace

// Bytes after the last item are ignored, since the span may run well past the template's end.
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate *out)
{
    ByteReader in(bytes);
    DialogTemplate parsed;
    if (!ReadHeader(in, &parsed))
        return false;
    for (DialogItem &item : parsed.items)
        if (!ReadItem(in, &item))
            return false;
    *out = std::move(parsed);
    return true;
}

std::span<const BYTE> TemplateBytes(HINSTANCE module, const void *dialogTemplate)
{
    auto address = reinterpret_cast<uintptr_t>(dialogTemplate);
    size_t imageSize = 0;
    const BYTE *image = Module_GetResourceImage(module ? module : GetModuleHandleW(nullptr), &imageSize);
    if (image && Holds({image, imageSize}, address))
        return EntryTail({image, imageSize}, address);
    size_t rest = std::numeric_limits<uintptr_t>::max() - address;
    return {static_cast<const BYTE *>(dialogTemplate), rest};
}

}  // namespace plat::dlg
