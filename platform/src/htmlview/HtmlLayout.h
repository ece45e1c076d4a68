// The page laid out for a width: its paragraphs wrapped by the EDIT's rule
// into lines of equal height, each line a row of pieces of one style.
#pragma once

#include <array>
#include <vector>

#include "htmlview/HtmlDocument.h"
#include "platform/gdi.h"

namespace plat::htmlview {

// The system font in the styles a run asks for, made once per view.
class PageFonts {
public:
    PageFonts();
    ~PageFonts();
    PageFonts(const PageFonts &) = delete;
    PageFonts &operator=(const PageFonts &) = delete;

    HFONT Of(unsigned style) const { return m_fonts[style & kAllStyles]; }

private:
    static constexpr unsigned kAllStyles = kBold | kItalic | kUnderline;
    std::array<HFONT, kAllStyles + 1> m_fonts{};
};

// Characters [start, end) of a paragraph in one style, x pixels from the
// line's left edge.
struct Piece {
    size_t paragraph = 0;
    size_t start = 0;
    size_t end = 0;
    unsigned style = 0;
    int link = -1;
    int x = 0;
    int width = 0;
};

using LaidLine = std::vector<Piece>;

// Where a link first shows: its line (-1 for nowhere) and the span of its
// pieces there.
struct LinkSpot {
    int line = -1;
    int left = 0;
    int right = 0;
};

class PageLayout {
public:
    void Build(HDC dc, const Page &page, const PageFonts &fonts, int width);

    int Count() const { return int(m_lines.size()); }
    const LaidLine &At(int line) const { return m_lines[size_t(line)]; }
    int LineHeight() const { return m_lineHeight; }

    // The link under x on the line; -1 for none.
    int LinkAt(int line, int x) const;
    // The span of the link's pieces on the line; false when it has none
    // there.
    bool SpanOn(int line, int link, int *left, int *right) const;
    // For each of the page's links.
    std::vector<LinkSpot> FirstSpots(size_t links) const;

private:
    void LayParagraph(HDC dc, const Page &page, size_t index, const PageFonts &fonts, int width);

    std::vector<LaidLine> m_lines;
    int m_lineHeight = 1;
};

}  // namespace plat::htmlview
