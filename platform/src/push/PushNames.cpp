/*
 * Checks and compares the ASCII names that pushes, routers and clients are matched by; letter case
 * is kept by PushName and ignored by SameName.
 */
#include "push/PushNames.h"

#include "platform/push.h"

namespace plat::push {
namespace {

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::optional<std::string> PushName(LPCWSTR text)
{
    if (!text || !*text)
        return std::nullopt;
    std::string name;
    for (const WCHAR *p = text; *p; ++p) {
        // The length is tested before appending, so exactly PUSH_MAX_NAME_CHARS characters pass
        // and one more fails.
        if (*p <= u' ' || *p > u'~' || *p == u'\\' || name.size() == PUSH_MAX_NAME_CHARS)
            return std::nullopt;
        name += char(*p);
    }
    return name;
}

}  // namespace plat::push
