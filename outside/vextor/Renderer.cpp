/*
 * Draws an SVG tree into 24-bit pixels and reports where its links lie. RenderFrame first changes
 * the tree, removing outside references and giving links ids, then hands its text to librsvg,
 * which draws on a transparent cairo surface that is blended over the caller's pixels. The ids are
 * then used to ask the same handle for each link's area. DrawingArea is the one place where fit,
 * zoom and offset become a rectangle, so drawing, link areas and zooming agree.
 */
#include "Renderer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "SvgTree.h"

namespace vextor {

namespace {

// Fixes how physical units turn into pixels: one inch is 96 of them.
constexpr double kDpi = 96;

struct GObjectUnref {
    void operator()(void *p) const { g_object_unref(p); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectUnref>;

struct SurfaceFree {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
    void operator()(cairo_t *c) const { cairo_destroy(c); }
};

// Gives null for text librsvg cannot load; the error's details are dropped. The resolution is set
// here, before any size is asked for or anything is drawn.
HandlePtr LoadHandle(const std::string &svg)
{
    GError *error = nullptr;
    RsvgHandle *handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8 *>(svg.data()), svg.size(), &error);
    if (error)
        g_error_free(error);
    if (!handle)
        return nullptr;
    rsvg_handle_set_dpi(handle, kDpi);
    return HandlePtr(handle);
}

// Accepts references into the same document, such as "#a", and data embedded in the reference
// itself. An empty reference is not local.
bool IsLocalReference(const std::string &href)
{
    return (!href.empty() && href[0] == '#') || href.rfind("data:", 0) == 0;
}

std::u16string Utf16(const std::string &utf8)
{
    std::u16string out;
    glong written = 0;
    // Text that is not valid UTF-8 gives null and so an empty target. The count returned excludes
    // the terminating zero.
    gunichar2 *text = g_utf8_to_utf16(utf8.c_str(), static_cast<glong>(utf8.size()), nullptr, &written, nullptr);
    if (!text)
        return out;
    out.assign(reinterpret_cast<const char16_t *>(text), static_cast<size_t>(written));
    g_free(text);
    return out;
}

// Keeps the target beside the id, since librsvg reports areas by id and knows nothing of this
// list.
struct LinkId {
    std::string id;
    std::u16string target;
};

// Anything a drawing would fetch from outside goes; links keep their
// targets (they are shown, never fetched) and each gets an id to be found by.
void Prepare(xmlNode *first, std::vector<LinkId> *links)
{
    for (xmlNode *node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        auto href = Href(node);
        if (IsSvgElement(node, "a")) {
            std::string id = Attribute(node, "id").value_or("");
            // An existing id is kept, because other parts of the drawing may refer to it. A new
            // one is numbered by its place in the list, starting with "vextor-link-0".
            if (id.empty()) {
                id = "vextor-link-" + std::to_string(links->size());
                SetAttribute(node, "id", id);
            }
            links->push_back({id, Utf16(href.value_or(""))});
        } else if (href && !IsLocalReference(*href)) {
            RemoveHref(node);
        }
        Prepare(node->children, links);
    }
}

// The source is already multiplied by its alpha, so just the destination is weighted. Source 64
// with alpha 128 over 255 gives 64 + 127 = 191. The 127 added before the division rounds to
// nearest, and the cap keeps a sum above 255 from wrapping.
BYTE Over(BYTE source, BYTE destination, unsigned alpha)
{
    return static_cast<BYTE>(std::min(255u, source + (destination * (255 - alpha) + 127) / 255));
}

// The surface must be at least as large as the output. Each 32-bit pixel holds alpha in its top
// byte, then red, green and blue; the output takes blue first.
void Composite(cairo_surface_t *surface, const Pixels &out)
{
    // Cairo may hold back drawing; the flush makes the pixels current before they are read
    // directly.
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    int sourceStride = cairo_image_surface_get_stride(surface);
    for (LONG y = 0; y < out.height; y++) {
        const auto *src = reinterpret_cast<const uint32_t *>(data + static_cast<size_t>(y) * sourceStride);
        BYTE *dst = out.rows + static_cast<size_t>(y) * out.stride;
        for (LONG x = 0; x < out.width; x++, dst += 3) {
            uint32_t p = src[x];
            unsigned a = p >> 24;
            if (a == 0)
                continue;
            dst[0] = Over(static_cast<BYTE>(p), dst[0], a);
            dst[1] = Over(static_cast<BYTE>(p >> 8), dst[1], a);
            dst[2] = Over(static_cast<BYTE>(p >> 16), dst[2], a);
        }
    }
}

// The library places an element's geometry at the viewport's origin but
// leaves it at the drawing's own scale, whatever the viewport's size: it is
// asked for the drawing at its own size, and scaled into the area here.
void MeasureLinks(RsvgHandle *handle, const RectD &area, const SizeD &drawing, const std::vector<LinkId> &ids,
                  std::vector<LinkArea> *links)
{
    // Without a usable drawing size there is nothing to scale by, so the area itself is the
    // viewport and the results are taken as they come.
    const bool sized = drawing.width > 0 && drawing.height > 0;
    const RsvgRectangle viewport = sized ? RsvgRectangle{0, 0, drawing.width, drawing.height}
                                         : RsvgRectangle{area.x, area.y, area.width, area.height};
    // A drawing of 100 by 50 shown at (10, 0) as 200 by 100 has scale 2, so a link at (20, 5)
    // sized 30 by 10 lands at (50, 10) sized 60 by 20.
    const double scaleX = sized ? area.width / drawing.width : 1;
    const double scaleY = sized ? area.height / drawing.height : 1;
    const double left = sized ? area.x : 0, top = sized ? area.y : 0;
    for (const LinkId &link : ids) {
        RsvgRectangle ink{}, logical{};
        GError *error = nullptr;
        std::string ref = "#" + link.id;
        // A link whose area cannot be found is left out without failing the frame, so positions in
        // the result can differ from those in ids.
        if (rsvg_handle_get_geometry_for_layer(handle, ref.c_str(), &viewport, &ink, &logical, &error))
            links->push_back(
                {left + ink.x * scaleX, top + ink.y * scaleY, ink.width * scaleX, ink.height * scaleY, link.target});
        if (error)
            g_error_free(error);
    }
}

}  // namespace

// A 200 by 100 drawing fitted into 400 by 400 gets scale 2 and is centred at (0, 100). Zoom then
// enlarges it from that corner, not from the centre, and the offset is added unscaled;
// Player::ZoomByPoint builds on this.
RectD DrawingArea(const Placement &p)
{
    double scale = 1;
    double x = 0, y = 0;
    if (p.fit && p.drawing.width > 0 && p.drawing.height > 0) {
        scale = std::min(p.areaWidth / p.drawing.width, p.areaHeight / p.drawing.height);
        x = (p.areaWidth - p.drawing.width * scale) / 2;
        y = (p.areaHeight - p.drawing.height * scale) / 2;
    }
    scale *= p.zoom;
    return {x + p.offsetX, y + p.offsetY, p.drawing.width * scale, p.drawing.height * scale};
}

std::optional<SizeD> DrawingSize(const xmlDoc *doc)
{
    HandlePtr handle = LoadHandle(SerialiseDrawing(doc));
    if (!handle)
        return std::nullopt;
    SizeD size;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &size.width, &size.height) && size.width > 0 &&
        size.height > 0)
        return size;
    // Without a usable size in pixels, the viewBox supplies one: "0 0 24 24" gives 24 by 24. A
    // drawing with neither has no size.
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
        return SizeD{viewBox.width, viewBox.height};
    return std::nullopt;
}

// Changes doc, so the caller passes a copy. The output is written in one place, after drawing has
// succeeded, so a failure leaves its pixels as they were.
bool RenderFrame(xmlDoc *doc, const Placement &placement, const Pixels &out, std::vector<LinkArea> *links)
{
    if (!out.rows || out.width <= 0 || out.height <= 0)
        return false;
    std::vector<LinkId> ids;
    // Must run before the tree is serialised, or librsvg would see neither the removals nor the
    // link ids.
    Prepare(xmlDocGetRootElement(doc), &ids);
    HandlePtr handle = LoadHandle(SerialiseDrawing(doc));
    if (!handle)
        return false;
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, out.width, out.height));
    // Cairo reports a failed creation through the status of the surface and not with a null
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
    const RectD area = DrawingArea(placement);
    const RsvgRectangle viewport{area.x, area.y, area.width, area.height};
    GError *error = nullptr;
    gboolean drawn = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error);
    if (error)
        g_error_free(error);
    if (!drawn)
        return false;
    Composite(surface.get(), out);
    if (links)
        MeasureLinks(handle.get(), area, placement.drawing, ids, links);
    return true;
}

}  // namespace vextor
