/*
 * Rewrites a URL into canonical form and copies it to the caller's buffer. The text is trimmed,
 * decoded if asked, split into its parts and put together again by Canonical, which works on
 * copies. The buffer is written only once the full length is known, so a short one is left
 * untouched and the needed size reported.
 */
#include <string>
#include <string_view>

#include "files/HostError.h"
#include "inet/UrlText.h"
#include "platform/inet.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

namespace {

using plat::inet::Piece;
using plat::inet::UrlLayout;

bool IsWhite(WCHAR ch)
{
    // Control characters count as white space too, tab and line ends among them.
    return ch <= u' ';
}

// Surrounding white space is no part of a URL; a browser keeps what trails a
// query, so that mode keeps the end as it is.
std::u16string_view Trim(std::u16string_view url, DWORD flags)
{
    while (!url.empty() && IsWhite(url.front()))
        url.remove_prefix(1);
    while (!(flags & ICU_BROWSER_MODE) && !url.empty() && IsWhite(url.back()))
        url.remove_suffix(1);
    return url;
}

bool WantsEncoding(WCHAR ch, DWORD flags)
{
    if (flags & ICU_ENCODE_SPACES_ONLY)
        return ch == u' ';
    return plat::inet::IsUnsafe(ch);
}

std::u16string Encode(std::u16string_view text, DWORD flags)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (!WantsEncoding(text[i], flags)) {
            out += text[i++];
            continue;
        }
        // A character outside the BMP takes two units, so the following one is handed over as
        // well, zero at the end. The result says how far to advance.
        WCHAR next = i + 1 < text.size() ? text[i + 1] : u'\0';
        i += plat::inet::AppendPercentEncoded(&out, text[i], next);
    }
    return out;
}

bool IsWebScheme(std::u16string_view scheme)
{
    return scheme == u"http" || scheme == u"https";
}

// The canonical form: the scheme lower-cased, the path's dot segments
// resolved and unsafe characters encoded, as the flags allow.
std::u16string Canonical(std::u16string_view url, const UrlLayout &layout, DWORD flags)
{
    std::u16string scheme(Piece(url, layout.scheme));
    for (WCHAR &ch : scheme)
        ch = towlower(ch);
    std::u16string path(Piece(url, layout.path));
    // A path such as that of "mailto:a@b" has no authority and no leading slash, so its dots are
    // left alone.
    bool hierarchical = layout.authority.present || path.starts_with(u'/');
    if (hierarchical && !(flags & ICU_NO_META))
        path = plat::inet::RemoveDotSegments(path);
    if (layout.authority.present && path.empty() && IsWebScheme(scheme))
        path = u"/";

    std::u16string head = scheme + u':';
    if (layout.authority.present)
        head += u"//" + std::u16string(Piece(url, layout.authority));
    head += path;
    // Kept apart from the path, so dot segments in it are not resolved.
    std::u16string_view extra = Piece(url, layout.extra);
    if (flags & ICU_NO_ENCODE)
        return head + std::u16string(extra);
    std::u16string out = Encode(head, flags);
    out += (flags & ICU_BROWSER_MODE) ? std::u16string(extra) : Encode(extra, flags);
    return out;
}

using plat::Fail;

}  // namespace

BOOL InternetCanonicalizeUrlW(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags)
{
    // A null buffer is allowed only with length 0. That asks for the size: at least one unit is
    // always needed, so such a call ends in the short-buffer branch.
    if (!url || !length || (!buffer && *length))
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string decoded;
    std::u16string_view text = Trim(url, flags);
    if (flags & ICU_DECODE) {
        // `decoded` is declared outside the block because `text` views it until the end. Decoding
        // precedes the split, so decoded characters can act as separators.
        decoded = plat::inet::DecodePercent(text);
        text = decoded;
    }
    UrlLayout layout;
    if (!plat::inet::SplitUrl(text, &layout))
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    std::u16string canonical = Canonical(text, layout, flags);
    // Counts the terminator, which the length given back on success does not: 20 characters need
    // 21 and report 20.
    DWORD needed = DWORD(canonical.size() + 1);
    if (*length < needed) {
        *length = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    canonical.copy(buffer, canonical.size());
    buffer[canonical.size()] = u'\0';
    *length = needed - 1;
    return TRUE;
}
