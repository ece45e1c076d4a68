// Short texts drawn into a small rectangle: CEmoticonTextRenderer shows a
// slide text on one line or in up to three bands, emoticon codes as their
// pictures, cut with "..." where it does not fit; Ui_DrawTextEllipsis draws
// any caption on one line with the same tab and ellipsis rules.
#pragma once

#include <memory>

#include "core/text/CString.h"
#include "platform/windows.h"

class CEmoticonSet;

// The one-line caption: tabs become eight blanks, a CR LF ending the text is
// dropped and every other one gets "..." before it; a text wider than the
// rectangle is cut to the characters that leave room for "...", at least
// one. count below 1 takes the whole text. DrawText's result, with the
// caller's flags (DT_CALCRECT too).
int Ui_DrawTextEllipsis(HDC dc, RECT *rect, LPCWSTR text, int count, UINT flags);

class CEmoticonTextRenderer {
public:
    CEmoticonTextRenderer();
    virtual ~CEmoticonTextRenderer();
    CEmoticonTextRenderer(const CEmoticonTextRenderer &) = delete;
    CEmoticonTextRenderer &operator=(const CEmoticonTextRenderer &) = delete;

    // 1 when emoticons can be drawn: SupportEmoticon is on and the set of
    // the emoticon folder loaded; its frame size becomes the cell size.
    BOOL LoadEmoticons();
    // Draws the text into the rectangle; 1. Of flags only DT_CENTER counts
    // for the layout; background is the colour pictures are decoded on.
    // singleLine keeps a text of several lines to its first one.
    BOOL DrawText(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, UINT flags, BOOL emoticonsOn,
                  COLORREF background, BOOL singleLine);

    // A row lower than the cell squeezes the cell to a square of its height,
    // so that pictures stay inside their row.
    void FitCellToHeight(int height)
    {
        if (height > 0 && height < m_cell.cy)
            m_cell = SIZE{height, height};
    }

    BOOL IsEnabled() const { return m_bEnabled; }
    SIZE GetCellSize() const { return m_cell; }
    // The parts of the text last laid out in bands, and whether it was kept
    // to its first line.
    const CString &GetLine1() const { return m_strLine1; }
    const CString &GetLine2() const { return m_strLine2; }
    const CString &GetRest() const { return m_strRest; }
    BOOL IsCut() const { return m_bCut; }
    // 1, 2 or 3 bands; 1 also for a text kept to its first line.
    int GetLineCount() const { return m_nLines; }

private:
    // A piece of the text: its characters, and whether a line break ended it
    // (that break counts as the start of another line).
    struct LINE_PART {
        CString text;
        bool endedAtBreak;
    };

    bool UsesEmoticons(BOOL emoticonsOn) const;
    bool KeepsFirstLine(const CString &text) const;
    // Fills line 1, line 2 and the rest and counts the bands they need.
    void SplitLines(HDC dc, const CString &text, int width, bool emoticons);
    LINE_PART GetNextLine(HDC dc, const CString &text, int *pos, int width, bool emoticons) const;
    void DrawPlainText(HDC dc, const RECT &rect, const CString &text, UINT flags);
    void DrawEmoticonText(HDC dc, const RECT &rect, const CString &text, UINT flags);
    void DrawTextFit(HDC dc, const RECT &rect, const CString &text, UINT flags);
    // The walk of one line with emoticons: measures it, and draws it as it
    // goes when draw is set; the width covered.
    int LayoutText(HDC dc, const RECT &rect, const CString &text, bool draw);
    // The part of the run that fits before the right edge, then "..."; the
    // x reached.
    int DrawLineWithEllipsis(HDC dc, const RECT &rect, int x, LPCWSTR run, int length, int reserved, bool draw);
    void DrawEmoticon(HDC dc, const RECT &line, int x, int index);
    // The band between two eighths of the rectangle's height.
    static RECT Band(const RECT &rect, int firstEighth, int lastEighth);

    std::unique_ptr<CEmoticonSet> m_pSet;
    SIZE m_cell;
    BOOL m_bEnabled = FALSE;
    CString m_strLine1;
    CString m_strLine2;
    CString m_strRest;
    BOOL m_bCut = FALSE;
    int m_nLines = 1;
    BOOL m_bSingleLine = FALSE;
    COLORREF m_background = 0xFFFFFF;
};
