// Message boxes: a dialog built from a template in memory, a word-wrapped
// STATIC text over one BUTTON per answer, centred on the screen.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "user/Dialogs.h"
#include "user/TemplateWriter.h"

namespace {

using plat::dlg::kButtonClass;
using plat::dlg::kStaticClass;
using plat::dlg::TemplateWriter;

// The low four bits of a type pick the button set and bits 8 to 11 the default button, counted
// from 0. For 0x104 the set is 4, Yes and No, and the index is 1, so No is the default.
constexpr UINT kButtonsMask = 0x0000000Fu;
constexpr UINT kDefaultButtonMask = 0x00000F00u;

// The boxes shown by this process, read by tests.
class MessageBoxJournal {
public:
    // The language runs a local static's initialiser once, even when several threads make the
    // first call together.
    static MessageBoxJournal &Instance()
    {
        // Never destroyed: a thread may still show a box while the process exits.
        static MessageBoxJournal &journal = *new MessageBoxJournal;
        return journal;
    }

    // The box comes by value, so its strings are copied before the lock is taken and only moved
    // while it is held.
    void Add(TEST_MESSAGE_BOX box)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_boxes.push_back(std::move(box));
    }

    // Returns a copy made under the lock, so the caller can walk it while other threads add boxes.
    std::vector<TEST_MESSAGE_BOX> Read()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_boxes;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_boxes.clear();
    }

private:
    std::mutex m_lock;
    std::vector<TEST_MESSAGE_BOX> m_boxes;
};

// The id serves both as the button's control id and as the answer MessageBoxW returns. The label
// is not owned; the labels used here are literals, which live as long as the program.
struct ButtonDesc {
    int id;
    const char16_t *label;
};

// The buttons of a box, left to right; empty for an unknown set.
std::vector<ButtonDesc> ButtonsOf(UINT type)
{
    constexpr ButtonDesc ok{IDOK, u"OK"}, cancel{IDCANCEL, u"Cancel"}, abort{IDABORT, u"Abort"},
        retry{IDRETRY, u"Retry"}, ignore{IDIGNORE, u"Ignore"}, yes{IDYES, u"Yes"}, no{IDNO, u"No"};
    // Sets 0 to 5 are known. Any other value gives an empty list, which MessageBoxW must turn away
    // before the layout divides by the number of buttons.
    switch (type & kButtonsMask) {
    case MB_OK:
        return {ok};
    case MB_OKCANCEL:
        return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
        return {abort, retry, ignore};
    case MB_YESNOCANCEL:
        return {yes, no, cancel};
    case MB_YESNO:
        return {yes, no};
    case MB_RETRYCANCEL:
        return {retry, cancel};
    default:
        return {};
    }
}

// Lives on MessageBoxW's stack while the dialog window keeps a bare pointer to it, so it must
// outlast the modal run.
struct MessageBoxData {
    plat::wm::ModalWindow modal;

    bool HasButton(int id) const
    {
        return std::any_of(modal.buttons.begin(), modal.buttons.end(), [&](const auto &b) { return b.id == id; });
    }

    // WM_CLOSE answers like the box's way out: Cancel, else No, else OK.
    int CloseAnswer() const
    {
        // The order matters: a box with Yes, No and Cancel answers Cancel, and one with only Yes
        // and No answers No.
        for (int id : {IDCANCEL, IDNO})
            if (HasButton(id))
                return id;
        return IDOK;
    }
};

// ---- Layout, in dialog units ---------------------------------------------------

constexpr int kMargin = 6;
constexpr int kButtonHeight = 14;
constexpr int kButtonMinWidth = 32;
constexpr int kButtonGap = 4;
constexpr int kScreenMarginPx = 8;  // kept free each side of the screen
constexpr int kLabelPaddingPx = 8;  // each side of a button's label
constexpr WORD kTextId = 0xFFFF;

struct Layout {
    SIZE client{};
    RECT text{};
    std::vector<RECT> buttons;
};

// Measures with the font the box's template names, and converts pixels to
// dialog units rounded up, so nothing measured gets smaller on the screen.
class Measure {
public:
    Measure()
        : m_font(plat::dlg::MakeDialogFont(true, plat::dlg::kDialogPointSize, plat::dlg::kDialogFace)),
          m_base(plat::dlg::BaseUnits(m_font.font)),
          m_dc(CreateCompatibleDC(nullptr)), m_old(m_dc ? SelectObject(m_dc, m_font.font) : nullptr)
    {
    }
    // The old font goes back into the DC first, because a GDI object must not be deleted while it
    // is selected.
    ~Measure()
    {
        if (m_dc) {
            SelectObject(m_dc, m_old);
            DeleteDC(m_dc);
        }
        if (m_font.owned)
            DeleteObject(m_font.font);
    }
    Measure(const Measure &) = delete;
    Measure &operator=(const Measure &) = delete;

    // With a base width of 7, 10 pixels become (40 + 6) / 7 = 6 units, where UnitsWithinX gives 5.
    // A base of zero passes pixels through instead of dividing by it.
    int UnitsX(int px) const { return m_base.cx > 0 ? (px * 4 + m_base.cx - 1) / m_base.cx : px; }
    int UnitsY(int px) const { return m_base.cy > 0 ? (px * 8 + m_base.cy - 1) / m_base.cy : px; }
    int PixelsX(int units) const { return plat::dlg::ScaleRounded(units, m_base.cx, 4); }
    // The dialog units that fit in px pixels.
    int UnitsWithinX(int px) const { return m_base.cx > 0 ? px * 4 / m_base.cx : px; }

    int LabelWidth(const char16_t *label) const
    {
        SIZE extent{};
        GetTextExtentPoint32W(m_dc, label, int(std::u16string_view(label).size()), &extent);
        return UnitsX(extent.cx + 2 * kLabelPaddingPx);
    }

    // The text wrapped at spaces to at most maxWidth pixels.
    SIZE Text(const std::u16string &text, int maxWidth) const
    {
        constexpr UINT kFormat = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
        // The first pass breaks only at the text's own line ends and finds its natural width. The
        // second wraps to the smaller of that and maxWidth, so a short text gets a narrow box and
        // a long one grows downwards.
        RECT natural{0, 0, maxWidth, 0};
        DrawTextW(m_dc, text.c_str(), int(text.size()), &natural, kFormat);
        RECT wrapped{0, 0, std::min(int(natural.right), maxWidth), 0};
        int height = DrawTextW(m_dc, text.c_str(), int(text.size()), &wrapped, kFormat | DT_WORDBREAK);
        return SIZE{UnitsX(wrapped.right), UnitsY(height)};
    }

private:
    plat::dlg::DialogFont m_font;
    SIZE m_base;
    HDC m_dc;
    HGDIOBJ m_old;
};

// Each button as wide as its label, and at least kButtonMinWidth while the
// row still fits the screen.
std::vector<int> ButtonWidths(const Measure &measure, const std::vector<ButtonDesc> &buttons, int room)
{
    // Needs at least one button: the size is unsigned, so size() - 1 would wrap, and the next line
    // divides by it.
    int gaps = kButtonGap * int(buttons.size() - 1);
    // With room for 100 units and three buttons, the gaps take 8 and the minimum drops from 32 to
    // 92 / 3 = 30. A wider label still wins over this minimum.
    int least = std::min(kButtonMinWidth, (room - gaps) / int(buttons.size()));
    std::vector<int> widths;
    for (const ButtonDesc &b : buttons)
        widths.push_back(std::max(least, measure.LabelWidth(b.label)));
    return widths;
}

Layout MakeLayout(const MessageBoxData &data, const std::vector<ButtonDesc> &buttons)
{
    Measure measure;
    Layout layout;
    // This limit is in pixels, while the layout's rectangles are in dialog units, so the margin is
    // converted before it is taken off.
    int maxText = GetSystemMetrics(SM_CXSCREEN) - 2 * kScreenMarginPx - 2 * measure.PixelsX(kMargin);
    maxText = std::max(maxText, 1);
    std::vector<int> widths = ButtonWidths(measure, buttons, measure.UnitsWithinX(maxText));
    int row = kButtonGap * int(widths.size() - 1);
    for (int width : widths)
        row += width;
    SIZE text = measure.Text(data.modal.text, maxText);
    layout.client.cx = std::max(int(text.cx), row) + 2 * kMargin;
    layout.text = RECT{kMargin, kMargin, kMargin + text.cx, kMargin + text.cy};
    int top = layout.text.bottom + kMargin;
    // Centres the row. With text 100 wide and two buttons of 32, the row is 68 and the client 112,
    // so the buttons start at 22 and 58 and 22 units stay free on the right.
    int x = (layout.client.cx - row) / 2;
    for (int width : widths) {
        layout.buttons.push_back(RECT{x, top, x + width, top + kButtonHeight});
        x += width + kButtonGap;
    }
    layout.client.cy = top + kButtonHeight + kMargin;
    return layout;
}

// ---- The template ------------------------------------------------------------

TemplateWriter BoxTemplate(const MessageBoxData &data, const std::vector<ButtonDesc> &buttons)
{
    Layout layout = MakeLayout(data, buttons);
    TemplateWriter t;
    // The item count must match the Item calls below: one for the text and one per button.
    t.Header(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, (data.modal.flags & MB_TOPMOST) ? WS_EX_TOPMOST : 0,
             WORD(1 + buttons.size()), RECT{0, 0, layout.client.cx, layout.client.cy}, data.modal.caption);
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring, so an ampersand is drawn as it was
    // measured.
    t.Item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, layout.text, kTextId, kStaticClass, data.modal.text);
    for (size_t i = 0; i < buttons.size(); ++i) {
        DWORD kind = buttons[i].id == data.modal.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Only the first button starts a group, so the arrow keys move among all the buttons.
        DWORD group = i == 0 ? WS_GROUP : 0;
        t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | group | kind, layout.buttons[i], WORD(buttons[i].id),
               kButtonClass, buttons[i].label);
    }
    return t;
}

// ---- The box's dialog procedure ----------------------------------------------

MessageBoxData *DataOf(HWND hwnd)
{
    return reinterpret_cast<MessageBoxData *>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

INT_PTR MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        // Must come before DataOf is used on the next line.
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        plat::dlg::FocusWhenShown(hwnd, GetDlgItem(hwnd, DataOf(hwnd)->modal.defaultButton));
        // FALSE keeps the dialog manager from setting its own choice of focus.
        return FALSE;
    }
    // Null for messages that arrive before WM_INITDIALOG has stored the pointer.
    MessageBoxData *data = DataOf(hwnd);
    if (!data)
        return FALSE;
    switch (msg) {
    case WM_COMMAND:
        // Commands that match no button are swallowed, so Escape, which arrives as IDCANCEL, does
        // not close a Yes/No box.
        if (data->HasButton(int(LOWORD(wParam))))
            EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(hwnd, data->CloseAnswer());
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

extern "C" PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    std::vector<ButtonDesc> buttons = ButtonsOf(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MessageBoxData data;
    data.modal.kind = AUTO_MODAL_MESSAGEBOX;
    // Only a null caption becomes "Error"; an empty one stays empty.
    data.modal.caption = caption ? std::u16string(caption) : u"Error";
    data.modal.text = text ? std::u16string(text) : std::u16string();
    data.modal.flags = type;
    for (const ButtonDesc &b : buttons)
        data.modal.buttons.push_back({b.id, b.label});
    // A default past the last button falls back to the first.
    size_t index = (type & kDefaultButtonMask) >> 8;
    data.modal.defaultButton = index < buttons.size() ? buttons[index].id : buttons.front().id;
    // Recorded before the dialog runs, so tests can see a box that is still open.
    MessageBoxJournal::Instance().Add({owner, data.modal.text, data.modal.caption, type});

    TemplateWriter box = BoxTemplate(data, buttons);
    INT_PTR answer = plat::dlg::RunModalDialog(nullptr, box.Data(), owner, MessageBoxProc,
                                               reinterpret_cast<LPARAM>(&data), data.modal);
    // A negative result becomes 0, which is no button's id, so callers can tell it from an answer.
    return answer < 0 ? 0 : int(answer);
}

PLATFORM_API std::vector<TEST_MESSAGE_BOX> Test_ReadMessageBoxJournal()
{
    // A snapshot: boxes shown later do not appear in it.
    return MessageBoxJournal::Instance().Read();
}

PLATFORM_API void Test_ClearMessageBoxJournal()
{
    MessageBoxJournal::Instance().Clear();
}
