// The test plug-in: each call is kept in a file of the device, so a test
// reads it also when the transport called the plug-in in another process.
#include "support/fakes/testplugin/TestPlugin.h"

#include <mutex>
#include <string>
#include <type_traits>

#include "platform/holders.h"
#include "platform/windows.h"

namespace {

std::recursive_mutex g_lock;
PFN_TEST_PLUGIN_CHECK g_check = nullptr;
void *g_context = nullptr;

std::string Utf8(const WCHAR *text)
{
    int size = text ? WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (size <= 1)
        return {};
    std::string utf8(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(size_t(size - 1));
    return utf8;
}

// One write at the end of the file, so the lines of several processes do
// not mix.
void Append(const std::string &line)
{
    FileHandle file(CreateFileW(TEST_PLUGIN_JOURNAL, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), DWORD(line.size()), &written, nullptr);
}

}  // namespace

extern "C" PLATFORM_API int MMSPLUGIN_Notify(const WCHAR *appId, MMSPLUGIN_NOTIFY *info)
{
    static_assert(std::is_same_v<decltype(&MMSPLUGIN_Notify), PFN_MMSPLUGIN_NOTIFY>);
    if (!info)
        return -1;
    int answer = 0;
    {
        std::lock_guard lock(g_lock);
        if (g_check)
            answer = g_check(g_context, appId, info);
    }
    Append(Utf8(appId) + '\t' + std::to_string(info->cbSize) + '\t' + std::to_string(info->kind) + '\t' +
           std::to_string(info->key) + '\t' + std::to_string(info->result) + '\n');
    return answer;
}

extern "C" PLATFORM_API void TestPlugin_SetCheck(PFN_TEST_PLUGIN_CHECK check, void *context)
{
    static_assert(std::is_same_v<decltype(&TestPlugin_SetCheck), PFN_TEST_PLUGIN_SET_CHECK>);
    std::lock_guard lock(g_lock);
    g_check = check;
    g_context = context;
}
