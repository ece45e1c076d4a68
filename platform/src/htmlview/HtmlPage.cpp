// The page window. A tap on a link, a hold and Enter on the focused link are
// told to the view's parent; the window itself never follows a link.
#include "htmlview/HtmlPage.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "controls/Controls.h"
#include "controls/Edit.h"
#include "htmlview/HtmlLayout.h"
#include "internal/Utf.h"
#include "platform/htmlview.h"
#include "platform/shell.h"

namespace plat::htmlview {

namespace {

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// Holds the page, its layout and the pen and focus state of one window. Link numbers here index
// m_page.links, and pieces in the layout index m_page.paragraphs, so page and layout must change
// together. Scrolling counts in whole lines, with m_first kept between 0 and the last full screen.
class PageWindow {
public:
    PageWindow(HWND hwnd, const CREATESTRUCTW &) : m_hwnd(hwnd) {}

    // The class name is checked before the object is fetched, since the window extra bytes of
    // another class would hold something else.
    static std::shared_ptr<PageWindow> Of(HWND hwnd)
    {
        WCHAR name[32] = {};
        if (!GetClassNameW(hwnd, name, int(std::size(name))))
            return nullptr;
        if (std::u16string_view(name) != HTMLVIEW_PAGECLASS)
            return nullptr;
        return controls::HeldControl<PageWindow>::Of(hwnd, 0);
    }

    void Show(Page page)
    {
        m_page = std::move(page);
        // The old focus and pressed numbers refer to the links of the page just replaced, so they
        // are dropped before anything can use them.
        m_first = 0;
        m_focus = -1;
        m_pressed = -1;
        Relayout();
    }

    const Page &Shown() const { return m_page; }
    void DescribeLinks(std::vector<AUTO_HTML_LINK> *links) const;
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    int VisibleLines() const;
    int LastVisibleLine() const;
    RECT LineRect(int line, int left, int right) const;
    int LinkAt(POINT at) const;

    void Relayout();
    void UpdateScrollBar();
    void ScrollTo(int first);
    void OnVScroll(WPARAM wParam);
    void Paint(HDC dc, RECT client);

    void OnKeyDown(WPARAM key);
    void MoveFocus(int direction);
    void OnPress(POINT at);
    void OnRelease(POINT at);

    // Each returns with the window possibly destroyed by the parent.
    void Hotspot(int link);
    void ContextMenu(int link, POINT screen);
    void Notify(NMHDR *hdr, UINT code);

    HWND m_hwnd;
    PageFonts m_fonts;
    Page m_page;
    PageLayout m_layout;
    int m_margin = 0;    // left and right of the text
    int m_first = 0;     // the top line shown
    int m_focus = -1;    // the focused link
    int m_pressed = -1;  // the link the pen went down on
};

int PageWindow::VisibleLines() const
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    // Counts whole lines only: 100 pixels with lines of 16 give 6. The minimum of 1 keeps paging
    // moving in a window lower than a line.
    return std::max(1, int(client.bottom - client.top) / m_layout.LineHeight());
}

int PageWindow::LastVisibleLine() const
{
    // With 10 lines, the top at 8 and 5 visible, this is 9. An empty layout gives -1, so a loop up
    // to it does not run.
    return std::min(m_layout.Count(), m_first + VisibleLines()) - 1;
}

RECT PageWindow::LineRect(int line, int left, int right) const
{
    int top = (line - m_first) * m_layout.LineHeight();
    return RECT{m_margin + left, top, m_margin + right, top + m_layout.LineHeight()};
}

int PageWindow::LinkAt(POINT at) const
{
    // Division rounds toward zero, so without this test y = -3 would count as the top line.
    if (at.y < 0)
        return -1;
    return m_layout.LinkAt(m_first + at.y / m_layout.LineHeight(), at.x - m_margin);
}

// ---- Layout and scrolling ------------------------------------------------------

// The bar comes and goes with the need for it; the change of width it makes
// comes back here through WM_SIZE.
void PageWindow::Relayout()
{
    RECT client{};
    GetClientRect(m_hwnd, &client);
    {
        // The scope ends the measuring DC before UpdateScrollBar, which can bring a nested
        // Relayout through WM_SIZE.
        controls::MeasuringDc dc(m_hwnd, m_fonts.Of(0));
        m_margin = controls::edit::SideMargin(dc.Get());
        int width = std::max(0, int(client.right - client.left) - 2 * m_margin);
        m_layout.Build(dc.Get(), m_page, m_fonts, width);
    }
    // Wrapping to a greater width can leave fewer lines, so the old top may lie past the end. With
    // 10 lines and 4 visible the top is at most 6.
    m_first = std::clamp(m_first, 0, std::max(0, m_layout.Count() - VisibleLines()));
    UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void PageWindow::UpdateScrollBar()
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The range is inclusive, and the bar stops at nMax - nPage + 1. For 10 lines and 4 visible
    // that is 9 - 4 + 1 = 6, the same limit ScrollTo clamps to.
    info.nMax = m_layout.Count() - 1;
    info.nPage = UINT(VisibleLines());
    info.nPos = m_first;
    SetScrollInfo(m_hwnd, SB_VERT, &info, TRUE);
}

void PageWindow::ScrollTo(int first)
{
    // Callers pass targets beyond either end and rely on this clamp.
    first = std::clamp(first, 0, std::max(0, m_layout.Count() - VisibleLines()));
    if (first == m_first)
        return;
    m_first = first;
    UpdateScrollBar();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void PageWindow::OnVScroll(WPARAM wParam)
{
    int page = VisibleLines();
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(m_first - 1); break;
    case SB_LINEDOWN: ScrollTo(m_first + 1); break;
    case SB_PAGEUP: ScrollTo(m_first - page); break;
    case SB_PAGEDOWN: ScrollTo(m_first + page); break;
    case SB_THUMBTRACK:
    // The bar's unit is a line, so the thumb position is used directly as the top line.
    case SB_THUMBPOSITION: ScrollTo(int(HIWORD(wParam))); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_layout.Count()); break;
    default: break;
    }
}

// ---- Painting ---------------------------------------------------------------------

void PageWindow::Paint(HDC dc, RECT client)
{
    // The whole client area is filled here because WM_ERASEBKGND leaves it alone. It must come
    // first, as DrawFocusRect inverts what is already there.
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, m_fonts.Of(0));
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    // A line the bottom cuts is drawn too, though the keys leave it alone.
    for (int line = m_first; line < m_layout.Count() && LineRect(line, 0, 0).top < client.bottom; ++line) {
        for (const Piece &piece : m_layout.At(line)) {
            const std::u16string &text = m_page.paragraphs[piece.paragraph].text;
            RECT r = LineRect(line, piece.x, piece.x + piece.width);
            SelectObject(dc, m_fonts.Of(piece.style));
            SetTextColor(dc, piece.link >= 0 ? kLinkColour : ink);
            ExtTextOutW(dc, r.left, r.top, 0, nullptr, text.data() + piece.start, UINT(piece.end - piece.start),
                        nullptr);
        }
        int left = 0;
        int right = 0;
        // A focused link that wraps gets a frame of its own on each line it touches.
        if (m_focus >= 0 && m_layout.SpanOn(line, m_focus, &left, &right)) {
            RECT frame = LineRect(line, left, right);
            DrawFocusRect(dc, &frame);
        }
    }
    SelectObject(dc, old);
}

// ---- Keys and the pen -------------------------------------------------------------

void PageWindow::OnKeyDown(WPARAM key)
{
    switch (key) {
    case VK_UP: MoveFocus(-1); break;
    case VK_DOWN: MoveFocus(1); break;
    case VK_RETURN:
        if (m_focus >= 0)
            Hotspot(m_focus);
        break;
    default: break;
    }
}

// To the next link shown in that direction, else the page moves a line.
void PageWindow::MoveFocus(int direction)
{
    // Takes the nearest link number beyond the focus among the fully visible lines. With focus 2
    // and links 1, 2, 4 and 5 showing, down picks 4 and up picks 1. With no focus (-1) down picks
    // the lowest number showing, while up finds nothing and scrolls.
    int next = -1;
    for (int line = m_first; line <= LastVisibleLine(); ++line) {
        for (const Piece &piece : m_layout.At(line)) {
            if (piece.link < 0 || (direction > 0 ? piece.link <= m_focus : piece.link >= m_focus))
                continue;
            if (next < 0 || (direction > 0 ? piece.link < next : piece.link > next))
                next = piece.link;
        }
    }
    if (next < 0) {
        // The focus stays as it is; a link scrolled into view is picked up by the next key press.
        ScrollTo(m_first + direction);
        return;
    }
    m_focus = next;
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

// A hold is told at once; a tap is a press and a release on the same link.
void PageWindow::OnPress(POINT at)
{
    // SetFocus sends messages that can run a program's code and destroy this window, so the handle
    // is kept in a local and tested before any member is used again.
    HWND self = m_hwnd;
    if (GetFocus() != self)
        SetFocus(self);
    if (!IsWindow(self))
        return;
    int link = LinkAt(at);
    POINT screen = at;
    ClientToScreen(m_hwnd, &screen);
    SHRGINFO gesture{sizeof(SHRGINFO), m_hwnd, screen, SHRG_RETURNCMD};
    // This waits until the pen has lifted, moved or been held. After a hold the function returns
    // without setting m_pressed, so a later release is not taken for a tap as well.
    if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU) {
        ContextMenu(link, screen);
        return;
    }
    m_pressed = link;
    // With the capture, the release arrives here even when the pen leaves the window, and
    // OnRelease can drop the press.
    if (link >= 0)
        SetCapture(m_hwnd);
}

void PageWindow::OnRelease(POINT at)
{
    // Taken out before ReleaseCapture, which sends WM_CAPTURECHANGED; that handler sets m_pressed
    // to -1 and would lose the tap.
    int pressed = std::exchange(m_pressed, -1);
    if (GetCapture() == m_hwnd)
        ReleaseCapture();
    if (pressed < 0 || LinkAt(at) != pressed)
        return;
    // Focus and repaint come before Hotspot, because the parent may destroy the window in its
    // handler.
    m_focus = pressed;
    InvalidateRect(m_hwnd, nullptr, TRUE);
    Hotspot(pressed);
}

void PageWindow::Hotspot(int link)
{
    const Link &target = m_page.links[size_t(link)];
    // The strings are UTF-8 copies owned by this call. They stay valid during the notification
    // even if the parent shows another page in it, but not after it returns.
    std::string href = ToUtf8(target.href);
    std::string text = ToUtf8(target.text);
    NM_HTMLVIEW nm{};
    nm.szTarget = href.c_str();
    nm.szData = text.c_str();
    Notify(&nm.hdr, NM_HOTSPOT);
}

void PageWindow::ContextMenu(int link, POINT screen)
{
    // Stands in for the target when the hold was off any link, so the parent gets empty strings
    // and not null pointers. It is declared out here because the reference must outlive the
    // choice.
    Link none;
    const Link &target = link >= 0 ? m_page.links[size_t(link)] : none;
    NM_HTMLCONTEXT nm{};
    nm.pt = screen;
    nm.szLinkHREF = target.href.c_str();
    nm.szLinkName = target.text.c_str();
    Notify(&nm.hdr, NM_CONTEXTMENU);
}

// From the view to its parent, as the view's own notification.
void PageWindow::Notify(NMHDR *hdr, UINT code)
{
    // This window's parent is the view, and the view's parent is the one told. The header names
    // the view as sender, so the parent need not know of the page window.
    HWND view = GetParent(m_hwnd);
    HWND parent = view ? GetParent(view) : nullptr;
    if (!parent)
        return;
    hdr->hwndFrom = view;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(view));
    hdr->code = code;
    // Sent and not posted: `hdr` heads a larger structure on the caller's stack, which must live
    // until the parent has handled it.
    SendMessageW(parent, WM_NOTIFY, WPARAM(hdr->idFrom), LPARAM(hdr));
}

void PageWindow::DescribeLinks(std::vector<AUTO_HTML_LINK> *links) const
{
    // One entry is appended per link in document order, keeping what the vector already holds. A
    // link with no piece in the layout keeps an empty rectangle; one scrolled out of view gets a
    // rectangle outside the client area.
    std::vector<LinkSpot> spots = m_layout.FirstSpots(m_page.links.size());
    for (size_t i = 0; i < m_page.links.size(); ++i) {
        AUTO_HTML_LINK link{m_page.links[i].href, m_page.links[i].text, {}};
        if (spots[i].line >= 0) {
            link.screen = LineRect(spots[i].line, spots[i].left, spots[i].right);
            // The rectangle is passed as its two corner points, turned from client to screen
            // coordinates.
            MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT *>(&link.screen), 2);
        }
        links->push_back(std::move(link));
    }
}

LRESULT PageWindow::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
        Relayout();
        return 0;
    case WM_PAINT:
        controls::PaintWith(m_hwnd, [this](HDC dc, RECT client) { Paint(dc, client); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_VSCROLL:
        OnVScroll(wParam);
        return 0;
    case WM_GETDLGCODE: {
        // lParam is null when the question is not about a certain message. Enter is claimed only
        // while a link has the focus; otherwise a dialog keeps it for its default button.
        auto *message = reinterpret_cast<const MSG *>(lParam);
        bool enter = message && message->message == WM_KEYDOWN && message->wParam == VK_RETURN && m_focus >= 0;
        return DLGC_WANTARROWS | (enter ? DLGC_WANTMESSAGE : 0);
    }
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnPress(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        OnRelease(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    // Once the capture is gone the press is forgotten, so a release that still arrives does not
    // open the link.
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        m_pressed = -1;
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW PageClass()
{
    return controls::ObjectWindowClass<PageWindow>(HTMLVIEW_PAGECLASS);
}

void ShowPage(HWND pageWindow, Page page)
{
    // The local shared pointer keeps the object alive while Show runs. A window of another class
    // is ignored.
    if (std::shared_ptr<PageWindow> window = PageWindow::Of(pageWindow))
        window->Show(std::move(page));
}

bool DescribeLinks(HWND pageWindow, std::vector<AUTO_HTML_LINK> *links)
{
    std::shared_ptr<PageWindow> window = PageWindow::Of(pageWindow);
    if (window)
        window->DescribeLinks(links);
    return window != nullptr;
}

bool ShownText(HWND pageWindow, std::u16string *text)
{
    std::shared_ptr<PageWindow> window = PageWindow::Of(pageWindow);
    // The text is replaced only for a page window; otherwise the caller's string stays as it was.
    if (window)
        *text = window->Shown().Text();
    return window != nullptr;
}

}  // namespace plat::htmlview
