/*
 * Turns a page's paragraphs into wrapped lines of placed pieces and answers where links lie on
 * them. Build first takes one line height from the tallest style, then lays the paragraphs in
 * order. Fitting and placing both cut the text at run borders through ForEachStretch, so text is
 * measured in the font of its own style. The queries read the lines the last Build left, so a
 * changed page or width needs a new Build before they are asked.
 */
#include "htmlview/HtmlLayout.h"

#include <algorithm>

#include "controls/Edit.h"

namespace plat::htmlview {

namespace {

// The run holding character `at`, which must lie in the text.
size_t RunIndexAt(const Paragraph &paragraph, size_t at)
{
    // Finds the first run starting past `at`; the one before it holds the character. With starts
    // 0, 5 and 9, position 5 gives run 1. The runs must be sorted and the first must start at 0,
    // or the subtraction wraps around. Of runs with equal starts the last is taken, so empty runs
    // are passed over.
    auto after = std::upper_bound(paragraph.runs.begin(), paragraph.runs.end(), at,
                                  [](size_t pos, const Run &run) { return pos < run.start; });
    return size_t(after - paragraph.runs.begin()) - 1;
}

size_t RunEnd(const Paragraph &paragraph, size_t run)
{
    return run + 1 < paragraph.runs.size() ? paragraph.runs[run + 1].start : paragraph.text.size();
}

// Calls piece(run, from, to) for each stretch of one run in [from, to).
template <class Each>
void ForEachStretch(const Paragraph &paragraph, size_t from, size_t to, Each piece)
{
    while (from < to) {
        size_t run = RunIndexAt(paragraph, from);
        size_t end = std::min(RunEnd(paragraph, run), to);
        piece(paragraph.runs[run], from, end);
        from = end;
    }
}

SIZE Extent(HDC dc, const std::u16string &text, size_t from, size_t to, int room, int *fit)
{
    SIZE size{};
    // The size is that of the whole stretch even when fewer characters fit; with a null `fit` the
    // room is ignored.
    GetTextExtentExPointW(dc, text.data() + from, int(to - from), room, fit, nullptr, &size);
    return size;
}

}  // namespace

PageFonts::PageFonts()
{
    LOGFONTW system{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof system, &system);
    // The index is the style bits themselves, so bold and underline together are font 5.
    for (unsigned style = 0; style < m_fonts.size(); ++style) {
        LOGFONTW lf = system;
        lf.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style & kItalic) ? 1 : 0;
        lf.lfUnderline = (style & kUnderline) ? 1 : 0;
        m_fonts[style] = CreateFontIndirectW(&lf);
    }
}

PageFonts::~PageFonts()
{
    for (HFONT font : m_fonts)
        if (font)
            DeleteObject(font);
}

void PageLayout::Build(HDC dc, const Page &page, const PageFonts &fonts, int width)
{
    HGDIOBJ old = SelectObject(dc, fonts.Of(0));
    // Starts at 1 so that the height can be divided by even if no metrics come back.
    m_lineHeight = 1;
    for (unsigned style = 0; style <= (kBold | kItalic | kUnderline); ++style) {
        SelectObject(dc, fonts.Of(style));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        m_lineHeight = std::max(m_lineHeight, int(metrics.tmHeight));
    }
    m_lines.clear();
    for (size_t i = 0; i < page.paragraphs.size(); ++i)
        LayParagraph(dc, page, i, fonts, width);
    SelectObject(dc, old);
}

void PageLayout::LayParagraph(HDC dc, const Page &page, size_t index, const PageFonts &fonts, int width)
{
    const Paragraph &paragraph = page.paragraphs[index];
    const std::u16string &text = paragraph.text;
    // Counts how many characters fit from `from` on, across runs. With room 100 and a first run 60
    // wide, the second run gets 40; the first run that fits only in part ends the count, so
    // nothing after a gap is added.
    controls::edit::FitCount fit = [&](size_t from, size_t count, int room) {
        size_t fitted = 0;
        bool full = true;
        ForEachStretch(paragraph, from, from + count, [&](const Run &run, size_t start, size_t end) {
            if (!full)
                return;
            SelectObject(dc, fonts.Of(run.style));
            int n = 0;
            room -= Extent(dc, text, start, end, room, &n).cx;
            fitted += size_t(n);
            full = size_t(n) == end - start;
        });
        return fitted;
    };
    size_t start = 0;
    // The body runs once even for an empty paragraph, which so becomes a line without pieces and
    // keeps its height on the page. The loop ends only because WrapEnd moves past `start` while
    // text is left.
    do {
        size_t end = controls::edit::WrapEnd(text, start, text.size(), width, fit);
        LaidLine line;
        int x = 0;
        ForEachStretch(paragraph, start, end, [&](const Run &run, size_t from, size_t to) {
            SelectObject(dc, fonts.Of(run.style));
            int w = Extent(dc, text, from, to, 0, nullptr).cx;
            line.push_back(Piece{index, from, to, run.style, run.link, x, w});
            x += w;
        });
        m_lines.push_back(std::move(line));
        start = end;
    } while (start < text.size());
}

int PageLayout::LinkAt(int line, int x) const
{
    if (line < 0 || line >= Count())
        return -1;
    for (const Piece &piece : At(line))
        if (x >= piece.x && x < piece.x + piece.width)
            return piece.link;
    return -1;
}

bool PageLayout::SpanOn(int line, int link, int *left, int *right) const
{
    // A link can have several pieces on a line where its style changes; the span reaches from the
    // leftmost to the rightmost. The outputs stay untouched when the link has none.
    bool found = false;
    for (const Piece &piece : At(line)) {
        if (piece.link != link)
            continue;
        *left = found ? std::min(*left, piece.x) : piece.x;
        *right = found ? std::max(*right, piece.x + piece.width) : piece.x + piece.width;
        found = true;
    }
    return found;
}

std::vector<LinkSpot> PageLayout::FirstSpots(size_t links) const
{
    std::vector<LinkSpot> spots(links);
    for (int line = 0; line < Count(); ++line) {
        for (const Piece &piece : At(line)) {
            if (piece.link < 0 || size_t(piece.link) >= links)
                continue;
            LinkSpot &spot = spots[size_t(piece.link)];
            // A spot is filled once: SpanOn covers all the link's pieces on that line, and later
            // pieces find the line already set.
            if (spot.line < 0 && SpanOn(line, piece.link, &spot.left, &spot.right))
                spot.line = line;
        }
    }
    return spots;
}

}  // namespace plat::htmlview
