// The EDIT's line table: the shown text cut at its breaks and, when it is
// multi-line, wrapped at the width with the control's font.
#include <algorithm>

#include "controls/Controls.h"
#include "controls/Edit.h"

namespace plat::controls::edit {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// CR LF goes as one break.
size_t PastBreak(std::u16string_view shown, size_t at)
{
    if (at >= shown.size())
        return at;
    return shown[at] == u'\r' && at + 1 < shown.size() && shown[at + 1] == u'\n' ? at + 2 : at + 1;
}

// A paragraph's end decides its last line: past the break, and past the LF
// a CR may take with it.
size_t BreakReach(std::u16string_view text, size_t at)
{
    return at < text.size() && text[at] == u'\r' ? at + 2 : at + 1;
}

bool EndsParagraph(std::u16string_view text, size_t at, size_t end)
{
    return at >= end || IsBreak(text[at]);
}

FitCount MeasuredIn(HDC dc, std::u16string_view shown)
{
    return [dc, shown](size_t from, size_t count, int room) {
        int fitted = 0;
        GetTextExtentExPointW(dc, shown.data() + from, int(count), room, &fitted, nullptr, nullptr);
        return size_t(fitted);
    };
}

Line LineFrom(std::u16string_view shown, size_t start, int width, const FitCount &fit)
{
    Wrap wrap = WrapLine(shown, start, shown.size(), width, fit);
    return Line{start, wrap.end - start, wrap.lastOfParagraph ? PastBreak(shown, wrap.end) : wrap.end, wrap.reach};
}

bool EndsText(const Line &line, std::u16string_view shown)
{
    return line.start + line.length == shown.size();
}

}  // namespace

int SideMargin(HDC dc)
{
    return Scaled(dc, 2);
}

void EditLayout::Build(HDC dc, std::u16string_view shown, int width, bool multiline)
{
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    m_lineHeight = std::max(int(metrics.tmHeight), 1);
    m_width = width;
    m_multiline = multiline;
    m_lines.clear();
    if (!multiline) {
        m_lines.push_back(Line{0, shown.size(), shown.size(), shown.size() + 1});
        return;
    }
    FitCount fit = MeasuredIn(dc, shown);
    for (size_t pos = 0;; pos = m_lines.back().next) {
        m_lines.push_back(LineFrom(shown, pos, width, fit));
        if (EndsText(m_lines.back(), shown))
            return;
    }
}

void EditLayout::Replace(HDC dc, std::u16string_view shown, int width, bool multiline, size_t at, size_t removed,
                         size_t inserted)
{
    if (!multiline || !m_multiline || width != m_width) {
        Build(dc, shown, width, multiline);
        return;
    }
    // Every line before the first whose wrap read the changed text stays;
    // the reaches only grow down the text.
    size_t first = size_t(LineOf(at));
    while (first > 0 && m_lines[first - 1].reach > at)
        --first;
    const size_t changeEnd = at + inserted;
    FitCount fit = MeasuredIn(dc, shown);
    std::vector<Line> laid;
    size_t resume = m_lines.size();
    for (size_t pos = m_lines[first].start, old = first;; pos = laid.back().next) {
        // Past the change the text is the old one moved along: a line that
        // starts where an old one did goes on as the old ones did.
        if (pos >= changeEnd) {
            const size_t was = pos - inserted + removed;
            while (old < m_lines.size() && m_lines[old].start < was)
                ++old;
            if (old < m_lines.size() && m_lines[old].start == was) {
                resume = old;
                break;
            }
        }
        laid.push_back(LineFrom(shown, pos, width, fit));
        if (EndsText(laid.back(), shown))
            break;
    }
    for (size_t i = resume; i < m_lines.size(); ++i) {
        Line &line = m_lines[i];
        line.start = line.start + inserted - removed;
        line.next = line.next + inserted - removed;
        line.reach = line.reach + inserted - removed;
    }
    const auto from = m_lines.begin() + std::ptrdiff_t(first);
    const size_t kept = std::min(laid.size(), resume - first);
    std::copy_n(laid.begin(), kept, from);
    if (laid.size() > kept)
        m_lines.insert(from + std::ptrdiff_t(kept), laid.begin() + std::ptrdiff_t(kept), laid.end());
    else
        m_lines.erase(from + std::ptrdiff_t(kept), m_lines.begin() + std::ptrdiff_t(resume));
}

// The line ends after the run of blanks holding the last blank among the
// characters that fit (the first that does not may be it, since blanks at
// the end hang and are not counted), else after the last character that
// fits, and never before one character.
Wrap WrapLine(std::u16string_view text, size_t start, size_t end, int width, const FitCount &fit)
{
    // A long paragraph is measured a piece at a time, and its end looked
    // for only as far as the pieces go, so each line costs about its own
    // length. A piece never ends inside a surrogate pair.
    size_t scanned = start;  // no break in text[start, scanned)
    size_t fitted = 0;
    for (size_t piece = 64;; piece *= 2) {
        size_t window = std::min(end, start + piece);
        if (window < end && IsHighSurrogate(text[window - 1]))
            ++window;
        while (scanned < window && !IsBreak(text[scanned]))
            ++scanned;
        const bool wholeParagraph = scanned < window || scanned == end;
        const size_t count = scanned - start;
        fitted = count ? fit(start, count, width) : 0;
        if (fitted >= count && wholeParagraph)
            return Wrap{scanned, BreakReach(text, scanned), true};
        if (fitted < count)
            break;
    }
    // text[over] is the first character that does not fit.
    const size_t over = start + fitted;
    const size_t overReach = over + (IsHighSurrogate(text[over]) ? 2 : 1);
    auto wrapAt = [&](size_t lineEnd) {
        const bool last = EndsParagraph(text, lineEnd, end);
        return Wrap{lineEnd, std::max(overReach, last ? BreakReach(text, lineEnd) : lineEnd + 1), last};
    };
    for (size_t blank = over + 1; blank-- > start;) {
        if (!IsBlank(text[blank]))
            continue;
        size_t next = blank + 1;
        while (next < end && IsBlank(text[next]))
            ++next;
        return wrapAt(next);
    }
    size_t cut = start + std::max<size_t>(fitted, 1);
    if (cut - start > 1 && IsHighSurrogate(text[cut - 1]))
        --cut;
    return wrapAt(cut);
}

size_t WrapEnd(std::u16string_view text, size_t start, size_t end, int width, const FitCount &fit)
{
    return WrapLine(text, start, end, width, fit).end;
}

int EditLayout::LineOf(size_t pos) const
{
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), pos,
                                  [](size_t p, const Line &line) { return p < line.start; });
    return int(after - m_lines.begin()) - 1;
}

int EditLayout::Span(HDC dc, std::u16string_view shown, size_t from, size_t to)
{
    if (to <= from)
        return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.data() + from, int(to - from), &size);
    return size.cx;
}

size_t EditLayout::Nearest(HDC dc, std::u16string_view shown, size_t from, size_t end, int x)
{
    if (x <= 0 || end <= from)
        return from;
    std::vector<int> extents(end - from);
    GetTextExtentExPointW(dc, shown.data() + from, int(end - from), 0, nullptr,
                          extents.data(), nullptr);
    int left = 0;
    for (size_t i = 0; i < extents.size(); ++i) {
        if (2 * x < left + extents[i])
            return from + i;
        left = extents[i];
    }
    return end;
}

}  // namespace plat::controls::edit
