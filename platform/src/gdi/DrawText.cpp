// DrawTextW: lines at CR LF and LF, word breaks at spaces, '&' prefixes,
// tabs, alignment, and measuring with DT_CALCRECT.
#include <algorithm>

#include "gdi/Text.h"
#include "gdi/TextRecord.h"
#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

using namespace plat::gdi;

namespace {

constexpr int kTabColumns = 8;

struct LaidChar {
    char32_t ch;
    int advance;
    bool underline;  // a prefixed character
    bool drawn;      // false for an expanded tab
};

using Paragraph = std::vector<LaidChar>;

// A half-open range [begin, end) of a paragraph. It points into the paragraphs vector, so that
// vector must be complete before the first Line is made: a later push_back could move the
// paragraphs.
struct Line {
    const Paragraph *paragraph;
    size_t begin;
    size_t end;
    int width;
};

// Splits at CR LF, LF and a lone CR, or drops them on a single line.
std::vector<std::u16string> SplitParagraphs(LPCWSTR text, int count, bool singleLine)
{
    // Starts with one empty string, and each break opens another, even at the end: "a\r\n" gives
    // "a" and "", which count as two lines.
    std::vector<std::u16string> out(1);
    for (int i = 0; i < count; ++i) {
        WCHAR c = text[i];
        if (c != u'\r' && c != u'\n') {
            out.back() += c;
            continue;
        }
        if (singleLine)
            continue;
        if (c == u'\r' && i + 1 < count && text[i + 1] == u'\n')
            ++i;
        out.emplace_back();
    }
    return out;
}

// "&x" underlines x, "&&" is one '&', and a final '&' shows nothing.
std::u16string StripPrefixes(const std::u16string &text, std::vector<bool> *underline)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        bool prefix = text[i] == u'&';
        if (prefix && i + 1 == text.size())
            break;
        if (prefix)
            ++i;
        out += text[i];
        // One flag per UTF-16 unit kept, in step with `out`, because Lay looks them up by unit.
        // "a&&b" gives three units, none underlined.
        underline->push_back(prefix && text[i] != u'&');
    }
    return out;
}

Paragraph Lay(const std::u16string &raw, UINT format, const RealizedFont &font)
{
    std::vector<bool> underline;
    std::u16string text = raw;
    if (format & DT_NOPREFIX)
        underline.assign(text.size(), false);
    else
        text = StripPrefixes(raw, &underline);
    int tab = kTabColumns * font.Metrics().aveCharWidth;
    Paragraph out;
    int x = 0;
    for (const TextChar &c : DecodeText(text.data(), int(text.size()))) {
        LaidChar laid{c.ch, 0, underline[size_t(c.unit)], true};
        if (c.ch == U'\t' && (format & DT_EXPANDTABS)) {
            // Advances to the next stop, or a full tab when already on one: with stops every 56
            // pixels, x = 60 gives 56 - 4 = 52. Stops count from the paragraph's start, before any
            // wrapping. The test on `tab` keeps the remainder from dividing by zero.
            laid.advance = tab > 0 ? tab - x % tab : 0;
            laid.drawn = false;
        } else {
            laid.advance = font.Advance(c.ch);
        }
        x += laid.advance;
        out.push_back(laid);
    }
    return out;
}

int Width(const Paragraph &p, size_t begin, size_t end)
{
    int w = 0;
    for (size_t i = begin; i < end; ++i)
        w += p[i].advance;
    return w;
}

size_t SkipSpaces(const Paragraph &p, size_t i)
{
    while (i < p.size() && p[i].ch == U' ')
        ++i;
    return i;
}

// Greedy breaking at spaces; the spaces at a break are dropped, and a word
// wider than the line stays whole.
void Wrap(const Paragraph &p, int maxWidth, std::vector<Line> *lines)
{
    size_t start = 0;
    while (true) {
        size_t breakAt = start;  // end of the line at the last space run seen
        size_t resume = start;
        int width = 0;
        size_t i = start;
        for (; i < p.size(); ++i) {
            if (p[i].ch == U' ' && (i == start || p[i - 1].ch != U' ')) {
                breakAt = i;
                resume = SkipSpaces(p, i);
            }
            width += p[i].advance;
            // Spaces may overhang the width; only another character forces a break. With 10-pixel
            // characters and a width of 35, "aa bb" overflows at the first b (40), so the line is
            // "aa" and the next starts at that b.
            if (width > maxWidth && p[i].ch != U' ')
                break;
        }
        if (i == p.size()) {
            lines->push_back(Line{&p, start, p.size(), Width(p, start, p.size())});
            return;
        }
        // Also true when the only break seen is a leading run of spaces, which then stays on the
        // line with its word. p[i] is not a space here, so breakAt ends past start and the loop
        // moves on.
        if (breakAt == start) {
            // Nothing fits before the first break: the word goes whole.
            breakAt = i;
            while (breakAt < p.size() && p[breakAt].ch != U' ')
                ++breakAt;
            resume = SkipSpaces(p, breakAt);
        }
        lines->push_back(Line{&p, start, breakAt, Width(p, start, breakAt)});
        if (resume >= p.size())
            return;
        start = resume;
    }
}

// The lines as a person reads them: prefixes gone, one CR LF between lines.
std::u16string ShownText(const std::vector<Line> &lines)
{
    std::u16string text;
    for (const Line &line : lines) {
        if (&line != &lines.front())
            text += u"\r\n";
        for (size_t i = line.begin; i < line.end; ++i)
            plat::AppendCodePoint(text, (*line.paragraph)[i].ch);
    }
    return text;
}

int LineX(const RECT &rect, int width, UINT format)
{
    // A line wider than the rectangle overhangs both sides: 0 to 100 with width 140 gives x = -20.
    if (format & DT_CENTER)
        return rect.left + (rect.right - rect.left - width) / 2;
    if (format & DT_RIGHT)
        return rect.right - width;
    return rect.left;
}

void DrawTextLine(const DeviceContext &dc, const RealizedFont &font, const Line &line, int x, int y,
              const RECT *clip)
{
    Canvas canvas = dc.GetCanvas();
    if (dc.BkMode() == OPAQUE && line.width > 0)
        FillLogical(canvas, RECT{x, y, x + line.width, y + font.Metrics().Height()}, dc.BkColor(), clip);
    std::vector<PlacedGlyph> glyphs;
    int pen = x;
    for (size_t i = line.begin; i < line.end; ++i) {
        const LaidChar &c = (*line.paragraph)[i];
        if (c.drawn)
            glyphs.push_back(PlacedGlyph{c.ch, pen, c.advance, c.underline});
        // An expanded tab adds no glyph but still moves the pen.
        pen += c.advance;
    }
    DrawGlyphs(canvas, font, y, glyphs, dc.TextColor(), clip);
}

}  // namespace

// Returns the text's height in pixels, measured or drawn, and 0 on failure. Text passes through
// SplitParagraphs, Lay and, for DT_WORDBREAK, Wrap before the two modes part, so measuring and
// drawing agree on the lines.
extern "C" PLATFORM_API int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT *rect, UINT format)
{
    // Held to the end: FindDeviceContext requires it, and the DC is read until the last line is
    // drawn.
    DrawLock lock(DrawMutex());
    auto dc = FindDeviceContext(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Null text is accepted only with a count of 0; a negative count needs a string lstrlenW can
    // measure.
    if (!rect || (!text && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto font = FontOf(*dc);
    if (!font)
        return 0;
    if (count < 0)
        count = lstrlenW(text);

    bool singleLine = (format & DT_SINGLELINE) != 0;
    std::vector<Paragraph> paragraphs;
    // A zero count leaves no paragraphs, so no lines: the height is 0 and nothing is drawn.
    if (count > 0)
        for (const std::u16string &raw : SplitParagraphs(text, count, singleLine))
            paragraphs.push_back(Lay(raw, format, *font));
    std::vector<Line> lines;
    bool wrap = (format & DT_WORDBREAK) && !singleLine;
    for (const Paragraph &p : paragraphs) {
        if (wrap)
            Wrap(p, rect->right - rect->left, &lines);
        else
            lines.push_back(Line{&p, 0, p.size(), Width(p, 0, p.size())});
    }

    int lineHeight = font->Metrics().Height();
    int height = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        // When wrapping, the caller's width decided the breaks, so only the bottom moves.
        if (!wrap) {
            int widest = 0;
            for (const Line &line : lines)
                widest = std::max(widest, line.width);
            rect->right = rect->left + widest;
        }
        rect->bottom = rect->top + height;
        return height;
    }

    int y = rect->top;
    // Vertical alignment counts for single lines only: in a 40-pixel rectangle a 16-pixel line
    // starts 12 below the top.
    if (singleLine && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM))
        y = rect->bottom - lineHeight;
    const RECT *clip = (format & DT_NOCLIP) ? nullptr : rect;
    if (!lines.empty()) {
        std::u16string shown = ShownText(lines);
        // Recorded once for the whole text, at the place of the first line.
        NoteDrawnText(hdc, POINT{LineX(*rect, lines.front().width, format), y}, shown.c_str(), shown.size());
    }
    for (const Line &line : lines) {
        DrawTextLine(*dc, *font, line, LineX(*rect, line.width, format), y, clip);
        y += lineHeight;
    }
    return height;
}
