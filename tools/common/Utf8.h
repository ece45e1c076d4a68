// Text of the tools and their tests: UTF-8 arguments and output over the
// platform's UTF-16, converted through its code pages.
#pragma once

#include <string>
#include <string_view>

#include "platform/windows.h"

inline std::u16string Widen(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

inline std::string Narrow(std::u16string_view text)
{
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// A text the platform may hand back as null, which reads as empty.
inline std::string Utf8(LPCWSTR text)
{
    return text ? Narrow(text) : std::string();
}
