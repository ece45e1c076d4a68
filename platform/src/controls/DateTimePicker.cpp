// The date-time picker ("SysDateTimePick32"): a date or a time of day shown
// in the locale's format, edited field by field with taps, arrow keys,
// typed digits and, with DTS_UPDOWN, an up-down pair at its right. A date
// picker keeps the time of day it was given and a time picker the date, so
// a form can join the two. Only what the user changes is told to the parent.
#include <algorithm>
#include <memory>
#include <string>

#include "automation/PickerAccess.h"
#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "controls/DateTimeFields.h"
#include "gdi/WindowPaint.h"
#include "platform/commctrl.h"
#include "platform/systime.h"

namespace plat::controls {

namespace {

using datetime::Field;
using datetime::FieldSpan;
using datetime::Shown;

constexpr int kStateSlot = 0;
// The font handle follows the object pointer; DateTimePickerClass reserves room for both slots.
constexpr int kFontSlot = sizeof(LONG_PTR);
constexpr int kSpinId = 1;

// Holds the value, the selected field's index and the digits typed so far. Field positions are not
// cached: the text is formatted anew whenever they are needed, since a value going from 9 to 10
// can move what follows. User edits pass through Change, which tells the parent; Set stores a
// value without telling it.
class Picker {
public:
    explicit Picker(HWND hwnd) : m_hwnd(hwnd)
    {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_value = datetime::Checked(now).value_or(now);
    }

    // Runs during WM_CREATE; false makes the window's creation fail. Pickers that may show no
    // value (DTS_SHOWNONE) are refused, so the other methods can count on there being one.
    bool Create()
    {
        if (Style() & DTS_SHOWNONE)
            return false;
        if (!(Style() & DTS_UPDOWN))
            return true;
        RECT spin = ButtonRect();
        // The range runs from -1 to 1 with the position at 0, which leaves room to step either
        // way; OnSpin keeps it there.
        m_spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE, spin.left, spin.top, spin.right - spin.left,
                                     spin.bottom - spin.top, m_hwnd, kSpinId, nullptr, nullptr, 1, -1, 0);
        // A picker created disabled passes that on here; later changes arrive through OnEnable.
        if (m_spin && (Style() & WS_DISABLED))
            EnableWindow(m_spin, FALSE);
        return m_spin != nullptr;
    }

    LRESULT Get(SYSTEMTIME *out) const
    {
        if (!out)
            return GDT_ERROR;
        *out = m_value;
        return GDT_VALID;
    }

    // Takes a value from the program. A missing or invalid one, or any flag but GDT_VALID, leaves
    // the picker as it was. A half-typed number is dropped, as it belonged to the old value.
    BOOL Set(WPARAM flag, const SYSTEMTIME *value)
    {
        if (flag != GDT_VALID || !value)
            return FALSE;
        std::optional<SYSTEMTIME> checked = datetime::Checked(*value);
        if (!checked)
            return FALSE;
        m_value = *checked;
        m_typed.clear();
        InvalidateRect(m_hwnd, nullptr, FALSE);
        return TRUE;
    }

    void OnTap(POINT at)
    {
        if (!IsWindowEnabled(m_hwnd))
            return;
        // Focus comes first, so a disabled picker takes neither focus nor selection.
        SetFocus(m_hwnd);
        std::vector<RECT> rects = FieldRects();
        // Only x is compared, because the rectangles span the text's height. They meet edge to
        // edge with the right side excluded, so a tap on a shared edge belongs to the field on its
        // right.
        for (size_t i = 0; i < rects.size(); ++i)
            if (at.x >= rects[i].left && at.x < rects[i].right)
                Select(int(i));
    }

    void OnKey(WPARAM key)
    {
        if (!IsWindowEnabled(m_hwnd))
            return;
        switch (key) {
        case VK_LEFT:
        case VK_RIGHT:
            // Select clamps the index, so the arrows stop at the first and last fields rather than
            // wrapping.
            Select(m_selected + (key == VK_RIGHT ? 1 : -1));
            break;
        case VK_UP:
        case VK_DOWN:
            StepSelected(key == VK_UP ? 1 : -1);
            break;
        default:
            break;
        }
    }

    // Adds a digit to the number being typed and applies it as soon as it is valid. In a month,
    // "1" sets January and "12" then sets December. In a year, 2, 20 and 202 are below the first
    // year and change nothing; 2024 is taken at the fourth digit.
    void OnChar(char16_t c)
    {
        std::optional<FieldSpan> field = SelectedField();
        if (!IsWindowEnabled(m_hwnd) || !field || field->field == Field::AmPm || c < u'0' || c > u'9')
            return;
        // The digits typed so far are always fewer than the field holds.
        std::u16string typed = m_typed + c;
        size_t digits = datetime::DigitsOf(field->field);
        int number = 0;
        for (char16_t d : typed)
            number = number * 10 + (d - u'0');
        std::optional<SYSTEMTIME> entered = datetime::Entered(m_value, field->field, number, HasMarker());
        // A number too short to be valid yet may become so with the next
        // digit; a whole one that is not is refused.
        m_typed = typed.size() < digits ? typed : std::u16string();
        // Change sends to the parent and waits for it. The typed digits are stored before that, so
        // if the parent answers by setting a value, Set's clearing of them stands.
        if (entered)
            Change(*entered);
    }

    // The up-down pair steps the selected field; its own position stays.
    LRESULT OnSpin(const NMUPDOWN *nm)
    {
        if (IsWindowEnabled(m_hwnd)) {
            SetFocus(m_hwnd);
            StepSelected(nm->iDelta);
        }
        // A nonzero answer to UDN_DELTAPOS stops the pair from moving its own position.
        return TRUE;
    }

    void OnEnable(BOOL enabled)
    {
        if (m_spin)
            EnableWindow(m_spin, enabled);
        m_typed.clear();
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    // Serves both gaining and losing focus: the highlight is drawn only with focus, and a number
    // left half typed must not continue later.
    void OnFocus()
    {
        m_typed.clear();
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    void OnSize()
    {
        if (!m_spin)
            return;
        RECT spin = ButtonRect();
        MoveWindow(m_spin, spin.left, spin.top, spin.right - spin.left, spin.bottom - spin.top, TRUE);
    }

    std::u16string Text() const { return datetime::Show(m_value, Style()).text; }

    void Describe(std::vector<automation::PickerField> *out) const
    {
        Shown shown = datetime::Show(m_value, Style());
        std::vector<RECT> rects = FieldRects();
        // Counts rectangles, not fields, because FieldRects returns none when it gets no DC.
        for (size_t i = 0; i < rects.size(); ++i) {
            RECT r = rects[i];
            // The rectangle is mapped as two points, from client to screen coordinates.
            MapWindowPoints(m_hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
            out->push_back(automation::PickerField{shown.fields[i].field, r});
        }
    }

    void Paint(HDC dc, RECT client) const
    {
        bool enabled = IsWindowEnabled(m_hwnd);
        FillRect(dc, &client, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        Frame(dc, client, 1);
        if (!m_spin) {
            RECT arrow = ButtonRect();
            gdi::DrawButton(dc, arrow);
            gdi::DrawArrow(dc, arrow, gdi::Arrow::Down, enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        }
        // The font must be selected before FieldRect measures, or the highlight would not line up
        // with the text.
        HGDIOBJ old = SelectObject(dc, FontOf(m_hwnd, kFontSlot));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        Shown shown = datetime::Show(m_value, Style());
        RECT text = TextRect(dc);
        // The whole text is drawn first; the selected field is then painted over it in highlight
        // colours.
        DrawTextW(dc, shown.text.c_str(), int(shown.text.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        std::optional<FieldSpan> field = SelectedField();
        if (enabled && field && GetFocus() == m_hwnd) {
            RECT r = FieldRect(dc, shown, *field);
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            DrawTextW(dc, shown.text.c_str() + field->start, int(field->length), &r,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        // The DC must not keep the control's font when painting ends.
        SelectObject(dc, old);
    }

private:
    DWORD Style() const { return DWORD(GetWindowLongW(m_hwnd, GWL_STYLE)); }

    // Tells OnChar whether hours are typed on a twelve-hour clock, judged by the text shown rather
    // than by a style bit.
    bool HasMarker() const
    {
        Shown shown = datetime::Show(m_value, Style());
        return std::any_of(shown.fields.begin(), shown.fields.end(),
                           [](const FieldSpan &f) { return f.field == Field::AmPm; });
    }

    std::optional<FieldSpan> SelectedField() const
    {
        Shown shown = datetime::Show(m_value, Style());
        // Nothing is selected when the text has no fields, as when formatting fails, even though
        // the index is 0.
        if (m_selected < 0 || size_t(m_selected) >= shown.fields.size())
            return std::nullopt;
        return shown.fields[size_t(m_selected)];
    }

    void Select(int index)
    {
        int count = int(datetime::Show(m_value, Style()).fields.size());
        // The inner max keeps the clamp's upper bound from falling below 0 when there are no
        // fields.
        m_selected = std::clamp(index, 0, std::max(count - 1, 0));
        m_typed.clear();
        InvalidateRect(m_hwnd, nullptr, FALSE);
    }

    void StepSelected(int delta)
    {
        // A step ends typing, so the next digit starts a new number.
        m_typed.clear();
        if (std::optional<FieldSpan> field = SelectedField())
            Change(datetime::Stepped(m_value, field->field, delta));
    }

    // A change by the user: shown, and told to the parent once.
    void Change(const SYSTEMTIME &value)
    {
        // Compares the bytes of the two values, which works because SYSTEMTIME is eight WORDs
        // without padding. Stepping up from the last year gives the same value and so sends
        // nothing.
        if (std::equal(reinterpret_cast<const BYTE *>(&value), reinterpret_cast<const BYTE *>(&value + 1),
                       reinterpret_cast<const BYTE *>(&m_value)))
            return;
        // The value is stored before the parent is told, so a parent that asks for it while
        // handling the notification reads the new one.
        m_value = value;
        InvalidateRect(m_hwnd, nullptr, FALSE);
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = m_value;
        NotifyParent(m_hwnd, &nm.nmhdr, DTN_DATETIMECHANGE);
    }

    // The up-down pair, or the drop arrow that stands for the calendar.
    RECT ButtonRect() const
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        int width = GetSystemMetrics(SM_CXVSCROLL);
        // Leaves one pixel for the frame: a 100 by 20 client with a 16 pixel scroll bar width
        // gives 83 to 99 across and 1 to 19 down. In a very narrow window the left edge stops at
        // the client's.
        return RECT{std::max(client.left, client.right - width - 1), client.top + 1, client.right - 1,
                    client.bottom - 1};
    }

    RECT TextRect(HDC dc) const
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        return RECT{client.left + Scaled(dc, 3), client.top + 1, ButtonRect().left, client.bottom - 1};
    }

    // Measures the text up to the field's start and through its end. In "11/22/1987" the day
    // starts at 3 with length 2, so its edges are the widths of "11/" and "11/22". The DC must
    // already have the control's font.
    RECT FieldRect(HDC dc, const Shown &shown, const FieldSpan &field) const
    {
        RECT text = TextRect(dc);
        SIZE before{}, through{};
        GetTextExtentPoint32W(dc, shown.text.c_str(), int(field.start), &before);
        GetTextExtentPoint32W(dc, shown.text.c_str(), int(field.start + field.length), &through);
        return RECT{text.left + before.cx, text.top, text.left + through.cx, text.bottom};
    }

    // Each field's rectangle in client coordinates, stretched over the
    // separators around it so every tap on the text lands in one.
    std::vector<RECT> FieldRects() const
    {
        std::vector<RECT> rects;
        HDC dc = GetDC(m_hwnd);
        if (!dc)
            return rects;
        HGDIOBJ old = SelectObject(dc, FontOf(m_hwnd, kFontSlot));
        Shown shown = datetime::Show(m_value, Style());
        for (const FieldSpan &field : shown.fields)
            rects.push_back(FieldRect(dc, shown, field));
        RECT text = TextRect(dc);
        SelectObject(dc, old);
        ReleaseDC(m_hwnd, dc);
        // Neighbours meet halfway across their separator: fields at 10 to 24 and 28 to 42 share
        // the edge 26.
        for (size_t i = 0; i + 1 < rects.size(); ++i)
            rects[i].right = rects[i + 1].left = (rects[i].right + rects[i + 1].left) / 2;
        if (!rects.empty()) {
            rects.front().left = text.left;
            // The last field reaches the end of the text area, or further when the text itself is
            // wider.
            rects.back().right = std::max(rects.back().right, text.right);
        }
        return rects;
    }

    HWND m_hwnd;
    // Stays null without DTS_UPDOWN; Paint then draws the drop arrow in its place.
    HWND m_spin = nullptr;
    SYSTEMTIME m_value{};
    // An index into the shown fields in text order, not a Field value.
    int m_selected = 0;
    // Digits of an unfinished number; empty when the next digit starts a new one.
    std::u16string m_typed;
};

using Held = HeldControl<Picker>;

LRESULT OnNotify(Picker *picker, HWND hwnd, const NMHDR *hdr)
{
    // The code is checked before the cast in the return, since only UDN_DELTAPOS is read as an
    // NMUPDOWN here.
    if (hdr->code != UDN_DELTAPOS || GetParent(hdr->hwndFrom) != hwnd)
        return 0;
    return picker->OnSpin(reinterpret_cast<const NMUPDOWN *>(hdr));
}

bool Create(HWND hwnd)
{
    auto picker = std::make_shared<Picker>(hwnd);
    if (!picker->Create())
        return false;
    // Attached only after creation succeeds. Messages that arrive while the up-down pair is being
    // made find no object and go to DefWindowProcW.
    Held::Attach(hwnd, kStateSlot, picker);
    return true;
}

LRESULT PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // This copy keeps the object alive until the call returns, even if the parent destroys the
    // window while handling a notification.
    std::shared_ptr<Picker> picker = Held::Of(hwnd, kStateSlot);
    if (msg == WM_CREATE)
        return Create(hwnd) ? 0 : -1;
    if (!picker)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        Held::Detach(hwnd, kStateSlot);
        return 0;
    case WM_PAINT:
        PaintWith(hwnd, [&](HDC dc, RECT client) { picker->Paint(dc, client); });
        return 0;
    case WM_SIZE:
        picker->OnSize();
        return 0;
    case WM_SETFONT:
        SetFont(hwnd, kFontSlot, HFONT(wParam), BOOL(lParam));
        return 0;
    case WM_GETFONT:
        // Answers the raw slot, so it is null until a font is set, while drawing uses FontOf and
        // its system font.
        return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_GETTEXT:
        return CopyText(picker->Text(), wParam, lParam);
    case WM_GETTEXTLENGTH:
        return LRESULT(picker->Text().size());
    case WM_GETDLGCODE:
        // Asks a dialog to leave arrow keys and characters to the picker instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        // The casts to short keep negative coordinates negative.
        picker->OnTap(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    case WM_KEYDOWN:
        picker->OnKey(wParam);
        return 0;
    case WM_CHAR:
        picker->OnChar(char16_t(wParam));
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        picker->OnFocus();
        return 0;
    case WM_ENABLE:
        picker->OnEnable(BOOL(wParam));
        return 0;
    case WM_NOTIFY:
        return OnNotify(picker.get(), hwnd, reinterpret_cast<const NMHDR *>(lParam));
    case DTM_GETSYSTEMTIME:
        return picker->Get(reinterpret_cast<SYSTEMTIME *>(lParam));
    case DTM_SETSYSTEMTIME:
        return picker->Set(wParam, reinterpret_cast<const SYSTEMTIME *>(lParam));
    case automation::WM_AUTO_PICKERFIELDS:
        if (lParam)
            picker->Describe(reinterpret_cast<std::vector<automation::PickerField> *>(lParam));
        // Tells the sender whether there was a list to fill.
        return lParam != 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

WNDCLASSW DateTimePickerClass()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PickerProc;
    // One slot for the object and one for the font, matching kStateSlot and kFontSlot.
    wc.cbWndExtra = 2 * sizeof(LONG_PTR);
    wc.lpszClassName = DATETIMEPICK_CLASSW;
    return wc;
}

}  // namespace plat::controls
