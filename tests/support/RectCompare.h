// Rectangles compared and printed whole, so a layout check names the
// rectangle it got when it fails.
#pragma once

#include <ostream>

#include "platform/windows.h"

inline bool operator==(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::ostream &operator<<(std::ostream &os, const RECT &r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
