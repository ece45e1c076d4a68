/*
 * Turns registry path strings into lists of key names and back, giving each name a case-folded
 * twin for comparison.
 */
#include "registry/key_path.h"

#include "internal/Utf.h"

namespace plat::reg {

namespace {

constexpr size_t kMaxKeyNameChars = 255;

}  // namespace

LONG SplitKeyPath(LPCWSTR path, std::vector<KeyName> *components)
{
    components->clear();
    if (!path)
        return ERROR_SUCCESS;
    std::u16string_view rest(path);
    while (!rest.empty()) {
        size_t end = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, end);
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        if (part.empty())
            continue;
        // The limit holds for each name, not for the whole path. On failure, components keeps the
        // names split so far.
        if (part.size() > kMaxKeyNameChars)
            return ERROR_INVALID_PARAMETER;
        components->push_back({std::u16string(part), FoldCase(part)});
    }
    return ERROR_SUCCESS;
}

KeyName MakeValueName(LPCWSTR name)
{
    std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    return {std::u16string(text), FoldCase(text)};
}

std::u16string JoinKeyPath(const std::vector<std::u16string> &names)
{
    std::u16string path;
    for (const std::u16string &name : names) {
        if (!path.empty())
            path += u'\\';
        path += name;
    }
    return path;
}

}  // namespace plat::reg
