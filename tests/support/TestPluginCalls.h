// What tests of client plug-ins share: the calls the test plug-in wrote on
// the current device, and a reference of the test's own to the plug-in,
// through which a check is installed that runs inside each call.
#pragma once

#include <charconv>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/holders.h"
#include "platform/windows.h"
#include "support/fakes/testplugin/TestPlugin.h"

// The host folder to put on TESSALY_MODULE_PATH for TEST_PLUGIN_PATH to load.
inline std::string TestPluginFolder()
{
    return std::string(TESSALY_LIB_DIR) + "/fakes/testplugin";
}

// One call of the plug-in, as it wrote it.
struct TestPluginCall {
    std::u16string appId;
    DWORD cbSize = 0;
    INT kind = 0;
    DWORD key = 0;
    INT result = 0;

    bool operator==(const TestPluginCall &) const = default;
};

inline void PrintTo(const TestPluginCall &call, std::ostream *out)
{
    std::string appId(call.appId.size() * 3, '\0');
    appId.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, call.appId.data(), int(call.appId.size()), appId.data(),
                                            int(appId.size()), nullptr, nullptr)));
    *out << "{\"" << appId << "\", " << call.cbSize << ", " << call.kind << ", " << call.key << ", " << call.result
         << "}";
}

// Parses one written line; false when it is not one.
inline bool ParseTestPluginCall(std::string_view line, TestPluginCall *call)
{
    // The four numbers are the last fields, so a tab in the id is kept.
    std::string_view fields[4];
    for (int i = 3; i >= 0; --i) {
        size_t tab = line.rfind('\t');
        if (tab == std::string_view::npos)
            return false;
        fields[i] = line.substr(tab + 1);
        line = line.substr(0, tab);
    }
    auto number = [](std::string_view text, auto *value) {
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
        return error == std::errc() && end == text.data() + text.size();
    };
    if (!number(fields[0], &call->cbSize) || !number(fields[1], &call->kind) || !number(fields[2], &call->key) ||
        !number(fields[3], &call->result))
        return false;
    call->appId.assign(line.size(), u'\0');
    call->appId.resize(size_t(
        MultiByteToWideChar(CP_UTF8, 0, line.data(), int(line.size()), call->appId.data(), int(line.size()))));
    return true;
}

// Every call written on the current device, oldest first; reading stops at
// a line that is not a call.
inline std::vector<TestPluginCall> ReadTestPluginCalls()
{
    std::vector<TestPluginCall> calls;
    FileHandle file(CreateFileW(TEST_PLUGIN_JOURNAL, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return calls;
    std::string text(GetFileSize(file.Get(), nullptr), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), text.data(), DWORD(text.size()), &read, nullptr))
        return calls;
    text.resize(read);
    std::string_view rest(text);
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        TestPluginCall call;
        if (!ParseTestPluginCall(rest.substr(0, end), &call))
            break;
        calls.push_back(std::move(call));
        rest = rest.substr(end + 1);
    }
    return calls;
}

// The test's own reference to the plug-in, loaded by its device path. It
// keeps the library, with the check installed through it, loaded across the
// transport's load and free; the check goes when the reference does.
class TestPluginHold {
public:
    using Check = std::function<int(const WCHAR *appId, const MMSPLUGIN_NOTIFY &info)>;

    TestPluginHold() : m_module(LoadLibraryW(TEST_PLUGIN_PATH)) {}
    ~TestPluginHold()
    {
        if (!m_module)
            return;
        Install(nullptr);
        FreeLibrary(m_module);
    }
    TestPluginHold(const TestPluginHold &) = delete;
    TestPluginHold &operator=(const TestPluginHold &) = delete;

    bool Loaded() const { return m_module != nullptr; }
    HMODULE Module() const { return m_module; }

    // Runs `check` inside each call from now on, on the calling thread;
    // false when the plug-in is not loaded.
    bool SetCheck(Check check)
    {
        // Taken out first, so that no call runs the check being replaced.
        if (!Install(nullptr))
            return false;
        m_check = std::move(check);
        return !m_check || Install(&TestPluginHold::RunCheck);
    }

private:
    static int RunCheck(void *context, const WCHAR *appId, const MMSPLUGIN_NOTIFY *info)
    {
        return static_cast<TestPluginHold *>(context)->m_check(appId, *info);
    }

    bool Install(PFN_TEST_PLUGIN_CHECK check)
    {
        auto set = m_module ? ProcAs<PFN_TEST_PLUGIN_SET_CHECK>(GetProcAddressW(m_module, TEST_PLUGIN_SET_CHECK_EXPORT_NAME))
                            : nullptr;
        if (!set)
            return false;
        set(check, this);
        return true;
    }

    HMODULE m_module;
    Check m_check;
};
