// The input method. No composition engine runs on the device: the strings a
// composition answers exist only while the automation feeds one, as a person
// composing would.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Every window of the process shares the one context; its handle only has
// to be recognisable.
const char kContext = 0;

HIMC Context()
{
    return HIMC(const_cast<char *>(&kContext));
}

class Composition {
public:
    static Composition &Instance()
    {
        // Never destroyed: a window may still ask while the process exits.
        static Composition &composition = *new Composition;
        return composition;
    }

    void Feed(std::u16string result, std::u16string reading)
    {
        std::lock_guard lock(m_lock);
        m_result = std::move(result);
        m_reading = std::move(reading);
    }

    void End() { Feed({}, {}); }

    // The string of that index; false for an index the method does not know.
    bool Get(DWORD index, std::u16string *out)
    {
        std::lock_guard lock(m_lock);
        switch (index) {
        case GCS_COMPSTR:
            // The feed gives only finished results: nothing stays composing.
            out->clear();
            return true;
        case GCS_RESULTSTR:
            *out = m_result;
            return true;
        case GCS_RESULTREADSTR:
            *out = m_reading;
            return true;
        default:
            return false;
        }
    }

private:
    std::mutex m_lock;
    std::u16string m_result;
    std::u16string m_reading;
};

// The composition's strings for as long as the object lives.
class FedComposition {
public:
    FedComposition(LPCWSTR result, LPCWSTR reading)
    {
        Composition::Instance().Feed(result ? result : u"", reading ? reading : u"");
    }
    ~FedComposition() { Composition::Instance().End(); }
    FedComposition(const FedComposition &) = delete;
    FedComposition &operator=(const FedComposition &) = delete;
};

}  // namespace

extern "C" HIMC ImmGetContext(HWND hwnd)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return Context();
}

extern "C" BOOL ImmReleaseContext(HWND, HIMC context)
{
    return context == Context() ? TRUE : FALSE;
}

extern "C" LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bufferBytes)
{
    std::u16string text;
    if (context != Context() || !Composition::Instance().Get(index, &text))
        return IMM_ERROR_GENERAL;
    const size_t bytes = text.size() * sizeof(char16_t);
    if (bufferBytes == 0)
        return LONG(bytes);
    if (!buffer)
        return IMM_ERROR_GENERAL;
    const size_t copied = std::min<size_t>(bytes, bufferBytes / sizeof(char16_t) * sizeof(char16_t));
    std::memcpy(buffer, text.data(), copied);
    return LONG(copied);
}

PLATFORM_API BOOL Auto_ImeCompose(LPCWSTR result, LPCWSTR reading)
{
    HWND focus = GetFocus();
    if (!focus)
        focus = GetForegroundWindow();
    if (!focus)
        return FALSE;
    FedComposition fed(result, reading);
    const WPARAM first = result && *result ? WPARAM(*result) : 0;
    SendMessageW(focus, WM_IME_STARTCOMPOSITION, 0, 0);
    SendMessageW(focus, WM_IME_COMPOSITION, first, LPARAM(GCS_RESULTSTR | GCS_RESULTREADSTR));
    SendMessageW(focus, WM_IME_ENDCOMPOSITION, 0, 0);
    return TRUE;
}
