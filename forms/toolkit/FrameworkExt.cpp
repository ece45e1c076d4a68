#include "forms/toolkit/FrameworkExt.h"

#include <algorithm>

int Ui_GetScreenLayoutClass()
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    int shortSide = std::min(width, height);
    int longSide = std::max(width, height);
    // A square 240 x 240 screen is class 2: the square rule comes first.
    if (shortSide == longSide)
        return shortSide == 320 ? 3 : 2;
    if (shortSide == 240)
        return 0;
    if (shortSide == 480 && longSide == 640)
        return 1;
    if (shortSide == 480 && longSide == 800)
        return 5;
    if (shortSide == 176 && longSide == 220)
        return 4;
    return 0;
}
