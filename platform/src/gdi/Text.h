// Text on a canvas: the DC's font, measuring, and glyphs blended in the text
// colour. With the draw lock held.
#pragma once

#include <vector>

#include "gdi/DeviceContext.h"
#include "gdi/FontEngine.h"

namespace plat::gdi {

// The DC's font at the screen's DPI; null when the font files are missing.
std::shared_ptr<const RealizedFont> FontOf(const DeviceContext &dc);

// A code point of UTF-16 text and the code units it came from.
struct TextChar {
    char32_t ch;
    int unit;   // index of its first code unit
    int units;  // 1, or 2 for a surrogate pair
};
std::vector<TextChar> DecodeText(LPCWSTR text, int count);

// A glyph at its pen position (logical x; the row is given by the caller).
struct PlacedGlyph {
    char32_t ch;
    int x;
    int advance;
    bool underline;  // drawn underlined, as a prefixed character
};

// Fills a logical rectangle with a colour, inside `clip` (logical) when given.
void FillLogical(const Canvas &canvas, RECT r, COLORREF color, const RECT *clip);

// Draws the glyphs with the cell's top at y, and the underline the font or
// a prefix asks for. Only glyph pixels change.
void DrawGlyphs(const Canvas &canvas, const RealizedFont &font, int y, const std::vector<PlacedGlyph> &glyphs,
                COLORREF color, const RECT *clip);

}  // namespace plat::gdi
