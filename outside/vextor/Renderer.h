// One frame of a drawing: librsvg renders the (already animated) tree from
// memory with no base file, so it reads no file and reaches no network, and
// the result is composited over the caller's B,G,R rows.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace vextor {

struct SizeD {
    double width = 0;
    double height = 0;
};

// The intrinsic size at 96 DPI, else the viewBox's; nothing with neither.
std::optional<SizeD> DrawingSize(const xmlDoc *doc);

// Where a drawing goes in an area: one user unit a pixel at the origin, or
// fitted and centred; then `zoom` times as large with its top left corner
// kept, and moved by the offset (pixels).
struct Placement {
    SizeD drawing;
    LONG areaWidth = 0;
    LONG areaHeight = 0;
    bool fit = false;
    double zoom = 1;
    double offsetX = 0;
    double offsetY = 0;
};

struct RectD {
    double x = 0, y = 0, width = 0, height = 0;
};

// The drawing's rectangle in the area's pixels.
RectD DrawingArea(const Placement &placement);

struct Pixels {
    BYTE *rows = nullptr;
    LONG width = 0;
    LONG height = 0;
    LONG stride = 0;
};

// A link's area in frame pixels and its target.
struct LinkArea {
    double x = 0, y = 0, width = 0, height = 0;
    std::u16string target;

    bool Contains(double px, double py) const
    {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// Renders `doc` (consumed: hrefs to anything but fragments and data are
// dropped, links get ids) over the pixels; the links' areas, in document
// order, go to `links` when given.
bool RenderFrame(xmlDoc *doc, const Placement &placement, const Pixels &out, std::vector<LinkArea> *links);

}  // namespace vextor
