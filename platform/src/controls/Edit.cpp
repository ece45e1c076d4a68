// The EDIT control, single and multi-line. The text, its selection and the
// line table live in one object kept in the window's extra bytes; every
// change by the user or by EM_REPLACESEL tells the parent EN_UPDATE, then
// EN_CHANGE. The characters 3, 22, 24 and 26 come back through the window
// procedure as WM_COPY, WM_PASTE, WM_CUT and WM_UNDO, so a subclass sees
// them.
#include <algorithm>
#include <cstring>

#include "controls/Controls.h"
#include "controls/Edit.h"
#include "platform/heap.h"
#include "platform/wstring.h"
#include "user/WindowManager.h"

namespace plat::controls {

namespace {

using edit::EditLayout;
using edit::EditText;
using edit::Line;
using edit::UndoKind;

constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kExtraBytes = 2 * sizeof(LONG_PTR);
constexpr char16_t kDefaultPasswordChar = u'*';

// Who asks for a change: the user's are refused on a read-only EDIT.
enum class Origin { User, Program };

WORD Saturated(size_t value)
{
    return WORD(std::min<size_t>(value, 0xFFFF));
}

class Edit {
public:
    Edit(HWND hwnd, const CREATESTRUCTW &cs) : m_hwnd(hwnd)
    {
        m_text.Set(cs.lpszName && !wm::IsOrdinalName(cs.lpszName) ? cs.lpszName : u"");
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    DWORD Style() const { return DWORD(GetWindowLongW(m_hwnd, GWL_STYLE)); }
    bool Multiline() const { return (Style() & ES_MULTILINE) != 0; }
    bool ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    bool Masked() const { return !Multiline() && (Style() & ES_PASSWORD); }
    HFONT Font() const { return FontOf(m_hwnd, kFontSlot); }
    size_t SelStart() const { return std::min(m_anchor, m_caret); }
    size_t SelEnd() const { return std::max(m_anchor, m_caret); }

    [[nodiscard]] bool Notify(WORD code);
    std::u16string_view Shown();
    RECT TextArea(HDC dc) const;
    int VisibleLines() const;

    // Text and selection.
    // The text area's width: a multi-line text wraps at it.
    int TextWidth(HDC dc) const;
    void Relayout();
    void Relaid();
    void ShowChange(size_t at, size_t removed, size_t inserted);
    bool TextChanged();
    bool ReplaceSelection(std::u16string_view insertion, UndoKind undo, Origin origin);
    void SetText(LPCWSTR text);
    void Select(size_t anchor, size_t caret);
    void SetSel(WPARAM start, LPARAM end);
    LRESULT GetSel(WPARAM start, LPARAM end) const;
    bool Undo();

    // Typing and keys.
    void OnChar(char16_t c);
    void OnKeyDown(WPARAM key);
    void DeleteAt(bool backward);
    void MoveCaret(size_t to);
    void MoveVertically(int lines);
    void OnImeComposition(LPARAM lParam);

    // The clipboard.
    void Copy();
    void Paste();

    // Lines and positions.
    int LineIndex(int line) const;
    LRESULT LineLength(WPARAM index) const;
    LRESULT GetLine(WPARAM line, LPARAM buffer) const;
    POINT LineOrigin(HDC dc, int line);
    size_t FirstShown(int line) const;
    size_t ShownEnd(HDC dc, size_t from, size_t end);
    int OffsetOf(HDC dc, size_t from, size_t pos);
    bool PositionOf(size_t pos, POINT *at);
    size_t CharAt(POINT at, int *line);
    LRESULT CharFromPos(LPARAM lParam);

    // Scrolling.
    void ScrollTo(int firstLine);
    void ScrollCaret();
    void ScrollCaretSideways(HDC dc);
    LRESULT Scroll(WPARAM code);
    void OnVScroll(WPARAM wParam);
    void UpdateScrollBar();

    // Pen.
    void OnPen(UINT msg, LPARAM lParam);

    // Painting.
    HBRUSH Colours(HDC dc);
    void Paint(HDC dc, RECT client);
    void PaintLine(HDC dc, int line, COLORREF ink);
    void PaintRun(HDC dc, POINT at, size_t from, size_t to, bool selected, COLORREF ink);
    void PaintCaret(HDC dc, COLORREF ink);

    LRESULT DialogCode(WPARAM key) const;

    HWND m_hwnd;
    EditText m_text;
    EditLayout m_layout;
    std::u16string m_masked;
    char16_t m_passwordChar = kDefaultPasswordChar;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    int m_firstLine = 0;     // multi-line: the top line shown
    size_t m_firstChar = 0;  // single-line: the leftmost character shown
    int m_goalX = -1;        // Up and Down keep it; -1 until they set it
    bool m_focused = false;
};

// False when the parent destroyed the EDIT while it was told: the object
// is gone then, and the caller must return without touching it. Handles are
// never given out twice, so the window's own handle tells.
bool Edit::Notify(WORD code)
{
    HWND self = m_hwnd;
    HWND parent = GetParent(self);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(self), code), LPARAM(self));
    return IsWindow(self) != FALSE;
}

std::u16string_view Edit::Shown()
{
    if (!Masked())
        return m_text.Text();
    m_masked.assign(m_text.Length(), m_passwordChar);
    return m_masked;
}

// The client area less the side margins.
RECT Edit::TextArea(HDC dc) const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    int margin = edit::SideMargin(dc);
    client.left += margin;
    client.right = std::max(client.left, client.right - margin);
    return client;
}

int Edit::VisibleLines() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    return std::max(1, int(client.bottom - client.top) / m_layout.LineHeight());
}

// ---- Text and selection -----------------------------------------------------

int Edit::TextWidth(HDC dc) const
{
    RECT area = TextArea(dc);
    return int(area.right - area.left);
}

void Edit::Relayout()
{
    MeasuringDc dc(m_hwnd, Font());
    m_layout.Build(dc.Get(), Shown(), TextWidth(dc.Get()), Multiline());
    Relaid();
}

// The view follows new lines.
void Edit::Relaid()
{
    m_firstLine = std::clamp(m_firstLine, 0, std::max(0, m_layout.Count() - VisibleLines()));
    m_firstChar = std::min(m_firstChar, m_text.Length());
    UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// The lines and the view follow a change of text[at, at + removed) into
// `inserted` characters: a key costs the lines it touches, not the text.
void Edit::ShowChange(size_t at, size_t removed, size_t inserted)
{
    m_goalX = -1;
    {
        MeasuringDc dc(m_hwnd, Font());
        m_layout.Replace(dc.Get(), Shown(), TextWidth(dc.Get()), Multiline(), at, removed, inserted);
    }
    Relaid();
    ScrollCaret();
}

// False when the parent destroyed the EDIT on being told.
bool Edit::TextChanged()
{
    return Notify(EN_UPDATE) && Notify(EN_CHANGE);
}

bool Edit::ReplaceSelection(std::u16string_view insertion, UndoKind undo, Origin origin)
{
    if (origin == Origin::User && ReadOnly())
        return false;
    if (!Multiline())
        insertion = edit::FirstLine(insertion);
    size_t start = SelStart();
    size_t removed = SelEnd() - start;
    EditText::Replaced replaced = m_text.Replace(start, SelEnd(), insertion, undo);
    if (replaced.changed) {
        m_anchor = m_caret = start + replaced.inserted;
        ShowChange(start, removed, replaced.inserted);
    }
    // The parent may read or reset the text on EN_MAXTEXT, so the lines and
    // the selection are already the new text's.
    if (replaced.truncated && !Notify(EN_MAXTEXT))
        return false;
    return replaced.changed && TextChanged();
}

// WM_SETTEXT: past the limit too, with nothing to undo and the caret at the
// start; only a single-line EDIT tells its parent.
void Edit::SetText(LPCWSTR text)
{
    m_text.Set(text ? text : u"");
    m_anchor = m_caret = 0;
    m_firstLine = 0;
    m_firstChar = 0;
    m_goalX = -1;
    Relayout();
    if (!Multiline())
        TextChanged();
}

void Edit::Select(size_t anchor, size_t caret)
{
    size_t length = m_text.Length();
    m_anchor = std::min(anchor, length);
    m_caret = std::min(caret, length);
    m_goalX = -1;
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// Start -1 keeps only the caret; other values, unsigned, are clamped to the
// text, so end -1 is its end.
void Edit::SetSel(WPARAM start, LPARAM end)
{
    if (int(start) == -1) {
        Select(m_caret, m_caret);
        return;
    }
    Select(size_t(UINT(start)), size_t(UINT(end)));
}

LRESULT Edit::GetSel(WPARAM start, LPARAM end) const
{
    if (start)
        *reinterpret_cast<DWORD *>(start) = DWORD(SelStart());
    if (end)
        *reinterpret_cast<DWORD *>(end) = DWORD(SelEnd());
    return MAKELRESULT(Saturated(SelStart()), Saturated(SelEnd()));
}

// The text put back is selected, so a second undo takes it away again.
bool Edit::Undo()
{
    size_t start = 0;
    size_t end = 0;
    const size_t before = m_text.Length();
    if (ReadOnly() || !m_text.Undo(&start, &end))
        return false;
    m_anchor = start;
    m_caret = end;
    ShowChange(start, before + (end - start) - m_text.Length(), end - start);
    TextChanged();
    return true;
}

// ---- Typing and keys ----------------------------------------------------------

void Edit::OnChar(char16_t c)
{
    switch (c) {
    case 3:
        SendMessageW(m_hwnd, WM_COPY, 0, 0);
        return;
    case 22:
        SendMessageW(m_hwnd, WM_PASTE, 0, 0);
        return;
    case 24:
        SendMessageW(m_hwnd, WM_CUT, 0, 0);
        return;
    case 26:
        SendMessageW(m_hwnd, WM_UNDO, 0, 0);
        return;
    case 8:
        DeleteAt(true);
        return;
    case u'\r':
        if (Multiline())
            ReplaceSelection(u"\r\n", UndoKind::Typing, Origin::User);
        return;
    case u'\t':
        if (Multiline())
            ReplaceSelection(u"\t", UndoKind::Typing, Origin::User);
        return;
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F)
        return;
    DWORD style = Style();
    if ((style & ES_NUMBER) && (c < u'0' || c > u'9'))
        return;
    if (style & ES_UPPERCASE)
        CharUpperBuffW(&c, 1);
    else if (style & ES_LOWERCASE)
        CharLowerBuffW(&c, 1);
    ReplaceSelection(std::u16string_view(&c, 1), UndoKind::Typing, Origin::User);
}

// A selection goes whole; otherwise the character before or after the
// caret, CR LF as one.
void Edit::DeleteAt(bool backward)
{
    if (ReadOnly())
        return;
    if (m_anchor == m_caret) {
        const std::u16string &text = m_text.Text();
        m_anchor = backward ? edit::StepBack(text, m_caret) : edit::StepForward(text, m_caret);
    }
    ReplaceSelection(u"", UndoKind::Record, Origin::User);
}

void Edit::MoveCaret(size_t to)
{
    Select(to, to);
    ScrollCaret();
}

// Up and Down keep the x where the first of them started.
void Edit::MoveVertically(int lines)
{
    int line = m_layout.LineOf(m_caret);
    int target = std::clamp(line + lines, 0, m_layout.Count() - 1);
    MeasuringDc dc(m_hwnd, Font());
    std::u16string_view shown = Shown();
    const Line &from = m_layout.At(line);
    int goal = m_goalX >= 0 ? m_goalX : EditLayout::Span(dc.Get(), shown, from.start, m_caret);
    const Line &to = m_layout.At(target);
    size_t pos = EditLayout::Nearest(dc.Get(), shown, to.start, to.start + to.length, goal);
    MoveCaret(pos);
    m_goalX = goal;
}

void Edit::OnKeyDown(WPARAM key)
{
    const std::u16string &text = m_text.Text();
    const Line &line = m_layout.At(m_layout.LineOf(m_caret));
    switch (key) {
    case VK_LEFT:
        MoveCaret(edit::StepBack(text, m_caret));
        break;
    case VK_RIGHT:
        MoveCaret(edit::StepForward(text, m_caret));
        break;
    case VK_UP:
        MoveVertically(-1);
        break;
    case VK_DOWN:
        MoveVertically(1);
        break;
    case VK_PRIOR:
        MoveVertically(-VisibleLines());
        break;
    case VK_NEXT:
        MoveVertically(VisibleLines());
        break;
    case VK_HOME:
        MoveCaret(line.start);
        break;
    case VK_END:
        MoveCaret(line.start + line.length);
        break;
    case VK_DELETE:
        DeleteAt(false);
        break;
    default:
        break;
    }
}

// The result string goes in place of the selection, as one change.
void Edit::OnImeComposition(LPARAM lParam)
{
    if (!(DWORD(lParam) & GCS_RESULTSTR))
        return;
    HIMC context = ImmGetContext(m_hwnd);
    if (!context)
        return;
    LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    std::u16string result(bytes > 0 ? size_t(bytes) / sizeof(char16_t) : 0, u'\0');
    if (!result.empty()) {
        LONG read = ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), DWORD(bytes));
        result.resize(read > 0 ? size_t(read) / sizeof(char16_t) : 0);
    }
    ImmReleaseContext(m_hwnd, context);
    ReplaceSelection(result, UndoKind::Record, Origin::User);
}

// ---- The clipboard --------------------------------------------------------------

// A password is never copied.
void Edit::Copy()
{
    if (SelStart() == SelEnd() || Masked() || !OpenClipboard(m_hwnd))
        return;
    std::u16string_view selected = std::u16string_view(m_text.Text()).substr(SelStart(), SelEnd() - SelStart());
    HLOCAL block = LocalAlloc(0, (selected.size() + 1) * sizeof(char16_t));
    if (block) {
        std::memcpy(block, selected.data(), selected.size() * sizeof(char16_t));
        static_cast<char16_t *>(block)[selected.size()] = 0;
        EmptyClipboard();
        if (!SetClipboardData(CF_UNICODETEXT, block))
            LocalFree(block);
    }
    CloseClipboard();
}

void Edit::Paste()
{
    if (ReadOnly() || !OpenClipboard(m_hwnd))
        return;
    std::u16string text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT))
        text = static_cast<const char16_t *>(block);
    CloseClipboard();
    if (!text.empty())
        ReplaceSelection(text, UndoKind::Record, Origin::User);
}

// ---- Lines and positions ------------------------------------------------------

int Edit::LineIndex(int line) const
{
    if (line == -1)
        line = m_layout.LineOf(m_caret);
    if (line < 0 || line >= m_layout.Count())
        return -1;
    return int(m_layout.At(line).start);
}

// -1: the characters of the selection's lines outside the selection.
LRESULT Edit::LineLength(WPARAM index) const
{
    if (int(index) == -1) {
        const Line &first = m_layout.At(m_layout.LineOf(SelStart()));
        const Line &last = m_layout.At(m_layout.LineOf(SelEnd()));
        size_t lastEnd = last.start + last.length;
        return LRESULT((SelStart() - first.start) + (lastEnd > SelEnd() ? lastEnd - SelEnd() : 0));
    }
    if (size_t(index) > m_text.Length())
        return 0;
    return LRESULT(m_layout.At(m_layout.LineOf(size_t(index))).length);
}

// The buffer's first WORD holds its size in characters; nothing terminates
// the copy.
LRESULT Edit::GetLine(WPARAM line, LPARAM buffer) const
{
    auto *out = reinterpret_cast<char16_t *>(buffer);
    int index = Multiline() ? int(line) : 0;
    if (!out || index < 0 || index >= m_layout.Count())
        return 0;
    size_t room = *reinterpret_cast<const WORD *>(out);
    const Line &l = m_layout.At(index);
    size_t count = std::min(room, l.length);
    std::copy_n(m_text.Text().begin() + std::ptrdiff_t(l.start), count, out);
    return LRESULT(count);
}

// Where a line's first shown character is drawn: a multi-line EDIT lines
// them up from the top, a single-line one centres its line in the height
// and shows it from m_firstChar, so nothing left of that is measured.
POINT Edit::LineOrigin(HDC dc, int line)
{
    RECT area = TextArea(dc);
    int width = int(area.right - area.left);
    const Line &l = m_layout.At(line);
    std::u16string_view shown = Shown();
    DWORD align = Style() & (ES_CENTER | ES_RIGHT);
    int x = area.left;
    if (align && (Multiline() || m_firstChar == 0)) {
        int spare = width - EditLayout::Span(dc, shown, l.start, l.start + l.length);
        if (spare > 0)
            x += (align & ES_RIGHT) ? spare : spare / 2;
    }
    if (Multiline())
        return POINT{x, (line - m_firstLine) * m_layout.LineHeight()};
    int y = std::max(0, int(area.bottom - area.top - m_layout.LineHeight()) / 2);
    return POINT{x, y};
}

size_t Edit::FirstShown(int line) const
{
    return Multiline() ? m_layout.At(line).start : m_firstChar;
}

// Where a single-line EDIT's drawing from `from` may stop: one character
// past what the width shows, so measuring never runs to the end of a long
// text.
size_t Edit::ShownEnd(HDC dc, size_t from, size_t end)
{
    int width = TextWidth(dc);
    int fit = 0;
    size_t count = std::min<size_t>(end - from, size_t(width) + 1);
    GetTextExtentExPointW(dc, Shown().data() + from, int(count), width, &fit, nullptr, nullptr);
    return std::min(end, from + size_t(fit) + 1);
}

// Pixels from the first shown character to `pos`, negative left of it.
int Edit::OffsetOf(HDC dc, size_t from, size_t pos)
{
    if (pos < from)
        return -EditLayout::Span(dc, Shown(), pos, from);
    return EditLayout::Span(dc, Shown(), from, pos);
}

bool Edit::PositionOf(size_t pos, POINT *at)
{
    if (pos > m_text.Length())
        return false;
    MeasuringDc dc(m_hwnd, Font());
    int line = m_layout.LineOf(pos);
    POINT origin = LineOrigin(dc.Get(), line);
    *at = POINT{origin.x + OffsetOf(dc.Get(), FirstShown(line), pos), origin.y};
    return true;
}

// The nearest character on the line under the point; below the text, the
// text's end.
size_t Edit::CharAt(POINT at, int *line)
{
    MeasuringDc dc(m_hwnd, Font());
    int height = m_layout.LineHeight();
    POINT top = LineOrigin(dc.Get(), Multiline() ? m_firstLine : 0);
    int row = at.y < top.y ? -1 : (at.y - top.y) / height;
    int index = std::clamp(Multiline() ? m_firstLine + row : 0, 0, m_layout.Count() - 1);
    if (Multiline() && m_firstLine + row >= m_layout.Count()) {
        *line = m_layout.Count() - 1;
        return m_text.Length();
    }
    *line = index;
    const Line &l = m_layout.At(index);
    POINT origin = LineOrigin(dc.Get(), index);
    size_t start = FirstShown(index);
    size_t end = l.start + l.length;
    if (!Multiline())
        end = ShownEnd(dc.Get(), start, end);
    return EditLayout::Nearest(dc.Get(), Shown(), start, end, at.x - origin.x);
}

LRESULT Edit::CharFromPos(LPARAM lParam)
{
    int line = 0;
    size_t pos = CharAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &line);
    return MAKELRESULT(Saturated(pos), Saturated(size_t(line)));
}

// ---- Scrolling -----------------------------------------------------------------

void Edit::ScrollTo(int firstLine)
{
    firstLine = std::clamp(firstLine, 0, std::max(0, m_layout.Count() - VisibleLines()));
    if (firstLine == m_firstLine)
        return;
    m_firstLine = firstLine;
    UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void Edit::ScrollCaret()
{
    if (!Multiline()) {
        MeasuringDc dc(m_hwnd, Font());
        ScrollCaretSideways(dc.Get());
        return;
    }
    int line = m_layout.LineOf(m_caret);
    int visible = VisibleLines();
    if (line < m_firstLine)
        ScrollTo(line);
    else if (line >= m_firstLine + visible)
        ScrollTo(line - visible + 1);
}

// The leftmost character moves so that the caret shows: back to the caret,
// or on until the text from it to the caret fits.
void Edit::ScrollCaretSideways(HDC dc)
{
    size_t old = m_firstChar;
    int width = TextWidth(dc);
    std::u16string_view shown = Shown();
    if (m_caret < m_firstChar) {
        m_firstChar = m_caret;
    } else if (EditLayout::Span(dc, shown, m_firstChar, m_caret) > width) {
        size_t from = m_caret;
        std::vector<int> extents;
        for (size_t back = 64;; back *= 2) {
            from = m_caret > back ? m_caret - back : 0;
            extents.resize(m_caret - from);
            GetTextExtentExPointW(dc, shown.data() + from, int(extents.size()), 0, nullptr, extents.data(), nullptr);
            if (from == 0 || extents.back() > width)
                break;
        }
        int total = extents.back();
        size_t first = from;
        while (first < m_caret && total - (first > from ? extents[first - from - 1] : 0) > width)
            ++first;
        m_firstChar = first;
    }
    if (m_firstChar != old)
        InvalidateRect(m_hwnd, nullptr, TRUE);
}

LRESULT Edit::Scroll(WPARAM code)
{
    if (!Multiline())
        return FALSE;
    int page = VisibleLines();
    int by = 0;
    switch (code) {
    case SB_LINEUP: by = -1; break;
    case SB_LINEDOWN: by = 1; break;
    case SB_PAGEUP: by = -page; break;
    case SB_PAGEDOWN: by = page; break;
    default: return FALSE;
    }
    int before = m_firstLine;
    ScrollTo(m_firstLine + by);
    return MAKELRESULT(WORD(short(m_firstLine - before)), TRUE);
}

void Edit::OnVScroll(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        ScrollTo(int(HIWORD(wParam)));
        break;
    case SB_TOP:
        ScrollTo(0);
        break;
    case SB_BOTTOM:
        ScrollTo(m_layout.Count());
        break;
    default:
        Scroll(LOWORD(wParam));
        break;
    }
}

// The bar stays while the EDIT has WS_VSCROLL, disabled when everything
// shows, so the wrap width never changes with the text.
void Edit::UpdateScrollBar()
{
    if (!Multiline() || !(Style() & WS_VSCROLL))
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    info.nMax = m_layout.Count() - 1;
    info.nPage = UINT(VisibleLines());
    info.nPos = m_firstLine;
    SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

// ---- Pen ----------------------------------------------------------------------------

// A tap places the caret; a drag with the pen down extends the selection
// from there.
void Edit::OnPen(UINT msg, LPARAM lParam)
{
    int line = 0;
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (msg) {
    case WM_LBUTTONDOWN: {
        // Taking the focus tells the parent, which may destroy the EDIT.
        HWND self = m_hwnd;
        if (GetFocus() != self)
            SetFocus(self);
        if (!IsWindow(self))
            return;
        SetCapture(m_hwnd);
        size_t pos = CharAt(at, &line);
        Select(pos, pos);
        break;
    }
    case WM_MOUSEMOVE:
        if (GetCapture() == m_hwnd) {
            Select(m_anchor, CharAt(at, &line));
            ScrollCaret();
        }
        break;
    default:
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        break;
    }
}

// ---- Painting -------------------------------------------------------------------

// The parent picks the background and may set the DC's colours; a read-only
// or disabled EDIT asks as a static does.
HBRUSH Edit::Colours(HDC dc)
{
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    bool enabled = IsWindowEnabled(m_hwnd);
    UINT ask = ReadOnly() || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    HBRUSH brush = OwnerBrush(GetParent(m_hwnd), ask, m_hwnd, dc);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    return brush;
}

void Edit::Paint(HDC dc, RECT client)
{
    FillRect(dc, &client, Colours(dc));
    HGDIOBJ old = SelectObject(dc, Font());
    // The ink the parent left in the DC, read back by setting it again.
    COLORREF ink = SetTextColor(dc, 0);
    SetTextColor(dc, ink);
    SetBkMode(dc, TRANSPARENT);
    int last = Multiline() ? std::min(m_layout.Count(), m_firstLine + VisibleLines() + 1) : 1;
    for (int line = Multiline() ? m_firstLine : 0; line < last; ++line)
        PaintLine(dc, line, ink);
    if (m_focused)
        PaintCaret(dc, ink);
    SelectObject(dc, old);
}

// The line in up to three runs: before, inside and after the selection,
// which shows only with the focus or ES_NOHIDESEL.
void Edit::PaintLine(HDC dc, int line, COLORREF ink)
{
    const Line &l = m_layout.At(line);
    size_t from = FirstShown(line);
    size_t end = l.start + l.length;
    if (!Multiline())
        end = ShownEnd(dc, from, end);
    POINT origin = LineOrigin(dc, line);
    bool showSelection = m_focused || (Style() & ES_NOHIDESEL);
    size_t selStart = showSelection ? std::clamp(SelStart(), from, end) : end;
    size_t selEnd = showSelection ? std::clamp(SelEnd(), from, end) : end;
    const size_t cuts[] = {from, selStart, selEnd, end};
    for (int run = 0; run < 3; ++run) {
        if (cuts[run + 1] <= cuts[run])
            continue;
        POINT at{origin.x + EditLayout::Span(dc, Shown(), from, cuts[run]), origin.y};
        PaintRun(dc, at, cuts[run], cuts[run + 1], run == 1, ink);
    }
}

void Edit::PaintRun(HDC dc, POINT at, size_t from, size_t to, bool selected, COLORREF ink)
{
    std::u16string_view shown = Shown();
    if (!selected) {
        ExtTextOutW(dc, at.x, at.y, 0, nullptr, shown.data() + from, UINT(to - from), nullptr);
        return;
    }
    RECT band{at.x, at.y, at.x + EditLayout::Span(dc, shown, from, to), at.y + m_layout.LineHeight()};
    COLORREF background = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOutW(dc, at.x, at.y, ETO_OPAQUE, &band, shown.data() + from, UINT(to - from), nullptr);
    SetTextColor(dc, ink);
    SetBkColor(dc, background);
}

// A steady line one pixel wide.
void Edit::PaintCaret(HDC dc, COLORREF ink)
{
    int line = m_layout.LineOf(m_caret);
    if (Multiline() && (line < m_firstLine || line >= m_firstLine + VisibleLines()))
        return;
    size_t from = FirstShown(line);
    if (!Multiline() && (m_caret < from || m_caret > ShownEnd(dc, from, m_text.Length())))
        return;
    POINT origin = LineOrigin(dc, line);
    int x = origin.x + EditLayout::Span(dc, Shown(), from, m_caret);
    RECT caret{x, origin.y, x + 1, origin.y + m_layout.LineHeight()};
    HBRUSH brush = CreateSolidBrush(ink);
    FillRect(dc, &caret, brush);
    DeleteObject(brush);
}

// Enter is the EDIT's only when it is multi-line with ES_WANTRETURN; Tab
// and Esc stay the dialog's.
LRESULT Edit::DialogCode(WPARAM key) const
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (key == VK_RETURN && Multiline() && (Style() & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
    return code;
}

LRESULT Edit::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        PaintWith(m_hwnd, [this](HDC dc, RECT client) { Paint(dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area.
        return 1;
    case WM_CREATE:
    case WM_SIZE:
        Relayout();
        return 0;
    case WM_SETFOCUS:
        m_focused = true;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        (void)Notify(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focused = false;
        InvalidateRect(m_hwnd, nullptr, TRUE);
        (void)Notify(EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        SetFont(m_hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        Relayout();
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrW(m_hwnd, kFontSlot);
    case WM_GETDLGCODE:
        return DialogCode(wParam);
    case WM_SETTEXT:
        SetText(reinterpret_cast<LPCWSTR>(lParam));
        return TRUE;
    case WM_GETTEXT:
        return CopyText(m_text.Text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(m_text.Length());
    case WM_CHAR:
        OnChar(char16_t(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_IME_COMPOSITION:
        OnImeComposition(lParam);
        return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        OnPen(msg, lParam);
        return 0;
    case WM_VSCROLL:
        OnVScroll(wParam);
        return 0;
    case WM_COPY:
        Copy();
        return 0;
    case WM_CUT:
        if (!ReadOnly()) {
            Copy();
            ReplaceSelection(u"", UndoKind::Record, Origin::User);
        }
        return 0;
    case WM_PASTE:
        Paste();
        return 0;
    case WM_CLEAR:
        ReplaceSelection(u"", UndoKind::Record, Origin::User);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        return Undo();
    case EM_CANUNDO:
        return m_text.CanUndo();
    case EM_EMPTYUNDOBUFFER:
        m_text.ForgetUndo();
        return 0;
    case EM_GETMODIFY:
        return m_text.Modified();
    case EM_SETMODIFY:
        m_text.SetModified(wParam != 0);
        return 0;
    case EM_GETSEL:
        return GetSel(wParam, lParam);
    case EM_SETSEL:
        SetSel(wParam, lParam);
        return 0;
    case EM_REPLACESEL: {
        auto *text = reinterpret_cast<LPCWSTR>(lParam);
        ReplaceSelection(text ? text : u"", wParam ? UndoKind::Record : UndoKind::Forget, Origin::Program);
        return 0;
    }
    case EM_LIMITTEXT:
        m_text.SetLimit(size_t(UINT(wParam)));
        return 0;
    case EM_GETLIMITTEXT:
        return LRESULT(m_text.Limit());
    case EM_GETLINECOUNT:
        return m_layout.Count();
    case EM_LINEINDEX:
        return LineIndex(int(wParam));
    case EM_LINEFROMCHAR:
        return m_layout.LineOf(int(wParam) == -1 ? SelStart() : size_t(UINT(wParam)));
    case EM_LINELENGTH:
        return LineLength(wParam);
    case EM_GETLINE:
        return GetLine(wParam, lParam);
    case EM_POSFROMCHAR: {
        POINT at{};
        if (!PositionOf(size_t(UINT(wParam)), &at))
            return -1;
        return MAKELRESULT(WORD(short(at.x)), WORD(short(at.y)));
    }
    case EM_CHARFROMPOS:
        return CharFromPos(lParam);
    case EM_SCROLL:
        return Scroll(wParam);
    case EM_LINESCROLL:
        if (!Multiline())
            return FALSE;
        ScrollTo(m_firstLine + int(lParam));
        return TRUE;
    case EM_SCROLLCARET:
        ScrollCaret();
        return TRUE;
    case EM_GETFIRSTVISIBLELINE:
        return Multiline() ? m_firstLine : LRESULT(m_firstChar);
    case EM_SETREADONLY: {
        DWORD style = Style();
        SetWindowLongW(m_hwnd, GWL_STYLE, LONG(wParam ? style | ES_READONLY : style & ~DWORD(ES_READONLY)));
        InvalidateRect(m_hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        DWORD style = Style();
        if (wParam)
            m_passwordChar = char16_t(wParam);
        SetWindowLongW(m_hwnd, GWL_STYLE, LONG(wParam ? style | ES_PASSWORD : style & ~DWORD(ES_PASSWORD)));
        Relayout();
        return 0;
    }
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW EditClass()
{
    return ObjectWindowClass<Edit>(u"Edit", kExtraBytes);
}

}  // namespace plat::controls
