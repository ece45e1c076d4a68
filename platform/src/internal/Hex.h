// Hexadecimal digits in UTF-16 text.
#pragma once

#include "platform/types.h"

namespace plat {

// The value of one hexadecimal digit (either case), or -1.
inline int HexValue(WCHAR ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

}  // namespace plat
