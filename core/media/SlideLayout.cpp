#include "core/media/SlideLayout.h"

#include <climits>
#include <new>

#include "core/framework/UiUtils.h"

namespace {

// Spacing of the default layouts, in pixels at 96 DPI.
constexpr int kMarginX = 10;
constexpr int kMarginY = 5;
// Room kept right of a lone text region for its scroll bar.
constexpr int kScrollBarWidth = 13;
// Height of the text strip above or below a picture.
constexpr int kTextStripHeight = 50;

constexpr int kLastType = SLIDE_LAYOUT_TEXT_RIGHT;

// A region in pixels of the root, before the edges become percent. 64-bit so
// that no rectangle a caller passes can overflow the arithmetic.
struct PIXEL_BOX {
    int kind;
    long long left, top, right, bottom;
};

// The regions of one layout type, at most two.
struct PIXEL_LAYOUT {
    int count;
    PIXEL_BOX boxes[2];
};

PIXEL_LAYOUT LayoutInPixels(int type, long long width, long long height)
{
    const long long marginX = Ui_ScaleX(kMarginX);
    const long long marginY = Ui_ScaleY(kMarginY);
    const long long strip = Ui_ScaleY(kTextStripHeight);
    switch (type) {
    case SLIDE_LAYOUT_TEXT_ONLY:
        return {1, {{MMS_REGION_TEXT, marginX, marginY, width - marginX - Ui_ScaleX(kScrollBarWidth), height - marginY}}};
    case SLIDE_LAYOUT_PICTURE_ONLY:
        return {1, {{MMS_REGION_IMAGE, marginX, marginY, width - marginX, height - marginY}}};
    case SLIDE_LAYOUT_TEXT_ABOVE:
        return {2, {{MMS_REGION_TEXT, 0, 0, width, strip}, {MMS_REGION_IMAGE, 0, strip, width, height}}};
    case SLIDE_LAYOUT_TEXT_BELOW:
        return {2,
                {{MMS_REGION_IMAGE, 0, 0, width, height - strip}, {MMS_REGION_TEXT, 0, height - strip, width, height}}};
    case SLIDE_LAYOUT_TEXT_LEFT:
        return {2,
                {{MMS_REGION_IMAGE, 2 * width / 5, 0, width, height}, {MMS_REGION_TEXT, 0, 0, 2 * width / 5, height}}};
    default:
        return {2,
                {{MMS_REGION_IMAGE, 0, 0, 3 * width / 5, height}, {MMS_REGION_TEXT, 3 * width / 5, 0, width, height}}};
    }
}

int Percent(long long value, long long whole)
{
    return static_cast<int>(value * 100 / whole);
}

void ClearKeepingBackground(SLIDE_LAYOUT *layout)
{
    delete[] layout->regions;
    layout->regions = nullptr;
    layout->regionCount = 0;
    layout->rootWidth = 0;
    layout->rootHeight = 0;
}

}  // namespace

BOOL Slide_LayoutRegions(int left, int top, int right, int bottom, SLIDE_LAYOUT *layout, int type)
{
    if (!layout || type < 0 || type > kLastType)
        return FALSE;
    const long long width = static_cast<long long>(right) - left;
    const long long height = static_cast<long long>(bottom) - top;
    // The edges are divided by the size; an empty root has no percentages.
    if (width <= 0 || height <= 0 || width > INT_MAX || height > INT_MAX)
        return FALSE;

    ClearKeepingBackground(layout);
    Ui_InitScreenDpi();
    const PIXEL_LAYOUT pixels = LayoutInPixels(type, width, height);
    MMS_REGION *regions = new (std::nothrow) MMS_REGION[pixels.count];
    if (!regions)
        return FALSE;
    for (int i = 0; i < pixels.count; ++i) {
        const PIXEL_BOX &box = pixels.boxes[i];
        regions[i] = {box.kind,
                      Percent(box.left, width),
                      Percent(box.top, height),
                      Percent(box.right, width),
                      Percent(box.bottom, height),
                      MMS_FIT_MEET};
    }
    layout->rootWidth = static_cast<int>(width);
    layout->rootHeight = static_cast<int>(height);
    layout->regionCount = pixels.count;
    layout->regions = regions;
    return TRUE;
}
