// The index of a resource image: the entries of a 32-bit .res file, each
// naming its type and name and pointing at its data inside the image.
//
// The file is a run of entries, each a header and its data padded to a DWORD:
//   DataSize, HeaderSize (DWORDs), type, name (each 0xFFFF and a WORD
//   ordinal, or UTF-16 text ended by a NUL), padding to a DWORD,
//   DataVersion (DWORD), MemoryFlags, LanguageId (WORDs), Version,
//   Characteristics (DWORDs).
// The first entry is the empty 32-byte one that marks the format.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/ByteReader.h"
#include "platform/types.h"

namespace plat {

// A resource type or name: an ordinal, or a text compared without case.
class ResourceId {
public:
    static ResourceId Ordinal(WORD number);
    static ResourceId Text(std::u16string_view text);
    // An argument of the resource calls: an ordinal made by
    // MAKEINTRESOURCEW, "#" and a decimal ordinal, or a name. False for null
    // and for ordinal 0.
    static bool FromArgument(LPCWSTR argument, ResourceId *out);
    // As stored in an image; the reader fails on a text without its NUL.
    static ResourceId Read(ByteReader &in);

    bool IsOrdinal() const { return m_isOrdinal; }
    WORD Number() const { return m_number; }
    bool operator==(const ResourceId &other) const = default;

private:
    bool m_isOrdinal = true;
    WORD m_number = 0;
    std::u16string m_folded;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    std::span<const BYTE> data;
};

class ResourceImage {
public:
    // Indexes a whole image, or nothing and false when any part of it is
    // malformed. The entries point into data, which must outlive them.
    bool Parse(const BYTE *data, size_t size);

    // The first entry of that type and name (languages are not told apart);
    // null with ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
    const ResourceEntry *Find(const ResourceId &type, const ResourceId &name, DWORD *error) const;
    // Whether entry is one of this image's (a handle given back to a call).
    bool Holds(const void *entry) const;

private:
    std::vector<ResourceEntry> m_entries;
};

}  // namespace plat
