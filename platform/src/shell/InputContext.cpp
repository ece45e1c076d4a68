// The input context of each window: what an input panel would read to suit
// its suggestions to the field, kept for the automation to read back.
#include <map>
#include <mutex>
#include <string>

#include "platform/automation.h"
#include "platform/shell.h"
#include "shell/InputContext.h"
#include "shell/ShellFrame.h"

namespace {

struct InputContext {
    std::u16string inputClass;
    std::map<DWORD, DWORD> features;
};

class InputContexts {
public:
    static InputContexts &Instance()
    {
        // Never destroyed: a window may still be set up while the process exits.
        static InputContexts &contexts = *new InputContexts;
        return contexts;
    }

    void SetClass(HWND hwnd, std::u16string inputClass)
    {
        std::lock_guard lock(m_lock);
        Forget();
        m_contexts[hwnd].inputClass = std::move(inputClass);
    }

    void SetFeature(HWND hwnd, DWORD feature, DWORD value)
    {
        std::lock_guard lock(m_lock);
        Forget();
        m_contexts[hwnd].features[feature] = value;
    }

    std::u16string Class(HWND hwnd)
    {
        std::lock_guard lock(m_lock);
        auto it = m_contexts.find(hwnd);
        return it != m_contexts.end() && IsWindow(hwnd) ? it->second.inputClass : std::u16string();
    }

private:
    // Handles are never given twice, so a destroyed window's context only
    // takes room.
    void Forget()
    {
        std::erase_if(m_contexts, [](const auto &entry) { return !IsWindow(entry.first); });
    }

    std::mutex m_lock;
    std::map<HWND, InputContext> m_contexts;
};

}  // namespace

extern "C" PLATFORM_API HRESULT SHSetInputContext(HWND hwnd, DWORD feature, const void *value)
{
    if (!IsWindow(hwnd) || !value)
        return E_INVALIDARG;
    if (feature != SHIC_FEATURE_CLASS) {
        InputContexts::Instance().SetFeature(hwnd, feature, *static_cast<const DWORD *>(value));
        return S_OK;
    }
    std::u16string_view inputClass(static_cast<LPCWSTR>(value));
    if (inputClass.size() > SHIC_MAX_CLASS)
        return E_INVALIDARG;
    InputContexts::Instance().SetClass(hwnd, std::u16string(inputClass));
    // The panel's keys suit the class of the field it types into.
    plat::shellui::PanelFollowsFocus();
    return S_OK;
}

namespace plat::shellui {

std::u16string InputClassOf(HWND hwnd)
{
    return InputContexts::Instance().Class(hwnd);
}

}  // namespace plat::shellui

PLATFORM_API std::u16string Auto_GetInputClass(HWND hwnd)
{
    return plat::shellui::InputClassOf(hwnd);
}
