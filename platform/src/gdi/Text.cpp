// Text metrics, extents and ExtTextOutW.
#include "gdi/Text.h"
#include "gdi/TextRecord.h"

#include <algorithm>

#include "platform/kernel.h"
#include "user/WindowManager.h"

namespace plat::gdi {

namespace {

int Channel(Rgb v, int shift)
{
    return int((v >> shift) & 0xFF);
}

// Weighted mean of each channel; adding 127 rounds to the nearest. Over 100, under 200, alpha 64:
// (6400 + 38200 + 127) / 255 = 175, where plain division would give 174.
Rgb Blend(Rgb under, Rgb over, int alpha)
{
    Rgb out = 0;
    for (int shift : {0, 8, 16}) {
        int c = (Channel(over, shift) * alpha + Channel(under, shift) * (255 - alpha) + 127) / 255;
        out |= Rgb(c) << shift;
    }
    return out;
}

// The device rectangle drawing may touch: the canvas clip, and `clip`
// (logical) when given.
RECT DeviceClip(const Canvas &canvas, const RECT *clip)
{
    if (!clip)
        return canvas.clip;
    return Intersect(canvas.clip, Offset(*clip, canvas.origin.x, canvas.origin.y));
}

void BlendGlyph(const Canvas &canvas, const GlyphImage &glyph, int penX, int baseline, Rgb color,
                const RECT &clip)
{
    PixelBuffer &pixels = *canvas.pixels;
    bool mono = pixels.IsMono();
    // From logical to device coordinates. glyph.top counts upwards from the baseline: baseline 12,
    // top 9 and origin y 100 put the first row at 103.
    int left = penX + glyph.left + canvas.origin.x;
    int top = baseline - glyph.top + canvas.origin.y;
    RECT area = Intersect(RECT{left, top, left + glyph.width, top + glyph.rows}, clip);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            // Indexed from the unclipped left and top, so a glyph cut by the clip still reads the
            // coverage that belongs to each pixel.
            int alpha = glyph.coverage[size_t(y - top) * size_t(glyph.width) + size_t(x - left)];
            if (alpha == 0)
                continue;
            if (mono) {
                // A mono buffer can't hold a blend, so half coverage or more becomes full ink and
                // the rest is left alone.
                if (alpha >= 128)
                    pixels.Set(x, y, color);
            } else {
                pixels.Set(x, y, alpha == 255 ? color : Blend(pixels.Get(x, y), color, alpha));
            }
        }
}

void Rule(const Canvas &canvas, int x, int width, int top, int rows, Rgb color, const RECT &clip)
{
    RECT r = Offset(RECT{x, top, x + width, top + rows}, canvas.origin.x, canvas.origin.y);
    canvas.pixels->Fill(Intersect(r, clip), color);
}

}  // namespace

std::shared_ptr<const RealizedFont> FontOf(const DeviceContext &dc)
{
    // Without a selected font object the system font's description is used.
    const Font *font = dc.SelectedFont().object.get();
    LOGFONTW lf = font ? font->LogFont() : SystemLogFont();
    return RealizeFont(lf, plat::wm::GetScreen().dpi);
}

std::vector<TextChar> DecodeText(LPCWSTR text, int count)
{
    std::vector<TextChar> out;
    for (int i = 0; i < count; ++i) {
        char32_t ch = text[i];
        // The bound is tested before text[i + 1] is read, so nothing past count is touched. A
        // surrogate without its partner passes through as one unit with its own value.
        bool pair = ch >= 0xD800 && ch < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
        if (pair) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            ch = 0x10000 + ((ch - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            out.push_back(TextChar{ch, i, 2});
            ++i;
            continue;
        }
        out.push_back(TextChar{ch, i, 1});
    }
    return out;
}

void FillLogical(const Canvas &canvas, RECT r, COLORREF color, const RECT *clip)
{
    if (!canvas.pixels)
        return;
    Rgb value = ToRgb(color);
    if (canvas.pixels->IsMono())
        value = NearestMono(value);
    canvas.pixels->Fill(Intersect(Offset(r, canvas.origin.x, canvas.origin.y), DeviceClip(canvas, clip)), value);
}

void DrawGlyphs(const Canvas &canvas, const RealizedFont &font, int y, const std::vector<PlacedGlyph> &glyphs,
                COLORREF color, const RECT *clip)
{
    if (!canvas.pixels || glyphs.empty())
        return;
    Rgb ink = ToRgb(color);
    if (canvas.pixels->IsMono())
        ink = NearestMono(ink);
    RECT device = DeviceClip(canvas, clip);
    const FontMetrics &m = font.Metrics();
    int baseline = y + m.ascent;
    for (const PlacedGlyph &g : glyphs) {
        BlendGlyph(canvas, font.Glyph(g.ch), g.x, baseline, ink, device);
        // Skipped when the font itself underlines, as the rule below then covers the whole text.
        if (g.underline && !m.underline)
            Rule(canvas, g.x, g.advance, baseline + m.underlineOffset, m.underlineThickness, ink, device);
    }
    int start = glyphs.front().x;
    // Measured from pen positions, so gaps between glyphs are ruled too: glyphs at 10 and 18, the
    // last advancing 6, give a width of 14.
    int width = glyphs.back().x + glyphs.back().advance - start;
    if (m.underline)
        Rule(canvas, start, width, baseline + m.underlineOffset, m.underlineThickness, ink, device);
    if (m.strikeOut)
        Rule(canvas, start, width, baseline - m.strikeOffset, m.underlineThickness, ink, device);
}

}  // namespace plat::gdi

using namespace plat::gdi;

namespace {

// The DC and its font, or null with the error set.
struct TextDc {
    std::shared_ptr<DeviceContext> dc;
    std::shared_ptr<const RealizedFont> font;
};

TextDc FindTextDc(HDC hdc)
{
    TextDc t;
    t.dc = FindDeviceContext(hdc);
    if (!t.dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return t;
    }
    t.font = FontOf(*t.dc);
    if (!t.font) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        // Cleared along with the missing font, so callers need to test dc alone.
        t.dc = nullptr;
    }
    return t;
}

// The extent after each code unit.
std::vector<int> UnitExtents(const RealizedFont &font, LPCWSTR text, int count)
{
    std::vector<int> extents(static_cast<size_t>(count));
    int x = 0;
    // Both units of a surrogate pair get the extent after the whole pair: advances 7 and then 12
    // for a pair give 7, 19, 19. A fit count taken from these can't split the pair.
    for (const TextChar &c : DecodeText(text, count)) {
        x += font.Advance(c.ch);
        for (int u = 0; u < c.units; ++u)
            extents[size_t(c.unit + u)] = x;
    }
    return extents;
}

// Null text is accepted when count is zero.
bool ValidText(LPCWSTR text, int count)
{
    if (count < 0 || (count > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

extern "C" PLATFORM_API BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics)
{
    DrawLock lock(DrawMutex());
    TextDc t = FindTextDc(hdc);
    if (!t.dc || !metrics)
        return FALSE;
    const FontMetrics &m = t.font->Metrics();
    int dpi = plat::wm::GetScreen().dpi;
    *metrics = TEXTMETRICW{};
    metrics->tmHeight = m.Height();
    metrics->tmAscent = m.ascent;
    metrics->tmDescent = m.descent;
    // The part of the cell height beyond the em size: height 16 and em 13 give 3. It is held at
    // zero for a font whose cell is smaller than its em.
    metrics->tmInternalLeading = std::max(0, m.Height() - m.em);
    metrics->tmExternalLeading = m.externalLeading;
    metrics->tmAveCharWidth = m.aveCharWidth;
    metrics->tmMaxCharWidth = m.maxCharWidth;
    metrics->tmWeight = m.weight;
    metrics->tmDigitizedAspectX = dpi;
    metrics->tmDigitizedAspectY = dpi;
    metrics->tmFirstChar = 0x20;
    metrics->tmLastChar = 0xFFFC;
    metrics->tmDefaultChar = 0x1F;
    metrics->tmBreakChar = 0x20;
    metrics->tmItalic = m.italic ? 1 : 0;
    metrics->tmUnderlined = m.underline ? 1 : 0;
    metrics->tmStruckOut = m.strikeOut ? 1 : 0;
    metrics->tmPitchAndFamily = m.pitchAndFamily;
    metrics->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int *fit,
                                                   int *extents, SIZE *size)
{
    DrawLock lock(DrawMutex());
    TextDc t = FindTextDc(hdc);
    if (!t.dc || !ValidText(text, count))
        return FALSE;
    std::vector<int> widths = UnitExtents(*t.font, text, count);
    if (fit) {
        int n = 0;
        while (n < count && widths[size_t(n)] <= maxExtent)
            ++n;
        *fit = n;
    }
    // All count extents are written, however few units fit, so the caller's array needs room for
    // count entries.
    if (extents)
        std::copy(widths.begin(), widths.end(), extents);
    // The last extent is the full width; back() on an empty vector is undefined, hence the test of
    // count.
    if (size)
        *size = SIZE{count ? widths.back() : 0, t.font->Metrics().Height()};
    return TRUE;
}

extern "C" PLATFORM_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE *size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The limit of 0 has no effect, since it is compared only when fit is given.
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

extern "C" PLATFORM_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCWSTR text,
                                         UINT count, const int *dx)
{
    DrawLock lock(DrawMutex());
    TextDc t = FindTextDc(hdc);
    // The range is checked before the cast, which could otherwise turn a large count negative.
    if (!t.dc || count > INT32_MAX || !ValidText(text, int(count)))
        return FALSE;
    NoteDrawnText(hdc, POINT{x, y}, text, count);
    Canvas canvas = t.dc->GetCanvas();
    const RECT *clip = (options & ETO_CLIPPED) ? rect : nullptr;
    // Done before the text is looked at, so a call with no text still fills the rectangle.
    if ((options & ETO_OPAQUE) && rect)
        FillLogical(canvas, *rect, t.dc->BkColor(), nullptr);

    std::vector<PlacedGlyph> glyphs;
    int pen = x;
    for (const TextChar &c : DecodeText(text, int(count))) {
        int advance = t.font->Advance(c.ch);
        // The caller's spacing replaces the font's advances. It has an entry per code unit, so a
        // pair sums two: 7 and 0 advance the pen by 7.
        if (dx) {
            advance = 0;
            for (int u = 0; u < c.units; ++u)
                advance += dx[c.unit + u];
        }
        glyphs.push_back(PlacedGlyph{c.ch, pen, advance, false});
        pen += advance;
    }
    // Negative spacing can leave the pen left of x, hence min and max: x = 50 and a total of -20
    // fill 30 to 50. This must come before DrawGlyphs, or the background would cover the text.
    if (t.dc->BkMode() == OPAQUE && pen != x)
        FillLogical(canvas, RECT{std::min(x, pen), y, std::max(x, pen), y + t.font->Metrics().Height()},
                    t.dc->BkColor(), clip);
    DrawGlyphs(canvas, *t.font, y, glyphs, t.dc->TextColor(), clip);
    return TRUE;
}
