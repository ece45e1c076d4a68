// How a slide's picture and text share the screen: the layout code a
// presentation's regions stand for, and the split of an area between the
// picture and the text, one above the other or side by side.
#pragma once

#include "core/media/SlideLayout.h"  // the layout codes, SLIDE_LAYOUT_*
#include "platform/windows.h"

class CMsgContent;

// The text block a layout makes room for, in pixels.
struct TEXT_EXTENT {
    int width;
    int height;
    BOOL centre;  // the text is centred across the room it gets
};

// The layout code of the content's regions (edges in percent of the root):
// one picture region 2, one text region 0; a picture and a text region by
// their places: the picture higher 3, lower 1; at one height the text on
// the left 4, the picture on the left 5. Anything else, a null content
// included, is 3.
int Smil_GetLayoutKind(const CMsgContent *content);

// Both split the area of areaWidth x areaHeight whose top-left corner is
// pictureRect's on entry: both rectangles first become the whole area, then
// each gives up the other's share. pictureFirst puts the picture on top
// (left). The picture keeps its proportions and is never enlarged. Nothing
// changes for a missing argument or a picture without a size.
void Layout_StackImageAndText(RECT *pictureRect, RECT *textRect, const TEXT_EXTENT *textExtent,
                              const SIZE *pictureSize, int areaHeight, int areaWidth, BOOL pictureFirst);
void Layout_SideImageAndText(RECT *pictureRect, RECT *textRect, const TEXT_EXTENT *textExtent,
                             const SIZE *pictureSize, int areaHeight, int areaWidth, BOOL pictureFirst);
