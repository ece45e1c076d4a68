// Dialogs from classic templates: creation, the modal run, EndDialog and the
// "Dialog" class's procedure.
#include "user/Dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/wstring.h"
#include "user/DialogState.h"
#include "user/DialogTemplate.h"
#include "user/WmState.h"

namespace plat::dlg {

namespace {

constexpr int kPointsPerInch = 72;
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetLength = 52;
static_assert(sizeof(kAlphabet) / sizeof(kAlphabet[0]) == kAlphabetLength + 1);

// Horizontal units are quarters of the base width, vertical ones eighths of the base height. Each
// edge is rounded by itself, so rectangles sharing an edge in units share it in pixels: with a
// base width of 7, edges 1 and 3 become 2 and 5, a width of 3, though 2 units alone would round to
// 4.
RECT ToPixels(RECT units, SIZE base)
{
    return RECT{ScaleRounded(units.left, base.cx, 4), ScaleRounded(units.top, base.cy, 8),
                ScaleRounded(units.right, base.cx, 4), ScaleRounded(units.bottom, base.cy, 8)};
}

// The owner's top-level window when it is one of this process's windows:
// a dialog is owned by a top-level window, never by a control.
HWND TopLevelOwner(HWND owner)
{
    if (!owner || !IsWindow(owner))
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    HWND top = owner;
    // An owner that is a control is climbed out of, parent by parent, to the first window without
    // WS_CHILD. That window is the one EndDialog enables again.
    while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)
        top = GetParent(top);
    return top;
}

// Leaves the reason in the last error: ERROR_INVALID_PARAMETER for a null template,
// ERROR_INVALID_DATA for one that could not be read.
bool Parse(HINSTANCE instance, const void *dialogTemplate, DialogTemplate *out)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (!ParseDialogTemplate(TemplateBytes(instance, dialogTemplate), out)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

// A class of the template's own must leave room for the dialog longs.
bool ClassFits(const DialogTemplate &t, HINSTANCE instance)
{
    if (t.className.empty())
        return true;
    WNDCLASSW wc{};
    if (!GetClassInfoW(instance, t.className.c_str(), &wc))
        return false;
    // MakeDialog and DefDlgProcW store the dialog procedure and the message result in these extra
    // bytes. The check comes before the font and the window are made, so a refusal has nothing to
    // undo.
    if (wc.cbWndExtra >= DLGWINDOWEXTRA)
        return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// What MakeDialog needs beside the template. The modal record is borrowed from the caller's stack,
// and is null for a modeless dialog.
struct Creation {
    HINSTANCE instance = nullptr;
    HWND owner = nullptr;  // the parent of a child dialog
    DLGPROC proc = nullptr;
    LPARAM param = 0;
    ModalRecord *modal = nullptr;
};

// Sizes the window so its client area is `client` and moves it where the
// template puts it.
void Place(HWND hwnd, const DialogTemplate &t, SIZE base, SIZE client, HWND owner)
{
    RECT window{}, inner{};
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &inner);
    // The frame is the difference between window and client size. A window of 200 x 150 with a
    // client area of 194 x 120 has a frame of 6 x 30, so a wanted client area of 200 x 150 needs a
    // window of 206 x 180.
    SIZE size{client.cx + (window.right - window.left) - inner.right,
              client.cy + (window.bottom - window.top) - inner.bottom};
    // A child dialog's place is in its parent's client coordinates already.
    POINT at{ScaleRounded(t.x, base.cx, 4), ScaleRounded(t.y, base.cy, 8)};
    bool popup = !(t.style & WS_CHILD);
    // Centring wins over the template's position and uses the full window size. Otherwise a popup
    // with an owner is offset from the owner's client origin, unless DS_ABSALIGN keeps the
    // template's position as it is.
    if (popup && (t.style & DS_CENTER)) {
        at = POINT{(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2, (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2};
    } else if (popup && owner && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        at = POINT{at.x + origin.x, at.y + origin.y};
    }
    SetWindowPos(hwnd, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// False when a control could not be made or the dialog went away meanwhile; the controls made so
// far are left to the caller, whose Discard destroys them with the dialog.
bool MakeControls(HWND hwnd, const DialogTemplate &t, HINSTANCE instance, HFONT font, SIZE base)
{
    for (const DialogItem &item : t.items) {
        RECT r = ToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, base);
        // An ordinal title names an image, which the image styles read.
        const WCHAR ordinal[] = {0xFFFF, item.title.ordinal, 0};
        LPCWSTR title = item.title.isOrdinal ? ordinal : item.title.text.c_str();
        // The control gets a pointer to the data's own size word, so it can tell the length, and
        // null when the item has no data.
        LPVOID data = item.creationData.empty() ? nullptr : const_cast<BYTE *>(item.creationData.data());
        HWND control = CreateWindowExW(item.exStyle, item.className.c_str(), title, item.style | WS_CHILD, r.left,
                                       r.top, r.right - r.left, r.bottom - r.top, hwnd,
                                       HMENU(UINT_PTR(item.id)), instance, data);
        if (!control)
            return false;
        SendMessageW(control, WM_SETFONT, WPARAM(font), FALSE);
        // Creating a control and sending it messages runs window procedures, any of which may have
        // destroyed the dialog.
        if (!IsWindow(hwnd))
            return false;
        // The control is asked before Change takes the table's lock, so no window procedure runs
        // under it. The first default button in template order keeps the role; later ones find
        // defId set.
        if (SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            DialogTable::Get().Change(hwnd, [&](DialogState &s) {
                if (!s.defId)
                    s.defId = item.id;
            });
    }
    return true;
}

// The procedure gets the first tab stop and answers nonzero to have it focused, or 0 when it has
// set the focus itself. It may also have destroyed that control or the whole dialog, so both are
// checked again afterwards.
void Initialise(HWND hwnd, LPARAM param)
{
    HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE);
    LRESULT setFocus = SendMessageW(hwnd, WM_INITDIALOG, WPARAM(first), param);
    if (setFocus && first && IsWindow(first) && IsChild(hwnd, first))
        FocusWhenShown(hwnd, first);
}

// Destroying the window normally drops the state through DefDlgProcW's WM_DESTROY. Forget is
// called again for a procedure that did not pass the message on, and for a window already gone; it
// does nothing when the state has been dropped.
void Discard(HWND hwnd)
{
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    DialogTable::Get().Forget(hwnd);
}

// The dialog, initialised and not shown yet; null (and no window) when it
// could not be made. The handle is returned even when the dialog destroyed
// itself while it initialised.
HWND MakeDialog(const DialogTemplate &t, const Creation &c)
{
    if (!ClassFits(t, c.instance))
        return nullptr;
    // The font comes before the window, because its base units decide the size of the client area.
    DialogFont font = MakeDialogFont(t.hasFont, t.pointSize, t.face);
    SIZE base = BaseUnits(font.font);
    SIZE client{ScaleRounded(t.cx, base.cx, 4), ScaleRounded(t.cy, base.cy, 8)};
    LPCWSTR className = t.className.empty() ? u"Dialog" : t.className.c_str();
    // WS_VISIBLE is held back so the dialog does not appear half built; the callers show it once
    // it is initialised. The size given here is provisional, as Place adds the frame.
    HWND hwnd = CreateWindowExW(t.exStyle, className, t.title.c_str(), t.style & ~DWORD(WS_VISIBLE), 0, 0,
                                client.cx, client.cy, c.owner, nullptr, c.instance, nullptr);
    if (!hwnd) {
        // Until Add below, no table entry owns the font, so this path has to delete it. After Add,
        // Forget does.
        if (font.owned)
            DeleteObject(font.font);
        return nullptr;
    }
    DialogState state;
    state.font = font.font;
    state.ownsFont = font.owned;
    state.base = base;
    state.modal = c.modal;
    // Must come before MakeControls, which records the default button in this entry.
    DialogTable::Get().Add(hwnd, state);
    Place(hwnd, t, base, client, c.owner);
    // Set only now, so the dialog procedure never sees the creation's messages.
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(c.proc));
    if (t.hasFont)
        SendMessageW(hwnd, WM_SETFONT, WPARAM(font.font), FALSE);
    if (!IsWindow(hwnd) || !MakeControls(hwnd, t, c.instance, font.font, base)) {
        // The error of the control that could not be made.
        DWORD error = GetLastError();
        // The error is carried across Discard, since destroying windows runs code that may set
        // another.
        Discard(hwnd);
        SetLastError(error);
        return nullptr;
    }
    Initialise(hwnd, c.param);
    return hwnd;
}

// ---- The "Dialog" class's defaults ------------------------------------------

bool ReturnsDirectly(UINT msg)
{
    // For these messages the procedure's return value is itself the answer, such as the brush for
    // a WM_CTLCOLOR message, and DWLP_MSGRESULT is not looked at. The colour messages are one
    // unbroken range of numbers.
    return msg == WM_INITDIALOG || (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC);
}

// Runs as the dialog is deactivated. A focus outside the dialog is not recorded, so the control
// saved earlier stays.
void SaveFocus(HWND hwnd)
{
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus))
        DialogTable::Get().Change(hwnd, [&](DialogState &s) { s.savedFocus = focus; });
}

// Back to the control that had the focus, else the first tab stop, else the
// dialog itself.
void RestoreFocus(HWND hwnd)
{
    // A control of the dialog that already has the focus keeps it; the saved one must not take it
    // away.
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus))
        return;
    std::optional<DialogState> state = DialogTable::Get().Find(hwnd);
    HWND saved = state ? state->savedFocus : nullptr;
    // The saved control may have been destroyed, hidden or disabled since it was noted, so it is
    // used only if it could take the focus now.
    HWND target = saved && IsChild(hwnd, saved) && IsWindowVisible(saved) && IsWindowEnabled(saved)
                      ? saved
                      : GetNextDlgTabItem(hwnd, nullptr, FALSE);
    SetFocus(target ? target : hwnd);
}

// Goes by the control's own answer and not its class, so check boxes and group boxes, which are of
// the Button class too, are left out.
bool IsPushButton(HWND control)
{
    return control && (SendMessageW(control, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

// Swaps the id under the lock and restyles the buttons after it, as that sends messages. Going
// from 1 to 5 makes button 1 plain and button 5 the default. The id is kept even when no push
// button has it; FALSE means the window is no dialog.
LRESULT SetDefaultId(HWND hwnd, int id)
{
    int old = 0;
    if (!DialogTable::Get().Change(hwnd, [&](DialogState &s) { old = std::exchange(s.defId, id); }))
        return FALSE;
    if (old == id)
        return TRUE;
    HWND previous = old ? GetDlgItem(hwnd, old) : nullptr;
    if (IsPushButton(previous))
        SendMessageW(previous, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    HWND next = id ? GetDlgItem(hwnd, id) : nullptr;
    if (IsPushButton(next))
        SendMessageW(next, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    return TRUE;
}

LRESULT DialogDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Closing only reports a Cancel command; the dialog stays until its procedure ends or destroys
    // it.
    case WM_CLOSE:
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(HDC(wParam), &client, HBRUSH(uintptr_t(COLOR_WINDOW + 1)));
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            SaveFocus(hwnd);
        else
            RestoreFocus(hwnd);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(hwnd);
        return 0;
    case DM_GETDEFID: {
        std::optional<DialogState> state = DialogTable::Get().Find(hwnd);
        // Without a default button the high word lacks DC_HASDEFID, which is what callers test
        // before they use the id.
        return state && state->defId ? MAKELRESULT(state->defId, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        return SetDefaultId(hwnd, int(LOWORD(wParam)));
    case WM_GETFONT: {
        std::optional<DialogState> state = DialogTable::Get().Find(hwnd);
        return state ? LRESULT(state->font) : 0;
    }
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// ---- What the automation reads ------------------------------------------------

std::u16string TextOf(HWND hwnd)
{
    int length = GetWindowTextLengthW(hwnd);
    std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
    // The length asked for only sizes the buffer, with one more for the terminator; the text is
    // then cut to the count really copied.
    text.resize(size_t(GetWindowTextW(hwnd, text.data(), int(text.size()))));
    return text;
}

bool HasClass(HWND hwnd, LPCWSTR name)
{
    WCHAR buffer[64];
    return GetClassNameW(hwnd, buffer, 64) > 0 && lstrcmpiW(buffer, name) == 0;
}

// "&Keep" reads "Keep"; "&&" is a literal '&'.
std::u16string WithoutMarks(const std::u16string &label)
{
    std::u16string plain;
    for (size_t i = 0; i < label.size(); ++i) {
        // A mark is skipped and the character after it kept whatever it is, so "A&&B" gives "A&B";
        // a lone '&' at the end is dropped.
        if (label[i] == u'&' && i + 1 < label.size())
            ++i;
        else if (label[i] == u'&')
            continue;
        plain.push_back(label[i]);
    }
    return plain;
}

}  // namespace

// Rounds to nearest, halves away from zero, by working on magnitudes and putting the sign back: 3
// * 2 / 4 = 1.5 gives (6 + 2) / 4 = 2, and -3 gives -2. The product is 64-bit, so it cannot
// overflow; a zero denominator gives 0.
int ScaleRounded(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return 0;
    int64_t product = int64_t(value) * numerator;
    int64_t half = std::abs(int64_t(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    int64_t magnitude = (std::abs(product) + half) / std::abs(int64_t(denominator));
    return int(negative ? -magnitude : magnitude);
}

DialogFont MakeDialogFont(bool setFont, WORD pointSize, const std::u16string &face)
{
    // A stock object, marked as not owned so that it is never deleted with a dialog. It also
    // serves when the asked font cannot be made.
    DialogFont system{HFONT(GetStockObject(SYSTEM_FONT)), false};
    if (!setFont)
        return system;
    HDC dc = CreateCompatibleDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        DeleteDC(dc);
    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading. At 96 dpi, 8
    // points are 8 * 96 / 72 = 10.67, so -11.
    lf.lfHeight = -ScaleRounded(pointSize, dpi, kPointsPerInch);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // A longer face name is cut to leave the last place for the terminator, which the zeroed
    // structure already holds.
    size_t count = std::min(face.size(), size_t(LF_FACESIZE - 1));
    std::copy_n(face.begin(), count, lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    return font ? DialogFont{font, true} : system;
}

SIZE BaseUnits(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return SIZE{};
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, kAlphabet, kAlphabetLength, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The font is taken out of the context before that is deleted, so the caller may delete it
    // later.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average width of the 52 letters, rounded: an extent of 338 gives 338 / 26 = 13, then (13
    // + 1) / 2 = 7 for an average of 6.5.
    return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// A hidden dialog only notes the control as its saved focus, which RestoreFocus picks up when the
// dialog is activated.
void FocusWhenShown(HWND dialog, HWND control)
{
    if (IsWindowVisible(dialog)) {
        SetFocus(control);
        return;
    }
    DialogTable::Get().Change(dialog, [&](DialogState &s) { s.savedFocus = control; });
}

WNDCLASSW DialogClass()
{
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProcW;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = HBRUSH(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = u"Dialog";
    return wc;
}

// Makes EndDialog on this dialog write its result to the given record. Only the pointer is stored,
// so the record must outlive the dialog's state or be replaced first.
bool EndsLoopOf(HWND dialog, ModalRecord *record)
{
    return DialogTable::Get().Change(dialog, [&](DialogState &s) { s.modal = record; });
}

// Both are asked, because the state can outlast its window when a procedure kept WM_DESTROY to
// itself.
bool IsDialog(HWND hwnd)
{
    return DialogTable::Get().Find(hwnd).has_value() && IsWindow(hwnd);
}

// Returns -1 when the dialog could not be made, else the result given to EndDialog. The record
// lives on this stack, and the state points to it until Discard, which therefore has to run before
// the return.
INT_PTR RunModalDialog(HINSTANCE instance, const void *dialogTemplate, HWND owner, DLGPROC proc, LPARAM param,
                       plat::wm::ModalWindow modal)
{
    DialogTemplate t;
    if (!Parse(instance, dialogTemplate, &t))
        return -1;
    ModalRecord record;
    record.owner = TopLevelOwner(owner);
    HWND hwnd = MakeDialog(t, Creation{instance, record.owner, proc, param, &record});
    if (!hwnd)
        return -1;
    INT_PTR result = 0;
    if (IsWindow(hwnd) && !record.ended) {
        modal.hwnd = hwnd;
        // Described after WM_INITDIALOG, so the texts the procedure set there are the ones read.
        // Other kinds keep what the caller filled in.
        if (modal.kind == AUTO_MODAL_DIALOG)
            Describe(hwnd, &modal);
        ShowWindow(hwnd, SW_SHOW);
        result = plat::wm::RunModalLoop(modal, record.owner);
    } else {
        // Ended, or gone, while it initialised: it never ran.
        result = record.ended ? record.result : 0;
    }
    Discard(hwnd);
    return result;
}

void Describe(HWND dialog, plat::wm::ModalWindow *modal)
{
    modal->caption = plat::wm::StoredText(dialog);
    modal->text.clear();
    modal->buttons.clear();
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // The control's own style bit, because the dialog is still hidden here and IsWindowVisible
        // would say no for every control.
        if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE))
            continue;
        if (HasClass(c, u"Static")) {
            if (!modal->text.empty())
                modal->text += u'\n';
            modal->text += TextOf(c);
        } else if (HasClass(c, u"Button")) {
            modal->buttons.push_back({GetDlgCtrlID(c), WithoutMarks(TextOf(c))});
        }
    }
    LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    modal->defaultButton = HIWORD(def) == DC_HASDEFID ? int(LOWORD(def)) : 0;
}

}  // namespace plat::dlg

using namespace plat::dlg;

extern "C" PLATFORM_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                                        HWND owner, DLGPROC proc, LPARAM param)
{
    plat::wm::ModalWindow modal;
    modal.kind = AUTO_MODAL_DIALOG;
    return RunModalDialog(instance, dialogTemplate, owner, proc, param, modal);
}

extern "C" PLATFORM_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                                        HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!Parse(instance, dialogTemplate, &t))
        return nullptr;
    // A child dialog goes into exactly the window it was given; any other is owned by the
    // top-level window above it.
    HWND parent = (t.style & WS_CHILD) ? owner : TopLevelOwner(owner);
    HWND hwnd = MakeDialog(t, Creation{instance, parent, proc, param, nullptr});
    // MakeDialog returns the handle even of a dialog that destroyed itself while initialising; the
    // caller gets null for it.
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    if (t.style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

extern "C" PLATFORM_API BOOL EndDialog(HWND dialog, INT_PTR result)
{
    ModalRecord *modal = nullptr;
    // Only the pointer is fetched under the lock; the calls below can reach window procedures,
    // which may use the table again.
    if (!DialogTable::Get().Change(dialog, [&](DialogState &s) { modal = s.modal; })) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The first call decides the result; a later one only hides the dialog again, as does a call
    // for a modeless dialog. During WM_INITDIALOG the ended flag is what keeps RunModalDialog from
    // starting its loop.
    if (modal && !modal->ended) {
        modal->ended = true;
        modal->result = result;
        plat::wm::EndModal(modal->loop ? modal->loop : dialog, result);
        // The owner first, so hiding the dialog hands the activation back to it.
        if (modal->owner)
            EnableWindow(modal->owner, TRUE);
    }
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

extern "C" PLATFORM_API LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hwnd, DWLP_DLGPROC));
    if (proc) {
        // Cleared first, so a procedure that handles the message without setting a result returns
        // 0 and not the result of an earlier message.
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, 0);
        INT_PTR handled = proc(hwnd, msg, wParam, lParam);
        // Only after the procedure has run, so it can still use the dialog's font, base units and
        // default button while handling WM_DESTROY.
        if (msg == WM_DESTROY)
            DialogTable::Get().Forget(hwnd);
        if (handled) {
            if (ReturnsDirectly(msg))
                return handled;
            return IsWindow(hwnd) ? GetWindowLongPtrW(hwnd, DWLP_MSGRESULT) : 0;
        }
        // The procedure may have destroyed its dialog: no defaults then.
        if (!IsWindow(hwnd))
            return 0;
    } else if (msg == WM_DESTROY) {
        DialogTable::Get().Forget(hwnd);
    }
    return DialogDefault(hwnd, msg, wParam, lParam);
}

extern "C" PLATFORM_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

extern "C" PLATFORM_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control leaves an empty string, not whatever the buffer held before.
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return UINT(GetWindowTextW(control, buffer, size));
}

extern "C" PLATFORM_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, msg, wParam, lParam) : 0;
}

// With base units of 6 x 13, the rectangle 4, 8, 8, 16 becomes 6, 13, 12, 26. A window that is no
// dialog is reported before a null rectangle.
extern "C" PLATFORM_API BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    std::optional<DialogState> state = DialogTable::Get().Find(dialog);
    if (!state || !rect) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = ToPixels(*rect, state->base);
    return TRUE;
}
