/*
 * Fits short texts into small rectangles, measuring with the DC before drawing. DrawText expands
 * tabs, decides whether the text stays on one line, and otherwise has SplitLines cut it into at
 * most three parts, which go into bands stacked in the middle of the rectangle. Plain text ends up
 * in DrawTextFit, text with emoticons in LayoutText, which looks codes up in the loaded set. Each
 * DrawText call overwrites the stored parts, band count and background that the helpers and
 * getters read; emoticons need an earlier LoadEmoticons.
 */
#include "forms/toolkit/EmoticonText.h"

#include <algorithm>

#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/EmoticonSet.h"
#include "media/ImageDispatch.h"

namespace {

constexpr WCHAR kEllipsis[] = u"...";
constexpr int kEllipsisLength = 3;
constexpr UINT kRunFlags = DT_NOPREFIX | DT_VCENTER;
constexpr UINT kCentredPlainFlags = DT_CENTER | DT_VCENTER | DT_NOCLIP | DT_NOPREFIX;
// Takes the picture's type from its file name.
constexpr MEDIA_TYPE kTypeFromName = 0xFFFF0000;

CString ExpandTabs(const CString &text)
{
    CString out(text);
    out.Replace(u"\t", u"        ");
    return out;
}

int FindBreak(const CString &text, int from = 0)
{
    for (int i = from; i + 1 < text.GetLength(); ++i)
        if (text[i] == u'\r' && text[i + 1] == u'\n')
            return i;
    return -1;
}

int Width(HDC dc, LPCWSTR chars, int count)
{
    SIZE size{};
    if (count <= 0 || !GetTextExtentPoint32W(dc, chars, count, &size))
        return 0;
    return size.cx;
}

int EllipsisWidth(HDC dc)
{
    return Width(dc, kEllipsis, kEllipsisLength);
}

// Characters from the start that fit into the width.
int FitCount(HDC dc, LPCWSTR chars, int count, int width)
{
    int fit = 0;
    // Callers subtract the room for "..." first, so a narrow rectangle can give a negative width
    // here; nothing fits then.
    if (count <= 0 || width < 0 || !GetTextExtentExPointW(dc, chars, count, width, &fit, nullptr, nullptr))
        return 0;
    return fit;
}

// The body, followed by "..." when more comes after it; when that is wider
// than width, as many of its characters as leave room for "..." (at least
// one) followed by it.
CString FitWithEllipsis(HDC dc, const CString &body, bool more, int width)
{
    CString whole = more ? body + kEllipsis : body;
    if (Width(dc, whole, whole.GetLength()) <= width)
        return whole;
    // With 100 pixels and a 12 pixel "...", the characters have to fit into 88. The minimum of one
    // character can make the result wider than width.
    int keep = std::max(FitCount(dc, body, body.GetLength(), width - EllipsisWidth(dc)), 1);
    return body.Left(keep) + kEllipsis;
}

// A CR LF that ends the text goes; every other one gets "..." before it, so
// a caption of several lines shows that it goes on.
CString MarkLineBreaks(const CString &text)
{
    CString out(text);
    int length = out.GetLength();
    if (length >= 2 && out[length - 2] == u'\r' && out[length - 1] == u'\n')
        out = out.Left(length - 2);
    // The search resumes behind the break just marked, or it would be found again forever: in "ab"
    // CR LF "cd" the break at 2 moves to 5, and the search goes on at 7.
    for (int at = FindBreak(out); at >= 0; at = FindBreak(out, at + kEllipsisLength + 2))
        out.Insert(at, kEllipsis);
    return out;
}

void DrawRun(HDC dc, const CString &text, RECT rect, UINT flags)
{
    ::DrawTextW(dc, text, text.GetLength(), &rect, flags);
}

bool StartsWithThreeBreaks(const CString &text)
{
    return text.GetLength() >= 6 && FindBreak(text) == 0 && FindBreak(text, 2) == 2 && FindBreak(text, 4) == 4;
}

}  // namespace

int Ui_DrawTextEllipsis(HDC dc, RECT *rect, LPCWSTR text, int count, UINT flags)
{
    if (!dc || !rect)
        return 0;
    int length = text ? lstrlenW(text) : 0;
    if (count < 1 || count > length)
        count = length;
    CString shown = MarkLineBreaks(ExpandTabs(CString(text ? text : u"", count)));
    shown = FitWithEllipsis(dc, shown, false, rect->right - rect->left);
    return ::DrawTextW(dc, shown, shown.GetLength(), rect, flags);
}

CEmoticonTextRenderer::CEmoticonTextRenderer() : m_cell{Ui_ScaleX(16), Ui_ScaleY(16)} {}

CEmoticonTextRenderer::~CEmoticonTextRenderer() = default;

BOOL CEmoticonTextRenderer::LoadEmoticons()
{
    m_bEnabled = Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON) != 0;
    // Switching emoticons off leaves an earlier set in place; m_bEnabled alone keeps it from being
    // used.
    if (!m_bEnabled)
        return FALSE;
    m_pSet.reset();
    auto set = std::make_unique<CEmoticonSet>();
    CString folder;
    Config_GetFolder(SETTING_FOLDER_EMOTICON, &folder);
    if (!set->Load(folder)) {
        m_bEnabled = FALSE;
        return FALSE;
    }
    SIZE frame{};
    // An unknown frame size keeps the cell as it was. A known one replaces it, undoing an earlier
    // FitCellToHeight.
    if (set->GetFrameSize(&frame))
        m_cell = frame;
    m_pSet = std::move(set);
    return TRUE;
}

bool CEmoticonTextRenderer::UsesEmoticons(BOOL emoticonsOn) const
{
    // The code lookups dereference m_pSet without a test, so the emoticon path may only be entered
    // when this is true.
    return emoticonsOn && m_bEnabled && m_pSet;
}

bool CEmoticonTextRenderer::KeepsFirstLine(const CString &text) const
{
    // Three breaks at the start would leave the first two bands empty, so such a text is kept to
    // one line, where only "..." appears.
    return Ui_IsPortrait() || m_bSingleLine || StartsWithThreeBreaks(text);
}

BOOL CEmoticonTextRenderer::DrawText(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, UINT flags,
                                     BOOL emoticonsOn, COLORREF background, BOOL singleLine)
{
    m_bSingleLine = singleLine;
    m_background = background;
    RECT rect{left, top, right, bottom};
    CString shown = ExpandTabs(CString(text ? text : u""));
    m_bCut = KeepsFirstLine(shown);
    // A cut text is never split, so without this the getters would still give the parts of the
    // previous text.
    m_strLine1.Empty();
    m_strLine2.Empty();
    m_strRest.Empty();
    m_nLines = 1;
    // A centred plain text gets fixed flags and loses the caller's others; any other keeps them,
    // with DT_NOPREFIX added so that "&" is drawn as it is.
    if (UsesEmoticons(emoticonsOn))
        DrawEmoticonText(dc, rect, shown, flags);
    else
        DrawPlainText(dc, rect, shown, (flags & DT_CENTER) ? kCentredPlainFlags : flags | DT_NOPREFIX);
    return TRUE;
}

RECT CEmoticonTextRenderer::Band(const RECT &rect, int firstEighth, int lastEighth)
{
    // Bands start at the rectangle's own left edge, never at a centred one.
    int height = rect.bottom - rect.top;
    // Multiplying before dividing keeps the precision, and bands that meet at the same eighth
    // share an edge: at a height of 80, eighths 2 to 4 give 20 to 40 and 4 to 6 give 40 to 60.
    return RECT{rect.left, rect.top + height * firstEighth / 8, rect.right, rect.top + height * lastEighth / 8};
}

CEmoticonTextRenderer::LINE_PART CEmoticonTextRenderer::GetNextLine(HDC dc, const CString &text, int *pos,
                                                                    int width, bool emoticons) const
{
    int start = *pos;
    int lineBreak = FindBreak(text, start);
    int end = lineBreak >= 0 ? lineBreak : text.GetLength();
    LPCWSTR chars = text;
    int take = 0;
    if (!emoticons) {
        take = FitCount(dc, chars + start, end - start, width);
    } else {
        // Each character on its own and each code as one cell: the line
        // ends before what reaches the width.
        int x = 0;
        while (start + take < end) {
            int codeLength = 1;
            // The search stops at end, so a code can't reach across a line break.
            int index = m_pSet->MatchCode(chars + start + take, end - start - take, &codeLength);
            int step = index >= 0 ? m_cell.cx : Width(dc, chars + start + take, 1);
            if (index < 0 || codeLength < 1)
                codeLength = 1;
            // Reaching the width exactly already ends the line: with a width of 32 and cells of
            // 16, the second emoticon goes to the next line.
            if (x + step >= width)
                break;
            x += step;
            take += codeLength;
        }
    }
    // Every line takes something, or the split would never end.
    if (take == 0 && end > start)
        take = 1;
    LINE_PART part{text.Mid(start, take), false};
    *pos = start + take;
    // A break right behind the taken characters is consumed with them, so the next line doesn't
    // start with it and come out empty.
    if (*pos == lineBreak) {
        *pos += 2;
        part.endedAtBreak = true;
    }
    return part;
}

void CEmoticonTextRenderer::SplitLines(HDC dc, const CString &text, int width, bool emoticons)
{
    // A line break that ends a line makes another line, even with nothing
    // behind it.
    int pos = 0;
    LINE_PART line1 = GetNextLine(dc, text, &pos, width, emoticons);
    m_strLine1 = line1.text;
    m_nLines = 1;
    if (!line1.endedAtBreak && pos >= text.GetLength())
        return;
    LINE_PART line2 = GetNextLine(dc, text, &pos, width, emoticons);
    m_strLine2 = line2.text;
    m_nLines = 2;
    if (!line2.endedAtBreak && pos >= text.GetLength())
        return;
    // The rest is stored unsplit, breaks included; the drawing shows its first line and adds "..."
    // for what is left out.
    m_strRest = text.Mid(pos);
    m_nLines = 3;
}

void CEmoticonTextRenderer::DrawPlainText(HDC dc, const RECT &rect, const CString &text, UINT flags)
{
    if (m_bCut) {
        DrawTextFit(dc, rect, text, flags);
        return;
    }
    SplitLines(dc, text, rect.right - rect.left, false);
    UINT bandFlags = flags & ~UINT(DT_CENTER | DT_VCENTER);
    switch (m_nLines) {
    case 1:
        DrawTextFit(dc, rect, m_strLine1, flags);
        break;
    // Each band takes a quarter of the height. Two use eighths 2 to 6 and three use 1 to 7, which
    // centres the block either way.
    case 2:
        DrawTextFit(dc, Band(rect, 2, 4), m_strLine1, bandFlags);
        DrawTextFit(dc, Band(rect, 4, 6), m_strLine2, bandFlags);
        break;
    default:
        DrawTextFit(dc, Band(rect, 1, 3), m_strLine1, bandFlags);
        DrawTextFit(dc, Band(rect, 3, 5), m_strLine2, bandFlags);
        DrawTextFit(dc, Band(rect, 5, 7), m_strRest, bandFlags);
        break;
    }
}

void CEmoticonTextRenderer::DrawEmoticonText(HDC dc, const RECT &rect, const CString &text, UINT flags)
{
    if (!m_bCut)
        SplitLines(dc, text, rect.right - rect.left, true);
    if (m_bCut || m_nLines == 1) {
        const CString &line = m_bCut ? text : m_strLine1;
        RECT shown = rect;
        // A first walk without drawing gives the width, and half of the free space moves the left
        // edge: 120 of 200 pixels used gives 40.
        if (flags & DT_CENTER)
            shown.left += (rect.right - rect.left - LayoutText(dc, rect, line, false)) / 2;
        LayoutText(dc, shown, line, true);
        return;
    }
    if (m_nLines == 2) {
        LayoutText(dc, Band(rect, 2, 4), m_strLine1, true);
        LayoutText(dc, Band(rect, 4, 6), m_strLine2, true);
        return;
    }
    LayoutText(dc, Band(rect, 1, 3), m_strLine1, true);
    LayoutText(dc, Band(rect, 3, 5), m_strLine2, true);
    LayoutText(dc, Band(rect, 5, 7), m_strRest, true);
}

void CEmoticonTextRenderer::DrawTextFit(HDC dc, const RECT &rect, const CString &text, UINT flags)
{
    CString line = ExpandTabs(text);
    int lineBreak = FindBreak(line);
    if (lineBreak >= 0)
        line = line.Left(lineBreak);
    line = FitWithEllipsis(dc, line, lineBreak >= 0, rect.right - rect.left);
    DrawRun(dc, line, rect, flags);
}

int CEmoticonTextRenderer::LayoutText(HDC dc, const RECT &rect, const CString &text, bool draw)
{
    int reserved = EllipsisWidth(dc);
    int lineBreak = FindBreak(text);
    CString line = lineBreak >= 0 ? text.Left(lineBreak) : text;
    // A first line with more behind it leaves room for the "..." that says so.
    int right = lineBreak >= 0 ? rect.right - reserved : rect.right;
    LPCWSTR chars = line;
    int length = line.GetLength();
    int x = rect.left;
    int i = 0;
    while (i < length) {
        int codeLength = 0;
        int index = m_pSet->MatchCode(chars + i, length - i, &codeLength);
        if (index >= 0 && codeLength > 0) {
            // An emoticon needs its cell and room for "..." behind it, even as the last thing on
            // the line. With 40 pixels, a 16 pixel cell and a 12 pixel "...", the second one finds
            // 12 left and gives way to "..."; the width is then 28.
            if (rect.right - reserved - x < m_cell.cx) {
                if (draw)
                    DrawRun(dc, kEllipsis, RECT{x, rect.top, rect.right, rect.bottom}, DT_VCENTER);
                return x + reserved - rect.left;
            }
            if (draw)
                DrawEmoticon(dc, rect, x, index);
            x += m_cell.cx;
            i += codeLength;
            continue;
        }
        int end = i + 1;
        // Plain characters are gathered up to the next code, so that a run is measured and drawn
        // in one piece.
        while (end < length && m_pSet->MatchCode(chars + end, length - end, &codeLength) < 0)
            ++end;
        int runWidth = Width(dc, chars + i, end - i);
        if (x + runWidth > right)
            return DrawLineWithEllipsis(dc, rect, x, chars + i, end - i, reserved, draw) - rect.left;
        if (draw)
            DrawRun(dc, CString(chars + i, end - i), RECT{x, rect.top, rect.right, rect.bottom}, kRunFlags);
        x += runWidth;
        i = end;
    }
    // Whatever the walk placed ended before the reduced right edge, so the "..." fits behind it.
    if (lineBreak >= 0) {
        if (draw)
            DrawRun(dc, kEllipsis, RECT{x, rect.top, rect.right, rect.bottom}, kRunFlags);
        x += reserved;
    }
    return x - rect.left;
}

int CEmoticonTextRenderer::DrawLineWithEllipsis(HDC dc, const RECT &rect, int x, LPCWSTR run, int length,
                                                int reserved, bool draw)
{
    // The room can be too small for a single character once emoticons fill the line; then just
    // "..." follows them.
    int keep = FitCount(dc, run, length, rect.right - reserved - x);
    // A line shows at least its first character.
    if (keep == 0 && x == rect.left)
        keep = 1;
    CString shown = CString(run, keep) + kEllipsis;
    if (draw)
        DrawRun(dc, shown, RECT{x, rect.top, rect.right, rect.bottom}, kRunFlags);
    return x + Width(dc, shown, shown.GetLength());
}

void CEmoticonTextRenderer::DrawEmoticon(HDC dc, const RECT &line, int x, int index)
{
    if (index < 0 || index >= m_pSet->GetCount())
        return;
    int top = line.top + (line.bottom - line.top - m_cell.cy) / 2;
    SIZE size = m_cell;
    // The picture is decoded anew on each draw. size is read again after the call, so the cell
    // below follows what the decoder left in it. A failed picture leaves a gap, as LayoutText
    // advances by the cell in any case.
    DibPtr picture(Image_DecodeFile(m_pSet->GetPicturePath(index), &size, kTypeFromName, m_background));
    if (!picture)
        return;
    RECT cell{x, top, x + size.cx, top + size.cy};
    Dib_Draw(dc, &cell, picture.get());
}
