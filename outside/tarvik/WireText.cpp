/*
 * Converts header texts between UTF-16 and wire bytes, giving empty text for empty or oversized
 * input.
 */
#include "WireText.h"

#include <climits>

#include "platform/nls.h"
#include "platform/wstring.h"

namespace mm1 {

std::string WireText(const WCHAR *text)
{
    if (!text || !*text)
        return std::string();
    size_t length = wcslen(text);
    if (length > size_t(INT_MAX) / 4)
        return std::string();
    // Four bytes per unit is ample, and the check above keeps the product within int. One "é"
    // reserves four bytes and is trimmed to two.
    std::string out(length * 4, '\0');
    int written = WideCharToMultiByte(CP_UTF8, 0, text, int(length), out.data(), int(out.size()), nullptr, nullptr);
    out.resize(written > 0 ? size_t(written) : 0);
    return out;
}

std::u16string TextFromWire(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > size_t(INT_MAX))
        return std::u16string();
    std::u16string out(bytes.size(), u'\0');
    int written = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), out.data(),
                                      int(out.size()));
    if (written > 0) {
        out.resize(size_t(written));
        return out;
    }
    // A lone 0xE9 is invalid UTF-8 and becomes U+00E9 here, one unit per byte.
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = WCHAR(uint8_t(bytes[i]));
    return out;
}

}  // namespace mm1
