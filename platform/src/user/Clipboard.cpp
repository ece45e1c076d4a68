#include <map>
#include <mutex>
#include <string>

#include "internal/Utf.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

constexpr UINT kFirstFormat = 0xC000;
constexpr UINT kLastFormat = 0xFFFF;
// Format names share the limits of the atom table they live in.
constexpr size_t kMaxNameLength = 255;

// The registered formats of this process, by folded name.
class ClipboardFormats {
public:
    static ClipboardFormats &Instance()
    {
        // Never destroyed: a thread may still register a format while the process exits.
        static ClipboardFormats &formats = *new ClipboardFormats;
        return formats;
    }

    UINT Register(const std::u16string &key)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (auto it = m_formats.find(key); it != m_formats.end())
            return it->second;
        if (m_next > kLastFormat) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        m_formats.emplace(key, m_next);
        return m_next++;
    }

private:
    std::mutex m_lock;
    std::map<std::u16string, UINT> m_formats;
    UINT m_next = kFirstFormat;
};

}  // namespace

extern "C" UINT RegisterClipboardFormatW(LPCWSTR name)
{
    std::u16string_view text = name ? std::u16string_view(name) : std::u16string_view();
    if (text.empty() || text.size() > kMaxNameLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return ClipboardFormats::Instance().Register(plat::FoldCase(text));
}
