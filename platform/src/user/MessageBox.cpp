#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/automation.h"
#include "platform/user.h"
#include "user/WindowManager.h"

namespace {

constexpr UINT kButtonsMask = 0x0000000Fu;
constexpr UINT kDefaultButtonMask = 0x00000F00u;

// The boxes shown by this process, read by tests.
class MessageBoxJournal {
public:
    static MessageBoxJournal &Instance()
    {
        // Never destroyed: a thread may still show a box while the process exits.
        static MessageBoxJournal &journal = *new MessageBoxJournal;
        return journal;
    }

    void Add(TEST_MESSAGE_BOX box)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_boxes.push_back(std::move(box));
    }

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

struct ButtonSpec {
    int id;
    const char16_t *label;
};

// The buttons of a box, left to right; empty for an unknown set.
std::vector<ButtonSpec> ButtonsOf(UINT type)
{
    constexpr ButtonSpec ok{IDOK, u"OK"}, cancel{IDCANCEL, u"Cancel"}, abort{IDABORT, u"Abort"},
        retry{IDRETRY, u"Retry"}, ignore{IDIGNORE, u"Ignore"}, yes{IDYES, u"Yes"}, no{IDNO, u"No"};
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

// A box's contents, kept on its window until the box gets its own
// controls.
struct MessageBoxData {
    plat::wm::ModalWindow modal;

    bool HasButton(int id) const
    {
        return std::any_of(modal.buttons.begin(), modal.buttons.end(), [&](const auto &b) { return b.id == id; });
    }

    // WM_CLOSE answers like the box's way out: Cancel, else No, else OK.
    int CloseAnswer() const
    {
        for (int id : {IDCANCEL, IDNO})
            if (HasButton(id))
                return id;
        return IDOK;
    }
};

MessageBoxData *DataOf(HWND hwnd)
{
    return reinterpret_cast<MessageBoxData *>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

LRESULT MessageBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MessageBoxData *data = DataOf(hwnd);
    if (!data)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        if (data->HasButton(int(LOWORD(wParam))))
            plat::wm::EndModal(hwnd, LOWORD(wParam));
        return 0;
    case WM_CLOSE:
        plat::wm::EndModal(hwnd, data->CloseAnswer());
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The owner's top-level window when it is one of this process's windows.
HWND OwnerWindow(HWND owner)
{
    if (!owner || !IsWindow(owner))
        return nullptr;
    DWORD process = 0;
    GetWindowThreadProcessId(owner, &process);
    if (process != GetCurrentProcessId())
        return nullptr;
    HWND top = owner;
    while (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)
        top = GetParent(top);
    return top;
}

// The box's window; destroys it when the box is over.
class BoxWindow {
public:
    BoxWindow(MessageBoxData &data, HWND owner)
    {
        DWORD exStyle = (data.modal.flags & MB_TOPMOST) ? WS_EX_TOPMOST : 0;
        m_hwnd = CreateWindowExW(exStyle, u"Dialog", data.modal.caption.c_str(), WS_POPUP | WS_CAPTION | WS_BORDER,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, nullptr,
                                 nullptr);
        if (!m_hwnd)
            return;
        data.modal.hwnd = m_hwnd;
        SetWindowLongPtrW(m_hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&data));
        SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MessageBoxProc));
        ShowWindow(m_hwnd, SW_SHOW);
    }
    ~BoxWindow()
    {
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
    }
    BoxWindow(const BoxWindow &) = delete;
    BoxWindow &operator=(const BoxWindow &) = delete;

    HWND Handle() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

}  // namespace

extern "C" PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    std::vector<ButtonSpec> buttons = ButtonsOf(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MessageBoxData data;
    data.modal.kind = AUTO_MODAL_MESSAGEBOX;
    data.modal.caption = caption ? std::u16string(caption) : u"Error";
    data.modal.text = text ? std::u16string(text) : std::u16string();
    data.modal.flags = type;
    for (const ButtonSpec &b : buttons)
        data.modal.buttons.push_back({b.id, b.label});
    // A default past the last button falls back to the first.
    size_t index = (type & kDefaultButtonMask) >> 8;
    data.modal.defaultButton = index < buttons.size() ? buttons[index].id : buttons.front().id;
    MessageBoxJournal::Instance().Add({owner, data.modal.text, data.modal.caption, type});

    HWND topOwner = OwnerWindow(owner);
    BoxWindow box(data, topOwner);
    if (!box.Handle())
        return 0;
    return int(plat::wm::RunModalLoop(data.modal, topOwner));
}

PLATFORM_API std::vector<TEST_MESSAGE_BOX> Test_ReadMessageBoxJournal()
{
    return MessageBoxJournal::Instance().Read();
}

PLATFORM_API void Test_ClearMessageBoxJournal()
{
    MessageBoxJournal::Instance().Clear();
}
