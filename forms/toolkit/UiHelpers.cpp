#include "forms/toolkit/UiHelpers.h"

namespace {

BOOL ConvertCorners(HWND hwnd, RECT *rect, BOOL (*convert)(HWND, POINT *))
{
    if (!hwnd || !IsWindow(hwnd) || !rect)
        return FALSE;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    convert(hwnd, &corners[0]);
    convert(hwnd, &corners[1]);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    return TRUE;
}

}  // namespace

BOOL Ui_ScreenToClientRect(HWND hwnd, RECT *rect)
{
    return ConvertCorners(hwnd, rect, ScreenToClient);
}

BOOL Ui_ClientToScreenRect(HWND hwnd, RECT *rect)
{
    return ConvertCorners(hwnd, rect, ClientToScreen);
}

BOOL Ui_IsRectValid(const RECT *rect)
{
    return rect && rect->left >= 0 && rect->top >= 0 && rect->right >= 0 && rect->bottom >= 0 &&
           rect->right > rect->left && rect->bottom > rect->top;
}
