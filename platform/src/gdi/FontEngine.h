// Fonts over FreeType: a LOGFONTW becomes one of the DejaVu faces at a pixel
// size, with hinted integer advances and grey-scale glyphs. One FreeType
// library per process; loading and rendering run under its lock.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi.h"

namespace plat::gdi {

struct GlyphImage {
    int advance = 0;  // pixels, hinted
    int left = 0;     // the image's left edge, right of the pen position
    int top = 0;      // the image's top row, above the baseline
    int width = 0;
    int rows = 0;
    std::vector<BYTE> coverage;  // rows x width, 0 (none) to 255 (full)
};

struct FontMetrics {
    int em = 0;
    int ascent = 0;
    int descent = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;  // the advance of 'x'
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    BYTE pitchAndFamily = 0;  // tmPitchAndFamily
    int underlineOffset = 1;  // rows below the baseline
    int underlineThickness = 1;
    int strikeOffset = 0;  // rows above the baseline

    int Height() const { return ascent + descent; }
};

class FontFace;

// A font at one size, shared by every DC that uses it.
class RealizedFont {
public:
    RealizedFont(std::shared_ptr<FontFace> face, FontMetrics metrics);
    const FontMetrics &Metrics() const { return m_metrics; }
    // The glyph of a code point, from the fallback face when the font has
    // none; rendered once and kept. The reference stays valid.
    const GlyphImage &Glyph(char32_t ch) const;
    int Advance(char32_t ch) const { return Glyph(ch).advance; }

private:
    std::shared_ptr<FontFace> m_face;
    FontMetrics m_metrics;
    mutable std::map<char32_t, GlyphImage> m_glyphs;
};

// The font a LOGFONTW means at the screen's DPI; null when its files cannot
// be read.
std::shared_ptr<const RealizedFont> RealizeFont(const LOGFONTW &logFont, int dpi);

}  // namespace plat::gdi
