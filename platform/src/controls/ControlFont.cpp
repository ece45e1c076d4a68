/*
 * Gives controls their shared handling of text, parent notifications, fonts, measuring and frames.
 * A control's font lives in its window's extra bytes: SetFont stores the handle, FontOf reads it
 * back with the system font for an empty slot, and FontHeight measures with that result. Code here
 * that borrows a window's DC puts the old font back before releasing it.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "controls/Controls.h"

namespace plat::controls {

std::u16string TextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    // One character more than the length leaves room for the terminator; the resize below then
    // trims to what was really copied.
    std::u16string text(size_t(length > 0 ? length : 0) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

LRESULT NotifyParent(HWND control, NMHDR *hdr, UINT code)
{
    hdr->hwndFrom = control;
    hdr->idFrom = UINT_PTR(GetDlgCtrlID(control));
    hdr->code = code;
    HWND parent = GetParent(control);
    return parent ? SendMessageW(parent, WM_NOTIFY, WPARAM(hdr->idFrom), LPARAM(hdr)) : 0;
}

LRESULT CopyText(std::u16string_view text, WPARAM size, LPARAM buffer)
{
    auto *out = reinterpret_cast<char16_t *>(buffer);
    if (!out || size == 0)
        return 0;
    // One place is kept for the terminator: "hello" into a buffer of 4 copies 3 characters and
    // ends at out[3].
    size_t count = std::min(text.size(), size_t(size) - 1);
    std::copy_n(text.begin(), count, out);
    out[count] = 0;
    return LRESULT(count);
}

HFONT FontOf(HWND control, int slot)
{
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(control, slot));
    return font ? font : HFONT(GetStockObject(SYSTEM_FONT));
}

void SetFont(HWND control, int slot, HFONT font, BOOL redraw)
{
    SetWindowLongPtrW(control, slot, reinterpret_cast<LONG_PTR>(font));
    if (redraw)
        InvalidateRect(control, nullptr, TRUE);
}

int FontHeight(HWND control, int slot)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, FontOf(control, slot));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return int(metrics.tmHeight);
}

MeasuringDc::MeasuringDc(HWND control, HFONT font) : m_control(control), m_dc(GetDC(control))
{
    m_old = m_dc ? SelectObject(m_dc, font) : nullptr;
}

MeasuringDc::~MeasuringDc()
{
    if (!m_dc)
        return;
    // The old font goes back first, so the DC is not released with the caller's font still
    // selected.
    SelectObject(m_dc, m_old);
    ReleaseDC(m_control, m_dc);
}

void Frame(HDC dc, const RECT &r, int width)
{
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOWFRAME);
    const RECT sides[] = {
        {r.left, r.top, r.right, r.top + width},
        {r.left, r.bottom - width, r.right, r.bottom},
        {r.left, r.top, r.left + width, r.bottom},
        {r.right - width, r.top, r.right, r.bottom},
    };
    for (const RECT &side : sides)
        FillRect(dc, &side, brush);
}

int IndexOfParam(WPARAM wParam)
{
    auto value = intptr_t(wParam);
    return value >= INT_MIN && value <= INT_MAX ? int(value) : INT_MIN;
}

int Scaled(HDC dc, int pixels)
{
    // Adding 48 rounds to nearest: 3 pixels at 144 DPI give (432 + 48) / 96 = 5.
    return (pixels * GetDeviceCaps(dc, LOGPIXELSX) + 48) / 96;
}

}  // namespace plat::controls
