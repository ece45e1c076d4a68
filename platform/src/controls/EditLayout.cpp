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

size_t ParagraphEnd(std::u16string_view shown, size_t from)
{
    while (from < shown.size() && !IsBreak(shown[from]))
        ++from;
    return from;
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
    m_lines.clear();
    if (!multiline) {
        m_lines.push_back(Line{0, shown.size(), shown.size()});
        return;
    }
    FitCount fit = [&](size_t from, size_t count, int room) {
        int fitted = 0;
        GetTextExtentExPointW(dc, shown.data() + from, int(count), room, &fitted, nullptr, nullptr);
        return size_t(fitted);
    };
    size_t pos = 0;
    for (;;) {
        size_t paragraphEnd = ParagraphEnd(shown, pos);
        size_t start = pos;
        for (size_t end = WrapEnd(shown, start, paragraphEnd, width, fit); end < paragraphEnd;
             end = WrapEnd(shown, start, paragraphEnd, width, fit)) {
            m_lines.push_back(Line{start, end - start, end});
            start = end;
        }
        size_t next = PastBreak(shown, paragraphEnd);
        m_lines.push_back(Line{start, paragraphEnd - start, next});
        if (paragraphEnd >= shown.size())
            return;
        pos = next;
    }
}

// The line ends after the run of blanks holding the last blank among the
// characters that fit (the first that does not may be it, since blanks at
// the end hang and are not counted), else after the last character that
// fits, and never before one character.
size_t WrapEnd(std::u16string_view text, size_t start, size_t end, int width, const FitCount &fit)
{
    const size_t remaining = end - start;
    if (remaining == 0)
        return end;
    // A long paragraph is measured a piece at a time, so each line costs
    // about its own length.
    size_t piece = std::min<size_t>(remaining, 64);
    size_t fitted = 0;
    for (;;) {
        fitted = fit(start, piece, width);
        if (fitted < piece || piece == remaining)
            break;
        piece = std::min(remaining, piece * 2);
    }
    if (fitted >= remaining)
        return end;
    for (size_t blank = start + fitted + 1; blank-- > start;) {
        if (!IsBlank(text[blank]))
            continue;
        size_t next = blank + 1;
        while (next < end && IsBlank(text[next]))
            ++next;
        return next;
    }
    size_t cut = start + std::max<size_t>(fitted, 1);
    if (cut - start > 1 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;
    return cut;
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
