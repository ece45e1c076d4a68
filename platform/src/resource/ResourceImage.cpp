#include "resource/ResourceImage.h"

#include <algorithm>

#include "internal/Utf.h"
#include "platform/resource.h"

namespace plat {

namespace {

constexpr WORD kOrdinalMark = 0xFFFF;
constexpr size_t kEntryAlignment = 4;

// The two DWORDs that open every entry.
struct EntryPrefix {
    static constexpr size_t kSize = 8;
    DWORD dataSize;
    DWORD headerSize;   // from the entry's start to its data

    static EntryPrefix Read(ByteReader &in)
    {
        EntryPrefix prefix{};
        prefix.dataSize = in.Dword();
        prefix.headerSize = in.Dword();
        return prefix;
    }
};
static_assert(EntryPrefix::kSize == 2 * sizeof(DWORD));

// The fields after the type, the name and their padding. Nothing here is
// used (languages are not told apart), but the header must hold them.
struct EntryTail {
    static constexpr size_t kSize = 16;
    DWORD dataVersion;
    WORD memoryFlags;
    WORD languageId;
    DWORD version;
    DWORD characteristics;

    static EntryTail Read(ByteReader &in)
    {
        EntryTail tail{};
        tail.dataVersion = in.Dword();
        tail.memoryFlags = in.Word();
        tail.languageId = in.Word();
        tail.version = in.Dword();
        tail.characteristics = in.Dword();
        return tail;
    }
};
static_assert(EntryTail::kSize == 3 * sizeof(DWORD) + 2 * sizeof(WORD));

// Reads the entry at the reader's offset and moves past its data and padding.
bool ReadEntry(ByteReader &image, ResourceEntry *out)
{
    ByteReader peek = image;
    EntryPrefix prefix = EntryPrefix::Read(peek);
    // The header's own fields are read from it alone, which refuses one too
    // short for them; its size keeps the data DWORD-aligned.
    if (!peek.Ok() || prefix.headerSize % kEntryAlignment != 0)
        return false;
    ByteReader header = image.Sub(prefix.headerSize);
    header.Skip(EntryPrefix::kSize);
    out->type = ResourceId::Read(header);
    out->name = ResourceId::Read(header);
    header.Align(kEntryAlignment);
    EntryTail::Read(header);
    if (!header.Ok())
        return false;
    out->data = image.Sub(prefix.dataSize).Rest();
    if (!image.Ok())
        return false;
    // The last entry may end without its padding.
    size_t over = image.Offset() % kEntryAlignment;
    if (over)
        image.Skip(std::min(kEntryAlignment - over, image.Remaining()));
    return true;
}

bool IsFormatMark(const ResourceEntry &entry)
{
    return entry.type == ResourceId::Ordinal(0) && entry.name == ResourceId::Ordinal(0) && entry.data.empty();
}

bool ParseOrdinalText(std::u16string_view digits, WORD *out)
{
    if (digits.empty() || digits.size() > 5)
        return false;
    DWORD value = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + DWORD(c - u'0');
    }
    if (value == 0 || value > 0xFFFF)
        return false;
    *out = WORD(value);
    return true;
}

}  // namespace

ResourceId ResourceId::Ordinal(WORD number)
{
    ResourceId id;
    id.m_number = number;
    return id;
}

ResourceId ResourceId::Text(std::u16string_view text)
{
    ResourceId id;
    id.m_isOrdinal = false;
    id.m_folded = FoldCase(text);
    return id;
}

bool ResourceId::FromArgument(LPCWSTR argument, ResourceId *out)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(argument);
    if (value <= 0xFFFF) {
        *out = Ordinal(WORD(value));
        return value != 0;
    }
    std::u16string_view text(argument);
    WORD number = 0;
    if (text.starts_with(u'#') && ParseOrdinalText(text.substr(1), &number))
        *out = Ordinal(number);
    else
        *out = Text(text);
    return true;
}

ResourceId ResourceId::Read(ByteReader &in)
{
    WORD first = in.Word();
    if (first == kOrdinalMark)
        return Ordinal(in.Word());
    if (first == 0)
        return Text(u"");
    std::u16string text(1, char16_t(first));
    text += in.String();
    return Text(text);
}

bool ResourceImage::Parse(const BYTE *data, size_t size)
{
    m_entries.clear();
    ByteReader image(data, size);
    ResourceEntry mark;
    if (!ReadEntry(image, &mark) || !IsFormatMark(mark))
        return false;
    std::vector<ResourceEntry> entries;
    while (!image.AtEnd()) {
        ResourceEntry entry;
        if (!ReadEntry(image, &entry))
            return false;
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    return true;
}

const ResourceEntry *ResourceImage::Find(const ResourceId &type, const ResourceId &name, DWORD *error) const
{
    bool typeSeen = false;
    for (const ResourceEntry &entry : m_entries) {
        if (!(entry.type == type))
            continue;
        if (entry.name == name)
            return &entry;
        typeSeen = true;
    }
    *error = typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND;
    return nullptr;
}

bool ResourceImage::Holds(const void *entry) const
{
    if (m_entries.empty())
        return false;
    const ResourceEntry *first = m_entries.data();
    const ResourceEntry *last = first + m_entries.size();
    // Compared as addresses: a foreign pointer is no entry of this vector.
    auto address = reinterpret_cast<uintptr_t>(entry);
    auto begin = reinterpret_cast<uintptr_t>(first);
    auto end = reinterpret_cast<uintptr_t>(last);
    return address >= begin && address < end && (address - begin) % sizeof(ResourceEntry) == 0;
}

}  // namespace plat
