/*
 * Appends and reads journal lines for callers that work in UTF-16, converting each field to UTF-8
 * on the way in and back on the way out. Both calls put the name through the same check before
 * they touch a journal. A refused name makes the append fail with ERROR_INVALID_NAME, while the
 * read just returns no lines.
 */
#include "platform/standin.h"

#include <cstring>

#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/kernel.h"

namespace {

bool IsJournalName(const char *name)
{
    static const char kSuffix[] = ".journal";
    if (!name)
        return false;
    size_t length = strlen(name);
    // The suffix has 8 characters without its terminator. Requiring a longer name comes first, as
    // it keeps the comparison from starting before the string: "a.journal" has 9 and passes.
    if (length <= sizeof kSuffix - 1 || strcmp(name + length - (sizeof kSuffix - 1), kSuffix) != 0)
        return false;
    // A leading dot would let ".journal" alone, or "..journal", through as a name.
    if (name[0] == '.')
        return false;
    // Slashes, backslashes and colons are not in this set, so a name cannot carry a path.
    for (size_t i = 0; i < length; ++i) {
        char c = name[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

}  // namespace

PLATFORM_API BOOL StandIn_AppendJournal(const char *name, const std::vector<std::u16string> &fields)
{
    if (!IsJournalName(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    std::vector<std::string> line;
    line.reserve(fields.size());
    for (const std::u16string &field : fields)
        line.push_back(plat::ToUtf8(field));
    plat::AppendJournal(name, std::move(line));
    return TRUE;
}

PLATFORM_API std::vector<std::vector<std::u16string>> StandIn_ReadJournal(const char *name, size_t fields)
{
    std::vector<std::vector<std::u16string>> lines;
    if (!IsJournalName(name))
        return lines;
    for (const std::vector<std::string> &line : plat::ReadJournal(name, fields)) {
        std::vector<std::u16string> converted;
        converted.reserve(line.size());
        for (const std::string &field : line)
            converted.push_back(plat::FromUtf8(field));
        lines.push_back(std::move(converted));
    }
    return lines;
}
