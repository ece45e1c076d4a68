// The toolbar ("ToolbarWindow32"): a row of image buttons that tell the
// parent of a tap by WM_COMMAND and show a tip while held; WM_COMMAND from
// the windows placed on it goes on to the parent as well. The toolbar never
// takes the focus. Every call to the parent may change the buttons or
// destroy the toolbar, so nothing goes on once the window is gone and a
// press is checked against its button again at the release.
#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "controls/Toolbar.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

namespace plat::controls {

namespace {

// Attach, Of and Detach have to be given the same slot, or a message would not find the control
// that WM_CREATE stored.
constexpr int kControlSlot = 0;

// Pixels at 96 DPI on the screen the window shows on.
int ScaledFor(HWND hwnd, int pixels)
{
    HDC dc = GetDC(hwnd);
    int scaled = Scaled(dc, pixels);
    ReleaseDC(hwnd, dc);
    return scaled;
}

// A strip named the way the toolbar calls name one: the module's bitmap
// resource, or with a null module the caller's own HBITMAP.
struct Strip {
    HBITMAP bitmap = nullptr;
    BitmapHandle loaded;
};

// The result owns a bitmap it loaded from a module, but not one the caller passed. It therefore
// has to outlive each use of its bitmap member, which is null when nothing was found.
Strip LoadStrip(HINSTANCE module, UINT_PTR id)
{
    Strip strip;
    if (module) {
        strip.loaded.Reset(LoadBitmapW(module, MAKEINTRESOURCEW(WORD(id))));
        strip.bitmap = strip.loaded.Get();
        return strip;
    }
    BITMAP info{};
    // GetObjectW must fill a whole BITMAP before the number is taken as a handle, so zero or a
    // handle of another kind leaves the strip empty.
    if (id && GetObjectW(HGDIOBJ(id), sizeof info, &info) == sizeof info)
        strip.bitmap = HBITMAP(id);
    return strip;
}

}  // namespace

ButtonImages::ButtonImages(HWND hwnd)
{
    // The cells are stored in screen pixels, already scaled, so the geometry adds scaled spacings
    // to them without scaling the cells again.
    SetCellSize(ScaledFor(hwnd, 16), ScaledFor(hwnd, 15));
}

ButtonImages::~ButtonImages()
{
    if (m_images)
        ImageList_Destroy(m_images);
}

// Asking for the current size succeeds even when there are images. Another size needs an empty
// list, because the list is destroyed and created anew, and images already handed out by index
// would be lost.
bool ButtonImages::SetCellSize(int cx, int cy)
{
    if (m_images && m_cell.cx == cx && m_cell.cy == cy)
        return true;
    if (cx < 1 || cy < 1 || (m_images && ImageList_GetImageCount(m_images) > 0))
        return false;
    if (m_images)
        ImageList_Destroy(m_images);
    // Should creation fail, the cell size is still recorded for the layout. Add then returns -1,
    // and a later call with the same size tries again because the list is null.
    m_images = ImageList_Create(cx, cy, ILC_COLOR | ILC_MASK, 0, 0);
    m_cell = SIZE{cx, cy};
    return m_images != nullptr;
}

int ButtonImages::Add(const TBADDBITMAP *strip)
{
    // The temporary Strip lives until the end of this full expression, so a bitmap loaded from a
    // module still exists while the image list copies it.
    return strip ? Add(LoadStrip(strip->hInst, strip->nID).bitmap) : -1;
}

int ButtonImages::Add(HBITMAP strip)
{
    return strip && m_images ? ImageList_AddMasked(m_images, strip, kStripFace) : -1;
}

Toolbar::Toolbar(HWND hwnd) : images(hwnd), m_hwnd(hwnd) {}

int Toolbar::Scaled(int pixels) const
{
    return ScaledFor(m_hwnd, pixels);
}

// With duplicate commands the first button wins. Separators are searched too, so one that carries
// the same command can be the match.
int Toolbar::IndexOf(int command) const
{
    auto found = std::find_if(buttons.begin(), buttons.end(),
                              [command](const ToolbarButton &b) { return b.command == command; });
    return found == buttons.end() ? -1 : int(found - buttons.begin());
}

int Toolbar::Find(WPARAM which, bool byIndex) const
{
    // The range is checked before narrowing to int. On a 64-bit build 0x100000005 would otherwise
    // be cut to 5 and name the wrong button.
    auto value = intptr_t(which);
    if (value < INT_MIN || value > INT_MAX)
        return -1;
    return byIndex ? (Valid(int(value)) ? int(value) : -1) : IndexOf(int(value));
}

// A separator has its width in the image field, and 6 scaled pixels stand in for zero or less. For
// other buttons the button's own width comes first, then the toolbar's common width, then the
// image cell plus 7 scaled pixels. At 96 DPI with 16-pixel cells that last case gives 23.
int Toolbar::Width(const ToolbarButton &button) const
{
    if (button.Separator())
        return button.image > 0 ? button.image : Scaled(6);
    if (button.cx > 0)
        return button.cx;
    return m_button.cx > 0 ? m_button.cx : BitmapSize().cx + Scaled(7);
}

int Toolbar::ButtonHeight() const
{
    return m_button.cy > 0 ? m_button.cy : BitmapSize().cy + Scaled(6);
}

// Positions are not stored but summed from the visible buttons to the left, so hiding or resizing
// one moves those after it. At 96 DPI with default sizes, a button after one 23-pixel button and a
// 6-pixel separator starts at 29 and gets {29, 2, 52, 23}. The top margin of 2 is half of the 4
// that Height adds.
RECT Toolbar::ButtonRect(int index) const
{
    if (!Valid(index) || buttons[size_t(index)].Hidden())
        return RECT{};
    int x = 0;
    for (int i = 0; i < index; ++i)
        if (!buttons[size_t(i)].Hidden())
            x += Width(buttons[size_t(i)]);
    int top = Scaled(2);
    return RECT{x, top, x + Width(buttons[size_t(index)]), top + ButtonHeight()};
}

int Toolbar::HitTest(POINT at) const
{
    for (int i = 0; i < Count(); ++i) {
        if (buttons[size_t(i)].Separator())
            continue;
        RECT r = ButtonRect(i);
        // The right and bottom edges are excluded, so a point on a shared border belongs to one
        // button. A hidden button has an empty rectangle, which holds no point, and needs no test
        // of its own.
        if (at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom)
            return i;
    }
    return -1;
}

void Toolbar::SetButtonSize(int cx, int cy)
{
    // Negative sizes become 0, which Width and ButtonHeight read as a request for the default.
    m_button = SIZE{std::max(cx, 0), std::max(cy, 0)};
}

namespace {

// A press followed from WM_LBUTTONDOWN to its release; a hold shows the
// button's tip until then.
struct Press {
    // An index of -1 means no press is under way. The command is kept beside the index because
    // buttons may change during the press, and the index alone could then name another button.
    int index = -1;
    int command = 0;
    bool hold = false;
};

// The state of one toolbar window, held by shared_ptr. A handler that is still running when the
// window is destroyed can go on reading its members, and learns of the destruction from Alive.
class Control {
public:
    explicit Control(HWND hwnd) : bar(hwnd) {}

    HWND Hwnd() const { return bar.Hwnd(); }
    bool Alive() const { return !destroyed; }
    DWORD Style() const { return DWORD(GetWindowLongW(Hwnd(), GWL_STYLE)); }

    void Invalidate() { InvalidateRect(Hwnd(), nullptr, FALSE); }

    RECT ScreenRect(int index) const
    {
        RECT r = bar.ButtonRect(index);
        // The rectangle is mapped as its two corner points, which is why the count is 2. The null
        // target window stands for the screen.
        MapWindowPoints(Hwnd(), nullptr, reinterpret_cast<POINT *>(&r), 2);
        return r;
    }

    // The toolbar's height follows its buttons; without CCS_NOPARENTALIGN
    // it lies along the parent's top or bottom at full width.
    void AutoSize()
    {
        int height = bar.Height();
        HWND parent = GetParent(Hwnd());
        if (parent && !(Style() & CCS_NOPARENTALIGN)) {
            RECT client{};
            GetClientRect(parent, &client);
            // CCS_BOTTOM is made of more than one bit and shares one with CCS_TOP, so the whole
            // mask is compared. A plain test for non-zero would also put a CCS_TOP bar at the
            // bottom.
            int y = (Style() & CCS_BOTTOM) == CCS_BOTTOM ? client.bottom - height : 0;
            SetWindowPos(Hwnd(), nullptr, 0, y, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        RECT mine{};
        GetWindowRect(Hwnd(), &mine);
        SetWindowPos(Hwnd(), nullptr, 0, 0, mine.right - mine.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // A null array or a count of zero or less adds nothing. The string value is stored as it came
    // and is not turned into text, so text and tooltip stay empty until SetInfo and SetToolTips
    // fill them.
    void AddButtons(const TBBUTTON *added, int count)
    {
        for (int i = 0; added && i < count; ++i) {
            const TBBUTTON &b = added[i];
            ToolbarButton button;
            button.image = b.iBitmap;
            button.command = b.idCommand;
            button.state = b.fsState;
            button.style = b.fsStyle;
            button.data = b.dwData;
            button.string = b.iString;
            bar.buttons.push_back(std::move(button));
        }
        Invalidate();
    }

    int AddBitmap(const TBADDBITMAP *add)
    {
        int first = bar.images.Add(add);
        // Index 0 is a valid result, the first image of an empty list, so only negative values
        // count as failure.
        if (first >= 0)
            Invalidate();
        return first;
    }

    bool SetStateBit(WPARAM command, BYTE bit, bool on)
    {
        int index = bar.Find(command, false);
        if (index < 0)
            return false;
        BYTE &state = bar.buttons[size_t(index)].state;
        // Just the one bit changes and the others are kept: enabling a button whose state is 0x01
        // (checked) gives 0x05.
        state = on ? BYTE(state | bit) : BYTE(state & ~bit);
        Invalidate();
        return true;
    }

    // An unknown command reads the same as a cleared bit. GetState tells them apart by returning
    // -1.
    bool HasStateBit(WPARAM command, BYTE bit) const
    {
        int index = bar.Find(command, false);
        return index >= 0 && (bar.buttons[size_t(index)].state & bit) != 0;
    }

    LRESULT GetState(WPARAM command) const
    {
        int index = bar.Find(command, false);
        return index < 0 ? -1 : bar.buttons[size_t(index)].state;
    }

    // The whole state byte is replaced, unlike in SetStateBit, so a bit the caller leaves out is
    // cleared, be it enabled, hidden or pressed.
    bool SetState(WPARAM command, BYTE state)
    {
        int index = bar.Find(command, false);
        if (index < 0)
            return false;
        bar.buttons[size_t(index)].state = state;
        Invalidate();
        return true;
    }

    bool ItemRect(WPARAM index, RECT *out) const
    {
        int i = bar.Find(index, true);
        // A hidden button is refused here instead of being reported as an empty rectangle, and on
        // failure the caller's RECT is left as it was. Separators do have a rectangle.
        if (!out || i < 0 || bar.buttons[size_t(i)].Hidden())
            return false;
        *out = bar.ButtonRect(i);
        return true;
    }

    // Texts are dealt out in order to the buttons that are not separators; hidden buttons take one
    // too. With button, separator, button and the texts A and B, A goes to index 0 and B to index
    // 2. A null entry, or a button past the end of the list, has its tip cleared. The texts are
    // copied, so the caller may free them afterwards.
    bool SetToolTips(int count, const LPCWSTR *texts)
    {
        if (count < 0 || (count > 0 && !texts))
            return false;
        int next = 0;
        for (ToolbarButton &button : bar.buttons) {
            if (button.Separator())
                continue;
            button.tooltip = next < count && texts[next] ? texts[next] : u"";
            ++next;
        }
        return true;
    }

    LRESULT GetInfo(WPARAM which, TBBUTTONINFOW *info) const
    {
        // The size field must match before any other field is trusted to be where this layout puts
        // it.
        if (!info || info->cbSize != sizeof(TBBUTTONINFOW))
            return -1;
        int index = bar.Find(which, (info->dwMask & TBIF_BYINDEX) != 0);
        if (index < 0)
            return -1;
        const ToolbarButton &b = bar.buttons[size_t(index)];
        DWORD mask = info->dwMask;
        if (mask & TBIF_COMMAND)
            info->idCommand = b.command;
        if (mask & TBIF_IMAGE)
            info->iImage = b.image;
        if (mask & TBIF_STATE)
            info->fsState = b.state;
        if (mask & TBIF_STYLE)
            info->fsStyle = b.style;
        // This is the width as laid out, with defaults applied, not the stored cx. SetInfo writes
        // the stored cx, where 0 brings the default back.
        if (mask & TBIF_SIZE)
            info->cx = WORD(b.Hidden() ? 0 : bar.ButtonRect(index).right - bar.ButtonRect(index).left);
        if (mask & TBIF_LPARAM)
            info->lParam = b.data;
        if ((mask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
            // One place is kept for the terminating null, so longer text is cut: with cchText 5,
            // "Delete" comes back as "Dele".
            size_t n = std::min(b.text.size(), size_t(info->cchText - 1));
            std::copy_n(b.text.begin(), n, info->pszText);
            info->pszText[n] = 0;
        }
        return index;
    }

    bool SetInfo(WPARAM which, const TBBUTTONINFOW *info)
    {
        if (!info || info->cbSize != sizeof(TBBUTTONINFOW))
            return false;
        int index = bar.Find(which, (info->dwMask & TBIF_BYINDEX) != 0);
        if (index < 0)
            return false;
        // The button is looked up before any field changes, so a caller can name it by its old
        // command and give it a new one in the same call. If that button is being pressed, Same
        // then fails and its release sends no click.
        ToolbarButton &b = bar.buttons[size_t(index)];
        DWORD mask = info->dwMask;
        if (mask & TBIF_COMMAND)
            b.command = info->idCommand;
        if (mask & TBIF_IMAGE)
            b.image = info->iImage;
        if (mask & TBIF_STATE)
            b.state = info->fsState;
        if (mask & TBIF_STYLE)
            b.style = info->fsStyle;
        if (mask & TBIF_SIZE)
            b.cx = info->cx;
        if (mask & TBIF_LPARAM)
            b.data = info->lParam;
        if (mask & TBIF_TEXT)
            b.text = info->pszText ? info->pszText : u"";
        Invalidate();
        return true;
    }

    bool AutoTip(WPARAM index, std::u16string *out) const
    {
        // The index is a position that counts separators and hidden buttons. A button without a
        // tip still succeeds, with an empty string.
        int i = bar.Find(index, true);
        if (i < 0 || !out)
            return false;
        *out = bar.buttons[size_t(i)].tooltip;
        return true;
    }

    // Grey buttons and the space between buttons ignore the pen.
    void OnPress(POINT at)
    {
        int index = bar.HitTest(at);
        if (index < 0 || bar.buttons[size_t(index)].Grey())
            return;
        POINT screen = at;
        ClientToScreen(Hwnd(), &screen);
        SHRGINFO gesture{sizeof(SHRGINFO), Hwnd(), screen, SHRG_RETURNCMD};
        // SHRG_RETURNCMD makes the recogniser report the hold through its return value. The result
        // decides whether this press shows a tip or can end in a click.
        bool hold = SHRecognizeGesture(&gesture) == GN_CONTEXTMENU;
        // The press is recorded before anything is shown, because ShowPressed works on this
        // member.
        press = Press{index, bar.buttons[size_t(index)].command, hold};
        // With the capture, the moves and the release arrive here even when the pen has left the
        // toolbar.
        SetCapture(Hwnd());
        if (hold)
            ShowTip(index);
        else
            ShowPressed(true);
    }

    void OnMove(POINT at)
    {
        // Sliding off the button raises it and sliding back presses it again. A hold shows no
        // pressed state, so moves do not matter to it.
        if (press.index >= 0 && !press.hold)
            ShowPressed(bar.HitTest(at) == press.index);
    }

    void OnRelease(POINT at)
    {
        if (press.index < 0)
            return;
        bool inside = bar.HitTest(at) == press.index;
        // The button is raised while press still names it, since ShowPressed would find nothing
        // after the exchange below.
        ShowPressed(false);
        // The press is cleared before the calls that can send messages. ReleaseCapture brings
        // WM_CAPTURECHANGED, and OnCaptureLost then finds index -1 and returns instead of ending
        // the same press twice.
        Press done = std::exchange(press, Press{});
        PopTip();
        if (!Alive())
            return;
        ReleaseCapture();
        // Both PopTip and ReleaseCapture may have run the parent's code, so the window and the
        // button are checked again here. A hold ends without a command.
        if (!Alive() || done.hold || !inside || !Same(done))
            return;
        ToolbarButton &button = bar.buttons[size_t(done.index)];
        if (button.style & TBSTYLE_CHECK) {
            // The check flips before the parent is told, so a handler that asks with
            // TB_ISBUTTONCHECKED already gets the new state.
            button.state ^= TBSTATE_CHECKED;
            Invalidate();
        }
        HWND parent = GetParent(Hwnd());
        // The command is cut to 16 bits to share the WPARAM with the notification code. This has
        // to stay the last step, as the parent may change the buttons or destroy the toolbar
        // during the call, which makes the button reference unusable.
        if (parent)
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(WORD(done.command), BN_CLICKED), LPARAM(Hwnd()));
    }

    // Whoever takes the pen ends the press without a click.
    void OnCaptureLost()
    {
        if (press.index < 0)
            return;
        ShowPressed(false);
        press = Press{};
        PopTip();
    }

    Toolbar bar;
    Press press;
    bool destroyed = false;

private:
    // The button a press began on is still there under the same command.
    bool Same(const Press &p) const
    {
        return bar.Valid(p.index) && bar.buttons[size_t(p.index)].command == p.command;
    }

    // Works on the current press and does nothing if the buttons changed under it, so that another
    // button's state is not touched. A repaint is asked for only when the bit really changes, as
    // moves can come in quick succession.
    void ShowPressed(bool pressed)
    {
        if (!Same(press))
            return;
        BYTE &state = bar.buttons[size_t(press.index)].state;
        BYTE now = pressed ? BYTE(state | TBSTATE_PRESSED) : BYTE(state & ~TBSTATE_PRESSED);
        if (now == state)
            return;
        state = now;
        Invalidate();
    }

    void Notify(UINT code, int command)
    {
        // The header can live on the stack because SendMessageW returns only after the parent has
        // handled it.
        NMHDR hdr{Hwnd(), UINT_PTR(command), code};
        HWND parent = GetParent(Hwnd());
        if (parent)
            SendMessageW(parent, WM_NOTIFY, WPARAM(command), LPARAM(&hdr));
    }

    // A button without a tip holds silently.
    void ShowTip(int index)
    {
        const ToolbarButton &button = bar.buttons[size_t(index)];
        if (!(Style() & TBSTYLE_TOOLTIPS) || button.tooltip.empty())
            return;
        m_tip = ShowToolTip(Hwnd(), ScreenRect(index), button.tooltip);
        if (!m_tip)
            return;
        // The command is copied so that TTN_POP later names the same one as TTN_SHOW, even if the
        // button has been changed meanwhile.
        m_tipCommand = button.command;
        Notify(TTN_SHOW, m_tipCommand);
    }

    void PopTip()
    {
        if (!m_tip)
            return;
        // The member is cleared before the window goes, so a nested call finds no tip and cannot
        // destroy it a second time. On the way out of WM_DESTROY the parent gets no TTN_POP.
        DestroyWindow(std::exchange(m_tip, nullptr));
        if (Alive())
            Notify(TTN_POP, m_tipCommand);
    }

    HWND m_tip = nullptr;
    int m_tipCommand = 0;
};

using ControlRef = std::shared_ptr<Control>;
using Held = HeldControl<Control>;

// The control of a toolbar window, whoever subclassed it; null for any
// other window.
ControlRef ToolbarOf(HWND hwnd)
{
    char16_t name[32] = {};
    // The class name is compared before the slot is read, because a window of another class may
    // keep something else there. A null handle fails at IsWindow, so the result of a failed
    // CreateWindowExW can be passed in.
    if (!IsWindow(hwnd) || !GetClassNameW(hwnd, name, int(std::size(name))) || lstrcmpiW(name, TOOLBARCLASSNAMEW))
        return nullptr;
    return Held::Of(hwnd, kControlSlot);
}

// Detaching comes first, and the local reference keeps the control alive to the end. The flag is
// set before OnCaptureLost so that PopTip removes the tip without notifying the parent.
void OnDestroy(HWND hwnd)
{
    ControlRef control = Held::Detach(hwnd, kControlSlot);
    if (!control)
        return;
    control->destroyed = true;
    control->OnCaptureLost();
}

// Returns whether the message is one of the toolbar's own. If not, the result is left alone and
// WindowMessage passes the message to DefWindowProcW.
bool ToolbarMessage(Control &c, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT *result)
{
    // Only the low word carries the flag, so an lParam of 0x10000 counts as off.
    bool flag = LOWORD(lParam) != 0;
    switch (msg) {
    case TB_ENABLEBUTTON:
        *result = c.SetStateBit(wParam, TBSTATE_ENABLED, flag);
        return true;
    case TB_CHECKBUTTON:
        *result = c.SetStateBit(wParam, TBSTATE_CHECKED, flag);
        return true;
    case TB_HIDEBUTTON:
        *result = c.SetStateBit(wParam, TBSTATE_HIDDEN, flag);
        return true;
    case TB_ISBUTTONENABLED:
        *result = c.HasStateBit(wParam, TBSTATE_ENABLED);
        return true;
    case TB_ISBUTTONCHECKED:
        *result = c.HasStateBit(wParam, TBSTATE_CHECKED);
        return true;
    case TB_SETSTATE:
        *result = c.SetState(wParam, BYTE(LOWORD(lParam)));
        return true;
    case TB_GETSTATE:
        *result = c.GetState(wParam);
        return true;
    case TB_SETBITMAPSIZE:
        *result = c.bar.images.SetCellSize(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return true;
    case TB_ADDBITMAP:
        *result = c.AddBitmap(reinterpret_cast<const TBADDBITMAP *>(lParam));
        return true;
    case TB_ADDBUTTONS:
        c.AddButtons(reinterpret_cast<const TBBUTTON *>(lParam), int(wParam));
        *result = TRUE;
        return true;
    case TB_BUTTONCOUNT:
        *result = c.bar.Count();
        return true;
    case TB_COMMANDTOINDEX:
        *result = c.bar.Find(wParam, false);
        return true;
    case TB_GETITEMRECT:
        *result = c.ItemRect(wParam, reinterpret_cast<RECT *>(lParam));
        return true;
    case TB_AUTOSIZE:
        c.AutoSize();
        *result = 0;
        return true;
    case TB_SETTOOLTIPS:
        *result = c.SetToolTips(int(wParam), reinterpret_cast<const LPCWSTR *>(lParam));
        return true;
    case TB_GETBUTTONINFOW:
        *result = c.GetInfo(wParam, reinterpret_cast<TBBUTTONINFOW *>(lParam));
        return true;
    case TB_SETBUTTONINFOW:
        *result = c.SetInfo(wParam, reinterpret_cast<const TBBUTTONINFOW *>(lParam));
        return true;
    case automation::WM_AUTO_TOOLBARTIP:
        *result = c.AutoTip(wParam, reinterpret_cast<std::u16string *>(lParam));
        return true;
    default:
        return false;
    }
}

LRESULT WindowMessage(Control &c, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = c.Hwnd();
    switch (msg) {
    case WM_PAINT:
        PaintWith(hwnd, [&c](HDC dc, RECT client) { PaintToolbar(c.bar, dc, client); });
        return 0;
    case WM_ERASEBKGND:
        // Claiming the erase as done leaves the background to WM_PAINT, which avoids a flash
        // between the two.
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        c.OnPress(PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        c.OnMove(PointOf(lParam));
        return 0;
    case WM_LBUTTONUP:
        c.OnRelease(PointOf(lParam));
        return 0;
    case WM_CAPTURECHANGED:
        c.OnCaptureLost();
        return 0;
    case WM_COMMAND: {
        // Windows placed on the bar speak to the bar's parent through it.
        HWND parent = GetParent(hwnd);
        return parent ? SendMessageW(parent, msg, wParam, lParam) : 0;
    }
    case WM_SETFOCUS:
        // The focus goes back where it came from.
        if (wParam && IsWindow(HWND(wParam)))
            SetFocus(HWND(wParam));
        return 0;
    default: {
        LRESULT result = 0;
        return ToolbarMessage(c, msg, wParam, lParam, &result) ? result : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    }
}

LRESULT ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE) {
        auto control = std::make_shared<Control>(hwnd);
        // Messages that come before WM_CREATE find no control and get the default handling. The
        // control is attached before AutoSize, so messages sent while resizing already reach it.
        Held::Attach(hwnd, kControlSlot, control);
        control->AutoSize();
        return 0;
    }
    if (msg == WM_DESTROY) {
        OnDestroy(hwnd);
        return 0;
    }
    // This reference must last for the whole call. If the parent destroys the toolbar from inside
    // a handler, OnDestroy drops the window's share, and this one keeps the control valid until
    // WindowMessage returns.
    ControlRef control = Held::Of(hwnd, kControlSlot);
    if (!control)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return WindowMessage(*control, msg, wParam, lParam);
}

}  // namespace

// Fills in the class only; registering it is up to the caller. No background brush is set, since
// WM_ERASEBKGND is answered without one.
WNDCLASSW ToolbarClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ToolbarProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = TOOLBARCLASSNAMEW;
    return wc;
}

}  // namespace plat::controls

using plat::controls::LoadStrip;

extern "C" PLATFORM_API HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int, HINSTANCE module,
                                             UINT_PTR bitmapId, LPCTBBUTTON buttons, int count, int dxButton,
                                             int dyButton, int dxBitmap, int dyBitmap, UINT structSize)
{
    if (structSize != sizeof(TBBUTTON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The strip is found before the window is made, so a missing bitmap leaves no window to
    // remove. The local then keeps a loaded bitmap alive until the image list has copied it.
    auto strip = LoadStrip(module, bitmapId);
    if (!strip.bitmap) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    RECT client{};
    GetClientRect(parent, &client);
    HWND hwnd = CreateWindowExW(0, TOOLBARCLASSNAMEW, u"", style, 0, 0, client.right, 0, parent,
                                HMENU(uintptr_t(id)), module, nullptr);
    auto control = plat::controls::ToolbarOf(hwnd);
    if (!control)
        return nullptr;
    control->bar.SetButtonSize(dxButton, dyButton);
    // The cell size has to be set before the strip is added, because it is fixed once the list
    // holds images.
    if (control->bar.images.SetCellSize(dxBitmap, dyBitmap))
        control->bar.images.Add(strip.bitmap);
    control->AddButtons(buttons, count);
    // WM_CREATE sized the bar from the default measures. The button and cell sizes given since
    // then change its height, so it is laid out again.
    control->AutoSize();
    return hwnd;
}

// Any bar that answers the toolbar's image messages: a toolbar or a
// soft-key bar.
extern "C" PLATFORM_API int CommandBar_AddBitmap(HWND bar, HINSTANCE module, int bitmapId, int count, int cx, int cy)
{
    // Both sizes travel as 16-bit halves of one LPARAM. Without the limit a width of 65552
    // (0x10010) would arrive as 16 and be accepted.
    if (cx > SHRT_MAX || cy > SHRT_MAX || !SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(cx, cy)))
        return -1;
    TBADDBITMAP strip{module, UINT_PTR(bitmapId)};
    return int(SendMessageW(bar, TB_ADDBITMAP, WPARAM(count), LPARAM(&strip)));
}
