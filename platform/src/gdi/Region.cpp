// Regions: sets of pixels kept as bands of rectangles, combined by
// cutting the plane at every edge of both operands and asking each cell
// whether it belongs to the result.
#include <algorithm>
#include <vector>

#include "gdi/Raster.h"
#include "platform/kernel.h"

namespace plat::gdi {

namespace {

// Rectangles sorted top to bottom, then left to right, never overlapping,
// with neighbours in one band merged and identical bands joined, so one
// rectangle's region is one rectangle.
class Region : public GdiObject {
public:
    Region() : GdiObject(ObjectKind::Region) {}
    // Half-open rectangles, none of them empty; no entries means the empty region. Code that
    // writes here must keep the order and merging described above, because KindOf judges the shape
    // by the count alone.
    std::vector<RECT> rects;
};

// Left and top edges belong to a rectangle, right and bottom do not, so touching rectangles share
// no pixel.
bool Contains(const std::vector<RECT> &rects, int x, int y)
{
    for (const RECT &r : rects)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

bool Keeps(int mode, bool inFirst, bool inSecond)
{
    switch (mode) {
    case RGN_AND:
        return inFirst && inSecond;
    case RGN_OR:
        return inFirst || inSecond;
    case RGN_DIFF:
        return inFirst && !inSecond;
    // CombineRgn copies without calling Combine and rejects unknown modes, so its calls do not get
    // here.
    default:
        return inFirst;
    }
}

// With the edges of both operands as cuts, no edge runs through a cell, so testing a cell's top
// left corner answers for all of it.
void AddEdges(const std::vector<RECT> &rects, std::vector<int> *xs, std::vector<int> *ys)
{
    for (const RECT &r : rects) {
        xs->push_back(r.left);
        xs->push_back(r.right);
        ys->push_back(r.top);
        ys->push_back(r.bottom);
    }
}

void SortUnique(std::vector<int> *values)
{
    // Sorting comes first because std::unique drops just neighbouring duplicates. A duplicate left
    // in would make a cell of zero size.
    std::sort(values->begin(), values->end());
    values->erase(std::unique(values->begin(), values->end()), values->end());
}

// Compares the rectangles of `a` from aFirst to its end with all of `b`, by left and right alone;
// the caller checks that the bands touch.
bool SameSpans(const std::vector<RECT> &a, size_t aFirst, const std::vector<RECT> &b)
{
    if (a.size() - aFirst != b.size())
        return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[aFirst + i].left != b[i].left || a[aFirst + i].right != b[i].right)
            return false;
    return true;
}

// Builds a new list, so the operands stay intact while it runs. Example: {0,0,4,4} minus {1,1,3,2}
// cuts x at 0, 1, 3, 4 and y at 0, 1, 2, 4, giving a full band, a band of two pieces {0,1,1,2} and
// {3,1,4,2}, and another full band.
std::vector<RECT> Combine(const std::vector<RECT> &first, const std::vector<RECT> &second, int mode)
{
    std::vector<int> xs, ys;
    AddEdges(first, &xs, &ys);
    AddEdges(second, &xs, &ys);
    SortUnique(&xs);
    SortUnique(&ys);
    std::vector<RECT> result;
    // Where the previous band's rectangles start in result, and how many.
    size_t lastBand = 0;
    // Written as j + 1 < size because size() - 1 would wrap round when both operands are empty.
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        std::vector<RECT> band;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            if (!Keeps(mode, Contains(first, xs[i], ys[j]), Contains(second, xs[i], ys[j])))
                continue;
            // Extends the last rectangle when the kept cells are adjacent, so a run becomes one
            // piece.
            if (!band.empty() && band.back().right == xs[i])
                band.back().right = xs[i + 1];
            else
                band.push_back(RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]});
        }
        if (band.empty())
            continue;
        // After a skipped empty band the previous bottom lies above ys[j], so equal spans across a
        // hole are not joined.
        bool touches = lastBand < result.size() && result[lastBand].bottom == ys[j];
        if (touches && SameSpans(result, lastBand, band)) {
            for (size_t k = lastBand; k < result.size(); ++k)
                result[k].bottom = ys[j + 1];
            continue;
        }
        lastBand = result.size();
        result.insert(result.end(), band.begin(), band.end());
    }
    return result;
}

// One rectangle means a simple region only because Combine merges cells and bands as far as it
// does.
int KindOf(const std::vector<RECT> &rects)
{
    if (rects.empty())
        return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

std::shared_ptr<Region> FindRegion(HRGN handle)
{
    auto region = HandleTable::Get().FindAs<Region>(handle, ObjectKind::Region);
    if (!region)
        SetLastError(ERROR_INVALID_HANDLE);
    return region;
}

}  // namespace

}  // namespace plat::gdi

using namespace plat::gdi;

extern "C" PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_shared<Region>();
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    // A zero width or height still yields a valid handle, to a region with no rectangles.
    if (r.right > r.left && r.bottom > r.top)
        region->rects.push_back(r);
    return HRGN(HandleTable::Get().Add(region));
}

extern "C" PLATFORM_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    DrawLock lock(DrawMutex());
    auto target = FindRegion(dest);
    auto first = FindRegion(src1);
    // A copy ignores src2, which may then be null; reusing `first` lets the check below pass.
    auto second = mode == RGN_COPY ? first : FindRegion(src2);
    if (!target || !first || !second)
        return ERROR;
    if (mode != RGN_AND && mode != RGN_OR && mode != RGN_DIFF && mode != RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    // The result is complete before it is assigned, so dest may be the same region as src1 or
    // src2.
    target->rects = mode == RGN_COPY ? first->rects : Combine(first->rects, second->rects, mode);
    return KindOf(target->rects);
}

extern "C" PLATFORM_API BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush)
{
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    auto shape = FindRegion(region);
    auto fill = ResolveBrush(brush);
    // A missing region keeps the error FindRegion set, a missing brush is a parameter error, and a
    // missing DC is set last and overrides both.
    if (!dc || !shape || !fill) {
        if (dc && shape)
            SetLastError(ERROR_INVALID_PARAMETER);
        if (!dc)
            SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    RasterTarget target = TargetOf(*dc);
    target.brush = fill.get();
    // The rectangles do not overlap, so no pixel is painted twice. They are in logical
    // coordinates; StretchRaster adds the DC's origin and clips.
    for (const RECT &r : shape->rects)
        StretchRaster(target, r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, 0, 0, 0, 0,
                      Rop3(PATCOPY));
    return TRUE;
}

extern "C" PLATFORM_API int GetRgnBox(HRGN region, RECT *box)
{
    DrawLock lock(DrawMutex());
    auto shape = FindRegion(region);
    if (!shape)
        return ERROR;
    if (!box) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    *box = RECT{};
    // Starting from the first rectangle rather than the zeroed box matters: a region from x 5 to 9
    // would otherwise report left 0. An empty region leaves the box all zero.
    if (!shape->rects.empty()) {
        *box = shape->rects.front();
        for (const RECT &r : shape->rects) {
            box->left = std::min(box->left, r.left);
            box->top = std::min(box->top, r.top);
            box->right = std::max(box->right, r.right);
            box->bottom = std::max(box->bottom, r.bottom);
        }
    }
    return KindOf(shape->rects);
}
