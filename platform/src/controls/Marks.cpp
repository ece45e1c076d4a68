#include <cmath>

#include "controls/Controls.h"

namespace plat::controls {

// Down from the left, then up to the right, as thick as the box is scaled.
void DrawTick(HDC dc, const RECT &box, COLORREF ink)
{
    int size = box.right - box.left;
    int inset = size / 4;
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    int thickness = size / 6 > 0 ? size / 6 : 1;
    for (int t = 0; t < thickness; ++t) {
        const POINT tick[] = {
            {box.left + inset, box.top + size / 2 + t},
            {box.left + size * 5 / 12, box.bottom - inset - thickness + t},
            {box.right - inset, box.top + inset + t},
        };
        Polyline(dc, tick, 3);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillDisc(HDC dc, POINT centre, int radius, HBRUSH brush)
{
    for (int dy = -radius; dy < radius; ++dy) {
        double y = dy + 0.5;
        int half = int(std::lround(std::sqrt(double(radius) * radius - y * y)));
        RECT row{centre.x - half, centre.y + dy, centre.x + half, centre.y + dy + 1};
        FillRect(dc, &row, brush);
    }
}

}  // namespace plat::controls
