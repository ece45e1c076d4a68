// The standard controls built so far, registered as system classes beside
// "Dialog".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/holders.h"
#include "platform/user.h"

namespace plat::controls {

WNDCLASSW ButtonClass();
// BUTTON's procedure under a second name.
WNDCLASSW TTButtonClass();
WNDCLASSW StaticClass();
WNDCLASSW EditClass();
// "SysListView32".
WNDCLASSW ListViewClass();
// "SysTabControl32".
WNDCLASSW TabControlClass();
// "msctls_updown32" and "SysDateTimePick32".
WNDCLASSW UpDownClass();
WNDCLASSW DateTimePickerClass();

// A window's whole text.
std::u16string TextOf(HWND hwnd);
// WM_GETTEXT's answer: as much of the text as the buffer of `size`
// characters holds with its terminator; the characters copied.
LRESULT CopyText(std::u16string_view text, WPARAM size, LPARAM buffer);

// WM_NOTIFY to the control's parent, the header filled in; the parent's
// answer.
LRESULT NotifyParent(HWND control, NMHDR *hdr, UINT code);

// The client point a pen message carries.
inline POINT PointOf(LPARAM lParam)
{
    return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

// A control's font in its window extra bytes: the system font until
// WM_SETFONT sets one.
HFONT FontOf(HWND control, int slot);
void SetFont(HWND control, int slot, HFONT font, BOOL redraw);

// Paints the control between BeginPaint and EndPaint: draw(dc, client).
template <class Draw>
void PaintWith(HWND control, Draw draw)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(control, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(control, &client);
    draw(dc, client);
    EndPaint(control, &ps);
}

// A control's object in its window's extra bytes at `slot`: it lives as long
// as the window, and as long as any call into it that is still running when
// the window goes.
template <class T>
struct HeldControl {
    static std::shared_ptr<T> Of(HWND hwnd, int slot)
    {
        auto *held = reinterpret_cast<std::shared_ptr<T> *>(GetWindowLongPtrW(hwnd, slot));
        return held ? *held : nullptr;
    }
    static void Attach(HWND hwnd, int slot, std::shared_ptr<T> control)
    {
        SetWindowLongPtrW(hwnd, slot, reinterpret_cast<LONG_PTR>(new std::shared_ptr<T>(std::move(control))));
    }
    // The window lets go; the object, when there was one, is handed back.
    static std::shared_ptr<T> Detach(HWND hwnd, int slot)
    {
        std::unique_ptr<std::shared_ptr<T>> held(reinterpret_cast<std::shared_ptr<T> *>(GetWindowLongPtrW(hwnd, slot)));
        SetWindowLongPtrW(hwnd, slot, 0);
        return held ? *held : nullptr;
    }
};

// The procedure of a window whose state is an object T held in its first
// extra bytes: made as T(hwnd, create struct) at WM_CREATE, then handed every
// message from that one on, and let go at WM_DESTROY.
template <class T>
LRESULT ObjectWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    using Held = HeldControl<T>;
    if (msg == WM_CREATE)
        Held::Attach(hwnd, 0, std::make_shared<T>(hwnd, *reinterpret_cast<const CREATESTRUCTW *>(lParam)));
    if (msg == WM_DESTROY) {
        Held::Detach(hwnd, 0);
        return 0;
    }
    std::shared_ptr<T> object = Held::Of(hwnd, 0);
    return object ? object->Handle(msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class of such a window; its extra bytes start with the object's.
template <class T>
WNDCLASSW ObjectWindowClass(LPCWSTR name, int extraBytes = int(sizeof(LONG_PTR)))
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ObjectWindowProc<T>;
    wc.cbWndExtra = extraBytes;
    wc.lpszClassName = name;
    return wc;
}

// The background the parent picks through WM_CTLCOLORSTATIC (it may set the
// DC's colours too); COLOR_WINDOW without one.
HBRUSH StaticBrush(HWND control, HDC dc);

// The list controls: a list box, a combo box and the list a combo box drops.
WNDCLASSW ListBoxClass();
WNDCLASSW ComboBoxClass();
WNDCLASSW ComboLBoxClass();
// The dropped list tells its combo box it closes, with a choice or without.
void EndDrop(HWND combo, bool chosen);
// The tmHeight of the control's font (FontOf the slot).
int FontHeight(HWND control, int slot);
// A COLOR_WINDOWFRAME frame `width` pixels wide just inside the rectangle.
void Frame(HDC dc, const RECT &r, int width);
// Pixels at 96 DPI in the DC's pixels.
int Scaled(HDC dc, int pixels);
// The background `owner` answers a WM_CTLCOLOR message with for the control
// (it may set the DC's colours too); COLOR_WINDOW without one.
HBRUSH OwnerBrush(HWND owner, UINT msg, HWND control, HDC dc);
// Marks shared by check boxes, radio buttons and menus. The tick fills the
// square box; the disc is drawn as rows of the brush.
void DrawTick(HDC dc, const RECT &box, COLORREF ink);
void FillDisc(HDC dc, POINT centre, int radius, HBRUSH brush);

// An index as a message carries it. A WPARAM no int holds names nothing
// (INT_MIN), rather than whatever its low half would.
int IndexOfParam(WPARAM wParam);

// The font a layout measures with, selected into the control's DC for as
// long as the object lives.
class MeasuringDc {
public:
    MeasuringDc(HWND control, HFONT font);
    ~MeasuringDc();
    MeasuringDc(const MeasuringDc &) = delete;
    MeasuringDc &operator=(const MeasuringDc &) = delete;
    HDC Get() const { return m_dc; }

private:
    HWND m_control;
    HDC m_dc;
    HGDIOBJ m_old;
};

// A memory DC holding one object for its lifetime (a bitmap to draw on, a
// font to measure with), put back before the DC goes. A bitmap is selected
// into one DC at a time.
class MemoryDc {
public:
    explicit MemoryDc(HGDIOBJ object) : m_dc(CreateCompatibleDC(nullptr))
    {
        if (m_dc)
            m_old = SelectObject(m_dc, object);
    }
    ~MemoryDc()
    {
        if (!m_dc)
            return;
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    MemoryDc(const MemoryDc &) = delete;
    MemoryDc &operator=(const MemoryDc &) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// A bitmap deleted with its holder.
struct BitmapTraits {
    using Type = HBITMAP;
    static HBITMAP Empty() { return nullptr; }
    static bool IsOpen(HBITMAP b) { return b != nullptr; }
    static bool Close(HBITMAP b) { return DeleteObject(b) != FALSE; }
};
using BitmapHandle = UniqueHandle<BitmapTraits>;

// The text and background colours a monochrome source turns into (0 and 1),
// set for one blit and put back.
class MonoColours {
public:
    MonoColours(HDC dc, COLORREF zero, COLORREF one)
        : m_dc(dc), m_text(SetTextColor(dc, zero)), m_back(SetBkColor(dc, one))
    {
    }
    ~MonoColours()
    {
        SetTextColor(m_dc, m_text);
        SetBkColor(m_dc, m_back);
    }
    MonoColours(const MonoColours &) = delete;
    MonoColours &operator=(const MonoColours &) = delete;

private:
    HDC m_dc;
    COLORREF m_text;
    COLORREF m_back;
};

// The toolbar ("ToolbarWindow32") and the tip its held buttons show.
WNDCLASSW ToolbarClass();
WNDCLASSW ToolTipClass();

}  // namespace plat::controls
