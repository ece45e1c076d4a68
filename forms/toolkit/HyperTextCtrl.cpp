// The hypertext control's text, fonts, layout, runs and painting, and the
// forms' members: creation, font, measuring and resizing.
#include "forms/toolkit/HyperTextCtrl.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/Theme.h"

namespace {

constexpr int kTabSpaces = 8;
// A text area this many pixels wide or high, or smaller, gets no lines.
constexpr int kSmallestArea = 5;
constexpr UINT kScrollIntervalMin = 50;
constexpr UINT kScrollIntervalMax = 1000;
// DT_NOPREFIX shows an ampersand as it stands; DT_VCENTER takes effect only together with
// DT_SINGLELINE.
constexpr DWORD kDrawFlags = DT_NOPREFIX | DT_VCENTER | DT_SINGLELINE;

const MSGMAP_ENTRY kHyperTextEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CHyperTextCtrl::OnSize>(WM_SIZE),
    MsgMap_Message<&CHyperTextCtrl::OnShowWindow>(WM_SHOWWINDOW),
    MsgMap_Message<&CHyperTextCtrl::OnSetText>(WM_SETTEXT),
    MsgMap_Message<&CHyperTextCtrl::OnGetText>(WM_GETTEXT),
    MsgMap_Message<&CHyperTextCtrl::OnGetTextLength>(WM_GETTEXTLENGTH),
    MsgMap_Message<&CHyperTextCtrl::OnSetFont>(WM_SETFONT),
    MsgMap_Message<&CHyperTextCtrl::OnGetFont>(WM_GETFONT),
    MsgMap_Message<&CHyperTextCtrl::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CHyperTextCtrl::OnHScroll>(WM_HSCROLL),
    MsgMap_Message<&CHyperTextCtrl::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CHyperTextCtrl::OnCaptureChanged>(WM_CAPTURECHANGED),
    MsgMap_Message<&CHyperTextCtrl::OnMouseMove>(WM_MOUSEMOVE),
    MsgMap_Message<&CHyperTextCtrl::OnLButtonDown>(WM_LBUTTONDOWN),
    MsgMap_Message<&CHyperTextCtrl::OnLButtonUp>(WM_LBUTTONUP),
    MsgMap_Message<&CHyperTextCtrl::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CHyperTextCtrl::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CHyperTextCtrl::OnGesture>(WM_GESTURE),
    MsgMap_Message<&CHyperTextCtrl::OnActivateLink>(WM_HYPERTEXT_ACTIVATE),
    MsgMap_Message<&CHyperTextCtrl::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CHyperTextCtrl::OnPaint>(WM_PAINT),
    MsgMap_Message<&CHyperTextCtrl::OnTimer>(WM_TIMER),
    MsgMap_End(),
};

bool IsBreak(WCHAR c)
{
    return c == u'\r' || c == u'\n';
}

bool IsWhite(WCHAR c)
{
    return c == u' ' || c == u'\t' || IsBreak(c);
}

int ScreenDpi(int index)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The margin left and right of the text: 2 pixels at 96 DPI.
int SideMargin()
{
    return Ui_ScaleForDpi(2, ScreenDpi(LOGPIXELSX));
}

// Gives a line without measurable characters its height, in the font selected into dc.
int SpaceHeight(HDC dc)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, u" ", 1, &size);
    return size.cy;
}

int TextWidth(HDC dc, LPCWSTR text, int count)
{
    SIZE size{};
    if (count <= 0 || !GetTextExtentPoint32W(dc, text, count, &size))
        return 0;
    return size.cx;
}

// The emoticons of a text as {position, index} records.
const EMOTICON_POSITION *PositionAt(const CGrowArray *positions, int i)
{
    return reinterpret_cast<const EMOTICON_POSITION *>(positions->GetAt(i));
}

// A break inside a word moves back behind the white space before the word;
// a break inside an emoticon's spaces to the emoticon's start.
int FindWrapPosition(const CString &text, int lineStart, int breakAt, const CGrowArray *positions, int spaces)
{
    // With an emoticon of 4 spaces at position 10, a break at 12 moves to 10. An emoticon at the
    // line's own start is passed over, since moving the break there would leave the line empty.
    for (int i = 0; positions && i < positions->GetCount(); ++i) {
        int start = PositionAt(positions, i)->position;
        if (breakAt > start && breakAt < start + spaces && start > lineStart)
            return start;
    }
    // Reading the character before the break needs breakAt to be above 0; FitLine passes at least
    // one character past the line's start.
    if (breakAt >= text.GetLength() || IsWhite(text[breakAt]) || IsWhite(text[breakAt - 1]))
        return breakAt;
    // For "one two" and a break at 5 this returns 4, the start of the second word. A word that
    // fills the line from its start has no such place and is cut at breakAt.
    for (int i = breakAt - 1; i > lineStart; --i)
        if (IsWhite(text[i - 1]))
            return i;
    return breakAt;
}

struct LINE_FIT {
    int take;     // characters of the line, its break included
    int visible;  // characters measured: the line without its break
    int width;
    int height;
};

// The next line of the text from pos at the width. The break ending a
// paragraph belongs to its line but is never measured.
LINE_FIT FitLine(HDC dc, const CString &text, int pos, int width, bool wrap, const CGrowArray *positions,
                 int spaces)
{
    int length = text.GetLength();
    // Caps the characters measured in one call; a longer paragraph goes on in a further line, even
    // without wrapping.
    int limit = std::min(length - pos, GetSystemMetrics(SM_CYSCREEN));
    int paragraph = 0;
    while (paragraph < limit && !IsBreak(text[pos + paragraph]))
        ++paragraph;
    int breakLength = 0;
    // A carriage return with a line feed counts as one break of two characters, a lone one of
    // either as one. For "ab\r\ncd" from 0 the line takes 4 characters and shows 2.
    if (paragraph < limit)
        breakLength = text[pos + paragraph] == u'\r' && pos + paragraph + 1 < length &&
                              text[pos + paragraph + 1] == u'\n'
                          ? 2
                          : 1;
    LINE_FIT fit{paragraph + breakLength, paragraph, 0, 0};
    int fitted = 0;
    SIZE size{};
    LPCWSTR chars = text;
    // An empty paragraph, or one that cannot be measured, is taken whole with the height of a
    // space, so the caller still moves forward.
    if (paragraph == 0 || !GetTextExtentExPointW(dc, chars + pos, paragraph, width, &fitted, nullptr, &size) ||
        size.cy == 0) {
        fit.height = SpaceHeight(dc);
        fit.width = TextWidth(dc, chars + pos, paragraph);
        return fit;
    }
    fit.height = size.cy;
    // The size covers the whole paragraph, however many characters fitted, so it is the line's
    // width only when the line is not cut.
    if (!wrap || fitted >= paragraph) {
        fit.width = size.cx;
        return fit;
    }
    // At least one character is taken even when the width is too small for it; otherwise the
    // callers' loops would stay at the same position. The paragraph's break is left to its last
    // line.
    int take = FindWrapPosition(text, pos, pos + std::max(fitted, 1), positions, spaces) - pos;
    fit.take = fit.visible = std::max(take, 1);
    fit.width = TextWidth(dc, chars + pos, fit.visible);
    return fit;
}

// The line's height: the text's, or the emoticons' when one starts in the
// line and they are higher.
int LineHeight(const CGrowArray *positions, int first, int last, int textHeight, int iconHeight)
{
    if (iconHeight <= textHeight || !positions)
        return textHeight;
    for (int i = 0; i < positions->GetCount(); ++i) {
        int start = PositionAt(positions, i)->position;
        if (start >= first && start <= last)
            return iconHeight;
    }
    return textHeight;
}

HINSTANCE ControlInstance()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hInstance ? global->m_hInstance : GetModuleHandleW(nullptr);
}

// The forms' font of the size; the caller deletes it.
HFONT MakeSizedFont(int pointSize)
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && global->m_pResModule)
        return global->m_pResModule->CreateFont(FONT_KIND_SIZED, FALSE, pointSize, FALSE);
    CResModule noStrings;
    return noStrings.CreateFont(FONT_KIND_SIZED, FALSE, pointSize, FALSE);
}

}  // namespace

const MSGMAP CHyperTextCtrl::s_messageMap = {&CBaseWnd::s_messageMap, kHyperTextEntries};

const MSGMAP *CHyperTextCtrl::GetMessageMap() const
{
    return &s_messageMap;
}

CHyperTextCtrl::CHyperTextCtrl() : m_bkColor(GetSysColor(COLOR_WINDOW)), m_textColor(GetSysColor(COLOR_WINDOWTEXT))
{
}

// The focus pointers lead into m_runs and m_links, so they are cleared before those are emptied.
// The memory DC goes last, after the fonts that were selected into it for the length of a scope.
CHyperTextCtrl::~CHyperTextCtrl()
{
    m_pPlayer.reset();
    m_pPositions.reset();
    StopAutoScroll();
    m_pFocusRun = nullptr;
    m_pFocusLink = nullptr;
    m_runs.clear();
    m_lines.clear();
    m_links.RemoveAll();
    m_linkFont.Reset();
    m_focusFont.Reset();
    ReleaseFont();
    m_memDc.Reset();
}

BOOL CHyperTextCtrl::Create(HWND parent, const RECT *rect, DWORD style, DWORD flags)
{
    // Stored before the window is made, because OnCreate reads it.
    m_dwFlags = flags;
    if (!parent)
        return FALSE;
    RECT area{};
    if (rect)
        area = *rect;
    else if (!::GetClientRect(parent, &area))
        return FALSE;
    return CBaseWnd::Create(HYPERTEXT_CLASS, u"", style | HTS_WRAP | HTS_SCROLLBARS, area.left, area.top,
                            area.right - area.left, area.bottom - area.top, ControlInstance(), parent, nullptr,
                            reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE));
}

HDC CHyperTextCtrl::MakeMemoryDc(HDC windowDc)
{
    return CreateCompatibleDC(windowDc);
}

BOOL CHyperTextCtrl::OnCreate()
{
    // Emoticons need both the control's flag and the user's setting. Elsewhere a null player
    // stands for no emoticons, with sizes of 0.
    if ((m_dwFlags & HTF_EMOTICONS) && Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON)) {
        QVR_Global *global = QVR_Global::PeekGlobal();
        HMODULE strings = global && global->m_pResModule ? global->m_pResModule->GetStringModule() : nullptr;
        m_pPlayer = std::make_unique<CEmoticonPlayer>(m_hWnd, strings ? strings : ControlInstance());
        m_pPositions = std::make_unique<CGrowArray>();
        m_pPositions->Init(sizeof(EMOTICON_POSITION), 0);
        // Without a set the control shows the codes as text.
        if (!m_pPlayer->Init() || !m_pPlayer->Create()) {
            // The two are dropped together, so no positions remain without a player to draw them.
            m_pPlayer.reset();
            m_pPositions.reset();
        }
    }
    HDC windowDc = GetDC(m_hWnd);
    m_memDc.Reset(MakeMemoryDc(windowDc));
    ReleaseDC(m_hWnd, windowDc);
    // Measuring and painting both go through this DC, so creation fails without it. The spacing
    // and the fonts below come after it, as the spacing is measured in it.
    if (!m_memDc)
        return FALSE;
    RecomputeEmoticonSpacing();
    return RebuildFonts();
}

// Draws nothing; OnPaint does the painting.
BOOL CHyperTextCtrl::OnDraw(HDC, PAINTSTRUCT *)
{
    return TRUE;
}

// The fallback is a stock object, which needs no deletion, and it is not stored in m_hFont, so
// ReleaseFont does not meet it.
HFONT CHyperTextCtrl::GetFont() const
{
    return m_hFont ? m_hFont : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

// Deletes the font only if SetFont made it; a font received through WM_SETFONT is merely
// forgotten. Both of them call this before they store a new font.
void CHyperTextCtrl::ReleaseFont()
{
    if (m_bOwnsFont && m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    m_bOwnsFont = FALSE;
}

// Derives the link and focus fonts from the current font, so it has to run again after each change
// of that font. Without the underline and frame styles both equal the base font.
BOOL CHyperTextCtrl::RebuildFonts()
{
    m_linkFont.Reset();
    m_focusFont.Reset();
    LOGFONTW base{};
    if (GetObjectW(GetFont(), sizeof base, &base) != int(sizeof base))
        return FALSE;
    DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    // A point is 1/72 inch: 12 points at 96 DPI give 16 pixels.
    if (m_bSizeByPoints)
        base.lfHeight = ScreenDpi(LOGPIXELSY) * m_nPointSize / 72;
    LOGFONTW link = base;
    if (style & HTS_UNDERLINE_LINKS) {
        link.lfUnderline = 1;
        link.lfCharSet = 0;
    }
    LOGFONTW focus = base;
    if (style & (HTS_UNDERLINE_FOCUS | HTS_FRAME_FOCUS)) {
        focus.lfUnderline = 1;
        focus.lfCharSet = 0;
    }
    m_linkFont.Reset(CreateFontIndirectW(&link));
    m_focusFont.Reset(CreateFontIndirectW(&focus));
    return m_linkFont && m_focusFont;
}

// The icon size set here is a number of characters, not of pixels: the layout reads it back as the
// length of the run of spaces an emoticon occupies in the text. It depends on how wide a space is
// in the font, so SetFont calls this again.
void CHyperTextCtrl::RecomputeEmoticonSpacing()
{
    if (!m_pPlayer || !m_memDc)
        return;
    SelectedObject font(m_memDc.Get(), GetFont());
    SIZE space{};
    GetTextExtentPoint32W(m_memDc.Get(), u" ", 1, &space);
    m_pPlayer->SetIconSize(Emoticon_SpacesFor(m_pPlayer->GetCellWidth(), space.cx));
}

void CHyperTextCtrl::SetFont(COLORREF textColor, COLORREF bkColor, int pointSize)
{
    m_textColor = textColor;
    m_bkColor = bkColor;
    m_nPointSize = pointSize;
    HFONT font = MakeSizedFont(pointSize);
    ReleaseFont();
    m_hFont = font;
    m_bOwnsFont = font != nullptr;
    m_bSizeByPoints = TRUE;
    // The spacing comes before the layout, which wraps and splits the text by it. The window may
    // not exist yet; then only the fonts and colours are kept.
    RecomputeEmoticonSpacing();
    RebuildFonts();
    if (IsWindow(m_hWnd))
        Relayout(IsWindowVisible(m_hWnd));
}

LRESULT CHyperTextCtrl::OnSetFont(WPARAM wParam, LPARAM lParam)
{
    // The caller's font stays the caller's.
    ReleaseFont();
    m_hFont = reinterpret_cast<HFONT>(wParam);
    RebuildFonts();
    Relayout(LOWORD(lParam) != 0);
    return 0;
}

LRESULT CHyperTextCtrl::OnGetFont(WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>(GetFont());
}

LRESULT CHyperTextCtrl::OnEraseBkgnd(WPARAM, LPARAM)
{
    return 1;
}

LRESULT CHyperTextCtrl::OnActivate(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CHyperTextCtrl::OnSize(WPARAM, LPARAM)
{
    // Showing or hiding a scroll bar inside Relayout changes the client area and sends WM_SIZE
    // again; the flag keeps that from starting a nested layout. During Resize the text is laid out
    // without a repaint.
    if (!m_bInLayout)
        Relayout(IsWindowVisible(m_hWnd) && !m_bResizing);
    return 0;
}

LRESULT CHyperTextCtrl::OnShowWindow(WPARAM wParam, LPARAM)
{
    if (wParam == 1)
        Relayout(FALSE);
    return 0;
}

// Replaces the whole content in a fixed order: tabs and emoticon codes first, then the scroll
// state, the old runs and links, the new links, the layout, and last the first focus. A null text
// counts as an empty one. When the emoticon step fails, it returns before the stored text is
// touched.
LRESULT CHyperTextCtrl::OnSetText(WPARAM, LPARAM lParam)
{
    CString text(lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
    if (!text.IsEmpty())
        text.Replace(u"\t", u"        ");
    // An empty text has no codes; it still replaces the text shown.
    if (m_pPlayer && m_pPositions && !text.IsEmpty()) {
        m_pPositions->RemoveAll();
        m_pPositions->SetCapacity(0);
        m_pPlayer->StopAnimations();
        if (!m_pPlayer->ReplaceInText(&text, m_hWnd, nullptr, m_pPositions.get(), &m_nEmoticons))
            return 1;
    } else if (m_pPositions) {
        m_pPositions->RemoveAll();
        m_nEmoticons = 0;
    }
    // The timer, offsets and percentages belong to the old text; kept, they would open the new one
    // part way down.
    StopAutoScroll();
    m_nHOffset = 0;
    m_nVOffset = 0;
    m_nVPercent = 0;
    m_nHPercent = 0;
    m_nClientHeight = 0;
    m_bSeveralLines = FALSE;
    m_bTooWide = FALSE;
    // The old links are freed below: nothing may point at them any more.
    ClearFocusLink();
    m_pFocusRun = nullptr;
    m_pFocusLink = nullptr;
    m_runs.clear();
    m_lines.clear();
    // Links are detected after the replacements, so their ranges count the same characters as the
    // emoticon positions and the lines.
    m_links.SetText(text, (m_dwFlags & HTF_DETECT_LINKS) != 0);
    // Runs before Relayout, which reads m_bTooWide when it decides whether to start the automatic
    // scrolling.
    if (!ManagesBars())
        MeasureSingleLine();
    Relayout(IsWindowVisible(m_hWnd));
    if (!Navigates())
        return 1;
    HWND self = m_hWnd;
    SetFocusLink(FindFirstOtherLinkRun(0, m_runs.size()));
    // The parent gets the link record itself, which stays valid only until the text is next
    // replaced.
    if (m_pFocusLink)
        ::SendMessageW(::GetParent(self), WM_HYPERTEXT_FOCUS, reinterpret_cast<WPARAM>(m_pFocusLink), 0);
    return 1;
}

BOOL CHyperTextCtrl::AppendLink(const CString &target, const CString &shown, int type)
{
    if (!m_links.AppendLink(target, shown, type))
        return FALSE;
    // The whole text is laid out again, as the new characters may continue the last line.
    Relayout(IsWindowVisible(m_hWnd));
    return TRUE;
}

void CHyperTextCtrl::AppendText(const CString &text)
{
    // The text goes in as given, without the tab and emoticon replacement of OnSetText, and its
    // links are detected whether or not HTF_DETECT_LINKS is set.
    m_links.AppendText(text);
    Relayout(IsWindowVisible(m_hWnd));
}

LRESULT CHyperTextCtrl::OnGetText(WPARAM wParam, LPARAM lParam)
{
    auto *buffer = reinterpret_cast<LPWSTR>(lParam);
    const CString &text = m_links.GetText();
    if (text.IsEmpty() || !buffer || wParam == 0)
        return 0;
    // wParam counts the terminator: with 10 characters held and wParam 5, 4 characters and the
    // zero are written and 4 is returned.
    int count = std::min(text.GetLength(), int(wParam) - 1);
    std::copy_n(static_cast<LPCWSTR>(text), count, buffer);
    buffer[count] = 0;
    return count;
}

LRESULT CHyperTextCtrl::OnGetTextLength(WPARAM, LPARAM)
{
    return m_links.GetText().GetLength();
}

// Decides from the window's size how a text without managed bars is shown. With a line height of
// 16, a client 32 pixels high counts as several lines; one of 31 holds a single line, and its
// width is then compared with the text's.
BOOL CHyperTextCtrl::MeasureSingleLine()
{
    if (m_bNoMeasure)
        return TRUE;
    if (!m_memDc)
        return FALSE;
    SelectedObject font(m_memDc.Get(), GetFont());
    const CString &text = m_links.GetText();
    RECT measured{};
    DrawTextW(m_memDc.Get(), text, text.GetLength(), &measured, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    int lineHeight = Gdi_GetTextHeight(m_memDc.Get(), GetFont());
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (lineHeight > 0 && client.bottom / lineHeight >= 2)
        m_bSeveralLines = TRUE;
    else
        m_bTooWide = client.right < measured.right - measured.left;
    return TRUE;
}

int CHyperTextCtrl::GetLineHeight(int first, int last, int textHeight) const
{
    return LineHeight(m_pPositions.get(), first, last, textHeight, m_pPlayer ? m_pPlayer->GetIconHeight() : 0);
}

// Runs the layout from start to end: hide the bars, break the text into lines, set the bars or
// start the automatic scrolling, then place the runs. It does nothing before the memory DC exists
// or while a layout is under way. Changes of text, font or size have to end here, because the runs
// are what gets painted.
void CHyperTextCtrl::Relayout(BOOL redraw)
{
    if (m_bInLayout || !m_memDc)
        return;
    m_bInLayout = TRUE;
    DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    bool restartable = ManagesBars() && (style & HTS_SCROLLBARS);
    // Both bars are hidden first, so the first pass measures the client area at its full size.
    if (restartable)
        ShowScrollBar(m_hWnd, SB_BOTH, FALSE);
    SelectedObject font(m_memDc.Get(), GetFont());
    // A text taller than the window is laid out once more, narrower by the
    // vertical bar that then shows.
    for (int pass = 0; pass < 2; ++pass) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        int margin = SideMargin();
        int width = client.right - 2 * margin;
        style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
        // Only the first pass may ask for another; the second lays out every line, whatever the
        // height.
        if (!LayoutLines(m_memDc.Get(), width, client.bottom, style & HTS_WRAP, restartable && pass == 0))
            break;
        ShowScrollBar(m_hWnd, SB_VERT, TRUE);
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (ManagesBars())
        SetScrollBars(client);
    else if (!m_bTooWide && m_nTotalHeight > client.bottom) {
        m_bSeveralLines = TRUE;
        StartAutoScroll();
    }
    // Comes after the bars are set, because the runs start at the scroll positions.
    BuildRuns();
    m_bInLayout = FALSE;
    if (redraw)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Lays the text out; true when it must be laid out again with the vertical
// bar shown.
bool CHyperTextCtrl::LayoutLines(HDC dc, int width, int clientHeight, bool wrap, bool restartable)
{
    m_lines.clear();
    m_nWidest = 0;
    m_nTotalHeight = 0;
    if (width <= kSmallestArea || clientHeight <= kSmallestArea)
        return false;
    const CString &text = m_links.GetText();
    int spaces = m_pPlayer ? m_pPlayer->GetIconSize() : 0;
    for (int pos = 0; pos < text.GetLength();) {
        LINE_FIT fit = FitLine(dc, text, pos, width, wrap, m_pPositions.get(), spaces);
        // The range is inclusive and contains the line's break, so the lines cover the text
        // without gaps. SplitLine gets the visible end instead, which keeps the break out of the
        // segments.
        HT_LINE line{{}, pos, pos + fit.take - 1, 0};
        line.height = GetLineHeight(line.first, line.last, fit.height);
        SplitLine(line, pos + fit.visible);
        m_nTotalHeight += line.height;
        m_nWidest = std::max(m_nWidest, fit.width);
        m_lines.push_back(std::move(line));
        pos += fit.take;
        // Stops at the first line that overflows, as the next pass clears these lines anyway.
        if (restartable && m_nTotalHeight > clientHeight)
            return true;
    }
    return false;
}

// Links become link segments; the text between them plain segments, split
// around the emoticons.
void CHyperTextCtrl::SplitLine(HT_LINE &line, int visibleEnd)
{
    // The positions follow the order of the code table, not of the text:
    // each step takes the nearest emoticon after `from`.
    auto plain = [&](int from, int to) {
        // An emoticon must take at least one space, or the loop would not get past it. With 3
        // spaces and an emoticon at 5, the range from 0 up to 20 becomes 0 to 4, 5 to 7 and 8 to
        // 19.
        int spaces = m_pPlayer ? m_pPlayer->GetIconSize() : 0;
        for (;;) {
            const EMOTICON_POSITION *next = nullptr;
            for (int i = 0; m_pPositions && i < m_pPositions->GetCount(); ++i) {
                const EMOTICON_POSITION *e = PositionAt(m_pPositions.get(), i);
                if (e->position >= from && e->position < to && (!next || e->position < next->position))
                    next = e;
            }
            if (!next)
                break;
            if (next->position > from)
                line.segments.push_back(HT_SEGMENT{from, next->position - 1, 0, 0, nullptr});
            // An emoticon's run that reaches beyond the range is cut at its end.
            int last = std::min(next->position + spaces, to) - 1;
            line.segments.push_back(HT_SEGMENT{next->position, last, next->index, 1, nullptr});
            from = last + 1;
        }
        if (from < to)
            line.segments.push_back(HT_SEGMENT{from, to - 1, 0, 0, nullptr});
    };
    int from = line.first;
    for (LIST_NODE *node = m_links.GetHead(); node && from < visibleEnd; node = node->pNext) {
        auto *link = static_cast<CHyperLink *>(node->data);
        if (link->end < from || link->start >= visibleEnd)
            continue;
        // A link that wraps is clipped to each line: one at 10 to 30 gives a line showing 20 to 39
        // the segment 20 to 30. The lines' segments share the same link pointer.
        int start = std::max(link->start, from);
        plain(from, start);
        int end = std::min(link->end + 1, visibleEnd);
        line.segments.push_back(HT_SEGMENT{start, end - 1, 0, 0, link});
        from = end;
    }
    plain(from, visibleEnd);
}

void CHyperTextCtrl::SetScrollBars(const RECT &client)
{
    DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    if ((style & HTS_SCROLLBARS) && !(style & HTS_WRAP) && m_nWidest > client.right) {
        ShowScrollBar(m_hWnd, SB_HORZ, TRUE);
        // Read again, because showing the bar sets WS_HSCROLL, which the next test looks for.
        style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    }
    if ((style & WS_HSCROLL) && m_nWidest > 0) {
        int longest = 0;
        for (const HT_LINE &line : m_lines)
            longest = std::max(longest, line.last - line.first + 1);
        // The horizontal bar counts characters, with half the longest line added as slack: 80
        // characters give a range of 120. With a client of 200 pixels and a widest line of 600,
        // the page is 40.
        int range = longest + longest / 2;
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, range,
                        UINT(range * client.right / m_nWidest), int(range * m_nHPercent * 0.01), 0};
        SetScrollInfo(m_hWnd, SB_HORZ, &info, FALSE);
    }
    if ((style & WS_VSCROLL) && !m_lines.empty() && m_nTotalHeight > 0) {
        // The vertical bar counts lines, which lets BuildRuns use its position as the first line.
        // For 40 lines, 640 pixels of text and a client of 160, the page is 10; a kept percentage
        // of 25 puts the position at 10.
        int lines = int(m_lines.size());
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, lines,
                        UINT(lines * client.bottom / m_nTotalHeight), int(lines * m_nVPercent * 0.01), 0};
        SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
    }
}

void CHyperTextCtrl::StartAutoScroll()
{
    // The interval is held between 50 and 1000 milliseconds, so a setting of 10 becomes 50.
    m_nScrollInterval = std::clamp<UINT>(Config_GetDword(SETTING_DWORD_TEXT_VSCROLL_TIMEOUT), kScrollIntervalMin,
                                         kScrollIntervalMax);
    // The timer starts at once, but OnTimer lets its ticks pass until the delay has run out from
    // this moment.
    m_dwScrollStart = GetTickCount();
    m_dwScrollDelay = Config_GetDword(SETTING_DWORD_TEXT_VSCROLL_DELAY_TIME);
    m_bAutoScrollDone = FALSE;
    m_nScrollTimer = SetTimer(HYPERTEXT_SCROLL_TIMER, m_nScrollInterval, nullptr);
}

void CHyperTextCtrl::StopAutoScroll()
{
    if (m_nScrollTimer)
        KillTimer(HYPERTEXT_SCROLL_TIMER);
    m_nScrollTimer = 0;
}

LRESULT CHyperTextCtrl::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam != HYPERTEXT_SCROLL_TIMER || !m_nScrollTimer)
        return 0;
    // The unsigned difference stays right when the tick count wraps around to 0.
    if (GetTickCount() - m_dwScrollStart < m_dwScrollDelay)
        return 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Moves one pixel a tick. The end is tested after the step, so a text of 100 pixels in a
    // client of 80 stops on the tick that brings the offset to 20.
    if (m_nTotalHeight - m_nVOffset > client.bottom)
        ++m_nVOffset;
    if (m_nTotalHeight - m_nVOffset <= client.bottom) {
        m_bAutoScrollDone = TRUE;
        StopAutoScroll();
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return 0;
}

BOOL CHyperTextCtrl::IsAutoScrollDone() const
{
    // Without a running timer there is nothing to wait for, so the answer is TRUE.
    if (ManagesBars() || !m_bSeveralLines || !m_nScrollTimer)
        return TRUE;
    return m_bAutoScrollDone;
}

// Turns the lines into runs with pixel rectangles, beginning at the scroll position. The runs hold
// copies of the segments, so they must be built again whenever the lines or the scroll position
// change.
void CHyperTextCtrl::BuildRuns()
{
    // The focus run points into m_runs, so it is given up before the rows are freed.
    ClearFocusLink();
    m_pFocusRun = nullptr;
    m_runs.clear();
    if (!m_memDc)
        return;
    DWORD style = DWORD(GetWindowLongW(m_hWnd, GWL_STYLE));
    size_t firstLine = (style & WS_VSCROLL) ? size_t(std::max(GetScrollPos(m_hWnd, SB_VERT), 0)) : 0;
    int offset = (style & WS_HSCROLL) ? std::max(GetScrollPos(m_hWnd, SB_HORZ), 0) : 0;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_nClientHeight = client.bottom;
    if (ManagesBars() && firstLine >= m_lines.size())
        return;
    HDC dc = m_memDc.Get();
    SelectedObject font(dc, GetFont());
    LPCWSTR text = m_links.GetText();
    int margin = SideMargin();
    int iconWidth = m_pPlayer ? m_pPlayer->GetCellWidth() : 0;
    int iconHeight = m_pPlayer ? m_pPlayer->GetIconHeight() : 0;
    int y = 0;
    for (size_t i = firstLine; i < m_lines.size(); ++i) {
        const HT_LINE &line = m_lines[i];
        std::vector<HT_RUN> row;
        int x = margin;
        // Horizontal scrolling drops whole characters from each line. With an offset of 5 and a
        // line starting at 40, a segment at 42 to 50 begins at 45 with 6 characters left.
        int firstVisible = line.first + offset;
        bool full = false;
        for (const HT_SEGMENT &segment : line.segments) {
            if (segment.last < firstVisible)
                continue;
            int first = std::max(segment.first, firstVisible);
            int count = segment.last - first + 1;
            // A link is measured in the link font; for other text the null object leaves the base
            // font selected.
            SelectedObject linkFont(dc, segment.link ? m_linkFont.Get() : nullptr);
            int width = TextWidth(dc, text + first, count);
            RECT rect{x, y, x + width, y + line.height};
            if (segment.isEmoticon) {
                rect.right = x + std::max(width, iconWidth);
                if (iconHeight < line.height) {
                    rect.top = y + (line.height - iconHeight) / 2;
                    rect.bottom = rect.top + iconHeight;
                }
            }
            // With managed bars a line that does not fit is left out whole, since its row has not
            // been stored yet. Without them rows below the client are kept too, because the
            // automatic scrolling brings them into view.
            if (ManagesBars() && rect.bottom > client.bottom) {
                full = true;
                break;
            }
            row.push_back(HT_RUN{segment, rect, first, count, nullptr, nullptr});
            x = rect.right;
            if (x > client.right)
                break;
        }
        if (full)
            break;
        // A line without segments adds an empty row, which keeps row i matched to line firstLine +
        // i.
        m_runs.push_back(std::move(row));
        y += line.height;
        if (ManagesBars() && y >= client.bottom)
            break;
    }
    // The chain holds pointers to runs, so it is made once the rows have stopped moving.
    ChainLinkRuns();
}

// Ties together the runs of a link that is spread over several rows. Each link run is compared
// with the link run before it; plain runs between them do not break the chain. The pointers hold
// until m_runs is next changed.
void CHyperTextCtrl::ChainLinkRuns()
{
    HT_RUN *last = nullptr;
    for (auto &row : m_runs)
        for (HT_RUN &run : row) {
            if (!run.segment.link)
                continue;
            if (last && last->segment.link == run.segment.link) {
                last->next = &run;
                run.prev = last;
            }
            last = &run;
        }
}

LRESULT CHyperTextCtrl::OnPaint(WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(m_hWnd, &ps);
    // Without the memory DC nothing is drawn, but the window is validated.
    if (!m_memDc || !windowDc) {
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and one made
    // from it would have no colours.
    BitmapHandle bitmap(CreateCompatibleBitmap(windowDc, client.right, client.bottom));
    if (bitmap) {
        // Declared after the bitmap, so it puts the old bitmap back before the new one is deleted.
        // The copy to the window has to stay inside this scope.
        SelectedObject selected(m_memDc.Get(), bitmap.Get());
        HBRUSH background = CreateSolidBrush(m_bkColor);
        FillRect(m_memDc.Get(), &client, background);
        DeleteObject(background);
        SetBkMode(m_memDc.Get(), TRANSPARENT);
        m_bPainting = TRUE;
        DrawRuns(m_memDc.Get());
        if (m_pFocusRun)
            DrawLinkRuns(m_memDc.Get(), true);
        m_bPainting = FALSE;
        BitBlt(windowDc, 0, 0, client.right, client.bottom, m_memDc.Get(), 0, 0, SRCCOPY);
    }
    EndPaint(m_hWnd, &ps);
    return 0;
}

void CHyperTextCtrl::DrawRuns(HDC dc)
{
    // Breaks show as spaces.
    CString text = m_links.GetText();
    // One character replaces one, so the runs' character positions stay valid in the copy.
    text.Replace(u"\r", u" ");
    text.Replace(u"\n", u" ");
    LPCWSTR chars = text;
    for (const auto &row : m_runs)
        for (const HT_RUN &run : row) {
            // The runs keep their layout position; the scroll offsets are taken off only here, so
            // a step of the automatic scrolling needs a repaint but no new layout.
            RECT rect{run.rect.left - m_nHOffset, run.rect.top - m_nVOffset, run.rect.right - m_nHOffset,
                      run.rect.bottom - m_nVOffset};
            if (run.segment.isEmoticon) {
                if (m_pPlayer)
                    m_pPlayer->DrawEmoticon(dc, &rect, run.segment.emoticon, m_bkColor);
                continue;
            }
            bool link = run.segment.link != nullptr;
            // Compares the link and not the run, so each part of a wrapped link shows the focus.
            bool focused = link && run.segment.link == m_pFocusLink;
            SelectedObject font(dc, link ? (focused ? m_focusFont.Get() : m_linkFont.Get()) : GetFont());
            SetTextColor(dc, link ? (focused ? m_focusColor : m_linkColor) : m_textColor);
            DrawTextW(dc, chars + run.firstChar, run.charCount, &rect, kDrawFlags);
        }
}

BOOL CHyperTextCtrl::Resize(const RECT *rect)
{
    if (!m_hWnd || !rect)
        return FALSE;
    m_bResizing = TRUE;
    // The move leads to OnSize and a new layout; m_bResizing and the last argument keep both from
    // repainting.
    MoveWindow(m_hWnd, 0, 0, rect->right - rect->left, rect->bottom - rect->top, FALSE);
    m_bResizing = FALSE;
    if (!m_pFocusLink)
        return TRUE;
    CHyperLink *link = m_pFocusLink;
    // The layout has replaced the runs, while the link record lives on in m_links, so the run is
    // looked up by its link. There is none when the link has no run in the rows now laid out.
    HT_RUN *run = FindRunOfLink(0, m_runs.size(), link);
    if (!run)
        return TRUE;
    m_pFocusRun = nullptr;
    SetFocusLink(run);
    ::SendMessageW(::GetParent(m_hWnd), WM_HYPERTEXT_FOCUS, reinterpret_cast<WPARAM>(link), 0);
    return TRUE;
}

// Measures a text as the layout would wrap it, without changing the one shown. When it returns
// FALSE, neither result is written; otherwise both are, so out2 must be valid even when width2 is
// 0.
BOOL CHyperTextCtrl::MeasureText(const CString &text, int pointSize, int width, int width2, HT_MEASURE *out,
                                 HT_MEASURE *out2)
{
    if (pointSize < 1 || width < 1 || text.IsEmpty() || !m_memDc)
        return FALSE;
    CString copy = text;
    // The shown text keeps its own positions.
    CGrowArray positions;
    positions.Init(sizeof(EMOTICON_POSITION), 0);
    int count = 0;
    if (m_pPlayer && !m_pPlayer->ReplaceInText(&copy, m_hWnd, nullptr, &positions, &count))
        return FALSE;
    FontHandle font(MakeSizedFont(pointSize));
    // Declared after the font, so the font is out of the DC before its holder deletes it.
    SelectedObject selected(m_memDc.Get(), font.Get());
    int spaces = m_pPlayer ? m_pPlayer->GetIconSize() : 0;
    int iconHeight = m_pPlayer ? m_pPlayer->GetIconHeight() : 0;
    auto measureLines = [&](int at, HT_MEASURE *result) {
        *result = HT_MEASURE{};
        int lastHeight = 0;
        for (int pos = 0; pos < copy.GetLength();) {
            // The width is used as given; the side margins that Relayout takes off are left to the
            // caller.
            LINE_FIT fit = FitLine(m_memDc.Get(), copy, pos, at, true, &positions, spaces);
            lastHeight = LineHeight(&positions, pos, pos + fit.take - 1, fit.height, iconHeight);
            result->height += lastHeight;
            result->widest = std::max(result->widest, fit.width);
            pos += fit.take;
        }
        // The total equals the last line's height only if there was a single line: one of 16 gives
        // 16, two give 32.
        result->singleLine = result->height <= lastHeight;
    };
    measureLines(width, out);
    if (width2 > 0)
        measureLines(width2, out2);
    else
        *out2 = HT_MEASURE{};
    return TRUE;
}
