/*
 * Reduces a module name to its folded base name and derives host file names from that key. Parse
 * fills both strings, and the other methods only read them, so it has to succeed first.
 */
#include "loader/ModuleName.h"

#include <string_view>

#include "internal/Utf.h"

namespace plat {

namespace {

constexpr std::u16string_view kDllExtension = u".dll";

std::u16string_view BaseName(std::u16string_view path)
{
    size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool HasExtension(std::u16string_view name)
{
    // A dot anywhere counts, so "amr.enc" gets no ".dll" added.
    return name.find(u'.') != std::u16string_view::npos;
}

}  // namespace

bool ModuleName::Parse(LPCWSTR text, ModuleName *out)
{
    if (!text)
        return false;
    std::u16string_view base = BaseName(text);
    // The length limit applies to the base name before any extension is added, not to the folder.
    if (base.empty() || base == u"." || base == u".." || base.size() >= MAX_PATH)
        return false;
    out->m_display = base;
    if (!HasExtension(base))
        out->m_display += kDllExtension;
    out->m_key = FoldCase(out->m_display);
    return true;
}

std::string ModuleName::SharedObject() const
{
    std::u16string_view key = m_key;
    // The size test keeps a bare ".dll" from giving an empty stem.
    if (key.size() > kDllExtension.size() && key.ends_with(kDllExtension))
        return "lib" + ToUtf8(key.substr(0, key.size() - kDllExtension.size())) + ".so";
    // A code module of another extension ("amr.enc") is built as one word,
    // since a shared object's name is a plain identifier.
    std::u16string stem;
    // "amr.enc" becomes "libamrenc.so".
    for (char16_t c : key)
        if (c != u'.')
            stem += c;
    return "lib" + ToUtf8(stem) + ".so";
}

std::string ModuleName::ResourceFile() const
{
    return ToUtf8(m_key) + ".res";
}

}  // namespace plat
