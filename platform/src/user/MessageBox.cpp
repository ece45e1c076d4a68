#include <mutex>
#include <vector>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "platform/user.h"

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

// The buttons of a box, left to right; empty for an unknown set.
std::vector<int> ButtonsOf(UINT type)
{
    switch (type & kButtonsMask) {
    case MB_OK:
        return {IDOK};
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {};
    }
}

}  // namespace

extern "C" PLATFORM_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    std::vector<int> buttons = ButtonsOf(type);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    MessageBoxJournal::Instance().Add(
        {owner, text ? std::u16string(text) : std::u16string(), caption ? std::u16string(caption) : u"Error", type});
    // Nobody is there to press a button, so the box answers with its default
    // one; a default past the last button falls back to the first.
    size_t index = (type & kDefaultButtonMask) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

PLATFORM_API std::vector<TEST_MESSAGE_BOX> Test_ReadMessageBoxJournal()
{
    return MessageBoxJournal::Instance().Read();
}

PLATFORM_API void Test_ClearMessageBoxJournal()
{
    MessageBoxJournal::Instance().Clear();
}
