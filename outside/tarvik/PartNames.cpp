/*
 * Turns names supplied by a sender into file names that can be written side by side in one folder.
 * GeneratedPartName gives the fallback, SanitizedPartName cleans and shortens the wanted name, and
 * UniquePartNames::Claim then settles clashes by adding a number. Claim does no cleaning itself,
 * so names should be sanitized first. Its list of taken names lives as long as the object, so one
 * object should serve one folder.
 */
#include "PartNames.h"

#include <string>

#include "platform/wstring.h"

namespace mm1 {

namespace {

// Entries must be in lower case, because Taken compares them with a lowered name.
constexpr std::u16string_view kReservedNames[] = {u"mms.smil", u"velmtempheader.drm", u"velmtemp.drm",
                                                  u"texttempfile"};
constexpr std::u16string_view kForbidden = u"/\\:*?\"<>|";

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

std::u16string Lower(std::u16string_view name)
{
    std::u16string lower(name);
    for (char16_t &c : lower)
        c = towlower(c);
    return lower;
}

// Where the extension starts ('.' included), or the end when there is none
// short enough to keep.
size_t ExtensionStart(std::u16string_view name)
{
    size_t dot = name.rfind(u'.');
    // A leading dot is no extension: ".jpg" is all stem. For "photo.jpg" the result is 5, and the
    // 3 characters after the dot are held against the limit.
    if (dot == std::u16string_view::npos || dot == 0 || name.size() - dot - 1 > kMaxPartExtensionChars)
        return name.size();
    return dot;
}

// The first count units of text, one fewer when that would split a
// surrogate pair.
std::u16string_view Head(std::u16string_view text, size_t count)
{
    if (count >= text.size())
        return text;
    // The last unit kept would be the first half of a pair whose second half is cut off.
    if (count > 0 && IsHighSurrogate(text[count - 1]))
        --count;
    return text.substr(0, count);
}

std::u16string Fit(std::u16string_view stem, std::u16string_view tail)
{
    // Tested before subtracting, since the unsigned difference would wrap for a tail longer than
    // the limit.
    size_t room = kMaxPartNameChars > tail.size() ? kMaxPartNameChars - tail.size() : 0;
    return std::u16string(Head(stem, room)) + std::u16string(tail);
}

std::u16string Shorten(const std::u16string &name)
{
    if (name.size() <= kMaxPartNameChars)
        return name;
    size_t ext = ExtensionStart(name);
    // Only the stem is cut, so the file keeps its extension.
    return Fit(std::u16string_view(name).substr(0, ext), std::u16string_view(name).substr(ext));
}

std::u16string_view TrimBlanksAndDots(std::u16string_view name)
{
    auto trimmed = [](char16_t c) { return c == u' ' || c == u'.'; };
    while (!name.empty() && trimmed(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && trimmed(name.back()))
        name.remove_suffix(1);
    return name;
}

std::u16string Number(size_t n)
{
    std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string GeneratedPartName(size_t index, std::string_view mediaLower)
{
    // Index 2 gives "part2.dm" for a DRM message and "part2.dcf" for DRM content; other types get
    // no extension.
    std::u16string name = u"part" + Number(index);
    if (mediaLower == "application/vnd.oma.drm.message")
        name += u".dm";
    else if (mediaLower == "application/vnd.oma.drm.content")
        name += u".dcf";
    return name;
}

std::u16string SanitizedPartName(std::u16string_view wanted, const std::u16string &generated)
{
    std::u16string name(wanted);
    // Replacing comes before trimming: "../a.jpg" becomes ".._a.jpg" and then "_a.jpg". A name of
    // only dots and blanks trims to nothing and takes the generated one.
    for (char16_t &c : name)
        if (c < 0x20 || c == 0x7F || kForbidden.find(c) != std::u16string_view::npos)
            c = u'_';
    name = TrimBlanksAndDots(name);
    if (name.empty())
        return generated;
    return Shorten(name);
}

UniquePartNames::UniquePartNames()
{
    // Counting the reserved names as taken makes a part called "mms.smil" come out as
    // "mms_1.smil".
    for (std::u16string_view reserved : kReservedNames)
        m_taken.emplace_back(reserved);
}

bool UniquePartNames::Taken(const std::u16string &name) const
{
    // Names differing only in case count as the same, as they would collide on a file system that
    // ignores case.
    std::u16string lower = Lower(name);
    for (const std::u16string &taken : m_taken)
        if (taken == lower)
            return true;
    return false;
}

std::u16string UniquePartNames::Claim(const std::u16string &name)
{
    std::u16string candidate = name;
    size_t ext = ExtensionStart(name);
    // These views point into name, not candidate, because the loop below overwrites candidate.
    std::u16string_view stem = std::u16string_view(name).substr(0, ext);
    std::u16string_view extension = std::u16string_view(name).substr(ext);
    // With "photo.jpg" taken, "Photo.jpg" becomes "Photo_1.jpg", then "Photo_2.jpg" if that is
    // taken too. The number is part of the tail, so fitting the length shortens the stem and
    // leaves the number whole.
    for (size_t n = 1; Taken(candidate); ++n)
        candidate = Fit(stem, u"_" + Number(n) + std::u16string(extension));
    // Stored in lower case for Taken, while the caller gets the original spelling.
    m_taken.push_back(Lower(candidate));
    return candidate;
}

}  // namespace mm1
