/*
 * Decides how a slide's picture and text share an area, and computes their rectangles. The layout
 * kind is read from the positions of the content's regions; two layout functions then place the
 * pair one above the other or side by side. Both start with the two rectangles covering the whole
 * area, move the line between them according to the fitted picture and the measured text, and
 * finally shift the text inside its part.
 */
#include "forms/toolkit/SlideArea.h"

#include "core/framework/UiUtils.h"
#include "forms/toolkit/DibUtils.h"
#include "store/MsgContent.h"

namespace {

// The text's band in a stacked layout, in 96-dpi units.
constexpr int kTextBandUnits = 50;
// A centred text narrower than the area by no more than this stays at the left.
constexpr int kCentreSlack = 10;

// The height of the picture fitted into the box.
int FittedHeight(const SIZE &picture, int boxWidth, int boxHeight)
{
    int width = picture.cx;
    int height = picture.cy;
    double factor = 1.0;
    return Image_ScaleToFit(&width, &height, boxWidth, boxHeight, &factor);
}

// The two rectangles of a split along one axis: the picture's side and the
// text's side, each ending at the line between them.
class AreaSplit {
public:
    // Both rectangles must cover the whole area when a method is called, since each method moves
    // only the edges at the dividing line. pictureFirst puts the picture at the top or left,
    // otherwise at the bottom or right.
    AreaSplit(RECT *picture, RECT *text, BOOL pictureFirst) : m_picture(picture), m_text(text), m_first(pictureFirst) {}

    // The picture takes h at its end of the area; the text keeps the rest.
    void PictureTakesHeight(int h)
    {
        if (m_first) {
            m_picture->bottom = m_picture->top + h;
            m_text->top = m_picture->bottom;
        } else {
            m_picture->top = m_picture->bottom - h;
            m_text->bottom = m_picture->top;
        }
    }
    void TextTakesHeight(int h)
    {
        if (m_first) {
            m_text->top = m_text->bottom - h;
            m_picture->bottom = m_text->top;
        } else {
            m_text->bottom = m_text->top + h;
            m_picture->top = m_text->bottom;
        }
    }
    void PictureTakesWidth(int w)
    {
        if (m_first) {
            m_picture->right = m_picture->left + w;
            m_text->left = m_picture->right;
        } else {
            m_picture->left = m_picture->right - w;
            m_text->right = m_picture->left;
        }
    }

private:
    RECT *m_picture;
    RECT *m_text;
    BOOL m_first;
};

// When this fails, the layout functions return with both rectangles unchanged.
bool LayoutArgumentsUsable(const RECT *pictureRect, const RECT *textRect, const TEXT_EXTENT *textExtent,
                           const SIZE *pictureSize)
{
    return pictureRect && textRect && textExtent && pictureSize && pictureSize->cx > 0 && pictureSize->cy > 0;
}

// Both rectangles become the area at the picture rectangle's corner.
void StartFromArea(RECT *pictureRect, RECT *textRect, int areaHeight, int areaWidth)
{
    *pictureRect = RECT{pictureRect->left, pictureRect->top, pictureRect->left + areaWidth,
                        pictureRect->top + areaHeight};
    *textRect = *pictureRect;
}

}  // namespace

// Vertical order is decided first, and any difference in the tops settles it; left and right
// matter only when the tops are equal. Missing content, an unexpected region count, two regions of
// the same kind and side-by-side regions that fit neither test all fall back to text below.
int Smil_GetLayoutKind(const CMsgContent *content)
{
    if (!content || !content->regions || content->regionCount < 1 || content->regionCount > 2)
        return SLIDE_LAYOUT_TEXT_BELOW;
    const MMS_REGION *regions = content->regions;
    if (content->regionCount == 1)
        return regions[0].kind == MMS_REGION_IMAGE ? SLIDE_LAYOUT_PICTURE_ONLY : SLIDE_LAYOUT_TEXT_ONLY;
    if (regions[0].kind == regions[1].kind)
        return SLIDE_LAYOUT_TEXT_BELOW;
    const MMS_REGION &picture = regions[0].kind == MMS_REGION_IMAGE ? regions[0] : regions[1];
    const MMS_REGION &text = regions[0].kind == MMS_REGION_IMAGE ? regions[1] : regions[0];
    if (picture.top < text.top)
        return SLIDE_LAYOUT_TEXT_BELOW;
    if (picture.top > text.top)
        return SLIDE_LAYOUT_TEXT_ABOVE;
    const int pictureWidth = picture.right - picture.left;
    const int textWidth = text.right - text.left;
    // The width of the other region stands for its right edge, which holds when that region starts
    // at 0. With a text from 0 to 100, a picture starting at 100 or beyond puts the text on the
    // left.
    if (picture.left >= textWidth)
        return SLIDE_LAYOUT_TEXT_LEFT;
    if (pictureWidth <= text.left)
        return SLIDE_LAYOUT_TEXT_RIGHT;
    return SLIDE_LAYOUT_TEXT_BELOW;
}

// The area comes as height, then width. Only the corner of pictureRect is read; the rest of it and
// all of textRect are overwritten.
void Layout_StackImageAndText(RECT *pictureRect, RECT *textRect, const TEXT_EXTENT *textExtent,
                              const SIZE *pictureSize, int areaHeight, int areaWidth, BOOL pictureFirst)
{
    if (!LayoutArgumentsUsable(pictureRect, textRect, textExtent, pictureSize))
        return;
    StartFromArea(pictureRect, textRect, areaHeight, areaWidth);
    const int H = areaHeight;
    const int W = areaWidth;
    const int band = Ui_ScaleY(kTextBandUnits);
    const int th = textExtent->height;
    const int tw = textExtent->width;
    // The split writes through the caller's pointers, so the later changes to textRect and
    // pictureRect build on its result.
    AreaSplit split(pictureRect, textRect, pictureFirst);

    // A text at least as tall as the band never pushes the picture below the height it gets beside
    // the band. With H 300, band 50 and text 80: a picture fitted to 250 leaves the text 50, one
    // of 240 leaves it 60, and one of 200 lets the text have its full 80 and the picture side 220.
    if (th >= band) {
        const int ph = FittedHeight(*pictureSize, W, H - band);
        if (ph == H - band)
            split.TextTakesHeight(band);
        else if (th + ph > H)
            split.PictureTakesHeight(ph);
        else
            split.TextTakesHeight(th);
        return;
    }

    // A text shorter than the band reserves only its own height, so the picture may grow into the
    // unused part of the band.
    const int ph = FittedHeight(*pictureSize, W, H - th);
    if (ph <= H - band) {
        // The picture leaves room for a whole band, so the text gets one and is centred in it by
        // its top edge: a text of 20 in a band of 50 starts 15 lower.
        split.TextTakesHeight(band);
        textRect->top += (band - th) / 2;
    } else {
        // The text lies against the picture, a third of what is left away
        // from the edge.
        const int third = (H - th - ph) / 3;
        // With H 300, text 20 and picture 265, third is 5. With the picture first, the text starts
        // at 275 and the picture side ends there; otherwise the text runs from 5 to 25 and the
        // picture side starts at 25.
        if (pictureFirst) {
            textRect->top = textRect->bottom - third - th;
            pictureRect->bottom = textRect->top;
        } else {
            textRect->bottom = textRect->top + third + th;
            textRect->top = textRect->bottom - th;
            pictureRect->top = textRect->bottom;
        }
    }
    if (textExtent->centre && W - tw > kCentreSlack)
        textRect->left += (W - tw) / 2 - 2;
}

// Divides the width into two fifths for the text and the rest, rounding included, for the picture:
// 241 gives 96 and 145.
void Layout_SideImageAndText(RECT *pictureRect, RECT *textRect, const TEXT_EXTENT *textExtent,
                             const SIZE *pictureSize, int areaHeight, int areaWidth, BOOL pictureFirst)
{
    if (!LayoutArgumentsUsable(pictureRect, textRect, textExtent, pictureSize))
        return;
    StartFromArea(pictureRect, textRect, areaHeight, areaWidth);
    const int H = areaHeight;
    const int textColumn = 2 * areaWidth / 5;
    const int pictureColumn = areaWidth - textColumn;
    const int th = textExtent->height;
    const int tw = textExtent->width;
    // True only when the text is too tall for the area and also too wide for its column less the
    // scroll bar metric.
    const bool textScrolls = th > H && tw > textColumn - GetSystemMetrics(SM_CXHSCROLL);
    int pw = pictureSize->cx;
    // Only a picture that exceeds its column or the height is scaled; a smaller one keeps its own
    // width.
    if (pictureSize->cx > pictureColumn || pictureSize->cy > H) {
        int ph = pictureSize->cy;
        double factor = 1.0;
        Image_ScaleToFit(&pw, &ph, pictureColumn, H, &factor);
    }
    AreaSplit split(pictureRect, textRect, pictureFirst);

    // The width a narrow picture does not need goes to the long text: in an area 240 wide, a
    // picture of 100 leaves the text 140 instead of 96. The text then fills its side, so no
    // centring follows.
    if (pw < pictureColumn && textScrolls) {
        split.PictureTakesWidth(pw);
        return;
    }
    split.PictureTakesWidth(pictureColumn);
    if (textExtent->centre)
        textRect->left += (textColumn - tw) / 2;
    // A text of 60 in a height of 300 starts 120 lower; one as tall as the area or taller stays at
    // the top.
    if (th < H)
        textRect->top += (H - th) / 2;
}
