// Counting what shows on the device's screen: the pixels of exactly one
// colour inside a screen rectangle.
#pragma once

#include "platform/automation.h"
#include "platform/windows.h"

inline int CountOnScreen(COLORREF colour, const RECT &r)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Auto_GetScreenPixel(x, y) == colour;
    return n;
}
