// Command-line text of the tools: UTF-8 arguments to the platform's UTF-16.
#pragma once

#include <string>

#include "platform/windows.h"

inline std::u16string Widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}
