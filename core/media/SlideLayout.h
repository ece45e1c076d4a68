// The presentation layout of a message: the root size, its regions and the
// background, and the default slide layouts a new message starts from.
#pragma once

#include "platform/windows.h"

// How a region's media fits its box.
enum MMS_FIT : int {
    MMS_FIT_HIDDEN = 0,
    MMS_FIT_FILL = 1,
    MMS_FIT_MEET = 2,
    MMS_FIT_SLICE = 3,
    MMS_FIT_SCROLL = 4,
};

// What a region shows ("Image" and "Text" in the presentation).
enum {
    MMS_REGION_IMAGE = 0,
    MMS_REGION_TEXT = 1,
};

// One region; its edges are percent of the root layout.
struct MMS_REGION {
    int kind;
    int left;
    int top;
    int right;
    int bottom;
    MMS_FIT fit;
};
static_assert(sizeof(MMS_REGION) == 6 * sizeof(int));

// The layout head of a message's content. The region array is allocated with
// array-new and owned by whoever holds the record.
struct SLIDE_LAYOUT {
    int rootWidth;         // pixels
    int rootHeight;
    int regionCount;       // entries of regions (1 or 2 when valid)
    MMS_REGION *regions;   // null when there is no layout
    COLORREF background;   // 0x00BBGGRR
};

// The default layouts, by the type Slide_LayoutRegions takes.
enum {
    SLIDE_LAYOUT_TEXT_ONLY = 0,
    SLIDE_LAYOUT_TEXT_ABOVE = 1,
    SLIDE_LAYOUT_PICTURE_ONLY = 2,
    SLIDE_LAYOUT_TEXT_BELOW = 3,
    SLIDE_LAYOUT_TEXT_LEFT = 4,
    SLIDE_LAYOUT_TEXT_RIGHT = 5,
};

// Lays out the regions of the given type for the rectangle: the root size
// becomes the rectangle's size, the previous region array is freed and the
// new regions get edges in percent and fit MMS_FIT_MEET. The background is
// kept. Spacing follows the screen's DPI (g_nDpiX, g_nDpiY). 0 for a null
// record, a type outside 0-5, an empty rectangle or a failed allocation; the
// record is untouched by all but the last.
BOOL Slide_LayoutRegions(int left, int top, int right, int bottom, SLIDE_LAYOUT *layout, int type);
